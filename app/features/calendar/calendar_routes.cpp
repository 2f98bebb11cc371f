#include "app/features/calendar/calendar_routes.h"

#include "app/features/calendar/calendar_entry_form_screen.h"
#include "app/features/calendar/calendar_sharing_screen.h"
#include "app/features/calendar/hearing_form_screen.h"
#include "app/features/calendar/unified_calendar_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCalendarRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto card = routes.frames().card;
    auto secondary = routes.frames().secondary;
    routes.addTab(u"Takvim"_s, [](ProviderContainer &container) -> QWidget * { return new UnifiedCalendarScreen(container); });
    routes.add(u"/takvim"_s, [c, secondary](const RouteState &) {
        return secondary(u"Takvim"_s, u"Takvim"_s, new UnifiedCalendarScreen(*c));
    });
    // A "caseId" that is not a whole number presets no case.
    routes.add(u"/hearings/new"_s, [c, card](const RouteState &s) {
        return card(u"Takvim"_s, 760, new HearingFormScreen(*c, std::nullopt, s.queryId(u"caseId"_s)));
    });
    routes.add(u"/hearings/edit"_s, [c, card](const RouteState &s) {
        const Hearing *hearing = s.extraAs<Hearing>();
        return card(u"Takvim"_s, 760,
                    new HearingFormScreen(*c, hearing ? std::optional<Hearing>(*hearing) : std::nullopt, std::nullopt));
    });
    routes.add(u"/takvim/randevu/yeni"_s, [c, card](const RouteState &s) {
        const auto day = CalendarEntryFormScreen::startDayFromQuery(s.queryText(u"gun"_s).value_or(QString()));
        return card(u"Takvim"_s, 760, new CalendarEntryFormScreen(*c, day));
    });
    // The calendar hands its item along: the appointment is shown read-only. Opened without it
    // (a typed address) the page offers a new entry.
    routes.add(u"/takvim/randevu/:id"_s, [c, card](const RouteState &s) {
        const CalendarEvent *event = s.extraAs<CalendarEvent>();
        std::optional<CalendarEvent> existing;
        if (event && event->source == CalendarEventSource::randevu)
            existing = *event;
        return card(u"Takvim"_s, 760, new CalendarEntryFormScreen(*c, std::nullopt, existing));
    });
    routes.add(u"/takvim/paylasim"_s, [c, card](const RouteState &) {
        return card(u"Takvim"_s, 760, new CalendarSharingScreen(*c));
    });
}

} // namespace kovnel

/*
 * Ties the calendar's tab and addresses to the screens that serve them. Each handler takes what
 * its screen needs from the query or from an object handed along, then lets a frame function wrap
 * the screen. Missing input is passed on as none, so the choice of a default stays with the
 * screen.
 */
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
    // The handlers can run after this function has returned, so they copy this pointer and the
    // frames instead of referring to locals. The container has to outlive them.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.addTab(u"Takvim"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new UnifiedCalendarScreen(container, parent);
    });
    routes.add(u"/takvim"_s, [c, frames](const RouteState &s) {
        return frames.secondaryOn(s, u"Takvim"_s, u"Takvim"_s,
                                  [c](QWidget *parent) { return new UnifiedCalendarScreen(*c, parent); });
    });
    // A "caseId" that is not a whole number presets no case.
    routes.add(u"/hearings/new"_s, [c, frames](const RouteState &s) {
        const auto caseId = s.queryId(u"caseId"_s);
        // The inner builder refers to locals of the handler, so it relies on cardOn calling it
        // before returning; storing it for later would need captures by value.
        return frames.cardOn(s, u"Takvim"_s, 760,
                             [&](QWidget *parent) { return new HearingFormScreen(*c, std::nullopt, caseId, parent); });
    });
    routes.add(u"/hearings/edit"_s, [c, frames](const RouteState &s) {
        const Hearing *hearing = s.extraAs<Hearing>();
        return frames.cardOn(s, u"Takvim"_s, 760, [&](QWidget *parent) {
            // The hearing is copied out of the route's state, and none is passed when no hearing
            // came along.
            return new HearingFormScreen(*c, hearing ? std::optional<Hearing>(*hearing) : std::nullopt, std::nullopt, parent);
        });
    });
    routes.add(u"/takvim/randevu/yeni"_s, [c, frames](const RouteState &s) {
        const auto day = CalendarEntryFormScreen::startDayFromQuery(s.queryText(u"gun"_s).value_or(QString()));
        return frames.cardOn(s, u"Takvim"_s, 760,
                             [&](QWidget *parent) { return new CalendarEntryFormScreen(*c, day, std::nullopt, parent); });
    });
    // The calendar hands its item along: the appointment is shown read-only. Opened without it
    // (a typed address) the page offers a new entry.
    routes.add(u"/takvim/randevu/:id"_s, [c, frames](const RouteState &s) {
        const CalendarEvent *event = s.extraAs<CalendarEvent>();
        std::optional<CalendarEvent> existing;
        // Only an appointment is accepted; a hearing or work due date handed along is ignored and
        // leads to the same new entry as a typed address. The id in the address is not read here,
        // so the values shown come from the handed item alone.
        if (event && event->source == CalendarEventSource::randevu)
            existing = *event;
        return frames.cardOn(s, u"Takvim"_s, 760,
                             [&](QWidget *parent) { return new CalendarEntryFormScreen(*c, std::nullopt, existing, parent); });
    });
    routes.add(u"/takvim/paylasim"_s, [c, frames](const RouteState &s) {
        return frames.cardOn(s, u"Takvim"_s, 760, [c](QWidget *parent) { return new CalendarSharingScreen(*c, parent); });
    });
}

} // namespace kovnel

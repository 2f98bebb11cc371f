/*
 * Turns a flat list of events into what a month view needs, with functions that keep no state
 * between calls. The day buckets and the list share the same source filter and the same local
 * start day, so a day marked in the grid and the list below it agree. Changing the filter yields a
 * new list, which the caller has to keep and pass in again.
 */
#include "app/features/calendar/calendar_logic.h"

#include <algorithm>

namespace kovnel {

namespace {

constexpr AdaptiveColor kHearingTone{0xFF2F52C2, 0xFF6F8EF7};
constexpr AdaptiveColor kWorkDueTone{0xFFC23A5E, 0xFFFF6B8A};
constexpr AdaptiveColor kAppointmentTone{0xFF1A7F55, 0xFF4CC38A};

bool isShown(const std::vector<CalendarEventSource> &shown, CalendarEventSource s)
{
    return std::find(shown.begin(), shown.end(), s) != shown.end();
}

} // namespace

const AdaptiveColor &sourceTone(CalendarEventSource source)
{
    switch (source) {
    case CalendarEventSource::durusma:
        return kHearingTone;
    case CalendarEventSource::isTeslimi:
        return kWorkDueTone;
    // Appointments leave the switch for the return below it. With no default label, compilers can
    // warn when a new source isn't handled here.
    case CalendarEventSource::randevu:
        break;
    }
    return kAppointmentTone;
}

AppIcon sourceIcon(CalendarEventSource source)
{
    switch (source) {
    case CalendarEventSource::durusma:
        return CalendarIcons::gavel;
    case CalendarEventSource::isTeslimi:
        return CalendarIcons::alarm;
    case CalendarEventSource::randevu:
        break;
    }
    return CalendarIcons::eventNote;
}

MonthGridLayout MonthGridLayout::of(const QDate &anyDayOfMonth)
{
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    MonthGridLayout g;
    // Qt counts Monday as 1 and Sunday as 7, so this maps Monday to 0 and Sunday to 6.
    g.offset = (first.dayOfWeek() + 6) % 7;
    g.days = first.daysInMonth();
    // Adding 6 rounds the division up: an offset of 6 with 31 days gives 43 / 7 = 6 rows, an
    // offset of 0 with 28 days gives 34 / 7 = 4.
    g.rows = (g.offset + g.days + 6) / 7;
    return g;
}

std::optional<int> MonthGridLayout::dayAt(int row, int column) const
{
    // With an offset of 6, row 0 column 6 is day 1 and row 0 column 5 is 0, an empty cell.
    const int d = 7 * row + column - offset + 1;
    if (d < 1 || d > days)
        return std::nullopt;
    return d;
}

// The conversion has to come before taking the date: 22:30 UTC falls on the next day in a zone
// three hours ahead.
QDate calendarDayOf(const CalendarEvent &event) { return event.startsAt.toLocalTime().date(); }

std::map<QDate, std::vector<CalendarEvent>> bucketByDay(const std::vector<CalendarEvent> &events,
                                                        const std::vector<CalendarEventSource> &shown)
{
    std::map<QDate, std::vector<CalendarEvent>> out;
    for (const CalendarEvent &e : events)
        if (isShown(shown, e.source))
            out[calendarDayOf(e)].push_back(e);
    return out;
}

std::vector<CalendarEvent> listedEvents(const std::vector<CalendarEvent> &events,
                                        const std::vector<CalendarEventSource> &shown, const QDate &month,
                                        const std::optional<QDate> &selected)
{
    std::vector<CalendarEvent> out;
    for (const CalendarEvent &e : events) {
        if (!isShown(shown, e.source))
            continue;
        const QDate day = calendarDayOf(e);
        // A selected day overrides the month, so its items are listed even if it lies outside that
        // month.
        const bool listed = selected ? day == *selected : (day.year() == month.year() && day.month() == month.month());
        if (listed)
            out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.startsAt < b.startsAt; });
    return out;
}

std::vector<CalendarEventSource> daySources(const std::vector<CalendarEvent> &dayEvents)
{
    std::vector<CalendarEventSource> out;
    for (const CalendarEvent &e : dayEvents)
        if (!isShown(out, e.source))
            out.push_back(e.source);
    return out;
}

std::vector<CalendarEventSource> toggledFilter(const std::vector<CalendarEventSource> &shown,
                                               CalendarEventSource source, bool on)
{
    std::vector<CalendarEventSource> out;
    // Walking the fixed list, not the current filter, restores the order and drops duplicates.
    for (CalendarEventSource s : kCalendarSources) {
        const bool keep = s == source ? on : isShown(shown, s);
        if (keep)
            out.push_back(s);
    }
    if (out.empty())
        return shown;
    return out;
}

} // namespace kovnel

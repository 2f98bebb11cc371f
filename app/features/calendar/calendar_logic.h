#pragma once

// What the month calendar shows, worked out without widgets: the grid of a month, the day an
// item belongs to, the items listed under the grid and the look of each source.

#include "app/core/ui/adaptive_color.h"
#include "app/core/app_icon.h"
#include "app/data/models/calendar_records.h"

#include <QDate>
#include <map>
#include <optional>
#include <vector>

namespace kovnel {

// The glyphs of the calendar pages.
struct CalendarIcons {
    static constexpr AppIcon gavel{0xe90e, "gavel"};
    static constexpr AppIcon alarm{0xe855, "alarm"};
    static constexpr AppIcon eventNote{0xe616, "event_note"};
    static constexpr AppIcon eventAvailable{0xe614, "event_available"};
    static constexpr AppIcon place{0xe55f, "place"};
    static constexpr AppIcon sync{0xe627, "sync"};
    static constexpr AppIcon eye{0xe8f4, "visibility"};
    static constexpr AppIcon personAdd{0xe7fe, "person_add"};
    static constexpr AppIcon folder{0xe2c8, "folder_open"};
    static constexpr AppIcon person{0xe7ff, "person_outline"};
    static constexpr AppIcon calendar{0xe935, "calendar_today"};
    static constexpr AppIcon clock{0xe8b5, "schedule"};
    static constexpr AppIcon pencil{0xe3c9, "edit"};
    static constexpr AppIcon bin{0xe92e, "delete_outline"};
    static constexpr AppIcon copy{0xe14d, "content_copy"};
    static constexpr AppIcon add{0xe145, "add"};
    static constexpr AppIcon close{0xe5cd, "close"};
};

// The three sources in the order the page shows them.
inline constexpr CalendarEventSource kCalendarSources[] = {CalendarEventSource::durusma, CalendarEventSource::isTeslimi,
                                                           CalendarEventSource::randevu};

// Hearings blue, work due dates rose, appointments green.
const AdaptiveColor &sourceTone(CalendarEventSource source);
AppIcon sourceIcon(CalendarEventSource source);

// Today, the selected day and the court-portal chip.
inline constexpr AdaptiveColor kCalendarAccent{0xFF14161C, 0xFF8FA9FF};

// The weeks of a month from Monday: how many empty cells come before the 1st, the number of
// days and of rows (four to six).
struct MonthGridLayout {
    int offset = 0;
    int days = 0;
    int rows = 0;

    static MonthGridLayout of(const QDate &anyDayOfMonth);
    // The day of the cell in row r and column c (from 0), or none for an empty cell.
    std::optional<int> dayAt(int row, int column) const;
};

// The local day an item belongs to: the day it starts on, also when it runs on for longer.
QDate calendarDayOf(const CalendarEvent &event);

// The events of the shown sources by start day, each day in the server's order.
std::map<QDate, std::vector<CalendarEvent>> bucketByDay(const std::vector<CalendarEvent> &events,
                                                        const std::vector<CalendarEventSource> &shown);

// The items under the grid: with no day selected those starting in the shown month, else the
// selected day's; earliest first (items starting together keep the server's order).
std::vector<CalendarEvent> listedEvents(const std::vector<CalendarEvent> &events,
                                        const std::vector<CalendarEventSource> &shown, const QDate &month,
                                        const std::optional<QDate> &selected);

// The distinct sources of a day's items, in the order they first occur.
std::vector<CalendarEventSource> daySources(const std::vector<CalendarEvent> &dayEvents);

// The filter after a chip is switched; the last shown source cannot be switched off, so the
// set comes back unchanged then. Kept in the fixed source order.
std::vector<CalendarEventSource> toggledFilter(const std::vector<CalendarEventSource> &shown,
                                               CalendarEventSource source, bool on);

} // namespace kovnel

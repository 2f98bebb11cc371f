/*
 * Checks the calendar's date and filter rules as plain functions, with no window and no server.
 * The tests cover the month grid, the grouping of events under their local start day, the list
 * beside the grid and the switching of event sources. Most are tables of cases run through one
 * loop, with events named by small ids so that an expected order reads as a list of numbers. One
 * test changes the process's time zone while it runs.
 */
#include "app/features/calendar/calendar_logic.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Leaves every other field as constructed, the end included, so these tests place an event by its
// start alone.
CalendarEvent eventAt(qint64 id, CalendarEventSource source, const QDateTime &start)
{
    CalendarEvent e;
    e.sourceId = id;
    e.source = source;
    e.title = u"Kayıt "_s + QString::number(id);
    e.startsAt = start;
    return e;
}

// Local time on purpose: events are grouped by local day, so expected dates hold in whatever zone
// the tests run.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

std::vector<qint64> idsOf(const std::vector<CalendarEvent> &events)
{
    std::vector<qint64> out;
    for (const auto &e : events)
        out.push_back(e.sourceId);
    return out;
}

// This order matters: toggledFilter is expected to return its sources in it, whatever order they
// were switched on.
const std::vector<CalendarEventSource> kAll{CalendarEventSource::durusma, CalendarEventSource::isTeslimi,
                                            CalendarEventSource::randevu};

} // namespace

// One month for each first weekday and each month length that exists.
TEST(MonthGridLayoutTest, EveryFirstWeekdayAndLength)
{
    // offset is the number of empty cells before day 1, and rows is offset plus days, divided by
    // seven and rounded up. February 2021 starts on a Monday: 0 + 28 fills 4 rows. August 2020
    // starts on a Saturday: 5 + 31 = 36 needs 6.
    const struct {
        int year, month, firstWeekday, days, rows;
    } cases[] = {
        {2021, 2, 1, 28, 4}, {2021, 3, 1, 31, 5}, {2020, 6, 1, 30, 5}, {2022, 2, 2, 28, 5}, {2028, 2, 2, 29, 5},
        {2020, 12, 2, 31, 5}, {2023, 2, 3, 28, 5}, {2020, 1, 3, 31, 5}, {2024, 2, 4, 29, 5}, {2020, 10, 4, 31, 5},
        {2030, 2, 5, 28, 5}, {2020, 5, 5, 31, 5}, {2025, 2, 6, 28, 5}, {2020, 2, 6, 29, 5}, {2020, 8, 6, 31, 6},
        {2026, 2, 7, 28, 5}, {2020, 11, 7, 30, 6}, {2020, 3, 7, 31, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        const QDate first(c.year, c.month, 1);
        // Checks the table against Qt's calendar first, so a mistyped row stops here and is not
        // blamed on the layout.
        ASSERT_EQ(first.dayOfWeek(), c.firstWeekday);
        const auto g = MonthGridLayout::of(QDate(c.year, c.month, 17)); // any day of the month
        EXPECT_EQ(g.offset, c.firstWeekday - 1);
        EXPECT_EQ(g.days, c.days);
        EXPECT_EQ(g.rows, c.rows);
        // every day appears exactly once, in its weekday's column; the rest are empty cells
        std::vector<int> seen(c.days + 1, 0);
        for (int r = 0; r < g.rows; ++r)
            for (int col = 0; col < 7; ++col)
                if (const auto d = g.dayAt(r, col)) {
                    ++seen[*d];
                    // Qt numbers weekdays from Monday as 1, so column 0 has to be Monday.
                    EXPECT_EQ(QDate(c.year, c.month, *d).dayOfWeek(), col + 1);
                }
        for (int d = 1; d <= c.days; ++d)
            EXPECT_EQ(seen[d], 1) << d;
        for (int col = 0; col < g.offset; ++col)
            EXPECT_FALSE(g.dayAt(0, col).has_value());
        // A row past the end is empty; it does not run on into the next month.
        EXPECT_FALSE(g.dayAt(g.rows, 0).has_value());
    }
}

TEST(CalendarBucketsTest, StartDayOnlyAndShownMonth)
{
    // Deliberately out of time order: event 1 starts at 23:30 but stands first. A bucket keeps the
    // order given, 1, 2, 3, 4, while the list sorts by start.
    const std::vector<CalendarEvent> events{
        eventAt(1, CalendarEventSource::randevu, local(2026, 3, 10, 23, 30)),   // runs into the 11th
        eventAt(2, CalendarEventSource::durusma, local(2026, 3, 10, 9, 0)),
        eventAt(3, CalendarEventSource::isTeslimi, local(2026, 3, 10, 17, 0)),
        eventAt(4, CalendarEventSource::durusma, local(2026, 3, 10, 11, 0)),
        eventAt(5, CalendarEventSource::randevu, local(2026, 4, 3, 10, 0)),    // margin after the month
        eventAt(6, CalendarEventSource::randevu, local(2026, 2, 27, 10, 0)),   // margin before it
        eventAt(7, CalendarEventSource::isTeslimi, local(2026, 3, 31, 23, 59)),
    };
    const auto days = bucketByDay(events, kAll);
    ASSERT_EQ(days.count(QDate(2026, 3, 10)), 1u);
    EXPECT_EQ(idsOf(days.at(QDate(2026, 3, 10))), (std::vector<qint64>{1, 2, 3, 4})); // the server's order
    EXPECT_EQ(days.count(QDate(2026, 3, 11)), 0u);
    // Each source is named once, where it first appears: event 1 gives randevu, 2 durusma, 3
    // isTeslimi, and event 4 repeats durusma and adds nothing.
    EXPECT_EQ(daySources(days.at(QDate(2026, 3, 10))),
              (std::vector<CalendarEventSource>{CalendarEventSource::randevu, CalendarEventSource::durusma,
                                                CalendarEventSource::isTeslimi}));

    // Without a selected day the list covers the shown month, so events 5 and 6 drop out. A
    // selected day replaces that limit: 3 April lists event 5 although March is shown. The source
    // filter applies in both.
    const struct {
        const char *what;
        std::vector<CalendarEventSource> shown;
        std::optional<QDate> selected;
        std::vector<qint64> listed;
    } cases[] = {
        {"month, earliest first, margins left out", kAll, std::nullopt, {2, 4, 3, 1, 7}},
        {"a selected day", kAll, QDate(2026, 3, 10), {2, 4, 3, 1}},
        {"a selected margin day is listed", kAll, QDate(2026, 4, 3), {5}},
        {"a day outside the fetched answer", kAll, QDate(2026, 5, 14), {}},
        {"hearings only", {CalendarEventSource::durusma}, std::nullopt, {2, 4}},
        {"no work", {CalendarEventSource::durusma, CalendarEventSource::randevu}, QDate(2026, 3, 10), {2, 4, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(idsOf(listedEvents(events, c.shown, QDate(2026, 3, 1), c.selected)), c.listed);
    }
    // The filter works inside the buckets as well: of the four events on the 10th, only hearings 2
    // and 4 remain.
    EXPECT_EQ(bucketByDay(events, {CalendarEventSource::durusma}).at(QDate(2026, 3, 10)).size(), 2u);
}

// The day of an item is the local day of its start: the same answer falls on other days in
// another zone.
TEST(CalendarBucketsTest, DayFollowsTheLocalZone)
{
    const QByteArray saved = qgetenv("TZ");
    // One fixed moment, 21:30 UTC. Istanbul is three hours ahead, which makes it 00:30 on the
    // 11th; Berlin has 22:30 and New York 17:30, both still on the 10th.
    const CalendarEvent late = eventAt(1, CalendarEventSource::durusma,
                                       QDateTime(QDate(2026, 3, 10), QTime(21, 30), Qt::UTC));
    const struct {
        const char *zone;
        QDate day;
    } cases[] = {{"Europe/Istanbul", QDate(2026, 3, 11)}, {"Europe/Berlin", QDate(2026, 3, 10)},
                 {"America/New_York", QDate(2026, 3, 10)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        qputenv("TZ", c.zone);
        // The C library may keep the zone it read earlier, so it is told to read TZ again after
        // each change. The check in this loop is an EXPECT, which lets a failing zone run on to
        // the lines that put the saved value back.
        tzset();
        EXPECT_EQ(calendarDayOf(late), c.day);
    }
    qputenv("TZ", saved);
    tzset();
}

TEST(CalendarFilterTest, LastSourceStays)
{
    using S = CalendarEventSource;
    // Switching off the only source left returns the list unchanged, so the calendar is never
    // filtered down to nothing. Switching durusma on beside randevu puts it in front, not at the
    // end.
    const struct {
        std::vector<S> shown;
        S source;
        bool on;
        std::vector<S> expected;
    } cases[] = {
        {kAll, S::isTeslimi, false, {S::durusma, S::randevu}},
        {{S::randevu}, S::durusma, true, {S::durusma, S::randevu}}, // kept in the fixed order
        {{S::randevu}, S::randevu, false, {S::randevu}},            // the last one cannot go
        {{S::durusma, S::randevu}, S::durusma, false, {S::randevu}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toggledFilter(c.shown, c.source, c.on), c.expected);
}

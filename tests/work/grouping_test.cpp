/*
 * Checks how work items are put into due-date groups when the local zone changes, with real
 * calendar days that include ones of 23 and 25 hours. A scope object sets TZ for the process and
 * puts it back, and the date helper reads whatever zone is in force, so the scope has to be alive
 * before a date is built. The first test runs a table of single items through workGroupOf. The
 * second gives a mixed list to groupWorkByDue and checks which groups come out, in what order, and
 * what they hold.
 */
#include "app/features/work/work_board.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Switches the process's local zone for one test and back.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone) : m_old(qgetenv("TZ"))
    {
        // m_old was read in the initialiser list, so the earlier value is kept before this line
        // overwrites it. tzset makes the C library read TZ again; without it local times could
        // still follow the previous zone.
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        // qgetenv gives an empty array for a variable that is not set, so an empty m_old means TZ
        // is removed again instead of being set to nothing.
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

// Qt::LocalTime takes the process's zone, so the same five numbers name a different instant under
// each ZoneScope.
QDateTime localAt(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime); }

WorkItem groupingItem(std::optional<QDateTime> due, WorkStatus status = WorkStatus::yeni, bool overdue = false)
{
    WorkItem w;
    w.id = 1;
    w.title = u"İş"_s;
    w.status = status;
    // The flag is not worked out from due, so a test can pair a past date with a cleared flag and
    // show that the flag decides.
    w.isOverdue = overdue;
    w.dueAt = due;
    return w;
}

struct GroupCase {
    const char *zone;
    QDateTime now;
    WorkItem item;
    QString group;
    const char *why;
};

} // namespace

TEST(WorkGrouping, EdgesFollowLocalCalendarDaysInEachZone)
{
    // Built inside each zone: local times mean that zone's wall clock.
    struct Row {
        const char *zone;
        // Year, month, day, hour and minute, in the order localAt takes them.
        int now[5];
        std::optional<std::array<int, 5>> due;
        WorkStatus status;
        bool overdue;
        const char *group;
        const char *why;
    };
    using A = std::array<int, 5>;
    // A closed status wins over the overdue flag, and the flag wins over the calendar. For now =
    // 16 December 10:00, 16 December 23:59 is today, 22 December 23:59 is still this week and 23
    // December 00:00 is later. Counting hours would miss by one: 168 hours after 20 October 00:00
    // in Berlin is 26 October 23:00, which would push the 23:30 row out of its week.
    const Row rows[] = {
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 15, 9, 0}, WorkStatus::iptal, true, "Tamamlanan", "closed beats overdue"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 20, 9, 0}, WorkStatus::tamamlandi, false, "Tamamlanan", "done"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 15, 9, 0}, WorkStatus::devamEdiyor, true, "Geciken", "server says overdue"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, std::nullopt, WorkStatus::beklemede, false, "Tarihsiz", "no date"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 15, 9, 0}, WorkStatus::yeni, false, "Bugün", "yesterday, not flagged"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 16, 23, 59}, WorkStatus::yeni, false, "Bugün", "23:59 today"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 17, 0, 0}, WorkStatus::yeni, false, "Bu hafta", "tomorrow's midnight"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 22, 23, 59}, WorkStatus::yeni, false, "Bu hafta", "last minute of the week"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{2026, 12, 23, 0, 0}, WorkStatus::yeni, false, "Daha sonra", "seven days after midnight"},
        {"Europe/Istanbul", {2026, 12, 16, 0, 0}, A{2026, 12, 16, 0, 0}, WorkStatus::yeni, false, "Bugün", "now is midnight"},
        {"Europe/Istanbul", {2026, 12, 31, 23, 59}, A{2027, 1, 1, 0, 0}, WorkStatus::yeni, false, "Bu hafta", "across the year"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{1970, 1, 2, 0, 0}, WorkStatus::yeni, false, "Bugün", "far past, not flagged"},
        {"Europe/Istanbul", {2026, 12, 16, 10, 0}, A{9999, 12, 31, 23, 0}, WorkStatus::yeni, false, "Daha sonra", "far future"},
        // The day the clocks go forward is 23 hours long: 00:30 the next day is tomorrow.
        {"Europe/Berlin", {2026, 3, 29, 10, 0}, A{2026, 3, 30, 0, 30}, WorkStatus::yeni, false, "Bu hafta", "after a 23-hour day"},
        {"Europe/Berlin", {2026, 3, 29, 10, 0}, A{2026, 3, 29, 23, 30}, WorkStatus::yeni, false, "Bugün", "late on a 23-hour day"},
        // The day the clocks go back is 25 hours long: 23:30 is still today.
        {"Europe/Berlin", {2026, 10, 25, 10, 0}, A{2026, 10, 25, 23, 30}, WorkStatus::yeni, false, "Bugün", "late on a 25-hour day"},
        {"Europe/Berlin", {2026, 10, 25, 10, 0}, A{2026, 10, 26, 0, 0}, WorkStatus::yeni, false, "Bu hafta", "after a 25-hour day"},
        // A week that holds the change ends at its own midnight, not 168 hours later.
        {"Europe/Berlin", {2026, 10, 20, 10, 0}, A{2026, 10, 26, 23, 30}, WorkStatus::yeni, false, "Bu hafta", "week with a 25-hour day"},
        {"Europe/Berlin", {2026, 10, 20, 10, 0}, A{2026, 10, 27, 0, 0}, WorkStatus::yeni, false, "Daha sonra", "next week's first minute"},
        {"Europe/Berlin", {2026, 3, 24, 10, 0}, A{2026, 3, 30, 23, 30}, WorkStatus::yeni, false, "Bu hafta", "week with a 23-hour day"},
        {"Europe/Berlin", {2026, 3, 24, 10, 0}, A{2026, 3, 31, 0, 0}, WorkStatus::yeni, false, "Daha sonra", "its end"},
    };
    {
        // The zone really changes for this process: Berlin's summer offset shows.
        const ZoneScope zone("Europe/Berlin");
        // An ASSERT, because the Berlin rows mean nothing if the zone did not take effect.
        ASSERT_EQ(localAt(2026, 3, 28, 12, 0).offsetFromUtc(), 3600);
        ASSERT_EQ(localAt(2026, 3, 29, 12, 0).offsetFromUtc(), 7200);
    }
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.zone) + ": " + r.why);
        // Must come before now and due are built. It ends with each pass, so the next row starts
        // from the original TZ.
        const ZoneScope zone(r.zone);
        const QDateTime now = localAt(r.now[0], r.now[1], r.now[2], r.now[3], r.now[4]);
        std::optional<QDateTime> due;
        if (r.due)
            due = localAt((*r.due)[0], (*r.due)[1], (*r.due)[2], (*r.due)[3], (*r.due)[4]);
        EXPECT_EQ(workGroupOf(groupingItem(due, r.status, r.overdue), now), QString::fromUtf8(r.group));
    }
}

TEST(WorkGrouping, GroupsKeepTheirFixedOrderAndTheServersOrderWithin)
{
    const ZoneScope zone("Europe/Istanbul");
    const QDateTime now = localAt(2026, 12, 16, 10, 0);
    std::vector<WorkItem> items;
    auto add = [&](qint64 id, std::optional<QDateTime> due, WorkStatus s = WorkStatus::yeni, bool overdue = false) {
        WorkItem w = groupingItem(due, s, overdue);
        // groupingItem gives each item id 1, so the id is replaced to tell the items apart in the
        // result.
        w.id = id;
        items.push_back(w);
    };
    add(1, localAt(2027, 2, 1, 9, 0));                         // later
    add(2, std::nullopt, WorkStatus::tamamlandi);              // done
    add(3, localAt(2026, 12, 16, 17, 0));                      // today
    add(4, localAt(2026, 12, 14, 17, 0), WorkStatus::yeni, true); // overdue
    add(5, localAt(2026, 12, 16, 9, 0));                       // today, after 3 in the answer
    add(6, std::nullopt);                                      // no date
    const auto groups = groupWorkByDue(items, now);
    std::vector<std::pair<QString, std::vector<qint64>>> got;
    for (const WorkGroup &g : groups) {
        std::vector<qint64> ids;
        for (const WorkItem &w : g.items)
            ids.push_back(w.id);
        got.emplace_back(g.name, ids);
    }
    // "Bu hafta" is missing because no item falls in it: empty groups are left out. Items 3 and 5
    // keep their input order although 5 is due at 09:00 and 3 at 17:00, so a group is not sorted
    // by time.
    const std::vector<std::pair<QString, std::vector<qint64>>> want{
        {u"Geciken"_s, {4}}, {u"Bugün"_s, {3, 5}}, {u"Daha sonra"_s, {1}}, {u"Tarihsiz"_s, {6}}, {u"Tamamlanan"_s, {2}}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(groupWorkByDue({}, now).empty());
}

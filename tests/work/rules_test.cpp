/*
 * Pins down the work screens' rules that need no window: filter chips and their removal, the
 * empty-board message, the scopes on offer, quick moves, the detail page's action bar and the
 * parsing of minutes. Small builders make a filter or a detail with just the parts a rule looks
 * at, and two others boil results down to texts or keys. Most tests then walk a table of inputs
 * and expected output, where the order of the lists counts as well as their content.
 */
#include "app/features/work/work_actions.h"
#include "app/features/work/work_board.h"
#include "app/features/work/work_filters.h"
#include "app/features/work/work_form_screen.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Sets nothing but the scope, so whatever a test adds with copyWith is the only thing that can
// count as a filter.
WorkFilter baseFilter(const QString &scope = u"mine"_s)
{
    WorkFilter f;
    f.scope = scope;
    return f;
}

QStringList chipTexts(const WorkFilter &f)
{
    QStringList out;
    for (const auto &c : activeFilterChips(f))
        out << c.text;
    return out;
}

// The assigner's name is filled in because the label of the "waiting" button is built from it.
WorkItemDetail detailWith(WorkStatus status, WorkAbilities a, bool requiresApproval = false)
{
    WorkItemDetail d;
    d.id = 7;
    d.status = status;
    d.abilities = a;
    d.requiresApproval = requiresApproval;
    d.assignedBy.fullName = u"Av. Selin Aydın"_s;
    return d;
}

// Keeps the buttons' order, so the comparisons below also fail when two buttons change places.
QStringList keys(const QList<WorkActionButton> &buttons)
{
    QStringList out;
    for (const auto &b : buttons)
        out << b.key;
    return out;
}

} // namespace

TEST(WorkFilterRules, ChipsBadgeAndTheirRemoval)
{
    // Turning on "due today" sets both flags: two for the badge, one chip.
    const WorkFilter today = baseFilter().copyWith({.overdue = false, .dueToday = true});
    // overdue = false counts as a set flag, because the badge looks at whether a value is present
    // and not at whether it is true.
    EXPECT_EQ(today.activeFilterCount(), 2);
    EXPECT_EQ(chipTexts(today), QStringList{u"Bugün teslim"_s});
    const WorkFilter removed = activeFilterChips(today).front().whenRemoved;
    // Removing the chip has to empty both flags. An overdue left at false would keep the badge at
    // 1 with no chip on screen to remove it.
    EXPECT_FALSE(removed.overdue.has_value());
    EXPECT_FALSE(removed.dueToday.has_value());
    EXPECT_EQ(removed.activeFilterCount(), 0);

    // Overdue set by another screen alone: badge 1, chip "Gecikenler".
    const WorkFilter overdue = baseFilter().copyWith({.overdue = true});
    EXPECT_EQ(overdue.activeFilterCount(), 1);
    EXPECT_EQ(chipTexts(overdue), QStringList{u"Gecikenler"_s});

    // Every chip, in the fixed order; each removes only its own part.
    WorkFilter all = baseFilter(u"all"_s).copyWith({.status = WorkStatus::beklemede,
                                                     .kind = WorkKind::icra,
                                                     .priority = WorkPriority::acil,
                                                     .assignedToId = 3,
                                                     .overdue = true,
                                                     .includeClosed = true,
                                                     .search = u"kira"_s});
    // Seven parts are set and seven chips come out. The sequence matters further down, where chips
    // 5 and 6 are picked by index.
    EXPECT_EQ(chipTexts(all), (QStringList{u"Beklemede"_s, u"İcra"_s, u"Acil"_s, u"Gecikenler"_s, u"Kişi filtresi"_s,
                                           u"Kapananlar dahil"_s, u"\"kira\""_s}));
    const auto chips = activeFilterChips(all);
    for (const auto &chip : chips) {
        SCOPED_TRACE(chip.key.toStdString());
        // The scope is no filter part, so no chip may touch it when it is removed.
        EXPECT_EQ(chip.whenRemoved.scope, u"all"_s);
        QStringList left;
        for (const auto &c : activeFilterChips(chip.whenRemoved))
            left << c.key;
        // One chip fewer, together with the missing key below, proves that the right part went and
        // the other six stayed.
        EXPECT_EQ(left.size(), qsizetype(chips.size()) - 1);
        EXPECT_FALSE(left.contains(chip.key));
    }
    EXPECT_FALSE(activeFilterChips(all)[5].whenRemoved.includeClosed);
    EXPECT_EQ(activeFilterChips(all)[6].whenRemoved.search, u""_s);
    // A search that is set but holds no text gives no chip.
    EXPECT_TRUE(activeFilterChips(baseFilter().copyWith({.search = QString()})).empty());
}

TEST(WorkFilterRules, ClearKeepsOnlyScopeAndSearch)
{
    const WorkFilter f = baseFilter(u"byme"_s).copyWith({.status = WorkStatus::yeni,
                                                          .kind = WorkKind::dilekce,
                                                          .includeClosed = true,
                                                          .search = u"itiraz"_s,
                                                          .sort = u"priority"_s});
    // Starts from a default filter, so the equality also checks that status, kind, includeClosed
    // and sort are back at their defaults.
    WorkFilter want;
    want.scope = u"byme"_s;
    want.search = u"itiraz"_s;
    EXPECT_EQ(clearedWorkFilter(f), want);
    // Sort is reset too: it goes from "priority" back to the default "due".
    EXPECT_EQ(clearedWorkFilter(f).sort, u"due"_s);
    EXPECT_FALSE(clearedWorkFilter(f).includeClosed);
}

TEST(WorkFilterRules, EmptyBoardMessageAndScopes)
{
    // The second row sets overdue to false, which filters by value presence just as the badge
    // does, so the message for filtered boards replaces the one for the scope.
    const struct {
        WorkFilter filter;
        const char *message;
    } rows[] = {
        {baseFilter(u"byme"_s), "Kimseye açık iş vermediniz."},
        {baseFilter(u"byme"_s).copyWith({.overdue = false}), "Bu filtrelere uyan iş yok."},
        {baseFilter(u"all"_s), "Ofiste açık iş yok."},
        {baseFilter(), "Açık işiniz yok."},
        {baseFilter().copyWith({.search = u"x"_s}), "Bu filtrelere uyan iş yok."},
    };
    for (const auto &r : rows)
        EXPECT_EQ(emptyWorkBoardMessage(r.filter), QString::fromUtf8(r.message));

    AuthState lawyer;
    lawyer.permissions = {u"work.create"_s};
    const auto offered = offeredWorkScopes(lawyer);
    // An ASSERT, since the fallback checked next relies on "all" not being among the lawyer's
    // scopes.
    ASSERT_EQ(offered.size(), 2);
    // A filter can still hold a scope the user is not offered; the shown scope then falls back to
    // "mine". The partner, who may read all work, keeps "all".
    EXPECT_EQ(shownWorkScope(baseFilter(u"all"_s), offered), u"mine"_s);
    AuthState partner;
    partner.permissions = {u"work.readAll"_s};
    EXPECT_EQ(offeredWorkScopes(partner).size(), 3);
    EXPECT_EQ(shownWorkScope(baseFilter(u"all"_s), offeredWorkScopes(partner)), u"all"_s);
}

TEST(WorkQuickMoves, OfferedByStatusAlone)
{
    // The status decides which moves appear, and items in review or closed have none.
    // requiresApproval changes only the wording of the finishing move, as the second row shows.
    // The items carry no abilities at all.
    const struct {
        WorkStatus status;
        bool approval;
        QStringList labels;
    } rows[] = {
        {WorkStatus::yeni, false, {u"İşe başla"_s, u"Bitirdim"_s}},
        {WorkStatus::beklemede, true, {u"İşe başla"_s, u"Bitirdim, onaya gönder"_s}},
        {WorkStatus::devamEdiyor, false, {u"Beklemeye al"_s, u"Bitirdim"_s}},
        {WorkStatus::incelemede, true, {}},
        {WorkStatus::tamamlandi, false, {}},
        {WorkStatus::iptal, false, {}},
    };
    for (const auto &r : rows) {
        WorkItem item;
        item.status = r.status;
        item.requiresApproval = r.approval;
        QStringList labels;
        for (const QuickMove &m : quickMovesFor(item))
            labels << m.label;
        EXPECT_EQ(labels, r.labels) << label(r.status).toStdString();
    }
}

TEST(WorkActionBarRules, ByAbilitiesAndStatus)
{
    const WorkAbilities none{};
    // May change the status but not edit, reassign or delete. The rows show that this is not
    // enough to reopen a closed item.
    const WorkAbilities assignee{.canChangeStatus = true, .canComment = true, .canLogTime = true};
    const WorkAbilities boss{.canEdit = true, .canChangeStatus = true, .canReassign = true, .canComment = true,
                             .canDelete = true};
    // A boss who may also approve. The copy keeps the other rights equal, so a difference between
    // the two comes from canApprove alone.
    WorkAbilities approver = boss;
    approver.canApprove = true;
    // An approver on an item that needs approval sees approve and sendBack even while the status
    // is still yeni. On closed items the assignee loses logTime as well, and the boss is left with
    // reopen alone. Without abilities the bar stays empty.
    const struct {
        WorkStatus status;
        WorkAbilities a;
        bool approval;
        QStringList primary;
        QStringList secondary;
    } rows[] = {
        {WorkStatus::incelemede, approver, true, {u"approve"_s, u"sendBack"_s}, {u"reassign"_s, u"cancel"_s}},
        {WorkStatus::yeni, approver, true, {u"approve"_s, u"sendBack"_s}, {u"reassign"_s, u"cancel"_s}},
        {WorkStatus::yeni, assignee, false, {u"start"_s}, {u"logTime"_s}},
        {WorkStatus::beklemede, assignee, false, {u"start"_s}, {u"logTime"_s}},
        {WorkStatus::devamEdiyor, assignee, false, {u"finish"_s, u"hold"_s}, {u"logTime"_s}},
        {WorkStatus::incelemede, assignee, true, {u"waiting"_s}, {u"logTime"_s}},
        {WorkStatus::tamamlandi, assignee, false, {}, {}},
        {WorkStatus::tamamlandi, boss, false, {u"reopen"_s}, {}},
        {WorkStatus::iptal, boss, false, {u"reopen"_s}, {}},
        {WorkStatus::devamEdiyor, none, false, {}, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(label(r.status).toStdString());
        const WorkActionBar bar = workActionBarFor(detailWith(r.status, r.a, r.approval));
        EXPECT_EQ(keys(bar.primary), r.primary);
        EXPECT_EQ(keys(bar.secondary), r.secondary);
    }
    // The key stays "finish" when approval is needed; only the label changes, to say that the work
    // is sent on.
    const auto finishing = workActionBarFor(detailWith(WorkStatus::devamEdiyor, assignee, true));
    EXPECT_EQ(finishing.primary[0].label, u"Onaya gönder"_s);
    const auto waiting = workActionBarFor(detailWith(WorkStatus::incelemede, assignee, true));
    EXPECT_EQ(waiting.primary[0].label, u"Av. Selin Aydın onayında"_s);
    // The button tells the assignee who the item is waiting for and cannot be pressed.
    EXPECT_FALSE(waiting.primary[0].enabled);
    EXPECT_TRUE(workActionBarFor(detailWith(WorkStatus::devamEdiyor, none)).isEmpty());
}

TEST(WorkNumberRules, MinutesAndEstimates)
{
    // {} stands for refused input. Logged minutes run from 1 to 1440, so "0" and "1441" fail
    // there, while an estimate accepts both. Spaces around the number are dropped, but decimals,
    // units, signs and digits of other scripts are refused. "99999999999" would fit a qint64 and
    // is still refused by both, so estimates have an upper limit too.
    const struct {
        const char *text;
        std::optional<qint64> minutes;
        std::optional<qint64> estimate;
    } rows[] = {
        {" 45 ", 45, 45},     {"90", 90, 90},           {"1,5", {}, {}},     {"90 dk", {}, {}},
        {"-3", {}, {}},       {"0", {}, 0},             {"abc", {}, {}},     {"", {}, {}},
        {"1440", 1440, 1440}, {"1441", {}, 1441},       {"99999999999", {}, {}}, {"٤٥", {}, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(parseWorkMinutes(QString::fromUtf8(r.text)), r.minutes);
        EXPECT_EQ(parseEstimateMinutes(QString::fromUtf8(r.text)), r.estimate);
    }
}

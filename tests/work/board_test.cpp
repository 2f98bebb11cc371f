/*
 * Drives the work board as a user would and checks three things against each other: what the
 * widgets show, what the shared filter holds and which requests reach the fake server. A test
 * opens the board as one of the demo users, waits for the list, acts on widgets found by their
 * object names and then waits for the result, since loading is asynchronous. The container,
 * router, window, server and scripted dialogs come from the fixture. The server's request log only
 * grows, so a test clears it before the step whose request it wants to see. Dialog answers have to
 * be queued before the event that opens the dialog.
 */
#include "app/core/fmt.h"
#include "app/features/work/work_filters.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/work/work_fixture.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QPointer>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Reads and writes the filter through its provider rather than through the widgets, so a test can
// tell a wrong filter from a wrong display of it.
class WorkBoardScreen : public WorkScreenFixture {
protected:
    // A copy: changing it does not touch the board until it is handed back through setFilter().
    WorkFilter filter() const { return container->read(workFilterProvider); }
    // Changes the filter without the sheet or the tabs, as another screen sharing the provider
    // would. After settle() the new list may still be on its way, so callers wait for the request
    // or text they expect.
    void setFilter(const WorkFilter &f)
    {
        container->set(workFilterProvider, f);
        settle();
    }
    // Loading can end in rows or in the empty message, and both count as ready. The error view
    // does not, so a failed load makes the wait come back false. Tests that need rows must check
    // for them on their own.
    bool listReady()
    {
        return waitUntil([this] { return visible(u"workGroupList"_s) || visible(u"workEmpty"_s); });
    }
    // The tab labels in order, the selected one marked with "*", so that one comparison covers
    // presence, order and selection: "Bana verilen*", "Verdiğim". Without a tab bar the list is
    // empty.
    QStringList scopeTabs() const
    {
        QStringList out;
        if (auto *tabs = find<SegmentTabsBase>(u"workScopeTabs"_s))
            for (auto *item : tabs->items())
                out << item->label() + (item->isSelected() ? u"*"_s : QString());
        return out;
    }
    // back() needs at least one logged request, so after clearLog() wait for queriesTo() to be
    // non-empty before calling this.
    QUrlQuery lastListQuery() const { return queriesTo("/api/work-items").back(); }
};

} // namespace

// Which tabs and whether the new button appears depend on the user alone: user 1 gets all three
// tabs and the button, user 3 loses the whole office tab, user 4 the button as well.
TEST_F(WorkBoardScreen, ScopesAndTheNewButtonFollowTheRights)
{
    const struct {
        long long user;
        QStringList tabs;
        bool canCreate;
    } rows[] = {
        {1, {u"Bana verilen*"_s, u"Verdiğim"_s, u"Tüm ofis"_s}, true},
        {3, {u"Bana verilen*"_s, u"Verdiğim"_s}, true},
        {4, {u"Bana verilen*"_s, u"Verdiğim"_s}, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.user);
        // Each user gets a board built from nothing. The window and router go first, so that no
        // page of the previous user outlives the container it read from.
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        // Overrides belong to one container, so the new one must be given the fixture's stores
        // again before openBoard() reads them.
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        openBoard(r.user);
        ASSERT_TRUE(listReady());
        EXPECT_EQ(scopeTabs(), r.tabs);
        EXPECT_EQ(find(u"workNew"_s) != nullptr, r.canCreate);
        EXPECT_TRUE(OgreticiHedefleri::konum(u"ana.isler"_s).has_value());
    }
    // Another screen set "all" for someone without the right: "mine" is shown, the query keeps "all".
    server.clearLog();
    // The board on screen is still the one of the last row, user 4, who has no "Tüm ofis" tab.
    // With the log just cleared, the first list request to appear is the one this filter causes.
    WorkFilter f = filter();
    f.scope = u"all"_s;
    setFilter(f);
    ASSERT_TRUE(waitUntil([this] { return !queriesTo("/api/work-items").empty(); }));
    EXPECT_EQ(scopeTabs().first(), u"Bana verilen*"_s);
    EXPECT_EQ(value(lastListQuery(), u"scope"_s), u"all"_s);
}

// Walks one board of user 1 from the first page to the second and then to closed rows; later steps
// rely on the scope chosen at the start.
TEST_F(WorkBoardScreen, TabsGroupsPagingAndDimmedClosedRows)
{
    openBoard(1);
    ASSERT_TRUE(listReady());
    click(u"workScope:all"_s);
    // The steps below need a second page, so the "more" button is waited for rather than just the
    // list.
    ASSERT_TRUE(waitUntil([this] { return visible(u"workMore"_s); }));
    EXPECT_EQ(filter().scope, u"all"_s);
    auto *list = find<WorkGroupList>(u"workGroupList"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 25);
    // The headings are the non-empty groups of the rows, in capitals with their counts.
    std::vector<WorkItem> rows;
    // The rows are read back from the tiles and grouped with the app's own groupWorkByDue(), so
    // this checks that the headings match the rows on screen, not the grouping rule itself.
    for (auto *tile : list->findChildren<WorkTile *>())
        rows.push_back(tile->item());
    QStringList want;
    // Turkish capitals matter here: the first heading must begin with "GECİKEN", with a dotted İ,
    // where QString::toUpper() would give "GECIKEN".
    for (const WorkGroup &g : groupWorkByDue(rows, QDateTime::currentDateTime()))
        want << Fmt::upperTr(g.name) + u' ' + QString::number(g.items.size());
    EXPECT_EQ(list->groupHeadings(), want);
    EXPECT_TRUE(want.first().startsWith(u"GECİKEN"_s)) << "the demo office has overdue work";
    // The assignee shows on every scope but "mine".
    auto *first = list->findChildren<WorkTile *>().front();
    EXPECT_TRUE(first->metaTexts().contains(first->item().assignedTo.fullName));
    EXPECT_EQ(first->metaTexts().front(), Fmt::relativeDue(first->item().dueAt));

    // The button tells how many rows are left after the first page of 25: a total of 60 would read
    // "Daha fazla göster (35)".
    const qint64 total = container->read(workListProvider)->state().value().totalCount;
    EXPECT_EQ(textOf(u"workMore"_s), u"Daha fazla göster ("_s + QString::number(total - 25) + u")"_s);
    server.clearLog();
    click(u"workMore"_s);
    // 25 + 25 rows, so the demo office must hold at least 50 items in this scope.
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == 50; }));
    EXPECT_EQ(find<WorkGroupList>(u"workGroupList"_s), list) << "the next page extends the list in place";
    ASSERT_EQ(queriesTo("/api/work-items").size(), 1u);
    EXPECT_EQ(value(queriesTo("/api/work-items")[0], u"page"_s), u"2"_s);

    // Closed rows are dimmed; a completed title is struck through, a cancelled one is not.
    setFilter(filter().copyWith({.includeClosed = true, .sort = u"updated"_s}));
    ASSERT_TRUE(listReady());
    // listReady() also accepts the empty message. The loop below needs the list itself, or find()
    // would give it null.
    ASSERT_TRUE(waitUntil([this] { return find<WorkGroupList>(u"workGroupList"_s) != nullptr; }));
    // Counted so that the loop cannot pass on a page without a single closed row.
    int closed = 0;
    for (auto *tile : find<WorkGroupList>(u"workGroupList"_s)->findChildren<WorkTile *>()) {
        const bool isClosed = tile->item().status == WorkStatus::tamamlandi || tile->item().status == WorkStatus::iptal;
        EXPECT_EQ(tile->isDimmed(), isClosed) << tile->item().id;
        EXPECT_EQ(tile->isStruck(), tile->item().status == WorkStatus::tamamlandi);
        closed += isClosed;
    }
    EXPECT_GT(closed, 0);
}

// The sheet edits a draft, and the filter changes only through "apply" or "clear". The steps build
// on one another: the dueToday set here is still in force when the sheet is dismissed and when it
// is cleared.
TEST_F(WorkBoardScreen, FilterSheetAppliesClearsOrLeavesTheFilterAlone)
{
    openBoard(1);
    ASSERT_TRUE(listReady());
    // The sheet is a window of its own, hence topLevel() and not find(). The lambda returns the
    // result for the caller to assert, because gtest's ASSERT_ macros need a function returning
    // void.
    auto openSheet = [this] {
        click(u"workFilterButton"_s);
        return waitUntil([] { return topLevel(u"workFilterSheet"_s) != nullptr; });
    };

    // "Bugün teslim edilecekler" sets both flags: badge 2, one chip.
    ASSERT_TRUE(openSheet());
    inTopLevel<QCheckBox>(u"workFilterSheet"_s, u"filter.dueToday"_s)->click();
    settle();
    QTest::mouseClick(inTopLevel<QPushButton>(u"workFilterSheet"_s, u"filter.apply"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return filter().dueToday == true; }));
    // overdue is an optional, and an empty one does not equal false: the flag must really be set
    // to false. That second set flag is what makes the badge 2.
    EXPECT_EQ(filter().overdue, false);
    ASSERT_TRUE(waitUntil([this] { return find<WorkFilterButton>(u"workFilterButton"_s)->badgeCount() == 2; }));
    EXPECT_TRUE(waitVisible(u"activeFilter:dueToday"_s));
    EXPECT_FALSE(visible(u"activeFilter:overdue"_s));
    // The request goes out some time after the filter changes, so the latest query is polled
    // instead of read once.
    ASSERT_TRUE(waitUntil([this] { return value(lastListQuery(), u"dueToday"_s) == u"true"; }));

    // Turning "Sadece gecikenler" on and off again clears both flags.
    ASSERT_TRUE(openSheet());
    auto *overdue = inTopLevel<QCheckBox>(u"workFilterSheet"_s, u"filter.overdue"_s);
    overdue->click();
    settle();
    EXPECT_FALSE(inTopLevel<QCheckBox>(u"workFilterSheet"_s, u"filter.dueToday"_s)->isChecked());
    // Looked up again rather than reusing the pointer, so the test does not depend on the sheet
    // keeping its widgets through a change.
    inTopLevel<QCheckBox>(u"workFilterSheet"_s, u"filter.overdue"_s)->click();
    settle();
    auto *sheet = topLevel<WorkFilterSheet>(u"workFilterSheet"_s);
    // Both must be unset, not false, since a flag set to false still counts in the badge, as seen
    // above.
    EXPECT_FALSE(sheet->draft().overdue.has_value());
    EXPECT_FALSE(sheet->draft().dueToday.has_value());
    // Dismissed: nothing of the working copy reaches the board.
    inTopLevel<ToneChip>(u"workFilterSheet"_s, u"filter.status:Beklemede"_s)->tap();
    settle();
    EXPECT_EQ(topLevel<WorkFilterSheet>(u"workFilterSheet"_s)->draft().status, WorkStatus::beklemede);
    topLevel<WorkFilterSheet>(u"workFilterSheet"_s)->reject();
    settle();
    // The draft had dropped dueToday and taken a status. The board still has dueToday from the
    // earlier apply and no status.
    EXPECT_EQ(filter().dueToday, true);
    EXPECT_FALSE(filter().status.has_value());

    // Sort chips stay chosen when tapped again; "Temizle" keeps scope and search only.
    setFilter(filter().copyWith({.scope = u"byme"_s, .kind = WorkKind::icra, .search = u"ihtar"_s}));
    ASSERT_TRUE(openSheet());
    inTopLevel<ToneChip>(u"workFilterSheet"_s, u"filter.sort:priority"_s)->tap();
    settle();
    inTopLevel<ToneChip>(u"workFilterSheet"_s, u"filter.sort:priority"_s)->tap();
    settle();
    EXPECT_EQ(topLevel<WorkFilterSheet>(u"workFilterSheet"_s)->draft().sort, u"priority"_s);
    QTest::mouseClick(inTopLevel<QPushButton>(u"workFilterSheet"_s, u"filter.clear"_s), Qt::LeftButton);
    // Scope and search are left out of this count: it is 0 although both are still set, and the
    // search keeps its chip.
    ASSERT_TRUE(waitUntil([this] { return filter().activeFilterCount() == 0; }));
    // Built from a default WorkFilter, so equality also shows that the kind and both due flags are
    // gone and the sort is back at its default.
    WorkFilter want;
    want.scope = u"byme"_s;
    want.search = u"ihtar"_s;
    EXPECT_EQ(filter(), want);
    EXPECT_TRUE(waitVisible(u"activeFilter:search"_s));
}

TEST_F(WorkBoardScreen, ThePersonSectionNeedsTheRightToSeeEveryone)
{
    for (long long user : {1LL, 2LL}) {
        SCOPED_TRACE(user);
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        openBoard(user);
        ASSERT_TRUE(listReady());
        click(u"workFilterButton"_s);
        ASSERT_TRUE(waitUntil([] { return topLevel(u"workFilterSheet"_s) != nullptr; }));
        // The section may appear after the sheet does, so user 1 gets up to 10 s. For user 2 it
        // must stay away, which can only be waited out, so 300 ms keeps the test short.
        const bool shown = waitUntil([] { return inTopLevel(u"workFilterSheet"_s, u"filter.assignee"_s) != nullptr; },
                                     user == 1 ? std::chrono::milliseconds(10000) : std::chrono::milliseconds(300));
        EXPECT_EQ(shown, user == 1);
        // Closed before the next pass, whose topLevel() lookup must find the new user's sheet and
        // not this one.
        topLevel<WorkFilterSheet>(u"workFilterSheet"_s)->reject();
        settle();
    }
}

// An empty board has two texts: one for the scope when no filter is set, and a general one as soon
// as a filter may be the cause.
TEST_F(WorkBoardScreen, RemovingAChipAndTheEmptyMessages)
{
    openBoard(3); // the intern has given no work to anyone
    ASSERT_TRUE(listReady());
    click(u"workScope:byme"_s);
    ASSERT_TRUE(waitUntil([this] { return visible(u"workEmpty"_s); }));
    EXPECT_EQ(textOf(u"workEmptyText"_s), u"Kimseye açık iş vermediniz."_s);
    setFilter(filter().copyWith({.overdue = true}));
    ASSERT_TRUE(waitUntil([this] { return textOf(u"workEmptyText"_s) == u"Bu filtrelere uyan iş yok."_s; }));
    server.clearLog();
    find<ToneChip>(u"activeFilter:overdue"_s)->tap();
    ASSERT_TRUE(waitUntil([this] { return !queriesTo("/api/work-items").empty(); }));
    // The key must be missing altogether; an "overdue" sent with an empty or false value would
    // fail here.
    EXPECT_FALSE(lastListQuery().hasQueryItem(u"overdue"_s));
    EXPECT_EQ(filter().activeFilterCount(), 0);
}

TEST_F(WorkBoardScreen, QuickMovesFromTheContextMenuAndTheKeyboard)
{
    // Due 400 days ago (-60 * 24 * 400 = -576000 minutes). The test never presses "more", so the
    // tile has to be on the first page.
    const qint64 fresh = seedItem("Yeni", 3, 1, true, -60 * 24 * 400, "Aaa hızlı iş");
    openBoard(3);
    ASSERT_TRUE(listReady());
    const QString name = u"workTile:"_s + QString::number(fresh);
    ASSERT_TRUE(waitVisible(name));

    // Right click: the sheet offers start, finish for approval and the detail; start is taken.
    dialogs->answer(QVariant(0));
    auto *tile = find<WorkTile>(name);
    // Sent straight to the tile, with the local and the global position a real right click
    // carries.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), tile->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tile, &menu);
    ASSERT_TRUE(waitUntil([&] { return !bodiesTo("/api/work-items/" + std::to_string(fresh) + "/status").empty(); }));
    EXPECT_EQ(dialogs->requests.back().items,
              (QStringList{u"İşe başla"_s, u"Bitirdim, onaya gönder"_s, u"Detayı aç"_s}));
    EXPECT_TRUE(lastBodyIs("/api/work-items/" + std::to_string(fresh) + "/status", R"({"status":"DevamEdiyor","note":null})"));
    ASSERT_TRUE(waitUntil([this] { return messages().contains(u"Durum güncellendi."_s); }));

    // The menu key opens the same sheet; "Detayı aç" opens the item's page.
    ASSERT_TRUE(waitUntil([&] {
        // The tile is found anew on each try, since the list may be made again after the move.
        // Waiting for the new status matters too: it decides which moves the sheet offers next.
        auto *t = find<WorkTile>(name);
        return t && t->isVisible() && t->item().status == WorkStatus::devamEdiyor;
    }));
    // An answer is an index into the sheet's items: 0 took "İşe başla" before, 2 is "Detayı aç".
    // It is queued ahead of the key press that opens the sheet.
    dialogs->answer(QVariant(2));
    tile = find<WorkTile>(name);
    QTest::keyClick(tile, Qt::Key_Menu);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/work/"_s + QString::number(fresh); }));
    EXPECT_EQ(dialogs->requests.back().items,
              (QStringList{u"Beklemeye al"_s, u"Bitirdim, onaya gönder"_s, u"Detayı aç"_s}));
}

// The list is made again while the quick sheet is open (a colleague's change to the item): the
// move chosen still goes to the item the sheet was opened for.
TEST_F(WorkBoardScreen, AQuickMoveChosenWhileTheListIsMadeAgainStillGoesOut)
{
    const qint64 fresh = seedItem("Yeni", 3, 1, true, -60 * 24 * 400, "Aaa hızlı iş");
    openBoard(3);
    ASSERT_TRUE(listReady());
    const QString name = u"workTile:"_s + QString::number(fresh);
    ASSERT_TRUE(waitVisible(name));
    // A QPointer turns null when its widget is destroyed, which is how the callback below knows
    // the old tile is really gone.
    QPointer<WorkTile> tile = find<WorkTile>(name);
    // The callback does its work while the sheet is open: it renames the item on the server, makes
    // the list load again and waits for a new tile with the new title. Only then does choice 0
    // count. An ASSERT_ in it ends the callback, not the test.
    dialogs->answer(QVariant(0), [&] {
        server.withOffice([fresh](fake::DemoOffice &o) { (*o.workItemById(fresh))["title"] = "Aaa hızlı iş, güncel"; });
        container->invalidate(workListProvider);
        ASSERT_TRUE(waitUntil([&] {
            auto *again = find<WorkTile>(name);
            return !tile && again && again->item().title == u"Aaa hızlı iş, güncel";
        }));
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), tile->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tile, &menu);
    ASSERT_EQ(dialogs->requests.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !bodiesTo("/api/work-items/" + std::to_string(fresh) + "/status").empty(); }));
    EXPECT_TRUE(lastBodyIs("/api/work-items/" + std::to_string(fresh) + "/status", R"({"status":"DevamEdiyor","note":null})"));
}

TEST_F(WorkBoardScreen, AFailedPageShowsTheErrorAndRetryStartsAgain)
{
    openBoard(1);
    ASSERT_TRUE(listReady());
    click(u"workScope:all"_s);
    ASSERT_TRUE(waitUntil([this] { return visible(u"workMore"_s); }));
    // A refused next page replaces the list by the error; its retry starts again from page 1.
    server.setFault("GET", "/api/work-items", {.status = 503, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
    click(u"workMore"_s);
    ASSERT_TRUE(waitUntil([this] { return visible(u"workError"_s); }));
    // Texts are gathered from both label classes, so the check does not depend on which one the
    // error view uses for its message.
    QStringList shown;
    for (auto *t : find(u"workError"_s)->findChildren<KitText *>())
        shown << t->text();
    for (auto *l : find(u"workError"_s)->findChildren<QLabel *>())
        shown << l->text();
    EXPECT_TRUE(shown.contains(u"Sunucu şu an yanıt veremiyor."_s)) << shown.join(u"|"_s).toStdString();
    // The fault is lifted so that the retry gets a real answer, and the log is emptied so that its
    // first list request is the retry's own.
    server.clearFaults();
    server.clearLog();
    QTest::mouseClick(find<ErrorView>(u"workError"_s)->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return visible(u"workGroupList"_s); }));
    // 25 rows and page 1: the retry neither asks for the refused page 2 again nor adds to the rows
    // shown before the error.
    EXPECT_EQ(find<WorkGroupList>(u"workGroupList"_s)->rowCount(), 25);
    EXPECT_EQ(value(queriesTo("/api/work-items").front(), u"page"_s), u"1"_s);
}

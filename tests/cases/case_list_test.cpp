/*
 * Checks the case list from its text helpers up to the whole screen run against the fake office
 * server. The filters, the search and the page number are providers in the container; changing
 * one, by a click or directly, makes the list ask the server again, and the tests compare the
 * query that was sent with the rows and the pager on screen. The four status counts are requests
 * of their own, told apart from the list by their page size. As answers and rebuilt widgets arrive
 * on later turns of the event loop, a test waits for them before it reads.
 */
#include "app/core/debouncer.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_list_screen.h"
#include "app/features/cases/case_tile.h"
#include "app/widgets/common_views.h"
#include "app/widgets/data_table.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/cases/screen_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Opens the list and reads back what it shows and what it asked for. Widgets are looked up by name
// at each use, because the screen replaces its table, tiles and pager when new data comes.
class CaseList : public ScreenFixture {
protected:
    void open(long long user = 1, int width = 1300, bool sidebar = true)
    {
        start(user, [this](const RouteState &) { return new CaseListScreen(*container); }, width, sidebar);
        ASSERT_TRUE(waitUntil([&] { return listed(); }));
    }
    CaseListScreen *screen() const { return qobject_cast<CaseListScreen *>(router->currentPage()); }
    // An empty result counts as listed, a failed one does not: tests of a failure wait for the
    // error view instead.
    bool listed() const { return visible(u"caseTable"_s) || visible(u"caseTiles"_s) || visible(u"caseEmpty"_s); }
    // Waits for the list fetched for the latest filter to be shown.
    bool settled()
    {
        // Data alone is not enough, as the screen may draw it on a later turn; a visible list
        // alone is not enough either, as the old rows stay up while the next answer is on its way.
        return waitUntil([&] { return container->read(caseListProvider).isData() && listed(); });
    }
    QString pagerText() const
    {
        auto *p = find<TablePager>(u"casePager"_s);
        // A missing or hidden pager gives an empty text, which is how tests check that there is
        // none.
        return p && p->isVisible() ? p->text() : QString();
    }
    void checkRights(long long user, bool add, bool exportButton, bool responsible, bool strip);
    std::vector<QUrlQuery> listQueries() const
    {
        std::vector<QUrlQuery> out;
        // The list asks for 25 cases at a time and the counts for 1, so the page size tells the
        // two apart on the same path.
        for (const auto &q : queriesTo("/api/cases"))
            if (value(q, u"pageSize"_s) == u"25")
                out.push_back(q);
        return out;
    }
};

TEST(CaseListLogic, SummaryOfTheFourCounts)
{
    using M = std::map<CaseStatus, qint64>;
    // The total adds up all the counts given, 30 + 5 + 7 + 0 = 42, while a status with a count of
    // zero is not named. The narrow form names the active ones and no others, yet its total still
    // covers every status.
    const struct {
        const char *name;
        M counts;
        bool all;
        QString expected;
    } cases[] = {
        {"every status", {{CaseStatus::aktif, 30}, {CaseStatus::askida, 5}, {CaseStatus::kapandi, 7}, {CaseStatus::arsivlendi, 0}},
         true, u"42 dosya · 30 aktif · 5 askıda · 7 kapandı"_s},
        {"narrow names only the active", {{CaseStatus::aktif, 30}, {CaseStatus::askida, 5}, {CaseStatus::kapandi, 7}},
         false, u"42 dosya · 30 aktif"_s},
        {"archive in lower case", {{CaseStatus::arsivlendi, 2}}, true, u"2 dosya · 2 arşiv"_s},
        {"all zero", {{CaseStatus::aktif, 0}, {CaseStatus::askida, 0}, {CaseStatus::kapandi, 0}, {CaseStatus::arsivlendi, 0}},
         true, u"0 dosya"_s},
        {"narrow without active", {{CaseStatus::askida, 4}}, false, u"4 dosya"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(caseCountSummary(&c.counts, c.all), c.expected);
    }
    // No counts yet gives no summary at all, which differs from "0 dosya" for counts that came and
    // are zero.
    EXPECT_EQ(caseCountSummary(nullptr, true), std::nullopt);
}

TEST(CaseListLogic, PillsAndTitles)
{
    EXPECT_EQ(caseStatusPillLabels(), (QStringList{u"Tümü"_s, u"Aktif"_s, u"Askıda"_s, u"Kapandı"_s, u"Arşiv"_s}));
    // From pill to status and back must end at the same pill, including pill 0, "Tümü".
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(caseStatusPillIndex(caseStatusForPill(i)), i);
    // The round trip alone would still pass if both functions had the same two pills swapped; one
    // fixed pair rules that out.
    EXPECT_EQ(caseStatusForPill(2), CaseStatus::askida);

    // The client goes before the title unless it is empty or the title already has the name in it,
    // so that no name appears twice.
    const struct {
        QString client, title, expected;
    } titles[] = {
        {u"Ahmet Yılmaz"_s, u"Alacak davası"_s, u"Ahmet Yılmaz — Alacak davası"_s},
        {QString(), u"Alacak davası"_s, u"Alacak davası"_s},
        {u"Ahmet Yılmaz"_s, u"Ahmet Yılmaz kira tespiti"_s, u"Ahmet Yılmaz kira tespiti"_s},
    };
    for (const auto &t : titles) {
        CaseListItem item;
        item.clientName = t.client;
        item.title = t.title;
        EXPECT_EQ(caseRowTitle(item), t.expected);
    }
}

TEST(CaseRow, LinesAndTagsFollowWhatTheCaseHas)
{
    UserSummary lawyer;
    lawyer.id = 2;
    lawyer.fullName = u"Av. Mehmet Kaya"_s;
    const QDateTime hearing(QDate(2026, 3, 5), QTime(9, 30));
    // An empty court counts as a missing one: only the lawyer is left, with no separating dot. No
    // open work gives no tag, and with neither court nor lawyer the whole line is absent.
    const struct {
        const char *name;
        std::optional<QString> court;
        std::optional<UserSummary> lawyer;
        std::optional<QDateTime> hearing;
        qint64 work;
        QString facts; // empty: no line
        QStringList tags;
    } rows[] = {
        {"court and lawyer", u"İstanbul 3. Asliye Hukuk"_s, lawyer, hearing, 2, u"İstanbul 3. Asliye Hukuk · Av. Mehmet Kaya"_s,
         {u"Duruşma 5 Mar"_s, u"2 açık iş"_s}},
        {"empty court, lawyer only", u""_s, lawyer, std::nullopt, 0, u"Av. Mehmet Kaya"_s, {}},
        {"neither", std::nullopt, std::nullopt, std::nullopt, 3, QString(), {u"3 açık iş"_s}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        CaseListItem item;
        item.id = 7;
        item.fileNumber = u"2025/100"_s;
        item.title = u"Alacak davası"_s;
        item.courtName = r.court;
        item.responsibleLawyer = r.lawyer;
        item.nextHearingAt = r.hearing;
        item.openWorkCount = r.work;
        CaseTile tile(item);
        auto *facts = tile.findChild<KitText *>(u"caseFacts"_s);
        // A tile without the facts line gives an empty text here, which matches the empty
        // expectation of the last row.
        EXPECT_EQ(facts ? facts->text() : QString(), r.facts);
        QStringList tags;
        for (auto *t : tile.findChildren<AppTag *>())
            tags << t->shownText();
        EXPECT_EQ(tags, r.tags);
    }
    // a closed case: title muted, file number keeps the accent, grey tone
    CaseListItem closed;
    closed.status = CaseStatus::kapandi;
    closed.fileNumber = u"2025/1"_s;
    CaseCard card(closed);
    EXPECT_TRUE(isMutedCase(CaseStatus::arsivlendi));
    EXPECT_FALSE(isMutedCase(CaseStatus::askida));
    // Compares which member of AppColors was picked and not a colour value, so a change to the
    // palette does not break the check.
    EXPECT_EQ(caseStatusTone(CaseStatus::kapandi).dot, &AppColors::line);
    EXPECT_EQ(caseStatusTone(CaseStatus::askida).text, &AppColors::violet);
}

TEST_F(CaseList, WideTableFromTheServerWithSummaryPagerAndTourTargets)
{
    open();
    ASSERT_TRUE(screen()->isWide());
    EXPECT_TRUE(screen()->showsTable());
    // The summary has its own requests and may come after the table that open() waited for.
    EXPECT_TRUE(waitUntil([&] { return visible(u"caseSummary"_s); }));
    // the demo office: 60 cases, 30 active, 10 suspended, 10 closed, 10 archived
    EXPECT_EQ(textOf(u"caseSummary"_s), u"60 dosya · 30 aktif · 10 askıda · 10 kapandı · 10 arşiv");
    auto *table = find<AppDataTable>(u"caseTable"_s);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->headerLabels(),
              (QStringList{u"DOSYA NO"_s, u"TARAFLAR VE KONU"_s, u"MAHKEME / DAİRE"_s, u"SORUMLU"_s, u"AÇILIŞ"_s, u"DURUM"_s}));
    // 60 cases at 25 to a page: the first page is full and the pager counts to 25.
    EXPECT_EQ(table->rows().size(), 25);
    EXPECT_EQ(pagerText(), u"60 dosyadan 1–25 arası gösteriliyor");
    // the four counts were asked at once with page size 1 and no search
    int counts = 0;
    // The counts must not follow the search, and one request for each status makes four.
    for (const auto &q : queriesTo("/api/cases"))
        if (value(q, u"pageSize"_s) == u"1") {
            ++counts;
            EXPECT_FALSE(q.hasQueryItem(u"search"_s));
        }
    EXPECT_EQ(counts, 4);
    // Each key has a position only once its widget has been laid out and registered, so each is
    // waited for.
    for (const char *key : {"dosyalar.yeni", "dosyalar.disa-aktar", "dosyalar.ara", "dosyalar.durum", "dosyalar.sorumlu",
                            "dosyalar.ilk"})
        EXPECT_TRUE(waitUntil([&] { return OgreticiHedefleri::konum(QString::fromLatin1(key)).has_value(); })) << key;

    // a row opens its case; the add button opens the form
    ASSERT_TRUE(waitVisible(u"caseRow:1000"_s));
    click(u"caseRow:1000"_s);
    EXPECT_EQ(router->location(), u"/cases/1000");
    // Back to the list, as the add button belongs to it and not to the case that was opened.
    router->pop();
    click(u"caseAdd"_s);
    EXPECT_EQ(router->location(), u"/cases/new");
}

TEST_F(CaseList, SearchWaitsForAPauseAndSubmitGoesAtOnce)
{
    open();
    // What opening the page asked for is set aside, so only requests caused by typing are counted.
    const size_t before = listQueries().size();
    QElapsedTimer typing;
    // Started before the first key, so the time measured is never shorter than the pause since the
    // last one.
    typing.start();
    QTest::keyClicks(find<QLineEdit>(u"caseSearch"_s), u"kira"_s);
    // Holds the search to be unset for as long as the pause cannot have run out yet.
    EXPECT_TRUE(heldUntil(typing, Debouncer::defaultDelay, [&] { return container->read(caseSearchProvider).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return container->read(caseSearchProvider) == u"kira"; }));
    ASSERT_TRUE(settled());
    // Four keys but one request: each key starts the pause again.
    EXPECT_EQ(listQueries().size(), before + 1);
    EXPECT_EQ(value(listQueries().back(), u"search"_s), u"kira");

    // typing on and pressing Enter within the pause sets the trimmed text once
    enter(find<QLineEdit>(u"caseSearch"_s), u" tespit "_s, false);
    QTest::keyClick(find<QLineEdit>(u"caseSearch"_s), Qt::Key_Return);
    // Read without waiting: Enter sets the search at once, with the outer blanks removed.
    EXPECT_EQ(container->read(caseSearchProvider), u"kira tespit");
    EXPECT_FALSE(qobject_cast<CaseListScreen *>(router->currentPage())->searchPending()) << "nothing waits for the pause";
    ASSERT_TRUE(settled());
    // Just one more request, so the pause that Enter cut short did not send the same text a second
    // time.
    EXPECT_EQ(listQueries().size(), before + 2);
    EXPECT_EQ(value(listQueries().back(), u"search"_s), u"kira tespit");
    // Only the search text is trimmed; the field keeps the blank, so a user who goes on typing is
    // not disturbed.
    EXPECT_EQ(find<QLineEdit>(u"caseSearch"_s)->text(), u"kira tespit ");
}

TEST_F(CaseList, APageClosedWithinThePauseSetsNothing)
{
    open();
    QElapsedTimer typing;
    typing.start();
    QTest::keyClicks(find<QLineEdit>(u"caseSearch"_s), u"ceza"_s);
    // Becomes null when the page is deleted, which may happen some turns after the router has left
    // it.
    QPointer<QWidget> page = router->currentPage();
    router->go(u"/raporlar"_s);
    // Only a page closed surely within the pause tells; then nothing comes once it is gone.
    const bool closedInTime = typing.elapsed() < Debouncer::defaultDelay.count();
    // The page must really be gone, and its queued events handled, before an unset search says
    // anything.
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    flushQueued();
    // On a slow machine the pause may end before the page is closed. The search may then rightly
    // be set, and nothing is checked.
    if (closedInTime) {
        EXPECT_EQ(container->read(caseSearchProvider), u"");
    }
}

TEST_F(CaseList, EveryFilterChangeReturnsToPageOne)
{
    open();
    // Every time from the unfiltered list. (The list asked for just before page 3 may still be on
    // its way then, and reach the server after it: the page shown tells, not the last request.)
    auto toPage3 = [&] {
        // Set directly and not through the pager. An ASSERT in this lambda ends only the lambda,
        // not the test.
        container->set(casePageProvider, 3);
        // 60 cases at 25 to a page leave 10 on page 3, numbers 51 to 60.
        ASSERT_TRUE(waitUntil([&] { return container->read(caseListProvider).isData()
                                           && pagerText() == u"60 dosyadan 51–60 arası gösteriliyor"; }));
    };
    toPage3();
    EXPECT_EQ(value(listQueries().back(), u"page"_s), u"3");

    // a status pill
    click(u"caseStatus:2"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(container->read(casePageProvider), 1);
    EXPECT_EQ(value(listQueries().back(), u"status"_s), u"Askida");
    EXPECT_EQ(value(listQueries().back(), u"page"_s), u"1");
    // 10 suspended cases fill less than one page; had page 3 been kept, the list would have come
    // back empty.
    EXPECT_EQ(pagerText(), u"10 dosyadan 1–10 arası gösteriliyor");
    // Back to all statuses, as toPage3 waits for a total of 60.
    click(u"caseStatus:0"_s);
    ASSERT_TRUE(settled());

    // a lawyer from the menu; the counts follow the lawyer, not the status
    toPage3();
    // The button's menu is made from the lawyers, so they have to be in before it is opened.
    ASSERT_TRUE(waitUntil([&] { return container->read(lawyerOverviewProvider).isData(); }));
    click(u"caseResponsible"_s);
    QPointer<QMenu> menu = find<QMenu>(u"caseResponsibleMenu"_s);
    ASSERT_TRUE(menu);
    // The lawyers' figures come again while the menu is open: the button is made anew, the menu
    // stays open and its entries still filter.
    QPointer<QPushButton> button = find<QPushButton>(u"caseResponsible"_s);
    container->invalidate(lawyerOverviewProvider);
    ASSERT_TRUE(waitUntil([&] {
        // The old button gone and a new one visible: only then has the rebuild that might have
        // closed the menu taken place.
        return !button && container->read(lawyerOverviewProvider).isData() && visible(u"caseResponsible"_s);
    }));
    ASSERT_TRUE(menu);
    // A menu that exists could still have been hidden; being the active popup shows that it is
    // open.
    EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries.first(), u"Tümü");
    EXPECT_GT(entries.size(), 1);
    menu->findChild<QAction *>(u"responsible:2"_s)->trigger();
    // Triggering an action from code does not close its menu as a click would, so it is closed
    // here.
    menu->close();
    ASSERT_TRUE(settled());
    EXPECT_EQ(container->read(casePageProvider), 1);
    EXPECT_EQ(value(listQueries().back(), u"lawyerId"_s), u"2");
    EXPECT_TRUE(waitUntil([&] { return textOf(u"caseResponsible"_s) == u"Sorumlu: Av. Mehmet Kaya"; }));
    ASSERT_TRUE(waitUntil([&] { return container->read(caseCountsProvider).isData(); }));
    // Count requests without a lawyer date from before the choice and are passed over.
    for (const auto &q : queriesTo("/api/cases"))
        if (value(q, u"pageSize"_s) == u"1" && q.hasQueryItem(u"lawyerId"_s)) {
            EXPECT_EQ(value(q, u"lawyerId"_s), u"2");
        }

    // a new search
    container->set(caseResponsibleFilterProvider, std::optional<qint64>());
    toPage3();
    container->set(caseSearchProvider, u"dava"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(container->read(casePageProvider), 1);

    // a lawyer missing from the loaded list keeps filtering while the button reads "Tümü"
    container->set(caseResponsibleFilterProvider, std::optional<qint64>(99));
    ASSERT_TRUE(settled());
    // The filter still goes out with 99 although no name can be shown for it: the button's text is
    // no sign that nothing is filtered.
    EXPECT_EQ(value(listQueries().back(), u"lawyerId"_s), u"99");
    EXPECT_EQ(textOf(u"caseResponsible"_s), u"Sorumlu: Tümü");
}

// Another filter: the rows on screen stay (not built again from the same items) until the
// answer comes, then the table is built once from it.
TEST_F(CaseList, AnotherFilterKeepsTheRowsUntilItsAnswer)
{
    open();
    ASSERT_TRUE(waitVisible(u"caseRow:1000"_s));
    // Guarded pointers to the table and one of its rows tell whether they are the same widgets
    // later on, not merely ones that look alike.
    QPointer<AppDataTable> before = find<AppDataTable>(u"caseTable"_s);
    ASSERT_NE(before, nullptr);
    QPointer<TableLine> firstRow = before->rows().first();
    const int rowsBefore = int(before->rows().size());
    const auto tables = [&] { return screen()->findChildren<AppDataTable *>(); };

    // Held before the click, so the screen stays between question and answer for as long as the
    // checks need.
    server.setFault("GET", "/api/cases", {.held = true});
    click(u"caseStatus:2"_s);
    // Waits until the request has reached the server and the provider says it is loading; checked
    // sooner, the rows might stand only because nothing had begun.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() > 0 && container->read(caseListProvider).isLoading(); }));
    ASSERT_TRUE(before && firstRow);
    EXPECT_TRUE(firstRow->isVisible());
    EXPECT_EQ(int(before->rows().size()), rowsBefore);
    // Exactly the old table: none built beside it in advance.
    EXPECT_EQ(tables(), QList<AppDataTable *>{before.data()});

    // The fault goes first, so that requests made after the release are not held in their turn.
    server.clearFaults();
    server.releaseHeld();
    ASSERT_TRUE(settled());
    // The old table and row must be deleted and not just hidden, or tables would pile up with each
    // filter.
    ASSERT_TRUE(waitUntil([&] { return !before && !firstRow; }));
    ASSERT_EQ(tables().size(), 1);
    EXPECT_EQ(tables().first()->rows().size(), 10);
    EXPECT_EQ(pagerText(), u"10 dosyadan 1–10 arası gösteriliyor");
}

TEST_F(CaseList, PagerMovesBetweenPages)
{
    open();
    auto *pager = find<TablePager>(u"casePager"_s);
    ASSERT_NE(pager, nullptr);
    // 60 cases at 25 to a page make three pages, hence three number buttons.
    ASSERT_EQ(pager->numberButtons().size(), 3);
    QTest::mouseClick(pager->numberButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(value(listQueries().back(), u"page"_s), u"2");
    EXPECT_EQ(pagerText(), u"60 dosyadan 26–50 arası gösteriliyor");
    // Looked up again, since the pager may have been replaced when page 2 came.
    QTest::mouseClick(find<TablePager>(u"casePager"_s)->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(value(listQueries().back(), u"page"_s), u"3");

    // one page of results still has the full pager on wide windows
    container->set(caseSearchProvider, u"2025/277"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(pagerText(), u"1 dosyadan 1–1 arası gösteriliyor");
}

TEST_F(CaseList, AListThatShrinksOrGrowsFromTheBottomIsDrawnInView)
{
    open();
    auto *scroll = find<QScrollArea>(u"caseScroll"_s);
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    // Some row of the list lies in the view, and the page is as tall as what it holds, so that
    // scrolling to its end reaches the pager.
    auto rowInView = [&] {
        // visibleRegion is empty for a row that is scrolled out of the view, though isVisible
        // would still be true.
        for (auto *row : find<AppDataTable>(u"caseTable"_s)->rows())
            if (!row->visibleRegion().isEmpty())
                return true;
        return false;
    };
    auto pageFitsItsContent = [&] {
        QWidget *page = scroll->widget();
        // The page is at least as tall as the view: a short list fills it, a long one takes the
        // height its content needs at that width. Anything taller would leave blank space to
        // scroll into.
        return page->height() == std::max(scroll->viewport()->height(), page->heightForWidth(page->width()));
    };
    // The action looks its button up when it runs and not when the table of steps is made, because
    // each step can replace the pager.
    struct Step {
        const char *what;
        std::function<void()> act;
        const char16_t *pager;
    };
    // The row counts go 25, 10, 25, 10, 25, so the list shrinks and grows twice, once by filter
    // and once by page.
    const Step steps[] = {
        {"closed cases", [&] { click(u"caseStatus:3"_s); }, u"10 dosyadan 1–10 arası gösteriliyor"},
        {"every case again", [&] { click(u"caseStatus:0"_s); }, u"60 dosyadan 1–25 arası gösteriliyor"},
        {"page 3",
         [&] { QTest::mouseClick(find<TablePager>(u"casePager"_s)->numberButtons()[2], Qt::LeftButton); },
         u"60 dosyadan 51–60 arası gösteriliyor"},
        {"page 1", [&] { QTest::mouseClick(find<TablePager>(u"casePager"_s)->numberButtons()[0], Qt::LeftButton); },
         u"60 dosyadan 1–25 arası gösteriliyor"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(waitUntil([&] { return pageFitsItsContent(); }));
        // Each step starts from the very bottom, where a list that shrinks would leave the old
        // scroll position beyond its end.
        bar->setValue(bar->maximum());
        step.act();
        ASSERT_TRUE(settled());
        // The pager's text shows that the new answer has been drawn and not only received.
        ASSERT_TRUE(waitUntil([&] { return pagerText() == QString::fromUtf16(step.pager); }));
        EXPECT_TRUE(waitUntil([&] { return rowInView() && pageFitsItsContent(); }))
            << "page " << scroll->widget()->height() << ", view " << scroll->viewport()->height() << ", scrolled "
            << bar->value() << " of " << bar->maximum();
        bar->setValue(bar->maximum());
        // With the bar at its end the pager has to be in view; a page with too little height would
        // cut it off.
        EXPECT_TRUE(waitUntil([&] { return !find(u"casePager"_s)->visibleRegion().isEmpty(); }));
    }
}

// A change elsewhere renews the page while the reader is down in it: the rows made again keep the
// reader's place, as table and as tiles, also when a layout pass comes first (a busy machine).
TEST_F(CaseList, ARenewedPageKeepsTheScrollPlace)
{
    open();
    const struct {
        const char *what;
        int width;
        QString rows;
    } layouts[] = {{"table", 1300, u"caseTable"_s}, {"tiles", 700, u"caseTiles"_s}};
    for (const auto &layout : layouts) {
        if (layout.width < 1000)
            sidebarStandIn->hide();
        resize(layout.width);
        ASSERT_TRUE(waitVisible(layout.rows));
        QScrollBar *bar = find<QScrollArea>(u"caseScroll"_s)->verticalScrollBar();
        // Enough room to scroll that 600 is well inside the range and is not cut back to a smaller
        // maximum.
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 900; }));
        bar->setValue(600);
        flushQueued();
        ASSERT_EQ(bar->value(), 600);
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(std::string(layout.what) + (busy ? ", a layout pass first" : ", as it comes"));
            // The watch hangs on this object, which lives for one pass only, so the extra layout
            // does not reach into the next.
            QObject probe;
            if (busy)
                container->watch(caseListProvider, &probe, [](const auto &) { layOutAtOnce(); });
            server.withOffice([](fake::DemoOffice &o) {
                // Each title gets one more dot, so the answer differs from the last and the rows
                // have to be made again.
                for (auto &k : o.cases)
                    k["title"] = k["title"].get<std::string>() + ".";
            });
            QPointer<QWidget> before = find(layout.rows);
            container->invalidate(caseListProvider);
            // The old rows gone and new ones visible: before that a kept position would prove
            // nothing.
            ASSERT_TRUE(waitUntil([&] { return !before && visible(layout.rows); }));
            flushQueued();
            EXPECT_EQ(bar->value(), 600);
        }
    }
}

TEST_F(CaseList, TableTilesAndNarrowLayoutByWidth)
{
    // content area = window less the 272 px sidebar and the column's 28 px on either side
    open(1, 1228);
    EXPECT_TRUE(screen()->showsTable());
    resize(1227);
    ASSERT_TRUE(waitVisible(u"caseTiles"_s));
    // Tiles do not mean the narrow layout: that depends on the window, so the full pager is still
    // here.
    EXPECT_TRUE(screen()->isWide());
    EXPECT_FALSE(screen()->showsTable());
    EXPECT_EQ(pagerText(), u"60 dosyadan 1–25 arası gösteriliyor");
    // built anew when the lawyers arrive, and shown on a later turn
    EXPECT_TRUE(waitVisible(u"caseResponsible"_s));

    // narrow: tiles, the compact pager, no lawyer filter or export, the court strip
    sidebarStandIn->hide();
    // One pixel under 1000, where the narrow layout begins.
    resize(999);
    ASSERT_TRUE(waitVisible(u"caseTiles"_s));
    EXPECT_FALSE(screen()->isWide());
    EXPECT_EQ(pagerText(), u"1 / 3");
    EXPECT_FALSE(visible(u"caseResponsible"_s));
    EXPECT_FALSE(visible(u"caseExport"_s));
    EXPECT_TRUE(visible(u"caseAdd"_s));
    EXPECT_TRUE(waitVisible(u"courtStrip"_s));
    ASSERT_TRUE(waitUntil([&] { return visible(u"caseSummary"_s); }));
    // The narrow summary names the total and the active cases, as there is no room for the rest.
    EXPECT_EQ(textOf(u"caseSummary"_s), u"60 dosya · 30 aktif");
    EXPECT_TRUE(OgreticiHedefleri::konum(u"dosyalar.uyap"_s).has_value());
    EXPECT_TRUE(OgreticiHedefleri::konum(u"dosyalar.ilk"_s).has_value());

    // at most 25 results: no pager on narrow windows
    container->set(caseStatusFilterProvider, std::optional<CaseStatus>(CaseStatus::kapandi));
    ASSERT_TRUE(settled());
    // 10 closed cases fit on one page. A wide window would still show its pager for them.
    EXPECT_EQ(pagerText(), u"");
}

TEST_F(CaseList, EmptyTextsAndFailure)
{
    open();
    // No case matches, so the search's own wording must appear and not the one for an office
    // without cases.
    container->set(caseSearchProvider, u"zzzz yok"_s);
    ASSERT_TRUE(waitVisible(u"caseEmpty"_s));
    EXPECT_TRUE(find<EmptyView>(u"caseEmpty"_s)->findChild<KitText *>() != nullptr);
    auto emptyText = [&] {
        QStringList texts;
        // Joins all the texts in the view, so the comparisons below would also notice a second,
        // unexpected line.
        for (auto *t : find<EmptyView>(u"caseEmpty"_s)->findChildren<KitText *>())
            texts << t->text();
        return texts.join(u'|');
    };
    EXPECT_EQ(emptyText(), u"Aramanıza uyan dosya bulunamadı.");
    EXPECT_EQ(pagerText(), u"");

    server.withOffice([](fake::DemoOffice &o) { o.cases.clear(); });
    container->set(caseSearchProvider, QString());
    // The counts do not follow the search, so clearing it does not renew them; they have to be
    // told that the office is now empty.
    container->invalidate(caseCountsProvider);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitVisible(u"caseEmpty"_s));
    EXPECT_EQ(emptyText(), u"Henüz dosya yok.");
    ASSERT_TRUE(waitUntil([&] { return textOf(u"caseSummary"_s) == u"0 dosya"; }));

    // a failed list shows the server's message; "Tekrar dene" fetches again
    server.setFault("GET", "/api/cases", {.status = 500, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})", .times = 1});
    container->invalidate(caseListProvider);
    // Waits for the error itself: settled() needs data and would run to its time limit here.
    ASSERT_TRUE(waitVisible(u"caseError"_s));
    auto *error = find<ErrorView>(u"caseError"_s);
    QStringList texts;
    for (auto *t : error->findChildren<KitText *>())
        texts << t->text();
    EXPECT_TRUE(texts.contains(u"Sunucu şu an yanıt veremiyor."_s)) << texts.join(u'|').toStdString();
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    // The office was emptied above, so a successful retry shows the empty view and no rows.
    ASSERT_TRUE(waitVisible(u"caseEmpty"_s));
}

// What each right shows, in both layouts.
void CaseList::checkRights(long long user, bool add, bool exportButton, bool responsible, bool strip)
{
    open(user);
    // parts added to a shown page appear on a later turn of the event loop
    const auto shown = [&](const QString &name, bool expected) {
        // A control that should show gets up to 5 seconds. One that should not is watched for 200
        // ms, as absence cannot be awaited.
        return waitUntil([&] { return visible(name); }, std::chrono::milliseconds(expected ? 5000 : 200));
    };
    // Comparing the outcome with the expectation catches both errors: a control missing for one
    // user and one shown to another.
    EXPECT_EQ(shown(u"caseAdd"_s, add), add);
    EXPECT_EQ(shown(u"caseExport"_s, exportButton), exportButton);
    EXPECT_EQ(shown(u"caseResponsible"_s, responsible), responsible);
    // Without the right the lawyers' figures must not even be asked for; a hidden button alone
    // would not show that.
    EXPECT_EQ(server.requestsTo("/api/dashboard/lawyers").empty(), !responsible);
    sidebarStandIn->hide();
    // The narrow layout is checked too, since the court strip appears there and the add button has
    // to obey the same right.
    resize(900);
    ASSERT_TRUE(waitVisible(u"caseTiles"_s));
    EXPECT_EQ(visible(u"caseAdd"_s), add);
    // Shown: waited for however long it takes; not shown: a short look is all a check can do.
    EXPECT_EQ(waitUntil([&] { return visible(u"courtStrip"_s); }, strip ? std::chrono::seconds(10) : std::chrono::milliseconds(300)), strip);
}

// The four flags are, in order: add, export, lawyer filter, court strip.
TEST_F(CaseList, ThePartnerSeesEveryControl) { checkRights(1, true, true, true, true); }
// User 2 may add and export, so the missing lawyer filter comes from a separate right.
TEST_F(CaseList, ALawyerWithoutOversightHasNoLawyerFilter) { checkRights(2, true, true, false, true); }
// User 4 still gets the list itself: open() waits for it before any control is checked.
TEST_F(CaseList, TheAssistantOnlyReads) { checkRights(4, false, false, false, false); }

TEST_F(CaseList, CourtStripSaysWhatIsWaiting)
{
    // Opened narrow and without the sidebar, the layout that has the court strip.
    open(1, 900, false);
    ASSERT_TRUE(waitUntil([&] { return container->read(courtSyncStatusProvider).isData(); }));
    auto *strip = find<AppRow>(u"courtStrip"_s);
    ASSERT_NE(strip, nullptr);
    const CourtSyncState state = container->read(courtSyncStatusProvider).value();
    auto *tag = find<AppTag>(u"courtStripTag"_s);
    // The expected text is worked out from the state the server gave, so the test holds in each of
    // the three cases. A stale state comes first: it hides the number of new events even if there
    // are some.
    if (state.isStale()) {
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->shownText(), u"GÜNCELLEYİN");
        EXPECT_EQ(strip->subtitleText()->text(), state.staleShort());
    } else if (state.unseenEventCount > 0) {
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->shownText(), QString::number(state.unseenEventCount) + u" YENİ"_s);
        // With three unseen events the tag reads "3 YENİ" and the line beneath says that there is
        // news without repeating the number.
        EXPECT_EQ(strip->subtitleText()->text(), u"Yeni hareketler var");
    } else {
        EXPECT_EQ(strip->subtitleText()->text(), u"Dosyalar ve tebligatlar otomatik gelir");
    }
    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_EQ(router->location(), u"/uyap");
}

TEST_F(CaseList, OddSearchTextsAndOddRecords)
{
    open();
    // Texts that break a query put together carelessly: an unescaped & would start a second
    // parameter, % would begin an escape, and + may be read as a blank. The 1000 letters ş take
    // six characters each once escaped, 6000 in all. The last ones need four-byte and
    // right-to-left characters to survive.
    const QString texts[] = {u"\"tırnak\" 'tek'"_s, u"100%"_s, u"a&b=c"_s, u"C++ + 1"_s, QString(1000, u'ş'),
                             u"dava 😀"_s, u"\u200Fدعوى\u200E"_s};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.left(20).toStdString());
        // Set directly, past the field and its pause, so the text reaches the query exactly as
        // written here.
        container->set(caseSearchProvider, t);
        ASSERT_TRUE(settled());
        // The query as the server received it, decoded again, must equal the original character
        // for character.
        EXPECT_EQ(value(listQueries().back(), u"search"_s), t);
        EXPECT_TRUE(visible(u"caseEmpty"_s) || visible(u"caseTable"_s));
    }
    // records the server may send: empty and very long titles, missing fields, unknown texts
    server.withOffice([](fake::DemoOffice &o) {
        o.cases[0]["title"] = "";
        o.cases[0]["clientName"] = "";
        o.cases[1]["title"] = std::string(2000, 'x');
        // A key that is absent and one that is null are different inputs, so this record has both
        // kinds.
        o.cases[2].erase("courtName");
        o.cases[2].erase("responsibleLawyer");
        o.cases[2].erase("openWorkCount");
        o.cases[2]["nextHearingAt"] = nullptr;
        o.cases[3]["status"] = "Bilinmeyen";
        o.cases[3]["category"] = "YeniAlan";
    });
    container->set(caseSearchProvider, QString());
    // Asks again even if an answer for the empty search is still held from the opening, as that
    // one has the records from before the changes.
    container->invalidate(caseListProvider);
    ASSERT_TRUE(settled());
    auto *table = find<AppDataTable>(u"caseTable"_s);
    ASSERT_NE(table, nullptr);
    // All 25 rows, odd ones included: one unreadable record must not cost the whole page.
    ASSERT_TRUE(waitUntil([&] { return table->rows().size() == 25 && table->isVisible(); }));
    for (TableLine *row : table->rows()) {
        // every cell stays inside its row
        for (QWidget *cell : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(row->rect().contains(cell->geometry())) << row->objectName().toStdString();
    }
    auto *long_ = table->rows()[1]->findChild<KitText *>(u"caseTitle"_s);
    // 2000 letters without a blank offer no place to break the line, so the title has to be cut
    // and not widen the table.
    EXPECT_LE(long_->width(), table->width());
    auto *unknown = table->rows()[3]->findChild<AppTag *>(u"caseStatusTag"_s);
    // An unknown status is shown as "Aktif", so a new text from the server neither fails nor
    // leaves the tag empty.
    EXPECT_EQ(unknown->shownText(), u"Aktif");
}

} // namespace

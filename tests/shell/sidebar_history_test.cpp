/*
 * Checks the sidebar's AI history at two levels. The plain tests pass hand-made conversations to
 * the filter, grouping and empty-text functions and compare ids or texts. The shell tests run the
 * router's view over the fake server, reach the widgets through sidebar() and list(), and wait for
 * rows before touching them, since these appear only after a load. Where a test replaces a
 * provider, it does so before start(), so that the sidebar built there already reads the
 * replacement.
 */
#include "app/data/ai_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/features/home/ai_history_list.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/sidebar.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fakes.h"

#include "app/widgets/common_views.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The kind is left at its default, which the filter test relies on: its label is what makes
// "genel" match conversation 1.
AiConversationItem conversation(qint64 id, const QString &title, const QDateTime &at,
                                std::optional<qint64> caseId = std::nullopt, std::optional<QString> number = std::nullopt)
{
    AiConversationItem c;
    c.id = id;
    c.title = title;
    c.updatedAt = at;
    c.caseId = caseId;
    c.caseFileNumber = number;
    return c;
}

// Times are in the machine's local zone, since the grouping under test works with local days.
QDateTime local(int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime); }

// Keeps the order of the items, so comparing the result checks both which conversations are there
// and how they are sorted.
std::vector<qint64> ids(const std::vector<AiConversationItem> &items)
{
    std::vector<qint64> out;
    for (const auto &i : items)
        out.push_back(i.id);
    return out;
}

// Each case gives a query, an optional case id and the ids expected, in input order. Query and
// case must both match: "kira" fits only conversation 2, which belongs to case 8, so together with
// case 7 nothing is left. "genel" with case 7 gives 1 and 4; conversation 3 has the same kind but
// no case, so it drops out.
TEST(AiHistory, FiltersByCaseAndQueryIgnoringTurkishCase)
{
    const std::vector<AiConversationItem> items{
        conversation(1, u"İşe iade dilekçesi"_s, local(2025, 3, 1, 9), 7, u"2024/118 E."_s),
        [] {
            // conversation() takes no kind, so a lambda called on the spot sets it. The title
            // "Kira tespiti" shares nothing with "SÖZLEŞME ANALİZİ", which leaves the kind as the
            // only match; conversation 3 has "SÖZLEŞMESİ" in its title but not the whole query.
            auto c = conversation(2, u"Kira tespiti"_s, local(2025, 3, 1, 8), 8, u"2025/12 E."_s);
            c.kind = AiConversationKind::sozlesmeAnalizi;
            return c;
        }(),
        conversation(3, u"IRMAK ŞİRKETİ SÖZLEŞMESİ"_s, local(2025, 2, 28, 8)),
        conversation(4, u"Genel soru"_s, local(2025, 2, 20, 8), 7, u"2024/118 E."_s),
    };
    struct Case {
        QString query;
        std::optional<qint64> caseId;
        std::vector<qint64> ids;
    };
    const std::vector<Case> cases{
        {u""_s, std::nullopt, {1, 2, 3, 4}},
        {u"  "_s, std::nullopt, {1, 2, 3, 4}},
        {u"işe"_s, std::nullopt, {1}},       // dotted capital İ matches a lower-case i
        {u"ırmak"_s, std::nullopt, {3}},     // dotless I matches ı, not i
        {u"irmak"_s, std::nullopt, {}},
        {u"şirketi"_s, std::nullopt, {3}},
        {u"2024/118"_s, std::nullopt, {1, 4}}, // the case number counts too
        {u""_s, 7, {1, 4}},
        {u"genel"_s, 7, {1, 4}},               // the kind's label counts: both are "Genel Sohbet"
        {u"SÖZLEŞME ANALİZİ"_s, std::nullopt, {2}}, // found only by its kind
        {u"kira"_s, 7, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString() + " case " + (c.caseId ? std::to_string(*c.caseId) : "none"));
        EXPECT_EQ(ids(filterAiHistory(items, c.query, c.caseId)), c.ids);
    }
}

TEST(AiHistory, GroupsByLocalDayIntoTodayYesterdayThisWeekAndOlder)
{
    // Now is fixed at 09:30 on 1 March, so yesterday falls in another month. Days are counted by
    // the calendar, not in spans of 24 hours: 28 February 23:50 is under ten hours ago but counts
    // as yesterday, and 22 February 23:59 is less than seven full days ago but already counts as
    // older.
    ManualClock clock(local(2025, 3, 1, 9, 30));
    const std::vector<AiConversationItem> items{
        conversation(1, u"a"_s, local(2025, 2, 28, 23, 50)),
        conversation(2, u"b"_s, local(2025, 3, 1, 0, 30)),
        conversation(3, u"c"_s, local(2025, 2, 5, 10)),
        conversation(4, u"d"_s, local(2025, 3, 1, 9)),
        conversation(5, u"e"_s, local(2024, 12, 31, 10)),
        // a UTC time of 22:30 on 28 February is 1 March in Istanbul
        conversation(6, u"f"_s, QDateTime(QDate(2025, 2, 28), QTime(22, 30), Qt::UTC)),
        conversation(7, u"g"_s, local(2025, 2, 23, 0, 5)),   // six days ago
        conversation(8, u"h"_s, local(2025, 2, 22, 23, 59)), // seven calendar days ago
        conversation(9, u"i"_s, local(2025, 3, 3, 10)),      // a later day than today
    };
    const auto groups = groupAiConversations(items, clock);
    QStringList headings;
    std::vector<std::vector<qint64>> grouped;
    for (const auto &g : groups) {
        headings << g.heading;
        grouped.push_back(ids(g.items));
    }
    EXPECT_EQ(headings, (QStringList{u"BUGÜN"_s, u"DÜN"_s, u"BU HAFTA"_s, u"DAHA ESKİ"_s}));
    // Newest first within each group, whatever the input order: today holds 09:00, 01:30 (the UTC
    // time moved to Istanbul) and 00:30, which are 4, 6 and 2. The later day, 3 March, goes to
    // this week and leads it, ahead of 23 February.
    EXPECT_EQ(grouped, (std::vector<std::vector<qint64>>{{4, 6, 2}, {1}, {9, 7}, {8, 3, 5}}));
    EXPECT_TRUE(groupAiConversations({}, clock).empty());
    // Empty groups are left out.
    const auto older = groupAiConversations({conversation(5, u"e"_s, local(2024, 12, 31, 10))}, clock);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].heading, u"DAHA ESKİ"_s);
}

// A query that is not blank decides the text even when a case is chosen; the case matters only
// without one. A single space counts as no query, as it does in the filter.
TEST(AiHistory, EmptyTexts)
{
    struct Case {
        QString query;
        std::optional<qint64> caseId;
        QString text;
    };
    const std::vector<Case> cases{
        {u""_s, std::nullopt, u"Henüz AI çalışması yok."_s},
        {u" "_s, std::nullopt, u"Henüz AI çalışması yok."_s},
        {u""_s, 3, u"Bu dosyada henüz AI çalışması yok."_s},
        {u"kira"_s, std::nullopt, u"Bu aramaya uyan çalışma yok."_s},
        {u"kira"_s, 3, u"Bu aramaya uyan çalışma yok."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(aiHistoryEmptyText(c.query, c.caseId), c.text);
    }
}

// A fixed count in place of the server's, so the badge test can expect exactly "4".
QCoro::Task<qint64> fourUnseen(Ref) { co_return 4; }
// Shared by the whole process and not reset by the fixture, so a test using failingOnce() must set
// it to 0 first; otherwise a repeated run would never see the failure.
int historyCalls = 0;
// The first load fails, every later one finds nothing.
QCoro::Task<std::vector<AiConversationItem>> failingOnce(Ref)
{
    // The increment comes after the comparison: the first call sees 0 and throws, the next sees 1
    // and returns an empty list. As this is a coroutine, the error is kept in the task and reaches
    // whoever awaits it.
    if (historyCalls++ == 0)
        throw AppError(u"Sunucuya ulaşılamadı."_s);
    co_return std::vector<AiConversationItem>{};
}

// Looks the sidebar and its list up at each call, so a test follows the page shown now instead of
// holding a widget of an earlier one. With no sidebar, list() is null and listHasRows() is false,
// which lets both be polled inside waitUntil().
class SidebarHistoryShell : public ShellFixture {
protected:
    // The home shell's own, or the one the view lays over a framed page.
    Sidebar *sidebar() const
    {
        if (!router->currentPage())
            return nullptr;
        // The page's own sidebar goes first. viewSidebar() gives null while the shared one is
        // hidden, and the cast passes that null on.
        if (auto *own = router->currentPage()->findChild<Sidebar *>())
            return own;
        return qobject_cast<Sidebar *>(viewSidebar());
    }
    AiHistoryList *list() const { return sidebar() ? sidebar()->history()->list() : nullptr; }
    bool listHasRows() const { return list() && !list()->rows().isEmpty(); }
};

TEST_F(SidebarHistoryShell, UyapBadgeShowsTheUnseenCountOnlyWithCourtPermission)
{
    container->overrideWith(courtUnseenCountProvider, fourUnseen);
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    // The row can exist before the count has loaded, so the wait is for a badge with a value, not
    // just for the row.
    ASSERT_TRUE(waitUntil([&] {
        auto *row = qobject_cast<SidebarRow *>(find(u"nav.UYAP"_s));
        return row && row->badge().has_value();
    }));
    EXPECT_EQ(qobject_cast<SidebarRow *>(find(u"nav.UYAP"_s))->badge(), u"4"_s);
    // no other row carries the count
    for (SidebarRow *row : sidebar()->rows()) {
        if (row->objectName().startsWith(u"nav."_s) && row->objectName() != u"nav.UYAP") {
            EXPECT_FALSE(row->badge().has_value()) << row->objectName().toStdString();
        }
    }
}

TEST_F(SidebarHistoryShell, UyapBadgeReadsTheServersUnseenEvents)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    // The expected number comes from the provider itself, so the test does not depend on how many
    // events the fake server holds, as long as there is at least one.
    const qint64 unseen = runTask(container->future(courtUnseenCountProvider));
    ASSERT_GT(unseen, 0);
    ASSERT_TRUE(waitUntil([&] {
        auto *row = qobject_cast<SidebarRow *>(find(u"nav.UYAP"_s));
        // An empty badge compares unequal to any string, so the wait goes on until the count is
        // there.
        return row && row->badge() == QString::number(unseen);
    }));
}

TEST_F(SidebarHistoryShell, OpeningAConversationShowsItInTheAiTabAndHighlightsIt)
{
    signIn(1);
    // The extra height gives the history an area of its own, which the isExpanded() check below
    // needs.
    start(1200, 1100);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([&] { return listHasRows(); }));
    EXPECT_TRUE(sidebar()->history()->isExpanded());
    const auto mine = runTask(container->future(aiConversationsProvider));
    // The second row is tapped further down, so a single conversation would not be enough.
    ASSERT_GT(mine.size(), 1u);
    EXPECT_EQ(size_t(list()->rows().size()), mine.size());
    EXPECT_FALSE(list()->headings().isEmpty());

    AiHistoryRow *row = list()->rows().at(1);
    // The id is copied before the click, because the list may build its rows again afterwards and
    // take this one away.
    const qint64 id = row->item().id;
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return container->read(aiSelectionProvider).has_value(); }));
    const auto selection = container->read(aiSelectionProvider);
    EXPECT_EQ(selection->conversationId, id);
    EXPECT_EQ(container->read(homeTabProvider), u"AI");
    // The conversation opens inside the home shell: the stack still holds "/" alone, with no page
    // pushed.
    EXPECT_EQ(router->locations(), QStringList{u"/"_s});
    ASSERT_TRUE(waitUntil([&] {
        // The first selected row decides, and with none selected yet the wait continues.
        for (auto *r : list()->rows())
            if (r->isSelected())
                return r->item().id == id;
        return false;
    }));

    // choosing the AI tab again returns it to the AI home and drops the highlight
    click(u"nav.AI"_s);
    // The selection is gone as soon as the click returns, while the rows follow it later and have
    // to be waited for.
    EXPECT_FALSE(container->read(aiSelectionProvider).has_value());
    ASSERT_TRUE(waitUntil([&] {
        for (auto *r : list()->rows())
            if (r->isSelected())
                return false;
        return true;
    }));

    // from a page above the home shell, opening closes it
    router->push(u"/notifications"_s);
    ASSERT_TRUE(waitForPage(u"/notifications"_s));
    // With another page on top, list() may now lead to a different sidebar, whose rows have to
    // appear first.
    ASSERT_TRUE(waitUntil([&] { return listHasRows(); }));
    QTest::mouseClick(list()->rows().at(0), Qt::LeftButton);
    ASSERT_TRUE(waitFor(u"/"_s));
    // A depth of 1 shows that the notifications page was taken off the stack, not covered by a
    // second home page.
    EXPECT_EQ(router->depth(), 1);
    EXPECT_TRUE(container->read(aiSelectionProvider).has_value());
}

TEST_F(SidebarHistoryShell, SearchFiltersAndTellsWhenNothingMatches)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([&] { return listHasRows(); }));
    const QString title = list()->rows().at(0)->item().title;
    // typed text may hold Turkish letters the key simulator does not know
    field(u"ai.gecmis.ara"_s)->setText(u"  "_s + title + u"  "_s);
    // query() drops the outer spaces and is up to date at once; the rows are read only after the
    // event loop has had a turn.
    EXPECT_EQ(sidebar()->history()->query(), title);
    QCoreApplication::processEvents();
    ASSERT_FALSE(list()->rows().isEmpty());
    for (auto *r : list()->rows())
        EXPECT_TRUE(r->item().title.contains(title, Qt::CaseInsensitive));
    field(u"ai.gecmis.ara"_s)->setText(u"zzzz-yok"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list()->rows().isEmpty());
    EXPECT_EQ(list()->emptyText(), u"Bu aramaya uyan çalışma yok."_s);
}

TEST_F(SidebarHistoryShell, DeleteAsksFirstThenRemovesTheConversation)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([&] { return listHasRows(); }));
    const qint64 id = list()->rows().at(0)->item().id;
    // Reads the rows anew at each call, so the same lambda serves before and after the removal.
    auto shownIds = [&] {
        QList<qint64> out;
        for (auto *r : list()->rows())
            out << r->item().id;
        return out;
    };

    // The script needs its answer before the menu entry is triggered, because the question is
    // asked from there.
    dialogs->answer(false);
    AiHistoryRow *first = list()->rows().at(0);
    ASSERT_NE(first->menuButton(), nullptr);
    EXPECT_EQ(first->menuButton()->toolTip(), u"Diğer"_s);
    // The button opens the menu; its one entry asks.
    first->menuButton()->tap();
    QMenu *menu = nullptr;
    // tap() hands back no menu, so it is picked up as the application's active popup once it
    // shows.
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), u"Geçmişten kaldır"_s);
    menu->actions().at(0)->trigger();
    // trigger() runs the entry without a click on the menu, so the menu has to be closed by hand.
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->requests.isEmpty(); }));
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_TRUE(dialogs->requests.at(0).destructive);
    EXPECT_EQ(dialogs->requests.at(0).title, u"Çalışmayı kaldır"_s);
    EXPECT_EQ(dialogs->requests.at(0).message, u"\""_s + first->item().title + u"\" geçmişten kaldırılacak."_s);
    EXPECT_EQ(dialogs->requests.at(0).confirmLabel, u"Kaldır"_s);
    // The answer was no, so the row must still be there; the count taken next is the base for the
    // removal below.
    EXPECT_TRUE(shownIds().contains(id));
    const size_t before = runTask(container->future(aiConversationsProvider)).size();
    EXPECT_EQ(size_t(shownIds().size()), before);

    dialogs->answer(true);
    // The button was covered in the first round, so this one takes the menu straight from the row.
    // The row is fetched again instead of relying on the earlier pointer.
    QMenu *again = list()->rows().at(0)->openMenu();
    ASSERT_NE(again, nullptr);
    again->actions().at(0)->trigger();
    again->close();
    // An empty list would also lack the id, for instance while it loads, so rows are required as
    // well.
    ASSERT_TRUE(waitUntil([&] { return listHasRows() && !shownIds().contains(id); }));
    // Exactly one conversation is gone, both from the rows shown and from the data behind them.
    EXPECT_EQ(size_t(shownIds().size()), before - 1);
    EXPECT_EQ(runTask(container->future(aiConversationsProvider)).size(), before - 1);
}

TEST_F(SidebarHistoryShell, ARefreshKeepsTheScrollPlace)
{
    signIn(1);
    start(1200, 1100);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([&] { return listHasRows() && sidebar()->history()->isExpanded(); }));
    auto *scroll = list()->findChild<QScrollArea *>(u"aiHistoryScroll"_s);
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The range stays 0 until the rows are laid out, and a value set before that would be cut to
    // 0.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    // Halfway down, a jump to either end would show. The division rounds down, so a range of 1
    // would give 0, the same place as the top; the next check rules that out.
    const int place = bar->maximum() / 2;
    ASSERT_GT(place, 0);
    bar->setValue(place);
    // a row had been tapped: it holds the focus when the list is built again
    list()->rows().at(3)->setFocus();
    // The second round starts from a list that has already been refreshed once, so a place lost
    // only on a repeat is noticed too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const size_t before = server.requestsTo("/api/ai/conversations").size();
        container->invalidate(aiConversationsProvider);
        // Right after invalidate() the provider may still hold the earlier data, so isData() alone
        // could pass too soon; a further request at the server shows that the load is a new one.
        ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/ai/conversations").size() > before
                                           && container->read(aiConversationsProvider).isData(); }));
        // Lets the pending rebuild and layout run, since either could move the bar after it was
        // read.
        flushEvents();
        EXPECT_EQ(bar->value(), place);
    }
}

TEST_F(SidebarHistoryShell, FailureShowsRetryAndLowWindowsScrollTheHistoryWithTheGroups)
{
    // Makes the next load the failing one, whatever ran before in this process.
    historyCalls = 0;
    container->overrideWith(aiConversationsProvider, failingOnce);
    signIn(1);
    start(1200, 600);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([&] { return visible(u"ai.gecmis.hata"_s); }));
    EXPECT_FALSE(sidebar()->history()->isExpanded());
    // below 720 px the history sits in the sidebar's scrolling column
    auto *scroll = find<QScrollArea>(u"sidebarScroll"_s);
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->widget()->isAncestorOf(sidebar()->history()));

    auto *error = find<ErrorView>(u"ai.gecmis.hata"_s);
    ASSERT_NE(error, nullptr);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    // The retry calls failingOnce() a second time, which now returns no conversations, so the
    // empty text takes the place of the error.
    ASSERT_TRUE(waitUntil([&] { return list()->emptyText() == u"Henüz AI çalışması yok."; }));

    // At 820 px the groups of this user leave the history too little room of its own: it keeps
    // scrolling with the groups rather than showing a row and a half.
    resize(1200, 820);
    // Both arrangements are accepted at this height; what is ruled out is an area of its own lower
    // than 250 px.
    EXPECT_TRUE(!sidebar()->history()->isExpanded() || sidebar()->history()->height() >= 250)
        << sidebar()->history()->height();
    // Choosing another destination builds the rows again, in the same window: the arrangement
    // stays as it was (the new rows are measured, not taken for empty while they appear).
    const bool expandedAt820 = sidebar()->history()->isExpanded();
    // Height and arrangement are both noted, since the history could stay expanded and still
    // change its size.
    const int historyAt820 = sidebar()->history()->height();
    click(u"nav.Dosyalar"_s);
    // The row is looked up on each poll, because the click makes the sidebar build its rows again.
    ASSERT_TRUE(waitUntil([&] { return sidebar()->findChild<SidebarRow *>(u"nav.Dosyalar"_s)->isSelected(); }));
    flushEvents();
    EXPECT_EQ(sidebar()->history()->isExpanded(), expandedAt820);
    EXPECT_EQ(sidebar()->history()->height(), historyAt820);
    // With room to spare it takes the rest of the height and scrolls by itself.
    resize(1200, 1100);
    ASSERT_TRUE(waitUntil([&] { return sidebar()->history()->isExpanded(); }));
    // Once the history has its own area, the scrolling column that held it at 600 px must no
    // longer show.
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_GE(sidebar()->history()->height(), 250);
}

} // namespace

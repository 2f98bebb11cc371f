/*
 * Tests the case page in a running window against a fake office server, and the rules of its
 * overview directly on hand-made data. The first fixture starts router and page, waits until what
 * the user may read has arrived and been drawn, then clicks, resizes or changes the server's data
 * and compares widgets, logged requests and redraw counts. Where a test opens the page repeatedly
 * in a loop, fresh() comes before the opening, so one row's changes do not reach the next. The
 * second fixture uses no server or router: it builds the overview from a CaseData and records the
 * callbacks. The page is wide from 1000 pixels up, and several tables stand on both sides of that
 * limit.
 */
#include "app/core/ui/app_theme.h"
#include "app/data/ai_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_consent.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/cases/assistant/case_assistant.h"
#include "app/features/cases/case_timeline.h"
#include "app/features/cases/detail/case_detail_screen.h"
#include "app/features/cases/detail/case_overview.h"
#include "app/features/home/ai_history_list.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_selectors.h"
#include "testserver/demo_ai.h"
#include "tests/cases/screen_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/theme_restore.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The number is also written out in the paths ActionsOpenTheirPages expects and in the fault path
// of AFailedCaseShowsTheErrorAndRetries, so a change here has to be made there too.
constexpr qint64 kFullCase = 1000;   // hearings past and future, open work, documents, court events
constexpr qint64 kClosedWorkCase = 1006; // its only work item is done
constexpr qint64 kBareCase = 1059;   // archived: no hearings, documents, opponent or notes

// Inside this unnamed namespace CaseDetail means the fixture, not the data type of the same name
// that the speed test fills in. The data is reached through CaseData's detail member instead.
class CaseDetail : public ScreenFixture {
protected:
    // Opens the case page as the given user and returns once loaded() holds, so tests can read the
    // page straight away. Rights, faults, provider overrides and seeded data that should shape the
    // first load have to be set before this call. A clock is handed on by address and has to live
    // as long as the page that uses it.
    void open(long long user, int width, qint64 caseId = kFullCase, const Clock *clock = nullptr)
    {
        std::vector<RouteDef> extra;
        for (const char *p : {"/work/new", "/work/:id", "/hearings/new", "/hearings/edit", "/documents/:id"})
            extra.push_back({QString::fromLatin1(p), [](const RouteState &s) {
                                 // The label's text is the whole address with its query, while its
                                 // object name starts with "page:". ActionsOpenTheirPages waits
                                 // for that prefix and then reads the text, which is how it can
                                 // tell /work/new?caseId=1000 from a bare /work/new.
                                 auto *page = new QLabel(s.uri.toString());
                                 page->setObjectName(u"page:"_s + s.path);
                                 return page;
                             }});
        // A new chat's own page, where the narrow page's dock sends.
        extra.push_back({u"/ai/sohbet"_s, [this](const RouteState &s) {
                             return new AiChatView(*container, aiLaunchOfRoute(s), AiChatView::Options{});
                         }});
        // A conversation's own page, as a narrow window shows it: the chat alone.
        extra.push_back({u"/ai/:id"_s, [this](const RouteState &s) {
                             return new AiChatView(*container, aiLaunchOfRoute(s), AiChatView::Options{});
                         }});
        // Without a clock the two-argument constructor is used, so the screen falls back to its
        // own default. The lambda captures by value because the router calls it after the
        // arguments of this function may be gone.
        start(user, [this, caseId, clock](const RouteState &) {
            return clock ? new CaseDetailScreen(*container, caseId, nullptr, *clock) : new CaseDetailScreen(*container, caseId);
        }, width, true, extra);
        ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    }
    // A colleague gives the full case a new title; true once the page, drawn `before` times so
    // far, has drawn the answer.
    bool colleagueRetitles(int before)
    {
        // The title is changed directly in the server's data, so the app hears nothing of it by
        // itself; invalidating the provider below is what makes the page ask again.
        server.withOffice([](fake::DemoOffice &o) {
            for (auto &k : o.cases)
                if (k["id"] == kFullCase)
                    k["title"] = "Kira alacağı (düzeltildi)";
        });
        container->invalidate(caseDetailProvider(kFullCase));
        // The redraw count has to pass `before` because loaded() is already true for the old
        // drawing; without that half the wait could end before the new title is on the page.
        return waitUntil([&] { return screen()->redraws() > before && loaded(); });
    }
    // A new program over a newly seeded office, for the next case of a table.
    void fresh()
    {
        // Pages hold a reference to the container, so window and router go first and the container
        // last. Since the container is a new one, overrides a test made earlier are gone: a test
        // that needs one after fresh() has to make it again, as the consent test does with its
        // pacing.
        window.reset();
        router.reset();
        container.reset();
        // Seeding anew also undoes revoked rights, changed titles and answer delays. Clearing the
        // log afterwards makes request counts start from zero for the next row.
        server.withOffice([](fake::DemoOffice &o) { o = fake::DemoOffice::seeded(); });
        server.clearFaults();
        server.clearLog();
        offline = std::make_shared<MemoryOfflineStore>();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    // findChild looks only at descendants, so a page that is itself the screen needs the cast on
    // the right. The ?: form is a GCC and Clang extension that yields its left side when that is
    // not null.
    CaseDetailScreen *screen() const { return router->currentPage()->findChild<CaseDetailScreen *>() ?: qobject_cast<CaseDetailScreen *>(router->currentPage()); }
    // Everything the user may read has arrived and is on the page.
    bool loaded() const
    {
        CaseDetailScreen *s = screen();
        // Data may have arrived while the widgets still show the state before it; a pending redraw
        // therefore counts as not loaded.
        if (!s || s->redrawPending())
            return false;
        const auto d = s->data();
        if (!d || !container->read(aiStatusProvider).isData())
            return false;
        // Documents are awaited only when the user has the right to read them. For a user without
        // it the list stays absent, and waiting for it would run into the timeout.
        if (d->auth.has(u"documents.read"_s) && !d->documents)
            return false;
        if (d->auth.has(u"courtSync.read"_s)) {
            // The provider is looked up by its filter, so case, page and page size name the one
            // list waited for here: the first 50 events of this case.
            CourtEventFilter filter;
            filter.caseId = s->caseId();
            filter.page = 1;
            filter.pageSize = 50;
            const auto events = container->read(courtEventsProvider(filter));
            // An error counts as an answer too; a failed event list must not keep the rest of the
            // page from being loaded.
            if (!events.hasData() && !events.hasError())
                return false;
        }
        // Comparing the labels with those the data gives for the present width rules out tabs left
        // from the other layout. The second argument asks for the AI tab, which belongs to the
        // narrow page when AI is enabled: five tabs there, four on the wide page.
        return visible(u"caseTabs"_s) && find<LineTabs>(u"caseTabs"_s)->items().size() >= 4 && tabLabels() == d->tabLabels(s->isWide(), !s->isWide() && d->aiEnabled);
    }
    QStringList tabLabels() const
    {
        QStringList out;
        if (auto *tabs = find<LineTabs>(u"caseTabs"_s))
            for (auto *item : tabs->items())
                out << item->label();
        return out;
    }
    QString selectedTab() const
    {
        if (auto *tabs = find<LineTabs>(u"caseTabs"_s))
            for (auto *item : tabs->items())
                if (item->isSelected())
                    return item->label();
        return {};
    }
    // Matches by prefix because wide labels may carry a count: "İşler" finds both "İşler" and
    // "İşler · 2". The first match is tapped, and settle() lets the page react before the test
    // goes on.
    void pickTab(const QString &prefix)
    {
        auto *tabs = find<LineTabs>(u"caseTabs"_s);
        ASSERT_TRUE(tabs);
        for (auto *item : tabs->items())
            if (item->label().startsWith(prefix)) {
                item->tap();
                settle();
                return;
            }
        FAIL() << "no tab " << prefix.toStdString();
    }
    // Counts requests to the path whose caseId query is this case, adding 0 or 1 for each.
    // Requests to the same path for another case, or without a caseId, do not count.
    size_t requestsFor(const std::string &path, qint64 caseId) const
    {
        size_t n = 0;
        for (const auto &q : queriesTo(path))
            n += value(q, u"caseId"_s) == QString::number(caseId);
        return n;
    }
    // Takes the right from the account on the server, so it belongs after fresh(), which would
    // give it back, and before open(), so that the page starts without it.
    void revoke(long long user, const std::string &permission)
    {
        server.withOffice([&](fake::DemoOffice &o) {
            for (auto &a : o.accounts)
                if (a.user["id"] == user)
                    std::erase(a.permissions, permission);
        });
    }
    // Returns null when no menu comes up within the wait, so callers check the result before use.
    // The menu is found as the application's active popup, which means no other popup may be open
    // at the time.
    QMenu *openMenu()
    {
        click(u"caseMore"_s);
        QMenu *menu = nullptr;
        waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        });
        return menu;
    }
};

// ---- which requests, tabs and actions each right brings -------------------------------------

TEST_F(CaseDetail, RequestsTabsAndActionsFollowTheRights)
{
    // The widths 999 and 1000 are the two sides of the layout limit. A count stands only in the
    // wide labels, and "Belgeler · 0" differs from plain "Belgeler": the first is a list that came
    // back empty, the second a list the user may not read.
    const struct {
        const char *name;
        long long user;
        std::vector<std::string> revoked;
        int width;
        bool events;
        bool documents;
        QStringList labels;
        QString selected;
        std::set<QString> shown;  // actions and AI controls expected
        QStringList menu;         // narrow "more" entries
    } cases[] = {
        {"partner wide", 1, {}, 1000, true, true, {u"Özet"_s, u"İşler · 2"_s, u"Belgeler · 4"_s, u"Hareketler"_s},
         u"Hareketler"_s, {u"caseUpload"_s, u"caseEdit"_s, u"caseAddWork"_s, u"dosyaAsistani"_s}, {}},
        {"partner narrow", 1, {}, 999, true, true, {u"Özet"_s, u"İşler"_s, u"Belgeler"_s, u"Hareketler"_s, u"AI"_s},
         u"Özet"_s, {u"caseEdit"_s, u"caseMore"_s, u"dosyaAiCubugu"_s}, {u"Belge yükle"_s, u"Yeni iş ata"_s, u"Duruşma ekle"_s}},
        // The assistant may read only the documents given to her: none of this case's.
        {"assistant wide", 4, {}, 1000, false, true, {u"Özet"_s, u"İşler · 2"_s, u"Belgeler · 0"_s, u"Hareketler"_s},
         u"Hareketler"_s, {u"dosyaAsistani"_s}, {}},
        {"assistant narrow", 4, {}, 999, false, true, {u"Özet"_s, u"İşler"_s, u"Belgeler"_s, u"Hareketler"_s, u"AI"_s},
         u"Özet"_s, {u"dosyaAiCubugu"_s}, {}},
        {"intern narrow", 3, {}, 999, false, true, {u"Özet"_s, u"İşler"_s, u"Belgeler"_s, u"Hareketler"_s, u"AI"_s},
         u"Özet"_s, {u"caseMore"_s, u"dosyaAiCubugu"_s}, {u"Yeni iş ata"_s}},
        {"lawyer without documents wide", 2, {"documents.read"}, 1000, true, false,
         {u"Özet"_s, u"İşler · 2"_s, u"Belgeler"_s, u"Hareketler"_s}, u"Hareketler"_s,
         {u"caseUpload"_s, u"caseEdit"_s, u"caseAddWork"_s, u"dosyaAsistani"_s}, {}},
    };
    // The full set is walked for each row, so a control missing from the row's `shown` set must be
    // absent from the page; a button that appears without its right fails the test as well as one
    // that is lacking.
    const QStringList all{u"caseUpload"_s, u"caseEdit"_s, u"caseAddWork"_s, u"caseMore"_s, u"dosyaAsistani"_s,
                          u"dosyaAiCubugu"_s};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        for (const auto &p : c.revoked)
            revoke(c.user, p);
        open(c.user, c.width);
        EXPECT_EQ(screen()->isWide(), c.width >= 1000);
        // Compares whether any request was made, not whether one succeeded: without the right the
        // page must not ask at all.
        EXPECT_EQ(requestsFor("/api/court-events", kFullCase) > 0, c.events);
        EXPECT_EQ(requestsFor("/api/documents", kFullCase) > 0, c.documents);
        EXPECT_EQ(tabLabels(), c.labels);
        EXPECT_EQ(selectedTab(), c.selected);
        for (const QString &name : all)
            EXPECT_EQ(visible(name), c.shown.count(name) == 1) << name.toStdString();
        // The summary card's document fact is there exactly when the list is.
        if (c.width >= 1000) {
            EXPECT_EQ(visible(u"caseFact:Belge"_s), c.documents);
        }
        // A row without entries skips the menu. For the narrow assistant that loses nothing, since
        // the loop above has already required caseMore to be hidden.
        if (!c.menu.isEmpty()) {
            QMenu *menu = openMenu();
            ASSERT_TRUE(menu);
            QStringList entries;
            for (QAction *a : menu->actions())
                entries << a->text();
            EXPECT_EQ(entries, c.menu);
            menu->close();
        }
    }
}

TEST_F(CaseDetail, ActionsOpenTheirPages)
{
    // The last field is a prefix of the address. For the client pages it stops at "/clients/", so
    // the test does not depend on the client's id; a row with a menuEntry goes through the "more"
    // menu instead of clicking its control directly.
    const struct {
        int width;
        QString control;
        QString menuEntry;
        QString path;
    } cases[] = {
        {1280, u"caseEdit"_s, {}, u"/cases/1000/edit"_s},
        {1280, u"caseAddWork"_s, {}, u"/work/new?caseId=1000"_s},
        {1280, u"caseFact:Müvekkil"_s, {}, u"/clients/"_s},
        {700, u"caseMore"_s, u"Duruşma ekle"_s, u"/hearings/new?caseId=1000"_s},
        {700, u"caseMore"_s, u"Yeni iş ata"_s, u"/work/new?caseId=1000"_s},
        {700, u"partyRow:client"_s, {}, u"/clients/"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control.toStdString() + " " + c.menuEntry.toStdString());
        fresh();
        open(1, c.width);
        if (c.menuEntry.isEmpty()) {
            click(c.control);
        } else {
            // QPointer turns null if the menu is deleted, so the check after the colleague's edit
            // can tell a menu that survived from a dangling address.
            QPointer<QMenu> menu = openMenu();
            ASSERT_TRUE(menu);
            // The case changes while the menu is open (a colleague's edit): the page is made
            // again and the menu stays open.
            const int before = screen()->redraws();
            ASSERT_TRUE(colleagueRetitles(before));
            ASSERT_TRUE(menu);
            EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
            for (QAction *a : menu->actions())
                if (a->text() == c.menuEntry)
                    a->trigger();
        }
        // Opening a page takes the event loop some turns, and currentPage() may be null in
        // between, hence the null test before the name is read.
        ASSERT_TRUE(waitUntil([&] { return router->currentPage() && router->currentPage()->objectName().startsWith(u"page:"_s); }));
        EXPECT_TRUE(textOf(router->currentPage()->objectName()).startsWith(c.path))
            << textOf(router->currentPage()->objectName()).toStdString();
    }
}

// A refresh that brings the same case keeps the page as it is; the same case a minute later
// (the next hearing and the days follow the clock) or a changed case is drawn anew.
TEST_F(CaseDetail, OnlyAChangedAnswerRedrawsThePage)
{
    for (int width : {1280, 700}) {
        SCOPED_TRACE(width);
        fresh();
        // A clock that moves only when told keeps the first refresh in the same minute as the
        // first drawing. With the real clock a minute could turn in between and cause a redraw
        // that the test would count as wrong.
        ManualClock clock{QDateTime::currentDateTime()};
        open(1, width, kFullCase, &clock);
        // The pointer doubles as a probe: it becomes null when the page deletes its widgets to
        // draw itself anew, and stays set when the page is kept.
        QPointer<QWidget> title = find<QWidget>(u"caseSummaryTitle"_s);
        ASSERT_TRUE(title);
        int before = screen()->redraws();
        // Asks the server for the same case again and waits for the answer. It cannot show that no
        // redraw follows, so callers run settle() first and compare the count afterwards.
        const auto sameAgain = [&] {
            container->invalidate(caseDetailProvider(kFullCase));
            return waitUntil([&] { return container->read(caseDetailProvider(kFullCase)).isData() && loaded(); });
        };
        ASSERT_TRUE(sameAgain());
        settle();
        EXPECT_EQ(screen()->redraws(), before);
        EXPECT_TRUE(title);

        // The clock counts in milliseconds, so this is one minute. The answer is the same as
        // before, yet exactly one redraw is expected, because texts drawn from the clock may have
        // changed.
        clock.advance(60'000);
        ASSERT_TRUE(sameAgain());
        settle();
        EXPECT_EQ(screen()->redraws(), before + 1);
        EXPECT_FALSE(title);
        // The old pointer is null by now; the new title widget and count are the starting point
        // for the third step, where the data itself changes.
        title = find<QWidget>(u"caseSummaryTitle"_s);
        before = screen()->redraws();

        ASSERT_TRUE(colleagueRetitles(before));
        EXPECT_FALSE(title);
        EXPECT_TRUE(textOf(u"caseSummaryTitle"_s).contains(u"düzeltildi"_s)) << textOf(u"caseSummaryTitle"_s).toStdString();
    }
}

// ---- one chosen tab for both widths ---------------------------------------------------------

TEST_F(CaseDetail, TheChosenTabSurvivesAChangeOfWidth)
{
    // The AI tab has no counterpart on the wide page, so that choice falls back to "Hareketler"
    // there. The other tabs keep their place and change only their label, for example "Belgeler"
    // at 700 becomes "Belgeler · 4" at 1280.
    const struct {
        int from;
        QString pick;
        QString picked; // what the picked tab shows
        int to;
        QString expected;
        QString content;
    } cases[] = {
        {700, u"AI"_s, u"dosyaAiSekmesi"_s, 1280, u"Hareketler"_s, u"caseTimeline"_s},
        {700, u"Belgeler"_s, u"caseDocuments"_s, 1280, u"Belgeler · 4"_s, u"caseDocuments"_s},
        {1280, u"İşler"_s, u"caseWork"_s, 700, u"İşler"_s, u"caseWork"_s},
        {1280, u"Özet"_s, u"caseOverview"_s, 700, u"Özet"_s, u"caseOverview"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pick.toStdString());
        fresh();
        open(1, c.from);
        pickTab(c.pick);
        EXPECT_TRUE(waitVisible(c.picked));
        resize(c.to);
        // Both the layout and the tab are awaited together: the new width alone may be reached
        // while the old tabs are still on the page.
        ASSERT_TRUE(waitUntil([&] { return screen()->isWide() == (c.to >= 1000) && selectedTab() == c.expected; }))
            << selectedTab().toStdString();
        EXPECT_TRUE(waitVisible(c.content));
    }
}

// A change of width swaps the assistant column for the dock and back. What the user is writing
// there, and the document they attached, goes to the box of the new layout, on the screen; no
// box out of sight keeps a copy, and nothing is asked.
TEST_F(CaseDetail, TheQuestionBeingWrittenFollowsAChangeOfLayout)
{
    // Replaces the document picker by one that returns a single document at once, so attaching
    // needs no window to be answered. It is set before open() so that the page finds it from the
    // start.
    container->overrideWith(aiBelgeYukleyiciProvider,
                            AiDocumentLoader([](QWidget *, ProviderContainer &, std::optional<qint64>,
                                                int) -> QCoro::Task<std::vector<DocumentItem>> {
                                DocumentItem d;
                                d.id = 41;
                                d.fileName = u"Bilirkisi-raporu.pdf"_s;
                                co_return std::vector<DocumentItem>{d};
                            }));
    open(1, 1280);
    // The one box on the screen that takes input, and every box of the page holding a draft.
    auto shownBox = [&]() -> AiComposer * {
        // Hidden boxes, and visible ones that take no input, are passed over. Null means that no
        // box can be written in at the moment, which happens while the layouts change over, so
        // callers wait for it.
        for (AiComposer *c : screen()->findChildren<AiComposer *>())
            if (c->isVisible() && c->controller()->isEnabled())
                return c;
        return nullptr;
    };
    auto drafts = [&] {
        // Counts hidden boxes as well. That is the point of it: a draft copied to the new box but
        // left in the old one gives 2, not 1.
        int n = 0;
        for (AiComposer *c : screen()->findChildren<AiComposer *>())
            n += c->hasDraft() ? 1 : 0;
        return n;
    };
    AiComposer *box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = shownBox()) != nullptr; }));
    // Makes sure the text starts in the assistant column; otherwise the first change of width
    // would not move anything.
    ASSERT_TRUE(box->parentWidget() && find<QWidget>(u"dosyaAsistani"_s)->isAncestorOf(box));
    box->controller()->setFocus();
    box->controller()->insertPlainText(u"Bilirkişi raporuna itiraz süresi"_s);
    box->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return box->chips().size() == 1; }));
    QString text = box->controller()->toPlainText();

    const struct {
        int width;
        QString holder;
        QString more; // typed in the new box before the next change
    } steps[] = {
        {700, u"dosyaAiCubugu"_s, u" ve ek rapor"_s},
        {1280, u"dosyaAsistani"_s, u" talebi"_s},
        {999, u"dosyaAiCubugu"_s, {}},
    };
    // The text grows along the way: " ve ek rapor" is typed in the dock, " talebi" after it in the
    // column, and the last step at 999 expects both. So text typed after one move has to survive
    // the next.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.width);
        resize(step.width);
        ASSERT_TRUE(waitUntil([&] {
            box = shownBox();
            return box && find<QWidget>(step.holder) && find<QWidget>(step.holder)->isAncestorOf(box);
        }));
        settle();
        EXPECT_EQ(box->controller()->toPlainText(), text);
        EXPECT_EQ(box->chips().size(), 1);
        EXPECT_EQ(drafts(), 1);
        EXPECT_TRUE(router->hasUnsavedChanges());
        EXPECT_TRUE(dialogs->requests.isEmpty());
        // The cursor goes to the end first because insertPlainText writes at the cursor, whose
        // place after the move is not fixed; the expected text is extended at its end.
        box->controller()->moveCursor(QTextCursor::End);
        box->controller()->insertPlainText(step.more);
        text += step.more;
    }
}

// An answer still coming in to the assistant column goes on when the window narrows: the
// conversation opens on its own page over the case, follows the server to the answer, and the
// back leads to the narrow case page. Nothing is asked.
TEST_F(CaseDetail, AnAnswerComingInGoesOnWhenTheColumnGivesWayToTheDock)
{
    // The chat reads the conversation again every 20 ms on a timer of its own.
    AiChatPacing pacing;
    pacing.clock = std::make_shared<SystemClock>();
    pacing.interval = std::chrono::milliseconds(20);
    container->overrideWith(aiChatPacingProvider, pacing);
    // An hour's delay keeps the chat busy through the change of width, however slow the machine
    // is. The consent date is set so that the send is not held up by the consent question.
    server.withOffice([](fake::DemoOffice &o) {
        // The answer comes only when the test lets it.
        o.ai->answerDelay = std::chrono::hours(1);
        o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z";
    });
    open(1, 1280);
    AiChatView *chat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto *column = find<QWidget>(u"dosyaAsistani"_s);
        chat = column ? column->findChild<AiChatView *>() : nullptr;
        return chat && chat->isVisible() && chat->textBox()->isEnabled();
    }));
    chat->textBox()->setFocus();
    chat->textBox()->insertPlainText(u"Kiracının tahliyesi için süreler"_s);
    chat->composer()->sendButton()->tap();
    ASSERT_TRUE(waitUntil([&] { return chat->busy() && chat->conversationId(); }));
    // Copied to a local because the column's chat may be gone after the resize; from here on the
    // conversation is followed through the view on its own page.
    const qint64 id = *chat->conversationId();

    resize(700);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/ai/"_s + QString::number(id); }));
    auto *shown = qobject_cast<AiChatView *>(router->currentPage());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitUntil([&] { return shown->isVisible() && shown->busy() && shown->conversation(); }));
    // Moves the due time of the held answers to the present, which ends the hour's delay at once.
    // The open page learns of it when it next reads the conversation.
    server.withOffice([](fake::DemoOffice &o) {
        for (auto &c : o.ai->conversations)
            c.answerAt = std::chrono::steady_clock::now();
    });
    // Not being busy is not enough: the conversation must also be marked as finished and hold a
    // message from the assistant, so a chat that merely gave up does not pass.
    ASSERT_TRUE(waitUntil([&] {
        if (shown->busy() || !shown->conversation() || shown->conversation()->isleniyor)
            return false;
        const auto &messages = shown->conversation()->messages;
        return std::any_of(messages.begin(), messages.end(),
                           [](const AiMessage &m) { return m.role == AiMessageRole::asistan; });
    }));
    EXPECT_TRUE(dialogs->requests.isEmpty());
    // Two pages: the case, and the conversation opened over it. Were the case page replaced
    // instead, the pop below would have nowhere to lead.
    EXPECT_EQ(router->depth(), 2);

    router->pop();
    ASSERT_TRUE(waitUntil([&] { return router->depth() == 1 && screen() && find<QWidget>(u"dosyaAiCubugu"_s); }));
    EXPECT_FALSE(screen()->isWide());
}

// The one-time consent question asked by a send in the assistant column stays with that send
// when the window narrows under it (the column gives way to the dock) and widens again: "Devam
// et" sends the question once, wherever the case's chat is by then, and "Vazgeç" keeps its text
// there, unsent. A question begun in an earlier conversation of the case stays with that
// conversation, asked about or only typed: sent at last, it goes on there, and no conversation
// is started for it.
TEST_F(CaseDetail, TheConsentQuestionOfTheColumnStillDecidesItsSendAfterAChangeOfWidth)
{
    struct Case {
        const char *name;
        bool earlier;            // the column shows an earlier conversation of the case
        // When this is false nothing is sent before the widths change, and `agree` has no effect:
        // the send and the consent come at the end, from the box of the last layout.
        bool ask;                // sent from the column: the question is open across the changes
        std::vector<int> widths;
        bool agree;
    };
    const std::vector<Case> cases{
        {"narrowed, agreed", false, true, {700}, true},
        {"narrowed, refused", false, true, {700}, false},
        {"narrowed and widened, agreed", false, true, {700, 1280}, true},
        {"narrowed and widened, refused", false, true, {700, 1280}, false},
        {"earlier conversation, narrowed, agreed", true, true, {700}, true},
        {"earlier conversation, narrowed, refused", true, true, {700}, false},
        {"earlier conversation, narrowed and widened, agreed", true, true, {700, 1280}, true},
        {"earlier conversation, narrowed and widened, refused", true, true, {700, 1280}, false},
        {"earlier conversation, only typed, narrowed", true, false, {700}, true},
        {"earlier conversation, only typed, narrowed and widened", true, false, {700, 1280}, true},
    };
    // The case whose partner has conversations of its own in it.
    constexpr qint64 kCase = 1001;
    const QString text = u"Kiracının tahliyesi için süreler"_s;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        // Set for each row because fresh() has just put back the seeded office. The short delay
        // lets the answer follow by itself, unlike in the test above, where it is held back.
        server.withOffice([](fake::DemoOffice &o) { o.ai->answerDelay = std::chrono::milliseconds(100); });
        // The chats read their conversation again every 20 ms on a timer of their own.
        AiChatPacing pacing;
        pacing.clock = std::make_shared<SystemClock>();
        pacing.interval = std::chrono::milliseconds(20);
        container->overrideWith(aiChatPacingProvider, pacing);
        open(1, 1280, kCase);
        AiChatView *chat = nullptr;
        // Looks the chat up anew at each call and stores it in `chat`, since opening an earlier
        // conversation may put another view in the column. True means that it is visible and takes
        // text.
        const auto columnChat = [&] {
            auto *column = find<QWidget>(u"dosyaAsistani"_s);
            chat = column ? column->findChild<AiChatView *>() : nullptr;
            return chat && chat->isVisible() && chat->textBox()->isEnabled();
        };
        ASSERT_TRUE(waitUntil(columnChat));
        std::optional<qint64> earlier;
        if (k.earlier) {
            AiHistoryRow *row = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                for (auto *r : find<QWidget>(u"dosyaAsistani"_s)->findChildren<AiHistoryRow *>())
                    if (r->isVisible())
                        return (row = r) != nullptr;
                return false;
            }));
            // The id is read before the tap, so nothing is taken from the row once the column has
            // begun to change.
            earlier = row->item().id;
            row->tap();
            ASSERT_TRUE(waitUntil([&] { return columnChat() && chat->conversationId() == earlier && chat->conversation(); }));
        }
        chat->textBox()->setFocus();
        chat->textBox()->insertPlainText(text);
        // The consent question is a window of its own, not a child of the page, so it is searched
        // for among the top-level widgets by its object name. The cast in the last return gives
        // both returns the same type, which a lambda without a declared return type requires.
        const auto shownQuestion = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *o = qobject_cast<AiOverlay *>(w); o && o->isVisible() && o->objectName() == u"ai.rizaPenceresi")
                    return o;
            return static_cast<AiOverlay *>(nullptr);
        };
        // Becomes null when the question is deleted. The refusal branch relies on that to know
        // that it has closed, and answer() to know that it has lasted through the changes of
        // width.
        QPointer<AiOverlay> guard;
        if (k.ask) {
            chat->composer()->sendButton()->tap();
            ASSERT_TRUE(waitUntil([&] { return (guard = shownQuestion()) != nullptr; }));
        }
        for (int width : k.widths) {
            resize(width);
            ASSERT_TRUE(waitUntil([&] { return screen() && screen()->isWide() == (width >= 1000) && !screen()->redrawPending(); }));
        }
        // Works on the window found before the widths changed, not on a new search: a question
        // that was closed and asked again would fail the first check. To agree, the box is ticked
        // before the button is pressed.
        const auto answer = [&](bool agree) {
            ASSERT_TRUE(guard && guard->isVisible());
            if (agree) {
                guard->findChild<ConsentBox *>()->tap();
                QTest::mouseClick(guard->findChild<QPushButton *>(u"ai.riza.devam"_s), Qt::LeftButton);
            } else {
                QTest::mouseClick(guard->findChild<QPushButton *>(u"ai.riza.vazgec"_s), Qt::LeftButton);
            }
        };
        const bool wide = k.widths.back() >= 1000;
        // Where the case's chat takes typed text at the width the answer came at (the narrow
        // page may lie under the chat it opened).
        const auto box = [&]() -> AiComposer * {
            // The search runs from the last panel backwards and skips hidden ones and those
            // without a chat. isHidden() is used because it asks about the widget itself, while
            // isVisible() would also be false for a panel whose page is covered by another.
            if (wide) {
                const auto columns = window->findChildren<CaseAssistantPanel *>();
                for (auto it = columns.rbegin(); it != columns.rend(); ++it)
                    if (!(*it)->isHidden() && (*it)->chat())
                        return (*it)->chat()->composer();
                return nullptr;
            }
            const auto docks = window->findChildren<CaseAiDock *>();
            return docks.isEmpty() ? nullptr : docks.back()->composer();
        };
        // Reads the sent questions from the server's log rather than from the page, so a question
        // sent twice shows up even if the chat displays it once.
        const auto sends = [&] {
            std::vector<fake::OJson> out;
            for (const auto &r : server.requests())
                if (r.method == "POST" && r.path == "/api/ai/send" && !r.body.empty())
                    out.push_back(fake::OJson::parse(r.body));
            return out;
        };
        // There are three ways on from here. An agreed question is sent now; a refused one must
        // first return to the box unsent; one that was only typed has not been asked about yet.
        // The last two are then sent from the box and agreed to, so all rows end with one send.
        if (k.ask)
            answer(k.agree);
        if (k.ask && !k.agree) {
            ASSERT_TRUE(waitUntil([&] { return !guard && box() && box()->controller()->toPlainText() == text; }));
            EXPECT_EQ(sends().size(), 0u);
            EXPECT_EQ(router->depth(), 1);
        }
        if (!k.ask || !k.agree) {
            // The question left in the box is sent from there at last.
            ASSERT_TRUE(box());
            ASSERT_TRUE(waitUntil([&] { return box()->sendButton()->active(); }));
            box()->sendButton()->tap();
            // The question has to appear here even after a refusal: refusing leaves no consent
            // behind, so the next send asks again.
            ASSERT_TRUE(waitUntil([&] { return (guard = shownQuestion()) != nullptr; }));
            answer(true);
        }
        // The chat that sent shows the question and the answer in the end, after what the
        // earlier conversation held.
        const auto answered = [&] {
            for (auto *c : window->findChildren<AiChatView *>()) {
                // Chats that are out of sight, still working or without a conversation cannot be
                // the one that answered, and their messages may not have been read yet.
                if (c->isHidden() || !c->isVisible() || c->busy() || !c->conversation() || c->conversationId() == std::nullopt)
                    continue;
                const auto &messages = c->conversation()->messages;
                const auto asked = std::find_if(messages.begin(), messages.end(), [&](const AiMessage &m) {
                    return m.role == AiMessageRole::kullanici && m.content == text;
                });
                // In a new conversation the question must be the first message, in an earlier one
                // it must not be. With `earlier` false, asked == begin gives true != false and
                // passes; with `earlier` true, a question at the start gives true != true and
                // fails, as it would mean that the old messages were lost.
                if (asked != messages.end() && (asked == messages.begin()) != k.earlier &&
                    std::any_of(asked + 1, messages.end(), [](const AiMessage &m) { return m.role == AiMessageRole::asistan; }) &&
                    (!earlier || c->conversationId() == earlier))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(answered, std::chrono::seconds(15)));
        const auto sent = sends();
        // Exactly one, counted over the whole row, so neither the change of layout nor the second
        // way of sending may repeat the question.
        ASSERT_EQ(sent.size(), 1u);
        if (earlier)
            EXPECT_EQ(sent.front().value("conversationId", fake::OJson()), *earlier);
        else
            EXPECT_TRUE(sent.front().value("conversationId", fake::OJson()).is_null());
        // The box is looked up again because sending may have changed which chat is shown. It has
        // to be empty, or the same question could be sent a second time.
        ASSERT_TRUE(box());
        EXPECT_TRUE(box()->controller()->toPlainText().isEmpty());
        const auto user = container->read(authControllerProvider)->state().user;
        ASSERT_TRUE(user);
        // The signed-in user must carry the consent as well, not just the conversation that asked
        // for it.
        EXPECT_TRUE(user->yapayZekaRizasi.has_value());
    }
}

// A kept case opened again: the page is made before it has its place, as the router makes it,
// and draws itself once, in the layout of that place.
TEST_F(CaseDetail, AKeptCaseIsDrawnOnceInTheLayoutOfItsPlace)
{
    for (int width : {1280, 700}) {
        SCOPED_TRACE(width);
        fresh();
        open(1, width);
        // The page gets no parent and no size at first. The case was loaded by open(), so its data
        // is already in the container and the page could draw at once, before it knows whether it
        // is wide or narrow.
        auto *page = new CaseDetailScreen(*container, kFullCase);
        QWidget place;
        auto *column = new QVBoxLayout(&place);
        column->addWidget(page);
        place.resize(width, 820);
        place.show();
        ASSERT_TRUE(waitUntil([&] { return page->isVisible() && !page->redrawPending() && page->data(); }));
        settle();
        EXPECT_EQ(page->isWide(), width >= 1000);
        // One drawing in total: a page that first drew itself in the layout of its size without a
        // place, and then again at the real width, would give 2.
        EXPECT_EQ(page->redraws(), 1);
        auto *tabs = page->findChild<LineTabs *>(u"caseTabs"_s);
        ASSERT_TRUE(tabs);
        EXPECT_TRUE(tabs->isVisible());
    }
}

// With its case at hand the wide page is painted before its AI column is made: the column's
// place is kept in that first frame, and the chat takes exactly that place afterwards.
TEST_F(CaseDetail, AKeptCaseIsPaintedBeforeItsAiColumnIsMade)
{
    fresh();
    open(1, 1280);
    auto *page = new CaseDetailScreen(*container, kFullCase);
    // An event filter sees the paint event before the page handles it, so what it finds among the
    // page's children is what the first frame is made of. It returns false throughout, so the
    // painting itself goes on undisturbed.
    struct FirstPaint : QObject {
        CaseDetailScreen *page = nullptr;
        bool painted = false;
        bool assistantThen = false;
        QRect placeThen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() != QEvent::Paint || painted)
                return false;
            auto *stand = page->findChild<QWidget *>(u"caseAssistantStand"_s);
            auto *assistant = page->findChild<QWidget *>(u"dosyaAsistani"_s);
            // the first paint of the drawn page, not of the empty one before it
            if (!stand && !assistant)
                return false;
            painted = true;
            assistantThen = assistant != nullptr;
            placeThen = stand ? stand->geometry() : QRect();
            return false;
        }
    } watch;
    watch.page = page;
    page->installEventFilter(&watch);
    // Declared after the watcher on purpose: locals are destroyed in reverse order, so the place
    // goes first and takes the page with it while the filter still exists. The layout makes the
    // page a child of the place, so it is not deleted separately.
    QWidget place;
    auto *column = new QVBoxLayout(&place);
    column->addWidget(page);
    place.resize(1280, 820);
    place.show();
    ASSERT_TRUE(waitUntil([&] { return watch.painted && !page->redrawPending(); }));
    settle();
    EXPECT_FALSE(watch.assistantThen);
    auto *assistant = page->findChild<QWidget *>(u"dosyaAsistani"_s);
    ASSERT_TRUE(assistant);
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_FALSE(page->findChild<QWidget *>(u"caseAssistantStand"_s));
    // Equal rectangles mean that nothing on the page shifts when the column replaces the piece
    // that kept its place.
    EXPECT_EQ(assistant->geometry(), watch.placeThen);
    EXPECT_EQ(page->redraws(), 1);
}

// The narrow page's coloured head, kept as a picture between pages, is drawn in its own case's
// colour and in the theme of the moment: a switch of theme on the open page, or another case
// opened after it, never shows the picture of before.
TEST_F(CaseDetail, TheNarrowHeadIsInItsCasesColourInEitherTheme)
{
    const ThemeRestore restore;
    // The order of the rows matters. Rows 2 and 4 switch the theme on a page already open, row 3
    // opens another case in the theme just set, and row 5 returns to the first case and colour, so
    // a picture kept from any earlier row would show in the wrong colour.
    const struct {
        qint64 caseId;
        bool dark;
        QRgb colour;
    } cases[] = {
        {kFullCase, false, 0xFF2B4AAE},
        {kFullCase, true, 0xFF1E2F6B}, // the same page, switched
        {kBareCase, true, 0xFF151822},
        {kBareCase, false, 0xFF14161C},
        {kFullCase, false, 0xFF2B4AAE},
    };
    qint64 shown = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.caseId << (c.dark ? " dark" : " light"));
        AppTheme::applyMode(*qApp, c.dark);
        // The page is opened anew only when the case changes; with the same case it stays open, so
        // that the switch of theme is tested on a living page.
        if (c.caseId != shown) {
            fresh();
            open(1, 700, c.caseId);
            shown = c.caseId;
        }
        auto *head = find<QWidget>(u"caseHeader"_s);
        ASSERT_TRUE(head);
        // The corner left of the back button, clear of the scales drawn on the right.
        const QImage picture = head->grab(QRect(0, 0, 12, 12)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(picture.pixel(4, 4), c.colour);
    }
}

// ---- counts and facts -----------------------------------------------------------------------

TEST_F(CaseDetail, CountsTellNoDocumentsFromNoList)
{
    // No open work leaves "İşler" without a number, while an empty document list still shows "·
    // 0". The full count of open work stands in the line above the list, where zero is written
    // out.
    const struct {
        qint64 caseId;
        QString work;
        QString documents;
        QString workLine;
    } cases[] = {
        {kFullCase, u"İşler · 2"_s, u"Belgeler · 4"_s, u"2 açık iş"_s},
        {kBareCase, u"İşler · 2"_s, u"Belgeler · 0"_s, u"2 açık iş"_s},
        {kClosedWorkCase, u"İşler"_s, u"Belgeler · 4"_s, u"0 açık iş"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caseId);
        fresh();
        open(1, 1280, c.caseId);
        EXPECT_EQ(tabLabels().value(1), c.work);
        EXPECT_EQ(tabLabels().value(2), c.documents);
        // Takes the part after the separator, so "Belgeler · 4" gives "4"; the summary card and
        // the tab must agree on the number.
        const QString count = c.documents.section(u" · "_s, 1);
        auto *fact = find(u"caseFact:Belge"_s);
        ASSERT_TRUE(fact);
        EXPECT_EQ(fact->findChild<KitText *>(u"caseFactValue"_s)->text(), count);
        pickTab(u"İşler"_s);
        EXPECT_EQ(textOf(u"caseWorkCount"_s), c.workLine);
        // The list is expected for the closed case too: finished work is not counted as open, but
        // it is still listed.
        EXPECT_TRUE(visible(u"caseWorkList"_s));
    }
}

TEST_F(CaseDetail, AFailedCaseShowsTheErrorAndRetries)
{
    for (int width : {1280, 700}) {
        SCOPED_TRACE(width);
        fresh();
        fake::Fault fault;
        fault.status = 500;
        fault.body = R"({"title":"Sunucu hatası oluştu."})";
        // The fault serves one request and is then used up, so the first load fails and the retry
        // gets the real case.
        fault.times = 1;
        server.setFault("GET", "/api/cases/1000", fault);
        // start() is called directly because open() waits for a loaded page, which a failed case
        // does not become.
        start(1, [this](const RouteState &) { return new CaseDetailScreen(*container, kFullCase); }, width);
        ASSERT_TRUE(waitVisible(u"caseError"_s));
        EXPECT_FALSE(visible(u"caseEdit"_s));
        EXPECT_EQ(textOf(u"pageTitle"_s), u"Dosya"_s);
        auto *error = find<ErrorView>(u"caseError"_s);
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return loaded(); }));
    }
}

// ---- court events seen from the overview ----------------------------------------------------

TEST_F(CaseDetail, TappingAnUnseenEventMarksItSeen)
{
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "succeeding");
        fresh();
        open(1, 700);
        const auto d = screen()->data();
        // The test rests on the first event being unseen. If the seeded data changes, this stops
        // it here instead of letting the tag checks fail for an unclear reason.
        ASSERT_TRUE(d && !d->courtEvents.empty() && !d->courtEvents.front().isSeen);
        const qint64 id = d->courtEvents.front().id;
        const QString row = u"courtEventRow:"_s + QString::number(id);
        ASSERT_TRUE(waitVisible(row));
        // Finds the row afresh on each call, since the refresh after a tap may replace the row's
        // widgets.
        auto tag = [&] { return find(row)->findChild<AppTag *>(u"courtEventTag"_s)->shownText(); };
        EXPECT_EQ(tag(), u"YENİ"_s);
        const std::string path = "/api/court-events/" + std::to_string(id) + "/seen";
        if (failing) {
            fake::Fault fault;
            fault.status = 500;
            fault.body = R"({"title":"Sunucu hatası oluştu."})";
            server.setFault("POST", path, fault);
        }
        const size_t listsBefore = requestsFor("/api/court-events", kFullCase);
        click(row);
        ASSERT_TRUE(waitUntil([&] { return server.requestsTo(path).size() == 1; }));
        if (failing) {
            // Something that must not happen cannot be waited for, so the test gives a wrong
            // refresh or a changed tag 100 ms to appear before it looks.
            QTest::qWait(100);
            EXPECT_EQ(tag(), u"YENİ"_s);
            EXPECT_EQ(requestsFor("/api/court-events", kFullCase), listsBefore);
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            // The row may be missing for a moment while the list is drawn again, so it is tested
            // before its tag is read.
            EXPECT_TRUE(waitUntil([&] { return find(row) && tag() != u"YENİ"_s; }));
            EXPECT_GT(requestsFor("/api/court-events", kFullCase), listsBefore);
            // A seen event no longer reacts.
            server.clearLog();
            // The log was emptied just before, so a request found after this click can only come
            // from the click on the seen row.
            click(row);
            QTest::qWait(50);
            EXPECT_TRUE(server.requestsTo(path).empty());
        }
    }
}

// ---- the overview's rules, on data of our own -----------------------------------------------

class Overview : public ::testing::Test {
protected:
    // A fixed noon keeps the relative dates the same on any day the test runs, and leaves hours on
    // both sides before the date changes.
    ManualClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::LocalTime)};
    std::vector<std::pair<QString, std::any>> pushed;
    std::vector<qint64> marked;
    // Owns the last overview built. Each build() deletes the one before it, so widget pointers
    // from an earlier row must not be used afterwards.
    std::unique_ptr<QWidget> page;

    static Hearing hearing(qint64 id, const QDateTime &at, HearingStatus status, QString title = {})
    {
        Hearing h;
        h.id = id;
        h.title = title.isEmpty() ? u"Duruşma "_s + QString::number(id) : title;
        h.scheduledAt = at;
        h.status = status;
        h.location = u"Çağlayan Adliyesi"_s;
        return h;
    }
    static WorkItem work(qint64 id, WorkStatus status, std::optional<QDateTime> due)
    {
        WorkItem w;
        w.id = id;
        w.title = u"İş "_s + QString::number(id);
        w.status = status;
        w.dueAt = due;
        w.assignedTo.fullName = u"Av. Mehmet Kaya"_s;
        return w;
    }
    // The smallest case the overview can show: a client and an opening date, but no opponent,
    // notes, hearings, work, events or document list. The one right given is to write hearings;
    // tests add or take away what they are about.
    CaseData base() const
    {
        CaseData d;
        d.detail.id = 7;
        d.detail.fileNumber = u"2025/7"_s;
        d.detail.title = u"Alacak davası"_s;
        d.detail.clientId = 101;
        d.detail.clientName = u"Ayşe Yılmaz"_s;
        d.detail.openedAt = QDateTime(QDate(2025, 1, 2), QTime(9, 0), Qt::LocalTime);
        d.auth.permissions = {u"hearings.write"_s};
        return d;
    }
    // The callbacks only record what the overview asks for, so taps can be checked without a
    // router or server. The page is given a size but is not shown, which is why these tests look
    // for widgets by name and do not ask whether they are visible.
    QWidget *build(const CaseData &d)
    {
        CaseOverviewActions actions;
        actions.push = [this](const QString &l, std::any extra) { pushed.emplace_back(l, std::move(extra)); };
        actions.markSeen = [this](qint64 id) { marked.push_back(id); };
        page.reset(buildCaseOverview(d, clock, actions));
        page->resize(600, 1200);
        return page.get();
    }
    // Gives an empty string when either the parent or the child is missing. Tables use this: an
    // empty expected text means that the card must not be there.
    QString textIn(const QString &parent, const QString &child) const
    {
        auto *p = page->findChild<QWidget *>(parent);
        auto *t = p ? p->findChild<KitText *>(child) : nullptr;
        return t ? t->text() : QString();
    }
    QStringList blocks() const
    {
        QStringList out;
        // "overviewBlock:" is 14 characters long, so mid(14) leaves the block's heading.
        for (auto *w : page->findChildren<QWidget *>(QRegularExpression(u"^overviewBlock:"_s)))
            out << w->objectName().mid(14);
        return out;
    }
};

TEST_F(Overview, TheNextStepPicksTheEarliestPlannedFutureHearingAndOpenWork)
{
    // Rows are built around this moment. A hearing exactly at `now` no longer counts as ahead, so
    // in the second row the one 60 seconds later wins over both it and the one in nine days. For
    // work, a date two days off wins over five days, and any date over none.
    const QDateTime now = clock.now();
    const struct {
        const char *name;
        std::vector<Hearing> hearings;
        std::vector<WorkItem> work;
        QString hearingTitle; // empty: no hearing card
        QString workTitle;    // empty: no work card
        QString workSubtitle;
    } cases[] = {
        {"nothing ahead", {hearing(1, now.addDays(-1), HearingStatus::planlandi), hearing(2, now.addDays(3), HearingStatus::ertelendi),
                           hearing(3, now.addDays(4), HearingStatus::iptal)},
         {work(1, WorkStatus::tamamlandi, now.addDays(1)), work(2, WorkStatus::iptal, now)}, {}, {}, {}},
        {"earliest of two planned", {hearing(1, now.addDays(9), HearingStatus::planlandi), hearing(2, now.addSecs(60), HearingStatus::planlandi),
                                     hearing(3, now, HearingStatus::planlandi)},
         {}, u"Duruşma 2"_s, {}, {}},
        {"dated work before undated", {}, {work(1, WorkStatus::yeni, std::nullopt), work(2, WorkStatus::devamEdiyor, now.addDays(5)),
                                           work(3, WorkStatus::beklemede, now.addDays(2))},
         {}, u"İş 3"_s, Fmt::relativeDue(now.addDays(2), clock) + u" · Av. Mehmet Kaya"_s},
        {"only undated work", {}, {work(4, WorkStatus::yeni, std::nullopt), work(5, WorkStatus::tamamlandi, now)},
         {}, u"İş 4"_s, u"Tarih yok · Av. Mehmet Kaya"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaseData d = base();
        d.detail.hearings = c.hearings;
        d.detail.workItems = c.work;
        build(d);
        // The heading appears when there is a hearing or a piece of work to show; with neither,
        // the whole block is left out.
        EXPECT_EQ(blocks().contains(u"Sıradaki adım"_s), !c.hearingTitle.isEmpty() || !c.workTitle.isEmpty());
        EXPECT_EQ(textIn(u"nextHearingCard"_s, u"nextStepTitle"_s), c.hearingTitle);
        EXPECT_EQ(textIn(u"nextWorkCard"_s, u"nextStepTitle"_s), c.workTitle);
        if (!c.workSubtitle.isEmpty()) {
            EXPECT_EQ(textIn(u"nextWorkCard"_s, u"nextStepSubtitle"_s), c.workSubtitle);
        }
        // Every hearing is still listed, the latest first.
        QList<qint64> order;
        // The id is the part of the name after the colon, so "hearingRow:2" gives 2. Postponed,
        // cancelled and past hearings are included, although none of them can be the next step.
        for (auto *row : page->findChildren<QWidget *>(QRegularExpression(u"^hearingRow:"_s)))
            order << row->objectName().section(u':', 1).toLongLong();
        std::vector<Hearing> sorted = c.hearings;
        std::sort(sorted.begin(), sorted.end(), [](const Hearing &a, const Hearing &b) { return a.scheduledAt > b.scheduledAt; });
        QList<qint64> expected;
        for (const auto &h : sorted)
            expected << h.id;
        EXPECT_EQ(order, expected);
        EXPECT_EQ(page->findChild<QWidget *>(u"noHearings"_s) != nullptr, c.hearings.empty());
    }
}

TEST_F(Overview, BlocksShowOnlyWhatTheCaseHas)
{
    // Notes of nothing but spaces count as no notes, so the second row has no "Notlar" block. An
    // empty opponent is treated differently: it is present, and its row stays.
    const struct {
        const char *name;
        std::optional<QString> description;
        std::optional<QString> opponent;
        int events;
        bool documents;
        QStringList blocks;
        QStringList info;
    } cases[] = {
        {"bare", std::nullopt, std::nullopt, 0, false, {u"Taraflar"_s, u"Duruşmalar"_s, u"Dosya bilgileri"_s},
         {u"Dosya türü"_s, u"Açılış"_s}},
        {"blank notes", u"   \n "_s, u""_s, 1, true,
         {u"Taraflar"_s, u"Duruşmalar"_s, u"UYAP'tan son gelen"_s, u"Dosya bilgileri"_s},
         {u"Dosya türü"_s, u"Açılış"_s, u"Belge"_s}},
        {"full", u"  Bilirkişi raporuna itiraz edilecek. "_s, u"Doğu Enerji A.Ş."_s, 3, true,
         {u"Taraflar"_s, u"Duruşmalar"_s, u"UYAP'tan son gelen"_s, u"Dosya bilgileri"_s, u"Notlar"_s},
         {u"Dosya türü"_s, u"Açılış"_s, u"Belge"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaseData d = base();
        d.detail.description = c.description;
        d.detail.opposingParty = c.opponent;
        for (int i = 0; i < c.events; ++i) {
            CourtEvent e;
            e.id = 50 + i;
            e.title = u"Hareket "_s + QString::number(i);
            e.occurredAt = clock.now().addDays(-i);
            // Only the newest event, id 50, is unseen. The tag check and the tap check below both
            // depend on that.
            e.isSeen = i != 0;
            d.courtEvents.push_back(e);
        }
        if (c.documents)
            d.documents = std::vector<DocumentItem>(2);
        build(d);
        EXPECT_EQ(blocks(), c.blocks);
        QStringList info;
        for (auto *row : page->findChildren<QWidget *>(QRegularExpression(u"^infoRow:"_s)))
            info << row->objectName().mid(8);
        EXPECT_EQ(info, c.info);
        // A present but empty opponent still has its row; an absent one has none.
        EXPECT_EQ(page->findChild<QWidget *>(u"partyRow:opponent"_s) != nullptr, c.opponent.has_value());
        // Only the first two events, in the server's order; the unseen one is tagged.
        const auto rows = page->findChildren<Tappable *>(QRegularExpression(u"^courtEventRow:"_s));
        // The limit is two rows: 0, 1 and 3 events give 0, 1 and 2. This has to be an ASSERT, as
        // the loop below indexes into the rows.
        ASSERT_EQ(rows.size(), std::min(c.events, 2));
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->objectName(), u"courtEventRow:"_s + QString::number(50 + i));
            EXPECT_EQ(rows[i]->findChild<AppTag *>(u"courtEventTag"_s)->shownText() == u"YENİ"_s, i == 0);
        }
        if (c.description && !c.description->trimmed().isEmpty()) {
            EXPECT_EQ(textIn(u"caseNotes"_s, u"caseNotesText"_s), c.description->trimmed());
        }
        if (!rows.isEmpty()) {
            for (auto *row : rows)
                row->tap();
            EXPECT_EQ(marked, std::vector<qint64>{50}); // the seen one does nothing
            // build() does not empty this list, so without clearing it the next row of the table
            // would find 50 in it twice.
            marked.clear();
        }
        // Without a document list the row is missing and textIn gives an empty string, which is
        // what QString() stands for here; with the two empty documents it reads "2 evrak".
        EXPECT_EQ(textIn(u"infoRow:Belge"_s, u"infoValue"_s), c.documents ? u"2 evrak"_s : QString());
    }
}

TEST_F(Overview, HearingTapsNeedTheRightToWriteHearings)
{
    // The hearing row and card are there in both rounds and are tapped in both. Without the right
    // the taps must simply do nothing, while work can still be opened: three addresses in the
    // first round, one in the second.
    for (bool canWrite : {true, false}) {
        SCOPED_TRACE(canWrite);
        pushed.clear();
        CaseData d = base();
        if (!canWrite)
            d.auth.permissions.clear();
        d.detail.hearings = {hearing(1, clock.now().addDays(2), HearingStatus::planlandi, u"Karar duruşması"_s)};
        d.detail.workItems = {work(9, WorkStatus::yeni, clock.now().addDays(1))};
        build(d);
        EXPECT_EQ(page->findChild<QWidget *>(u"addHearing"_s) != nullptr, canWrite);
        page->findChild<Tappable *>(u"hearingRow:1"_s)->tap();
        page->findChild<Tappable *>(u"nextHearingCard"_s)->tap();
        page->findChild<Tappable *>(u"nextWorkCard"_s)->tap();
        std::vector<QString> locations;
        for (const auto &[l, extra] : pushed) {
            locations.push_back(l);
            if (l == u"/hearings/edit"_s) {
                // The edit page is given the hearing itself, not just an address. any_cast throws
                // if another type was passed, so this checks the type along with the id.
                EXPECT_EQ(std::any_cast<Hearing>(extra).id, 1);
            }
        }
        const std::vector<QString> expected = canWrite ? std::vector<QString>{u"/hearings/edit"_s, u"/hearings/edit"_s, u"/work/9"_s}
                                                       : std::vector<QString>{u"/work/9"_s};
        EXPECT_EQ(locations, expected);
    }
}

} // namespace

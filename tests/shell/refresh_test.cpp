/*
 * Checks that the data screens fetch again when asked to or when the user returns, and that doing
 * so leaves rows, search text and scroll place alone. The main test walks the table from
 * screens(): it opens a screen, lets it settle, changes the office's data on the fake server,
 * fires a trigger, then waits for a new request and for the changed text. The server's request log
 * is shared by a whole test, so requests are counted before and after a step. Time comes from a
 * manual clock put in before the program starts, and each step waits for running refreshes to end
 * so that none is taken for the next one's.
 */
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/screen_refresh.h"
#include "testserver/demo_ai.h"
#include "testserver/demo_courtsync.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// In milliseconds, the unit the clock is advanced by.
constexpr qint64 kMinute = 60 * 1000;

// The signed-in partner's program on one side; a colleague changes the office's data on the
// server meanwhile. Time moves by hand.
class Refresh : public ShellFixture {
protected:
    // The order matters: the clock is replaced and the session stored before start, so the program
    // never runs on real time or signed out. A failed ASSERT in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        ShellFixture::SetUp();
        container->overrideWith(clockProvider, std::shared_ptr<const Clock>(clock));
        signIn(1);
        start(1280);
        // The window has to be active to begin with; the windowActive trigger takes that away and
        // gives it back, and without it there would be no change to notice.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitFor(u"/"_s));
    }

    // Every text the shown page has on screen.
    QStringList shownTexts() const
    {
        // isVisible is false for anything under a hidden parent, so the texts of a tab not shown
        // are left out. Rows scrolled out of view still count.
        QStringList out;
        QWidget *page = router->currentPage();
        if (!page)
            return out;
        for (auto *t : page->findChildren<KitText *>())
            if (t->isVisible())
                out << t->text();
        for (auto *l : page->findChildren<QLabel *>())
            if (l->isVisible())
                out << l->text();
        return out;
    }
    bool shows(const QString &text) const
    {
        // One text has to contain the whole of what is looked for; words spread over two labels do
        // not match.
        const QStringList texts = shownTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(text); });
    }
    // The refreshes of the shown page (the tab bodies of the home page not shown are left out).
    QList<ScreenRefresh *> shownRefreshes() const
    {
        // A refresh is judged by the widget it belongs to: it counts when its parent is a widget
        // and that widget is visible.
        QList<ScreenRefresh *> out;
        if (QWidget *page = router->currentPage())
            for (auto *r : page->findChildren<ScreenRefresh *>())
                if (auto *screen = qobject_cast<QWidget *>(r->parent()); screen && screen->isVisible())
                    out << r;
        return out;
    }
    // True as well when the page has no refresh to show yet, so tests that wait for a first load
    // also ask for a logged request.
    bool settled() const
    {
        const auto refreshes = shownRefreshes();
        return std::none_of(refreshes.begin(), refreshes.end(), [](ScreenRefresh *r) { return r->running(); });
    }
    size_t requestCount(const std::string &path) const { return server.requestsTo(path).size(); }

    void open(const QString &location, const QString &tab)
    {
        // The tab is chosen before the route is opened, so the home page comes up on it. Locations
        // other than "/" pass an empty tab and leave the choice as it was.
        if (!tab.isEmpty())
            container->set(homeTabProvider, tab);
        router->go(location);
        // Waits for the resolved location, since the router may show a different one from that
        // asked for.
        ASSERT_TRUE(waitForPage(router->resolve(location)));
    }

    // The ways a user sets off a refresh; fire() acts each of them out and nameOf() names them in
    // traces and in the marks written to the data.
    enum class Trigger { f5, comingBack, windowActive };
    static const char *nameOf(Trigger t)
    {
        switch (t) {
        case Trigger::f5:
            return "F5";
        case Trigger::comingBack:
            return "coming back";
        case Trigger::windowActive:
            return "window active again";
        }
        return "";
    }
    void fire(Trigger t)
    {
        switch (t) {
        case Trigger::f5:
            // Sent to the window and not to a field, so the shortcut must work wherever the focus
            // is.
            QTest::keyClick(window.get(), Qt::Key_F5);
            break;
        case Trigger::comingBack: {
            // Remembered first, because the push changes the location that has to be waited for on
            // the way back.
            const QString here = router->location();
            router->push(u"/profile"_s);
            ASSERT_TRUE(waitForPage(u"/profile"_s));
            // Time has to pass while the other page is on top: 61 seconds, just over the minute
            // after which coming back refreshes. Advancing after the pop would be too late.
            clock->advance(kMinute + 1000);
            router->pop();
            ASSERT_TRUE(waitForPage(here));
            break;
        }
        case Trigger::windowActive:
            // Leaving and returning are two activations with five minutes on the clock between
            // them, so the return counts as a long absence without any real waiting.
            QApplication::setActiveWindow(nullptr);
            clock->advance(5 * kMinute);
            QApplication::setActiveWindow(window.get());
            break;
        }
    }

    // The same object is handed to the container in SetUp, so advancing it here moves the
    // program's time too.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// What a colleague changes for a screen and how the change shows there.
struct Screen {
    const char *name;
    QString location;
    QString tab; // the home page's tab, for "/"
    // Compared with the server's log to see that the screen fetched again, whether or not its text
    // is looked at.
    std::string path; // a request of the screen's refresh
    // Run on the server's data while the screen is open. The mark differs for each trigger, so a
    // text left from the trigger before cannot pass for the new one. Empty where the screen has no
    // change to make.
    std::function<void(fake::DemoOffice &, const std::string &mark)> change;
    std::function<QString(const QString &mark)> shown; // none: only the request is looked at
};

// The table behind the main test, one row for each screen. The case and client changes are shared
// by the list and the page of the same record: case 1000 is watched once through /api/cases and
// once through /api/cases/1000.
std::vector<Screen> screens()
{
    // Writes the whole title anew instead of adding to it, so marks do not pile up: "Kira alacağı
    // (F5)" becomes "Kira alacağı (coming back)".
    auto renameCase = [](fake::DemoOffice &o, const std::string &mark) {
        (*o.caseById(1000))["title"] = "Kira alacağı " + mark;
    };
    // The return type is spelled out because + on Qt strings can yield a string builder that
    // refers to its operands; a QString owns its text.
    auto caseShown = [](const QString &mark) -> QString { return u"Kira alacağı "_s + mark; };
    auto renameClient = [](fake::DemoOffice &o, const std::string &mark) {
        (*o.clientById(100))["fullName"] = "Ahmet Yılmaz " + mark;
    };
    auto clientShown = [](const QString &mark) -> QString { return u"Ahmet Yılmaz "_s + mark; };
    return {
        {"home", u"/"_s, u"Ana Sayfa"_s, "/api/dashboard",
         [](fake::DemoOffice &o, const std::string &mark) {
             // every hearing: some of them are the coming ones the home page lists
             for (auto &h : o.hearings)
                 h["title"] = "Keşif duruşması " + mark;
         },
         [](const QString &mark) -> QString { return u"Keşif duruşması "_s + mark; }},
        {"case list", u"/"_s, u"Dosyalar"_s, "/api/cases", renameCase, caseShown},
        {"client list", u"/"_s, u"Müvekkiller"_s, "/api/clients", renameClient, clientShown},
        {"case page", u"/cases/1000"_s, {}, "/api/cases/1000", renameCase, caseShown},
        {"client page", u"/clients/100"_s, {}, "/api/clients/100", renameClient, clientShown},
        {"court synchronisation", u"/uyap"_s, {}, "/api/court-sync/status",
         [](fake::DemoOffice &o, const std::string &mark) {
             // The first event is changed in place, so the row needs at least one in the demo
             // data, and that one has to be in the part of the list the screen shows.
             o.courtSync->events.front()["title"] = "Duruşma günü verildi " + mark;
         },
         [](const QString &mark) -> QString { return u"Duruşma günü verildi "_s + mark; }},
        {"bridge accounts", u"/uyap/kopruler"_s, {}, "/api/court-sync/accounts",
         [](fake::DemoOffice &o, const std::string &mark) {
             o.courtSync->bridges.front().account["name"] = "Büro masaüstü " + mark;
         },
         [](const QString &mark) -> QString { return u"Büro masaüstü "_s + mark; }},
        {"document archive", u"/belgeler"_s, {}, "/api/documents/inbox-count", {}, {}},
        {"document", u"/documents/4000"_s, {}, "/api/documents/4000",
         [](fake::DemoOffice &o, const std::string &mark) {
             (*o.documentById(4000))["description"] = "Dosyaya sunulan dilekçe " + mark;
         },
         [](const QString &mark) -> QString { return u"Dosyaya sunulan dilekçe "_s + mark; }},
        {"AI history", u"/ai"_s, {}, "/api/ai/conversations",
         [](fake::DemoOffice &o, const std::string &mark) {
             // Conversations are searched by id because the list is not keyed; the others keep
             // their titles.
             for (auto &c : o.ai->conversations)
                 if (c.json["id"] == 10)
                     c.json["title"] = "Tahliye taahhüdü " + mark;
         },
         [](const QString &mark) -> QString { return u"Tahliye taahhüdü "_s + mark; }},
        {"Official Gazette", u"/resmi-gazete"_s, {}, "/api/resmi-gazete", {}, {}},
        {"team", u"/ekip"_s, {}, "/api/users/workload", {}, {}},
        {"a person's work", u"/ekip/isler/2?ad=Mehmet"_s, {}, "/api/work-items", {}, {}},
        {"lawyer oversight", u"/avukatlar"_s, {}, "/api/dashboard/lawyers", {}, {}},
        {"notifications", u"/notifications"_s, {}, "/api/notifications",
         [](fake::DemoOffice &o, const std::string &mark) {
             // Adds an entry where the other rows alter one. It gets a fresh id from the office's
             // counter and belongs to user 1, the one SetUp signs in, or it would not be this
             // user's. After three triggers there are three entries, each with its own mark.
             fake::OJson n;
             n["id"] = ++o.nextId;
             n["_userId"] = 1;
             n["type"] = "BelgePaylasildi";
             n["title"] = "Belge geldi " + mark;
             n["body"] = "Bilirkişi raporu";
             n["isRead"] = false;
             n["createdAt"] = fake::isoNow();
             o.notifications.push_back(n);
         },
         [](const QString &mark) -> QString { return u"Belge geldi "_s + mark; }},
        {"calendar", u"/takvim"_s, {}, "/api/calendar", {}, {}},
        {"reports", u"/raporlar"_s, {}, "/api/reports",
         [](fake::DemoOffice &o, const std::string &mark) { o.reports.front()["name"] = "Dosya durumu " + mark; },
         [](const QString &mark) -> QString { return u"Dosya durumu "_s + mark; }},
        {"platform console", u"/platform"_s, {}, "/api/platform/ai-kullanim", {}, {}},
    };
}

} // namespace

TEST_F(Refresh, EveryDataScreenFollowsColleaguesOnEachTrigger)
{
    // One running program visits all the screens in turn, so each also opens with the state the
    // previous ones left behind.
    for (const Screen &s : screens()) {
        SCOPED_TRACE(s.name);
        open(s.location, s.tab);
        // the bar of every such screen carries the control (a page drawn in its place shows it
        // once it has been laid out there)
        const auto control = [&] {
            // The control is recognised by its tooltip, and it must be visible: a hidden one on
            // the page does not count.
            if (QWidget *page = router->currentPage())
                for (auto *w : page->findChildren<QWidget *>())
                    if (w->isVisible() && w->toolTip() == u"Yenile")
                        return true;
            return false;
        };
        EXPECT_TRUE(waitUntil(control));
        // The first load has to be over before the data changes; otherwise it could bring the new
        // text itself and the trigger would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return requestCount(s.path) > 0 && settled(); }));
        for (Trigger t : {Trigger::f5, Trigger::comingBack, Trigger::windowActive}) {
            SCOPED_TRACE(nameOf(t));
            // For F5 the mark is "(F5)", so the case list must come to show "Kira alacağı (F5)".
            const std::string mark = std::string("(") + nameOf(t) + ")";
            if (s.change)
                server.withOffice([&](fake::DemoOffice &o) { s.change(o, mark); });
            // Taken after the change and right before the trigger, so that any request beyond it
            // is due to the trigger. The log still holds what earlier triggers and screens sent.
            const size_t before = requestCount(s.path);
            fire(t);
            // EXPECT lets the remaining triggers and screens run after a failure. The wait for
            // settled() below is an ASSERT, as a refresh still running would blur the next round.
            EXPECT_TRUE(waitUntil([&] { return requestCount(s.path) > before; }));
            if (s.shown) {
                EXPECT_TRUE(waitUntil([&] { return shows(s.shown(QString::fromStdString(mark))); }))
                    << shownTexts().join(u" | ").toStdString();
            }
            ASSERT_TRUE(waitUntil([&] { return settled(); }));
        }
    }
}

TEST_F(Refresh, ARefreshKeepsTheRowsTheSearchAndTheScrollPlace)
{
    open(u"/"_s, u"Dosyalar"_s);
    ASSERT_TRUE(waitUntil([&] { return shows(u"Alacak davası"_s) && settled(); }));
    // Kept for the whole test: finding the same pointer at the end shows that the scroll area was
    // not built anew.
    auto *scroll = find<QScrollArea>(u"caseScroll"_s);
    ASSERT_NE(scroll, nullptr);
    // a typed search stays as typed, and its list is the one fetched again
    type(u"caseSearch"_s, u"ala"_s);
    // The latest request must carry the search and its answer must have arrived. Without the
    // second part the old list might still be on screen, and its height would give a wrong scroll
    // range.
    ASSERT_TRUE(waitUntil([&] {
        const auto sent = server.requestsTo("/api/cases");
        return !sent.empty() && sent.back().rawQuery.find("ala") != std::string::npos
               && container->read(caseListProvider).isData();
    }));
    ASSERT_TRUE(waitUntil([&] { return shows(u"Alacak davası"_s); }));
    // the page has the height of the search's list now: a place inside it
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    // A short list may not scroll as far as 100. With a maximum of 60 the place is 60; asking for
    // 100 would be cut to 60 by the bar and the later comparison would fail.
    const int place = std::min(100, scroll->verticalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(place);

    // The new title still contains "ala", so the row stays in the search, and it begins with the
    // old title. Only the text with "(yeni)" can therefore tell that the answer has come.
    server.withOffice([](fake::DemoOffice &o) { (*o.caseById(1000))["title"] = "Alacak davası (yeni)"; });
    // the answer comes late, so what the screen shows meanwhile can be looked at
    fake::Fault slow;
    // The fault has to be in place before F5 so that it catches the refresh. Three seconds leave
    // room for the checks made while the answer is held back.
    slow.delayMs = 3000;
    server.setFault("GET", "/api/cases", slow);
    const size_t before = requestCount("/api/cases");
    QTest::keyClick(window.get(), Qt::Key_F5);
    // the list of the search (the counts ignore it)
    ASSERT_TRUE(waitUntil([&] {
        const auto sent = server.requestsTo("/api/cases");
        // Skips the requests logged before F5, among them the one the typing caused, which carries
        // the same search.
        return std::any_of(sent.begin() + long(before), sent.end(),
                           [](const fake::LoggedRequest &r) { return r.rawQuery.find("ala") != std::string::npos; });
    }));
    QCoreApplication::processEvents();
    // Proves that the checks below really fall into the waiting time: old rows still shown, no
    // skeletons, the bar unmoved. With the answer already there they would say nothing about it.
    ASSERT_TRUE(container->read(caseListProvider).isLoading());
    EXPECT_TRUE(shows(u"Alacak davası"_s));
    EXPECT_FALSE(visible(u"caseSkeletons"_s));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), place);
    server.clearFaults(); // the requests on their way keep their delay

    ASSERT_TRUE(waitUntil([&] { return shows(u"Alacak davası (yeni)"_s); }));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    // Layout that is still pending could move the bar, so it is worked off before the final values
    // are read.
    flushEvents();
    EXPECT_EQ(field(u"caseSearch"_s)->text(), u"ala");
    EXPECT_EQ(find<QScrollArea>(u"caseScroll"_s), scroll);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), place);
}

TEST_F(Refresh, AListRefreshedKeepsItsScrollPlace)
{
    // An empty row means that no text is waited for; the logged request and settled() have to do.
    struct Case {
        const char *name;
        QString location;
        std::string path;
        QString row; // shown in the list, so that it has loaded
    };
    const Case cases[] = {
        {"AI history", u"/ai"_s, "/api/ai/conversations", u"Tahliye taahhüdü geçerliliği"_s},
        {"a person's work", u"/ekip/isler/2?ad=Mehmet"_s, "/api/work-items", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.location, {});
        ASSERT_TRUE(waitUntil([&] { return requestCount(c.path) > 0 && settled(); }));
        if (!c.row.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return shows(c.row); }));
        }
        // the page's own scroll area: the largest one shown
        QScrollArea *scroll = nullptr;
        // The height decides, and on a tie the first one found stays.
        for (auto *a : router->currentPage()->findChildren<QScrollArea *>())
            if (a->isVisible() && (!scroll || a->height() > scroll->height()))
                scroll = a;
        ASSERT_NE(scroll, nullptr);
        QScrollBar *bar = scroll->verticalScrollBar();
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "nothing to scroll";
        // The middle, so that a jump to either end would show. Half of a maximum of 1 is 0, which
        // could not be told from a jump to the top; the check below rules that out.
        const int place = bar->maximum() / 2;
        ASSERT_GT(place, 0);
        bar->setValue(place);
        flushEvents();
        // a row in view was clicked: it holds the focus when the list is built again
        QWidget *focused = nullptr;
        // Takes the first widget that a click would focus and that is really in view:
        // visibleRegion is empty for one scrolled away. Input fields are passed over because they
        // are not rows. When a focused widget is hidden, Qt hands the focus on and a QScrollArea
        // may scroll to its new holder, which is the jump this test looks for.
        for (auto *w : scroll->widget()->findChildren<QWidget *>())
            if (w->isVisible() && (w->focusPolicy() & Qt::ClickFocus) && !w->visibleRegion().isEmpty()
                && !qobject_cast<QLineEdit *>(w)) {
                focused = w;
                break;
            }
        // A list without such a widget is still tested, just without a focused row.
        if (focused)
            focused->setFocus();

        const size_t before = requestCount(c.path);
        QTest::keyClick(window.get(), Qt::Key_F5);
        // The request first and then settled(): right after the key press the refresh might not be
        // running yet, and settled() alone could be true too early.
        ASSERT_TRUE(waitUntil([&] { return requestCount(c.path) > before; }));
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        flushEvents();
        EXPECT_EQ(bar->value(), place);
        EXPECT_GE(bar->maximum(), place);
    }
}

TEST_F(Refresh, PickingATabAgainAfterAMinuteRefreshesIt)
{
    open(u"/"_s, u"Müvekkiller"_s);
    ASSERT_TRUE(waitUntil([&] { return shows(u"Ahmet Yılmaz"_s) && settled(); }));
    // Belongs to the clients tab and is used across the tab changes below, so it must outlive
    // being hidden.
    ScreenRefresh *refresh = ScreenRefresh::of(find(u"clientsScreen"_s));
    ASSERT_NE(refresh, nullptr);
    struct Case {
        const char *what;
        qint64 away;
        int started;
    };
    // Ten seconds away start no refresh, a full minute, 60000 ms, starts one.
    const Case cases[] = {{"back at once", 10 * 1000, 0}, {"back after a minute", kMinute, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // started() counts on over the whole test, so each case looks at the difference.
        const int before = refresh->started();
        const size_t requests = requestCount("/api/clients");
        click(u"nav.Dosyalar"_s);
        // The clock moves while the other tab is shown, so the time counts as absence from this
        // one.
        clock->advance(c.away);
        click(u"nav.Müvekkiller"_s);
        // Read directly after the click: picking the tab must start the refresh at once, not at
        // some later event.
        EXPECT_EQ(refresh->started() - before, c.started);
        if (c.started) {
            EXPECT_TRUE(waitUntil([&] { return requestCount("/api/clients") > requests; }));
        }
        // Lets the loads of either tab finish, so that the next case begins with nothing running.
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
    }
}

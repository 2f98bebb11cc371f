/*
 * Exercises the calendar's sharing page against the test server: shares given and received, the
 * sheet that picks a viewer, the feed link with its copying and renewal, and the way from a
 * received share to that colleague's calendar. Most tests begin with openSharing(), which puts the
 * page over the calendar and waits for its data, then act through named widgets. Outcomes are read
 * from the rows of the current page, from the fixture's recorded dialogs and from the requests the
 * server counted. One test also records cache writes, Qt messages and standard error to search
 * them for the link, and another posts hearings straight over HTTP.
 */
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/widgets/kit_rows.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/support/page_fit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>
#include <httplib.h>

#include <cstdio>
#include <unistd.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Every answer the program puts in its cache, kept for the test to search.
class RecordingOfflineStore final : public OfflineStore {
public:
    QCoro::Task<> saveResponse(QString key, QString body) override
    {
        // Noted before the inner store is awaited, so the text is on the list however that save
        // turns out. The key is kept as well as the body, because an address could just as well
        // end up in a key.
        saved << key << body;
        co_await m_inner.saveResponse(key, body);
    }
    QCoro::Task<std::optional<CachedResponse>> readResponse(QString key) override { return m_inner.readResponse(key); }
    QCoro::Task<> clearResponses() override { return m_inner.clearResponses(); }
    // Not a coroutine itself: the text is noted during the call and the inner store's task is
    // handed back. A missing body is noted as an empty string, which can never contain a token.
    QCoro::Task<OutboxEntry> enqueue(std::optional<QString> body, QString label, QString method, QString path) override
    {
        saved << body.value_or(QString()) << label << path;
        return m_inner.enqueue(body, label, method, path);
    }
    QCoro::Task<std::vector<OutboxEntry>> pending() override { return m_inner.pending(); }
    QCoro::Task<int> pendingCount() override { return m_inner.pendingCount(); }
    QCoro::Task<> remove(qint64 id) override { return m_inner.remove(id); }
    QCoro::Task<> markFailed(qint64 id, QString error) override { return m_inner.markFailed(id, error); }
    QCoro::Task<> clearOutbox() override { return m_inner.clearOutbox(); }

    QStringList saved;

private:
    // Does the real storing, so the program under test has a working cache and outbox while its
    // writes are being recorded.
    MemoryOfflineStore m_inner;
};

// Global because a Qt message handler is a plain function pointer and cannot carry an object of
// the test. It outlives a test, so the test that uses it clears it first.
QStringList g_logged;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_logged << text; }

class Sharing : public CalendarFixture {
protected:
    // The calendar at "/" with the sharing page over it.
    void openSharing(long long user = 1)
    {
        // The ASSERT macros below return from the function they stand in, which is why this helper
        // returns void.
        openCalendar(user);
        ASSERT_TRUE(waitView());
        router->push(u"/takvim/paylasim"_s);
        // The two conditions differ on purpose: the shares must have arrived, but the feed only
        // has to stop loading. With isData() for both, the test that opens the page with a failing
        // feed would wait here in vain.
        ASSERT_TRUE(waitUntil([&] {
            return container->read(calendarSharingProvider).isData() && !container->read(calendarFeedProvider).isLoading();
        }));
        settle();
    }
    CalendarShareSheet *sheet() const
    {
        // The sheet is a window of its own and not a child of the page, so it is looked for among
        // the top-level widgets. The visibility check passes over a sheet that was closed but
        // still exists; null means that none is open.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<CalendarShareSheet *>(w); s && s->isVisible())
                return s;
        return nullptr;
    }
    // Needs a feed that has loaded: value() is read without a check, so the waits in the tests ask
    // isData() before they call this.
    QString feedUrl() const { return container->read(calendarFeedProvider).value().url; }
    QStringList rowTitles(const QString &prefix) const
    {
        // Rows are picked by the start of their object name, such as "sharing.given." for
        // "sharing.given.3". Visibility is measured against the page, so a row hidden inside it is
        // left out.
        QStringList out;
        for (auto *r : router->currentPage()->findChildren<AppRow *>())
            if (r->objectName().startsWith(prefix) && r->isVisibleTo(router->currentPage()))
                out << r->titleText()->text();
        return out;
    }
    // Only the path is returned because the HTTP client of the tests is already bound to the
    // server's host and port.
    std::string feedPath(const QString &url) const { return QUrl(url).path().toStdString(); }
};

// The page lies in the kit's column of an opened page: what fits does not scroll by its padding.
TEST_F(Sharing, ThePageScrollsOnlyToShowWhatIsHidden)
{
    openSharing();
    // Direct children only, so that the page's own scroll area is measured and not one nested
    // deeper in it.
    auto *scroll = router->currentPage()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(scroll);
    expectScrollsOnlyToShowWhatIsHidden(window.get(), scroll);
}

TEST_F(Sharing, ListsGivenAndReceived)
{
    // User 1 has one share in each direction; user 3 has none and must see the explaining text
    // instead, yet still gets the button to add one.
    const struct {
        long long user;
        QStringList given, received;
        bool noneText;
    } cases[] = {
        {1, {u"Ayşe Yıldız"_s}, {u"Av. Mehmet Kaya"_s}, false},
        {3, {}, {}, true}, // an intern who shares nothing and sees nobody's
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        openSharing(c.user);
        EXPECT_EQ(rowTitles(u"sharing.given."_s), c.given);
        EXPECT_EQ(rowTitles(u"sharing.received."_s), c.received);
        EXPECT_EQ(visible(u"sharing.none"_s), c.noneText);
        EXPECT_TRUE(visible(u"sharing.add"_s));
        bool receivedHeader = false;
        // The header is found by its text. The outer loop visits every descendant of the page and
        // the inner one reads only its direct KitText children, so each text is met once, through
        // its parent.
        for (auto *t : router->currentPage()->findChildren<QWidget *>())
            for (auto *k : t->findChildren<KitText *>(QString(), Qt::FindDirectChildrenOnly))
                receivedHeader = receivedHeader || (k->text() == u"Benimle paylaşılanlar" && k->isVisibleTo(router->currentPage()));
        // The header must come with rows and stay away without them: true for user 1, false for
        // user 3.
        EXPECT_EQ(receivedHeader, !c.received.isEmpty());
        // The next round opens the calendar again for another user, so the window and router of
        // this one are dropped first.
        window.reset();
        router.reset();
    }
}

TEST_F(Sharing, ShareSheetChoosesOnePerson)
{
    openSharing();
    // closing the sheet sends nothing
    click(u"sharing.add"_s);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // Closes the sheet as a cancelled dialog; the settling afterwards gives a request sent by
    // mistake the time to reach the server before the count of 0 is checked.
    sheet()->reject();
    settle();
    EXPECT_EQ(countOf("POST", "/api/calendar/sharing"), 0);

    click(u"sharing.add"_s);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // Fetched again after the second click, because the sheet that was rejected above is no longer
    // the visible one.
    CalendarShareSheet *s = sheet();
    EXPECT_FALSE(s->shareButton()->isEnabled());
    // a click on a chip chooses the person, a second one clears the choice
    auto *chip = s->findChild<Tappable *>(u"shareSheet.user.3"_s);
    ASSERT_NE(chip, nullptr);
    // A real mouse click checks the way from the event to the choice; the later steps call
    // tapUser() directly and check only the rule of choosing.
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->chosen() == 3; }));
    EXPECT_TRUE(s->shareButton()->isEnabled());
    // The same id again takes the choice back, which must also disable the button, since there is
    // nobody left to share with.
    s->tapUser(3);
    EXPECT_EQ(s->chosen(), std::nullopt);
    EXPECT_FALSE(s->shareButton()->isEnabled());
    // With 2 chosen, tapping 3 replaces it, so a single id comes out and not a list.
    s->tapUser(2);
    s->tapUser(3); // one person at a time
    EXPECT_EQ(s->chosen(), 3);
    s->findChild<Tappable *>(u"shareSheet.canEdit"_s)->tap();
    QTest::mouseClick(s->shareButton(), Qt::LeftButton);
    // One share was there already, so two rows mean that the request was answered and the list on
    // the page was brought up to date.
    ASSERT_TRUE(waitUntil([&] { return rowTitles(u"sharing.given."_s).size() == 2; }));
    // Compared as text, so the order of the keys and the missing spaces count as well as the
    // values. The true comes from the tap on "shareSheet.canEdit" above.
    EXPECT_EQ(sentLog.nextBody("/api/calendar/sharing", "POST"), R"({"viewerId":3,"canEdit":true})");
    EXPECT_TRUE(dialogs->messages.contains({u"Takvim paylaşıldı."_s, false}));
    auto *row = find<AppRow>(u"sharing.given.3"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtitleText()->text(), u"Görebilir ve kayıt ekleyebilir");
}

// A long staff list scrolls inside the sheet: "Paylaş" stays in it.
TEST_F(Sharing, ShareSheetFitsALongStaffList)
{
    std::vector<UserSummary> users;
    // The ids run from 100 to 179, which makes 179, chosen at the end, the last person of the
    // list.
    for (int i = 0; i < 80; ++i)
        users.push_back(UserSummary{100 + i, u"Av. Çalışan Numara "_s + QString::number(i), UserRole::avukat, std::nullopt});
    QWidget host;
    host.resize(700, 900);
    host.show();
    CalendarShareSheet sheet(users, &host);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The chips scroll sideways: the panel stays low and its button inside it.
    const QRect panel = sheet.panel()->geometry();
    EXPECT_EQ(panel.width(), 640);
    EXPECT_LT(panel.height(), 600);
    // Both rectangles count the bottom edge the same way, so equality means that the panel rests
    // on the lower edge of the sheet with no gap.
    EXPECT_EQ(panel.bottom(), sheet.rect().bottom());
    // The button sits deeper in the widget tree, so its corner is mapped into the sheet's
    // coordinates before it is compared with the panel.
    const QRect button(sheet.shareButton()->mapTo(&sheet, QPoint(0, 0)), sheet.shareButton()->size());
    EXPECT_TRUE(panel.contains(button));
    sheet.tapUser(179);
    EXPECT_EQ(sheet.chosen(), 179);
}

TEST_F(Sharing, RemoveByViewerWithoutAsking)
{
    openSharing();
    // a refusal is shown and keeps the list
    server.setFault("DELETE", "/api/calendar/sharing/4", {.status = 500, .body = R"({"title":"Paylaşım kaldırılamadı."})", .times = 1});
    find<Tappable>(u"sharing.remove.4"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.last().text, u"Paylaşım kaldırılamadı.");
    EXPECT_TRUE(dialogs->messages.last().isError);
    EXPECT_EQ(rowTitles(u"sharing.given."_s), QStringList{u"Ayşe Yıldız"_s});

    auto *remove = find<Tappable>(u"sharing.remove.4"_s);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), u"Paylaşımı kaldır");
    remove->tap();
    // Nothing here touches the share user 1 receives from a colleague, so this text speaks for the
    // given shares alone.
    ASSERT_TRUE(waitUntil([&] { return visible(u"sharing.none"_s); }));
    // The count of two is the refused attempt plus the one that succeeded.
    EXPECT_EQ(countOf("DELETE", "/api/calendar/sharing/4"), 2); // the viewer's id, not the share's
    EXPECT_TRUE(dialogs->requests.isEmpty());                    // removing does not ask
    EXPECT_TRUE(dialogs->messages.contains({u"Paylaşım kaldırıldı."_s, false}));
}

TEST_F(Sharing, FeedLinkCopyRenewAndSubscribe)
{
    openSharing();
    const QString first = feedUrl();
    ASSERT_TRUE(first.startsWith(QString::fromStdString(server.baseUrl()) + u"/ical/"_s));
    EXPECT_EQ(textOf(u"sharing.feedUrl"_s), first);
    EXPECT_EQ(textOf(u"sharing.lastAccessed"_s), u"Bu bağlantı henüz hiçbir takvim uygulamasınca çekilmedi.");

    click(u"sharing.copy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), first);
    EXPECT_TRUE(dialogs->messages.contains({u"Bağlantı kopyalandı."_s, false}));

    // a calendar program reads the link
    httplib::Client http("127.0.0.1", server.port());
    // The request carries no sign-in header: like a calendar program, it has nothing but the
    // address to show.
    auto answer = http.Get(feedPath(first));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/calendar; charset=utf-8");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(answer->body.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    EXPECT_NE(answer->body.find("BEGIN:VEVENT\r\n"), std::string::npos);
    EXPECT_NE(answer->body.find("END:VCALENDAR\r\n"), std::string::npos);
    size_t lineStart = 0;
    // Walks the body from one line break to the next. For "BEGIN:VCALENDAR" the break is found at
    // 15, the length is 15 and the next line starts at 17. The string counts bytes, as the
    // iCalendar limit of 75 does, so a Turkish letter that takes two bytes in UTF-8 counts twice.
    for (size_t end; (end = answer->body.find("\r\n", lineStart)) != std::string::npos; lineStart = end + 2)
        EXPECT_LE(end - lineStart, 75u); // folded content lines
    click(u"sharing.rotate"_s); // asked first: cancelled
    EXPECT_EQ(countOf("POST", "/api/calendar/feed/rotate"), 0);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Bağlantıyı yenile");
    EXPECT_EQ(dialogs->requests[0].confirmLabel, u"Yenile");
    EXPECT_FALSE(dialogs->requests[0].destructive);
    // the page now says when the link was read
    router->pop();
    router->push(u"/takvim/paylasim"_s);
    // The link was read by the separate client above, which the page cannot notice; the feed has
    // to be fetched again before the time of that reading can appear.
    container->invalidate(calendarFeedProvider);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"sharing.lastAccessed"_s).startsWith(u"Son çekilme: "); }));

    // The answer is laid ready before the click, because the question comes up in the course of
    // the click.
    dialogs->answer(QVariant(true));
    click(u"sharing.rotate"_s);
    // During the renewal the provider may hold no value, so isData() is asked first and guards the
    // call of feedUrl().
    ASSERT_TRUE(waitUntil([&] { return container->read(calendarFeedProvider).isData() && feedUrl() != first; }));
    // One request in all: the cancelled question earlier sent none.
    EXPECT_EQ(countOf("POST", "/api/calendar/feed/rotate"), 1);
    EXPECT_TRUE(dialogs->messages.contains({u"Yeni bağlantı üretildi."_s, false}));
    EXPECT_EQ(http.Get(feedPath(first))->status, 404); // the old link stops working
    EXPECT_EQ(http.Get(feedPath(feedUrl()))->status, 200);
}

TEST_F(Sharing, FailedFeedLeavesThePageWorking)
{
    // Set before the page opens, so that its very first fetch fails, and without a number of
    // times, so that later fetches fail too.
    server.setFault("GET", "/api/calendar/feed", {.status = 500, .body = R"({"title":"Takvim bağlantısı şu an alınamıyor."})"});
    openSharing();
    ASSERT_TRUE(waitVisible(u"sharing.feedError"_s));
    EXPECT_TRUE(textOf(u"sharing.feedError"_s).startsWith(u"Bağlantı alınamadı: "));
    EXPECT_EQ(rowTitles(u"sharing.given."_s), QStringList{u"Ayşe Yıldız"_s});
    // the list of people cannot be fetched: no sheet, no message
    server.setFault("GET", "/api/users/assignable", {.status = 500, .body = R"({"title":"Hata"})"});
    // A list fetched earlier would hide the fault, so it is discarded and the click has to ask the
    // server.
    container->invalidate(assignableUsersProvider);
    click(u"sharing.add"_s);
    ASSERT_TRUE(waitUntil([&] { return container->read(assignableUsersProvider).hasError(); }));
    // Lets whatever follows the error run first; otherwise the two checks below could pass merely
    // because nothing had happened yet.
    flushQueued();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// A received share leads to the calendar showing that colleague: back down to the calendar when
// it lies below the sharing page, otherwise in the sharing page's place, so that going back
// from the calendar returns to the page that opened sharing.
TEST_F(Sharing, ColleagueShownOnTheCalendar)
{
    const struct {
        const char *name;
        QStringList below; // the pages under the sharing page, after the home stand-in
        int depth;         // the stack's depth with the calendar on top
        QString backTo;    // where going back from the calendar leads
    } cases[] = {
        {"from the calendar", {u"/takvim"_s}, 2, u"/"_s},
        {"from another page", {u"/work/5"_s}, 3, u"/work/5"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The container is shared by both rounds and the first one leaves 2 as the owner, so the
        // choice is cleared before each start.
        container->set(calendarOwnerProvider, std::optional<qint64>());
        std::vector<RouteDef> routes = calendarRoutes();
        // The ready-made route for the calendar is taken out before this test's own is added, so
        // that the pattern stands in the list once.
        std::erase_if(routes, [](const RouteDef &r) { return r.pattern == u"/takvim"; });
        routes.push_back({u"/takvim"_s, [this](const RouteState &) { return new UnifiedCalendarScreen(*container); }});
        start(1, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, routes);
        for (const QString &page : c.below)
            router->push(page);
        router->push(u"/takvim/paylasim"_s);
        ASSERT_TRUE(waitUntil([&] { return container->read(calendarSharingProvider).isData(); }));
        settle();
        auto *row = find<AppRow>(u"sharing.received.2"_s);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->subtitleText()->text(), u"Yalnızca görebilirsiniz");
        row->tap();
        ASSERT_TRUE(waitUntil([&] { return router->location() == u"/takvim"; }));
        // From the calendar the stack is home, calendar, sharing, and going back down leaves 2.
        // From the other page it is home, work, sharing, and the calendar takes the last place,
        // which keeps 3.
        EXPECT_EQ(router->depth(), c.depth);
        EXPECT_EQ(container->read(calendarOwnerProvider), 2);
        ASSERT_TRUE(waitUntil([&] { return textOf(u"calendar.ownerText"_s) == u"Av. Mehmet Kaya takvimine bakıyorsunuz"; }));
        // The newest calendar request is the one that counts, as earlier ones may have been sent
        // for the user's own calendar.
        EXPECT_EQ(value(queriesTo("/api/calendar").back(), u"ownerId"_s), u"2");
        router->pop();
        EXPECT_EQ(router->location(), c.backTo);
    }
}

// The link is a secret: it reaches the screen and the clipboard, never the console, a log or the
// cache.
TEST_F(Sharing, FeedAddressNeverLeavesTheScreen)
{
    auto store = std::make_shared<RecordingOfflineStore>();
    // Done before the page opens, so that its first fetches already write to the recording store.
    // The test keeps its own pointer to read the list at the end.
    container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(store));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // what the process writes to its standard error goes to a file for the length of the test
    std::fflush(stderr);
    // A writable array and not a literal, because mkstemp replaces the six X's in place with the
    // name it picked.
    char errName[] = "/tmp/kovnel-calendar-stderrXXXXXX";
    const int errFile = mkstemp(errName);
    // Keeps a second descriptor for the real standard error. Redirecting descriptor 2 itself also
    // catches text written without Qt's message handler.
    const int savedErr = dup(2);
    dup2(errFile, 2);

    openSharing();
    const QString first = feedUrl();
    click(u"sharing.copy"_s);
    dialogs->answer(QVariant(true));
    click(u"sharing.rotate"_s);
    ASSERT_TRUE(waitUntil([&] { return container->read(calendarFeedProvider).isData() && feedUrl() != first; }));
    const QString second = feedUrl();
    // a failing renewal and a failing read are reported without the link
    server.setFault("POST", "/api/calendar/feed/rotate", {.status = 500, .body = R"({"title":"Yenilenemedi."})"});
    dialogs->answer(QVariant(true));
    click(u"sharing.rotate"_s);
    server.setFault("GET", "/api/calendar/feed", {.status = 500, .body = R"({"title":"Alınamadı."})"});
    container->invalidate(calendarFeedProvider);
    ASSERT_TRUE(waitVisible(u"sharing.feedError"_s));
    // The set faults go first, so that the next failure comes from being offline and not from a
    // prepared answer.
    server.clearFaults();
    server.goOffline(); // offline: the feed is not answered from the cache
    container->invalidate(calendarFeedProvider);
    ASSERT_TRUE(waitVisible(u"sharing.feedError"_s));
    server.goOnline();
    // Torn down while the output is still being caught, so that anything written during the
    // teardown is searched too.
    window.reset();
    router.reset();

    // Flushed before descriptor 2 is put back, or the last buffered text would miss the file.
    std::fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    qInstallMessageHandler(previous);
    // Opened anew by name: this reads from the beginning, while errFile stands where the last
    // write ended.
    QFile err(QString::fromLatin1(errName));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QString errText = QString::fromUtf8(err.readAll());
    err.close();
    close(errFile);
    unlink(errName);

    ASSERT_FALSE(store->saved.isEmpty()); // the cache was in use
    for (const QString &url : {first, second}) {
        // The token is the last part of the path up to its first dot. Searching for it and not for
        // the whole address also finds it in a bare path or a key.
        const QString token = QUrl(url).fileName().section(u'.', 0, 0);
        // Makes sure that a whole token is searched for: with an empty one the searches below
        // would match every string.
        ASSERT_EQ(token.size(), 32);
        for (const QString &s : std::as_const(store->saved))
            EXPECT_FALSE(s.contains(token)) << s.left(200).toStdString();
        for (const QString &s : std::as_const(g_logged))
            EXPECT_FALSE(s.contains(token)) << s.toStdString();
        EXPECT_FALSE(errText.contains(token));
    }
}

// The office server's side of hearings: checks and rights.
TEST_F(Sharing, HearingRequestsAreChecked)
{
    const auto tokens = server.issueTokens(1);
    const auto internTokens = server.issueTokens(3);
    httplib::Client http("127.0.0.1", server.port());
    qint64 caseId = 0;
    server.withOffice([&](fake::DemoOffice &o) { caseId = o.cases.front()["id"].get<qint64>(); });
    const auto body = [caseId](const char *title, bool withCase) {
        Json b = Json::object();
        // Json() is null, so the request without a case still has the key, only with no value.
        b["caseId"] = withCase ? Json(caseId) : Json();
        b["title"] = title;
        b["scheduledAt"] = "2026-12-20T07:30:00.000Z";
        b["status"] = "Planlandi";
        b["location"] = nullptr;
        b["attendingLawyerId"] = nullptr;
        b["notes"] = nullptr;
        return b.dump();
    };
    // Each later row differs from the valid one in a single point: the subject, the case or the
    // user. The last has a valid body, so its 403 can come only from the rights.
    const struct {
        const char *what;
        const std::string &token;
        std::string body;
        int status;
    } cases[] = {
        {"valid", tokens.first, body("Karar duruşması", true), 201},
        {"short subject", tokens.first, body("ab", true), 400},
        {"no case", tokens.first, body("Karar duruşması", false), 400},
        {"no right", internTokens.first, body("Karar duruşması", true), 403},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers{{"Authorization", "Bearer " + c.token}};
        auto r = http.Post("/api/hearings", headers, c.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        // A refusal must carry a title to show; a missing one is read as empty and fails the
        // check.
        if (c.status >= 400) {
            EXPECT_NE(Json::parse(r->body).value("title", std::string()), "");
        }
    }
}

} // namespace

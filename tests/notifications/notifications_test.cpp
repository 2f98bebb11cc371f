/*
 * Drives the notifications screen against the fake server and checks what a tap, read-all, refresh
 * and a changed list do to the cards, the route, the unread badge and the server's own data. A
 * test first seeds the user's notifications, then opens the page, then acts on it and waits for
 * the outcome, because answers arrive through the event loop. Faults are set only once the page
 * shows what the test starts from, so that the first load succeeds. The last test needs no page
 * and checks the choice of route alone.
 */
#include "app/data/home_providers.h"
#include "app/features/notifications/notifications_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using fake::OJson;

// Used both for the owner of the seeded notes and for the user the screen is started with; if the
// two differed, the seeded list would not be the one on screen.
constexpr long long kUser = 1;

// Builds one notification as the server stores it. The optional ids come in the order work, case,
// document, so a case without a work item needs {} in front: note(703, "KararCikti", false, {},
// 12).
OJson note(long long id, const char *type, bool read, std::optional<long long> work = {},
           std::optional<long long> caseId = {}, std::optional<long long> doc = {})
{
    OJson n;
    n["id"] = id;
    n["_userId"] = kUser;
    n["type"] = type;
    n["title"] = std::string("Bildirim ") + std::to_string(id);
    n["body"] = "Ayrıntı";
    n["isRead"] = read;
    n["createdAt"] = "2026-12-16T09:30:00";
    // An id that isn't given is stored as a JSON null, so the key is there either way.
    n["workItemId"] = work ? OJson(*work) : OJson();
    n["caseId"] = caseId ? OJson(*caseId) : OJson();
    n["documentId"] = doc ? OJson(*doc) : OJson();
    return n;
}

class Notifications : public ScreenFixture {
protected:
    // The user's notifications become exactly these (the server lists the newest, the last, first).
    void seed(const std::vector<OJson> &notes)
    {
        server.withOffice([&](fake::DemoOffice &o) {
            std::erase_if(o.notifications, [](const OJson &n) { return n["_userId"] == kUser; });
            for (const OJson &n : notes)
                o.notifications.push_back(n);
        });
    }
    void open()
    {
        // A plain label in place of the target pages, so a tap can be followed to its route
        // without building the real screens.
        const auto standIn = [](const RouteState &s) {
            auto *page = new QLabel(s.uri.toString());
            page->setObjectName(u"page:"_s + s.path);
            return page;
        };
        std::vector<RouteDef> pages{
            {u"/notifications"_s, [this](const RouteState &) { return new NotificationsScreen(*container); }},
            {u"/work/:id"_s, standIn},
            {u"/documents/:id"_s, standIn},
            {u"/platform"_s, standIn},
        };
        start(kUser, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, pages);
        // Pushed on top of the start page rather than replacing it, so a later pop lands on "/".
        router->push(u"/notifications"_s);
        settle();
    }
    // Counts the POSTs logged for a path, leaving out requests with other methods. The count runs
    // from the last clearLog, so a test that repeats a path has to clear the log first.
    int posts(const std::string &path) const
    {
        int n = 0;
        for (const auto &r : server.requestsTo(path))
            n += r.method == "POST";
        return n;
    }
    // An id the office doesn't hold gives false, the same answer as an unread notification.
    bool readOnServer(long long id)
    {
        return server.withOffice([&](fake::DemoOffice &o) {
            for (const OJson &n : o.notifications)
                if (n["id"] == id)
                    return n["isRead"] == true;
            return false;
        });
    }
    // Asks the provider of the count, not the cards on the page, so it shows whether the badge was
    // refreshed along with the list.
    qint64 unreadBadge() { return runTask(container->future(unreadNotificationCountProvider)); }
};

// Goes through the table one notification at a time, with a new page for each. An unread one must
// be marked on the server, and the tap then opens its record or the page of its kind, or stays on
// the list if it has neither.
TEST_F(Notifications, ATapMarksReadAndOpensWhatTheNotificationIsAbout)
{
    struct Case {
        OJson n;
        QString route;  // empty: stays on the list
        QString icon;
    };
    // The rows also fix which id wins. 702 has work item 55, case 12 and document 900 and opens
    // the document; 701 has the work item and the case and opens the work item; 703 has only the
    // case. 708 and 709 are read from the start, to show that such a tap opens the record without
    // posting.
    const std::vector<Case> cases{
        {note(701, "IsAtandi", false, 55, 12), u"/work/55"_s, u"assignment_ind"_s},
        {note(702, "BelgePaylasildi", false, 55, 12, 900), u"/documents/900"_s, u"attach_file"_s},
        {note(703, "KararCikti", false, {}, 12), u"/cases/12"_s, u"gavel"_s},
        {note(704, "UyapGuncelGerekli", false), u"/uyap"_s, u"sync_problem"_s},
        {note(705, "BuroKapatildi", false), u"/platform"_s, u"domain_disabled"_s},
        {note(706, "Tebligat", false), QString(), u"mark_email_unread"_s},
        {note(707, "AiBildirimi", false), QString(), u"flag"_s},
        {note(708, "Yorum", true, 56), u"/work/56"_s, u"chat_bubble_outline"_s},
        {note(709, "DurusmaGuncellendi", true, {}, 13), u"/cases/13"_s, u"event_repeat"_s},
    };
    for (const Case &c : cases) {
        const long long id = c.n["id"];
        SCOPED_TRACE(id);
        seed({c.n});
        // Earlier rounds leave their requests in the log; cleared here, the counts below belong to
        // this round alone.
        server.clearLog();
        if (container)
            invalidateNotifications(*container); // the list is shared for the whole run
        open();
        const QString card = u"bildirim:"_s + QString::number(id);
        ASSERT_TRUE(waitVisible(card));
        EXPECT_EQ(find(u"bildirim.simge:"_s + QString::number(id))->property("icon").toString(), c.icon);
        EXPECT_EQ(find(card)->property("okundu").toBool(), c.n["isRead"] == true);
        click(card);
        const bool wasRead = c.n["isRead"] == true;
        if (c.route.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return readOnServer(id); }));
            // the list comes back with the card in its read form, and the page stays
            ASSERT_TRUE(waitUntil([&] { return find(card) && find(card)->property("okundu").toBool(); }));
            EXPECT_EQ(router->location(), u"/notifications"_s);
        } else {
            ASSERT_TRUE(waitUntil([&] { return router->location() == c.route; })) << router->location().toStdString();
        }
        // Checked without a wait: once the new route shows, the mark must already have been
        // posted. For 708 and 709 the count must be 0.
        EXPECT_EQ(posts("/api/notifications/" + std::to_string(id) + "/read"), wasRead ? 0 : 1);
        EXPECT_TRUE(readOnServer(id));
        window.reset();
        router.reset();
    }
}

TEST_F(Notifications, AFailedMarkReadEndsTheTapWithoutMessageOrNavigation)
{
    seed({note(711, "IsAtandi", false, 55)});
    open();
    ASSERT_TRUE(waitVisible(u"bildirim:711"_s));
    server.setFault("POST", "/api/notifications/711/read", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    click(u"bildirim:711"_s);
    ASSERT_TRUE(waitUntil([&] { return posts("/api/notifications/711/read") == 1; }));
    // Something that must not happen can't be waited for, so the test gives a late message or page
    // change 200 ms to appear before it looks.
    QTest::qWait(200);
    EXPECT_EQ(router->location(), u"/notifications"_s);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(readOnServer(711));
}

// The page closed while the read mark was on its way: the mark still reaches every badge.
TEST_F(Notifications, ClosingThePageDuringAMarkStillRefreshesTheBadge)
{
    seed({note(731, "IsAtandi", false, 55), note(732, "Yorum", false, 56)});
    open();
    ASSERT_TRUE(waitVisible(u"bildirim:731"_s));
    // Reading the badge now also loads it with 2, so the 1 expected below can only come from a
    // refresh after the mark.
    EXPECT_EQ(unreadBadge(), 2);
    // The delay holds the request long enough for the page to be popped while the mark is still
    // under way.
    server.setFault("POST", "/api/notifications/731/read", fake::Fault{.delayMs = 300});
    click(u"bildirim:731"_s);
    router->pop();
    ASSERT_EQ(router->location(), u"/"_s);
    ASSERT_TRUE(waitUntil([&] { return readOnServer(731); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto badge = container->read(unreadNotificationCountProvider);
        return badge.isData() && badge.value() == 1;
    }));
    EXPECT_EQ(router->location(), u"/"_s) << "nothing opens once the page has gone";
}

TEST_F(Notifications, ReadAllClearsTheBadgeAndTurnsEveryCardRead)
{
    seed({note(721, "IsAtandi", false, 55), note(722, "Yorum", false, 56), note(723, "SureHatirlatma", true, 57)});
    open();
    ASSERT_TRUE(waitVisible(u"bildirim:721"_s));
    EXPECT_EQ(unreadBadge(), 2);
    // the server's order: the newest first
    const auto cards = router->currentPage()->findChildren<AppCard *>();
    // Child order is enough here because the list has been built only once; after a partial
    // rebuild it need not match the order on screen.
    QStringList order;
    for (auto *c : cards)
        if (c->objectName().startsWith(u"bildirim:"_s))
            order << c->objectName();
    EXPECT_EQ(order, (QStringList{u"bildirim:723"_s, u"bildirim:722"_s, u"bildirim:721"_s}));

    // Taken before the click, so a larger number afterwards proves that the list was fetched again
    // and not just repainted as read.
    const auto listFetches = queriesTo("/api/notifications").size();
    click(u"bildirimler.tumunuOku"_s);
    ASSERT_TRUE(waitUntil([&] { return posts("/api/notifications/read-all") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return find(u"bildirim:721"_s)->property("okundu").toBool(); }));
    EXPECT_TRUE(find(u"bildirim:722"_s)->property("okundu").toBool());
    EXPECT_GT(queriesTo("/api/notifications").size(), listFetches);
    EXPECT_EQ(unreadBadge(), 0);
    EXPECT_TRUE(messages().isEmpty()) << "no success message";
}

TEST_F(Notifications, ReadAllFailingShowsTheServersWordsAndKeepsTheList)
{
    seed({note(731, "IsAtandi", false, 55)});
    open();
    ASSERT_TRUE(waitVisible(u"bildirim:731"_s));
    const auto listFetches = queriesTo("/api/notifications").size();
    server.setFault("POST", "/api/notifications/read-all",
                    fake::Fault{.status = 409, .body = R"({"title":"Bildirimler şu an güncellenemiyor."})"});
    click(u"bildirimler.tumunuOku"_s);
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages().front(), u"Bildirimler şu an güncellenemiyor."_s);
    EXPECT_TRUE(dialogs->messages.front().isError);
    // A refused read-all must not fetch the list again: the count stays as it was, and the card
    // below stays unread.
    EXPECT_EQ(queriesTo("/api/notifications").size(), listFetches);
    EXPECT_FALSE(find(u"bildirim:731"_s)->property("okundu").toBool());
}

TEST_F(Notifications, EmptyErrorRetryAndRefresh)
{
    seed({});
    open();
    ASSERT_TRUE(waitVisible(u"bildirimler.bos"_s));
    // read-all on an empty list still asks the server
    click(u"bildirimler.tumunuOku"_s);
    ASSERT_TRUE(waitUntil([&] { return posts("/api/notifications/read-all") == 1; }));

    // a new notification arrives; the refresh button brings it
    seed({note(741, "IsTamamlandi", false, 55)});
    click(u"bildirimler.yenile"_s);
    ASSERT_TRUE(waitVisible(u"bildirim:741"_s));
    EXPECT_EQ(find(u"bildirim.simge:741"_s)->property("icon").toString(), u"task_alt"_s);
    EXPECT_EQ(unreadBadge(), 1);

    server.setFault("GET", "/api/notifications", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    // The failing fetch comes while a good list is on screen, so this also checks that the error
    // view takes the list's place.
    container->invalidate(notificationsProvider);
    ASSERT_TRUE(waitVisible(u"bildirimler.hata"_s));
    // Cleared before the retry, which would otherwise get the same 500.
    server.clearFaults();
    QTest::mouseClick(find<ErrorView>(u"bildirimler.hata"_s)->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"bildirim:741"_s));
}

// A list answered again keeps the cards of unchanged notifications and builds only the changed
// and new ones, in the server's order on screen; the keyboard focus stays on its card.
TEST_F(Notifications, AnAnswerAgainRebuildsOnlyWhatChanged)
{
    seed({note(751, "IsAtandi", false, 55), note(752, "Yorum", false, 56), note(753, "SureHatirlatma", true, 57)});
    open();
    ASSERT_TRUE(waitVisible(u"bildirim:751"_s));
    // A QPointer turns null when its card is deleted, so the checks below can ask about a card
    // that may be gone.
    QPointer<QWidget> c751 = find(u"bildirim:751"_s), c752 = find(u"bildirim:752"_s), c753 = find(u"bildirim:753"_s);
    c753->setFocus(Qt::TabFocusReason);
    // Names the visible cards from top to bottom. They are sorted by their height on the page
    // because kept and new cards mix, and findChildren follows the object tree, not the layout.
    const auto onScreen = [&] {
        QWidget *page = router->currentPage();
        QList<QWidget *> cards;
        for (auto *c : page->findChildren<AppCard *>())
            if (c->objectName().startsWith(u"bildirim:"_s) && c->isVisibleTo(page))
                cards << c;
        std::sort(cards.begin(), cards.end(),
                  [&](QWidget *a, QWidget *b) { return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y(); });
        QStringList names;
        for (auto *c : cards)
            names << c->objectName();
        return names;
    };

    // keeps751 compares with the card shown just before the step, while keeps752 asks whether the
    // very first 752 card is still there.
    struct Step {
        const char *what;
        std::vector<OJson> notes;
        QStringList order;
        bool keeps751, keeps752;
    };
    // The steps build on each other. In the second, 751 turns read and gets a new card; in the
    // third it is unchanged, so that new card is kept, while 752 leaves the list. The notes run
    // oldest first and the expected order is their reverse.
    const std::vector<Step> steps{
        {"the same answer", {note(751, "IsAtandi", false, 55), note(752, "Yorum", false, 56), note(753, "SureHatirlatma", true, 57)},
         {u"bildirim:753"_s, u"bildirim:752"_s, u"bildirim:751"_s}, true, true},
        {"one read, one new", {note(751, "IsAtandi", true, 55), note(752, "Yorum", false, 56), note(753, "SureHatirlatma", true, 57),
                               note(754, "Tebligat", false)},
         {u"bildirim:754"_s, u"bildirim:753"_s, u"bildirim:752"_s, u"bildirim:751"_s}, false, true},
        {"one gone", {note(751, "IsAtandi", true, 55), note(753, "SureHatirlatma", true, 57), note(754, "Tebligat", false)},
         {u"bildirim:754"_s, u"bildirim:753"_s, u"bildirim:751"_s}, true, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        QPointer<QWidget> was751 = find(u"bildirim:751"_s);
        const auto fetches = queriesTo("/api/notifications").size();
        seed(step.notes);
        container->invalidate(notificationsProvider);
        // Both halves are needed: before the new request is logged, the old answer could pass for
        // a finished one. In the first step the order doesn't change, so the wait below would not
        // notice.
        ASSERT_TRUE(waitUntil([&] { return queriesTo("/api/notifications").size() > fetches
                                           && !container->read(notificationsProvider).isLoading(); }));
        ASSERT_TRUE(waitUntil([&] { return onScreen() == step.order; })) << onScreen().join(u' ').toStdString();
        EXPECT_EQ(find(u"bildirim:751"_s) == was751.data(), step.keeps751);
        // A card taken off the list may be hidden before it is deleted, so hidden counts as gone
        // too.
        EXPECT_EQ(c752 && !c752->isHidden(), step.keeps752);
        EXPECT_EQ(find(u"bildirim:751"_s)->property("okundu").toBool(), step.notes.front()["isRead"] == true);
        EXPECT_EQ(c753.data(), find(u"bildirim:753"_s));
        EXPECT_TRUE(c753->hasFocus());
    }
    // Over the three steps 751 was rebuilt once, so the card from the start can't be the one shown
    // now.
    EXPECT_NE(c751.data(), find(u"bildirim:751"_s));
}

// A card made again (a notification read elsewhere) at the foot of a long list the reader has
// scrolled to the end of: the reader stays at the end, also when a layout pass comes first (a
// busy machine).
TEST_F(Notifications, ACardMadeAgainAtTheFootKeepsTheScrollPlace)
{
    // Forty notes, 800 to 839. The newest is listed first, so 800, the front of this vector, is
    // the card at the foot.
    std::vector<OJson> notes;
    for (long long id = 800; id < 840; ++id)
        notes.push_back(note(id, "Yorum", false, 56));
    seed(notes);
    open();
    ASSERT_TRUE(waitVisible(u"bildirim:800"_s));
    auto *scroll = router->currentPage()->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The list must be much taller than the view, or there would be no scroll place to lose.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 1000; }));
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "a layout pass first" : "as it comes");
        bar->setValue(bar->maximum());
        flushQueued();
        const int end = bar->value();
        QObject probe;
        // In the busy round a layout is forced from inside the provider's change callback, instead
        // of waiting for the event loop to get to it.
        if (busy)
            container->watch(notificationsProvider, &probe, [](const auto &) { layOutAtOnce(); });
        // Flipped rather than set, so both rounds bring a real change: unread to read, then back.
        // An unchanged note would keep its card, and the wait for the old one to go would time
        // out.
        notes.front()["isRead"] = !notes.front()["isRead"].get<bool>();
        seed(notes);
        QPointer<QWidget> before = find(u"bildirim:800"_s);
        container->invalidate(notificationsProvider);
        ASSERT_TRUE(waitUntil([&] { return !before && visible(u"bildirim:800"_s); }));
        flushQueued();
        EXPECT_EQ(bar->value(), end);
        // The new card must take up the same height as the old one, so the end of the list stays
        // where it was.
        EXPECT_EQ(bar->maximum(), end);
    }
}

// The same type gives "/uyap" with no record and "/cases/4" once a case is set, so the record
// wins. A type without a page of its own gives no route when the case is taken away again.
TEST(NotificationRoute, RecordsComeBeforeTheKindsPage)
{
    AppNotification n;
    n.type = NotificationType::uyapGuncelGerekli;
    EXPECT_EQ(NotificationsScreen::route(n), u"/uyap"_s);
    n.caseId = 4;
    EXPECT_EQ(NotificationsScreen::route(n), u"/cases/4"_s);
    n.type = NotificationType::tebligat;
    n.caseId.reset();
    EXPECT_EQ(NotificationsScreen::route(n), std::nullopt);
}

} // namespace

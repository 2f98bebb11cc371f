/*
 * Drives the client detail page against the fake office server and checks what a user would see:
 * buttons, facts, cases, documents and error texts. A test first changes the server's data, an
 * account's rights or a fault, then opens the page in a fresh container, and then reads widgets
 * back by object name. The server outlives each opening, so changes made to the office carry over
 * within a test, while its request log is emptied on each `open`. Expected texts come partly from
 * the tables and partly from the provider in the page's own container.
 */
#include "app/core/fmt.h"
#include "app/data/case_providers.h"
#include "app/features/cases/case_tile.h"
#include "app/features/clients/client_detail_screen.h"
#include "app/features/clients/client_form_screen.h"
#include "app/features/clients/client_routes.h"
#include "app/features/documents/document_section.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/routing/route_registry.h"

#include <QPushButton>
#include <QRegularExpression>
#include "tests/cases/screen_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Helpers on top of the screen fixture for one client's page. They look widgets up through the
// router's current page, so a page must have been opened before they are called, and pointers they
// returned are stale after the next `open`.
class ClientPage : public ScreenFixture {
protected:
    // Shows the client's page to `user` in a fresh program (the server keeps its data); waits
    // for the card or the error view.
    void open(qint64 id, long long user = 1, int width = 1300, bool sidebar = true)
    {
        // The pages and the router's state callback use the container, so window and router go
        // before it is replaced. On the first call in a test both are still null and the resets do
        // nothing.
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        // The new container gets the fixture's existing session and offline stores, so these two
        // are shared between openings while everything else starts anew.
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        // Emptied before the page loads, so request counts cover one opening: a loop that opens
        // client 114 four times can still expect exactly one request per round.
        server.clearLog();
        // The router keeps this builder after `open` has returned, which is why `id` is captured
        // by value.
        start(user, [this, id](const RouteState &) { return new ClientDetailScreen(*container, id); }, width, sidebar);
        // A failed ASSERT leaves this helper but not the calling test, so tests that need the card
        // or the error check for it again.
        ASSERT_TRUE(waitUntil([&] { return visible(u"clientCard"_s) || visible(u"clientError"_s); }));
    }
    // Null when the page on top is another one, for instance after a click has led away.
    ClientDetailScreen *screen() const { return qobject_cast<ClientDetailScreen *>(router->currentPage()); }
    // The card's facts as "key=value", top to bottom.
    QStringList facts() const
    {
        QStringList out;
        QWidget *card = find(u"clientCard"_s);
        // Rows are recognised by their name's prefix. "clientInfo:" has 11 characters, so
        // `mid(11)` turns "clientInfo:phone" into "phone". Rows hidden within the card are
        // skipped. The card itself must exist, as its pointer is used unchecked.
        for (QWidget *row : card->findChildren<QWidget *>(QRegularExpression(u"^clientInfo:"_s)))
            if (row->isVisibleTo(card))
                out << row->objectName().mid(11) + u'=' + row->findChild<KitText *>(u"clientValue"_s)->text();
        return out;
    }
    QString identityLabel() const
    {
        // `find` falls back to a hidden match, so a hidden row would still give its label; an
        // empty result therefore points to a row that was not built.
        QWidget *row = find(u"clientInfo:identity"_s);
        return row ? row->findChild<KitText *>(u"clientLabel"_s)->text() : QString();
    }
    QList<qint64> caseCards() const
    {
        QList<qint64> ids;
        if (QWidget *list = find(u"clientCases"_s))
            for (auto *card : list->findChildren<CaseCard *>())
                ids << card->caseId();
        return ids;
    }
    QString errorText() const
    {
        QStringList texts;
        if (QWidget *e = find(u"clientError"_s))
            for (auto *t : e->findChildren<KitText *>())
                texts << t->text();
        return texts.join(u'|');
    }
    // The demo account `user` with exactly these rights.
    void grant(long long user, std::vector<std::string> rights)
    {
        // Replaces the whole list, so nothing is left from an earlier row. Call it before `open`,
        // which signs the account in again.
        server.withOffice([&](fake::DemoOffice &o) { o.accountById(user)->permissions = std::move(rights); });
    }
    size_t documentReads(qint64 clientId) const
    {
        size_t n = 0;
        // Adds 1 for a query with this client and no case: "clientId=114" counts,
        // "clientId=114&caseId=7" does not.
        for (const auto &q : queriesTo("/api/documents"))
            n += value(q, u"clientId"_s) == QString::number(clientId) && !q.hasQueryItem(u"caseId"_s);
        return n;
    }
};

TEST_F(ClientPage, RequestsAndActionsFollowTheRights)
{
    // Each flag hangs on one right: edit on clients.write, newCase on cases.write, documents on
    // documents.read, addDocument on documents.write.
    const struct {
        const char *name;
        std::vector<std::string> rights;
        bool edit, newCase, documents, addDocument;
    } rows[] = {
        {"everything",
         {"clients.read", "clients.write", "cases.read", "cases.write", "documents.read", "documents.readAll", "documents.write"},
         true, true, true, true},
        {"reads only", {"clients.read", "cases.read", "documents.read"}, false, false, true, false},
        {"edits clients, no documents", {"clients.read", "clients.write", "cases.read"}, true, false, false, false},
        {"opens cases, no documents", {"clients.read", "cases.read", "cases.write"}, false, true, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        grant(4, r.rights);
        open(114, 4);
        ASSERT_TRUE(visible(u"clientCard"_s));
        EXPECT_EQ(visible(u"clientEdit"_s), r.edit);
        EXPECT_EQ(visible(u"clientNewCase"_s), r.newCase);
        // The section is found even while hidden, because `find` returns the last match when none
        // is visible. Its existence and its visibility are thus checked apart.
        auto *section = find<DocumentSection>(u"documentSection"_s);
        ASSERT_NE(section, nullptr);
        if (r.documents) {
            // the add button comes with the answer, whether it lists documents or none
            ASSERT_TRUE(waitUntil([&] { return visible(u"documentSectionCount"_s) || visible(u"documentSectionEmpty"_s); }));
            EXPECT_EQ(visible(u"documentSectionAdd"_s), r.addDocument);
        } else {
            // Nothing announces that a section stays away, so queued work runs first; otherwise
            // the check could pass merely by being early.
            settle();
            EXPECT_FALSE(section->isVisible());
        }
        EXPECT_EQ(server.requestsTo("/api/clients/114").size(), 1u);
        EXPECT_EQ(documentReads(114), r.documents ? 1u : 0u);
    }

    // without the right to read clients the server refuses; the page says so and keeps its actions
    grant(4, {"cases.read", "cases.write", "clients.write"});
    open(114, 4);
    ASSERT_TRUE(visible(u"clientError"_s));
    EXPECT_TRUE(errorText().contains(u"Bu işlem için yetkiniz yok."_s)) << errorText().toStdString();
    EXPECT_TRUE(visible(u"clientEdit"_s));
    EXPECT_TRUE(visible(u"clientNewCase"_s));
}

TEST_F(ClientPage, TheCardShowsWhatTheClientHas)
{
    // Client 116 loses its optional fields as nulls, while 101 and 102 get empty strings, so both
    // forms of "missing" are covered.
    server.withOffice([](fake::DemoOffice &o) {
        fake::OJson &bare = *o.clientById(116);
        for (const char *key : {"identityNumber", "phone", "email", "address", "contactPerson"})
            bare[key] = nullptr;
        bare["notes"] = "   ";
        bare["isActive"] = false;
        (*o.clientById(101))["email"] = "";
        (*o.clientById(102))["notes"] = "";
    });
    const struct {
        qint64 id;
        QString type, identityLabel;
        bool inactive;
        QStringList keys;
        bool notes;
    } rows[] = {
        // a company: its tax number, its contact person, its notes
        {114, u"Tüzel kişi"_s, u"Vergi no"_s, false, {u"identity"_s, u"contact"_s, u"phone"_s, u"address"_s, u"created"_s}, true},
        // an empty e-mail is left out like a missing one
        {101, u"Gerçek kişi"_s, u"TC kimlik no"_s, false, {u"identity"_s, u"phone"_s, u"address"_s, u"created"_s}, true},
        // nothing but the registration date; notes of blanks are still notes
        {116, u"Gerçek kişi"_s, QString(), true, {u"created"_s}, true},
        // empty notes: no divider and no text
        {102, u"Gerçek kişi"_s, u"TC kimlik no"_s, false, {u"identity"_s, u"phone"_s, u"email"_s, u"address"_s, u"created"_s}, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        open(r.id);
        // Expected values are read from the page's own container, so this compares the display
        // with the data the program holds, including the date format.
        const kovnel::ClientDetail c = runTask(container->future(clientDetailProvider(r.id)));
        const std::map<QString, QString> values{{u"identity"_s, c.identityNumber.value_or(QString())},
                                                {u"contact"_s, c.contactPerson.value_or(QString())},
                                                {u"phone"_s, c.phone.value_or(QString())},
                                                {u"email"_s, c.email.value_or(QString())},
                                                {u"address"_s, c.address.value_or(QString())},
                                                {u"created"_s, Fmt::date(c.createdAt)}};
        QStringList expected;
        // `keys` fixes both which rows appear and their order; `at` throws on a key that `values`
        // lacks.
        for (const QString &key : r.keys)
            expected << key + u'=' + values.at(key);
        EXPECT_EQ(facts(), expected);
        EXPECT_EQ(identityLabel(), r.identityLabel);
        EXPECT_EQ(textOf(u"clientName"_s), c.fullName);
        EXPECT_EQ(find<StatusChip>(u"clientType"_s)->label(), r.type);
        EXPECT_EQ(visible(u"clientInactive"_s), r.inactive);
        EXPECT_EQ(visible(u"clientNotes"_s), r.notes);
        if (r.notes) {
            EXPECT_EQ(textOf(u"clientNotes"_s), *c.notes);
        }
    }
    // a person's identity number is shown whole here (the list's panel masks it)
    open(101);
    EXPECT_EQ(facts().first(), u"identity=10000104729");
}

TEST_F(ClientPage, CasesInTheServersOrderAndWhereTheyLead)
{
    open(114);
    const kovnel::ClientDetail c = runTask(container->future(clientDetailProvider(114)));
    ASSERT_EQ(c.cases.size(), 6u); // its own two and the files of two other clients
    QList<qint64> order;
    for (const auto &k : c.cases)
        order << k.id;
    EXPECT_EQ(caseCards(), order);
    EXPECT_EQ(textOf(u"clientCaseCount"_s), u"6");
    EXPECT_FALSE(visible(u"clientNoCases"_s));

    // `order[3]` is in range because the size of 6 was asserted above.
    QTest::mouseClick(find<CaseCard>(u"caseCard:"_s + QString::number(order[3]))->surface(), Qt::LeftButton);
    EXPECT_EQ(router->location(), u"/cases/"_s + QString::number(order[3]));
    // Back to the client's page, since `click` searches the current page and would not find the
    // next button on the placeholder.
    router->pop();
    click(u"clientEdit"_s);
    EXPECT_EQ(router->location(), u"/clients/114/edit");
    router->pop();
    click(u"clientNewCase"_s);
    EXPECT_EQ(router->location(), u"/cases/new?clientId=114");
    router->pop();

    // the client's documents, without the case documents of others
    ASSERT_TRUE(waitVisible(u"documentSectionCount"_s));
    auto *section = find<DocumentSection>(u"documentSection"_s);
    EXPECT_EQ(section->target().clientId, 114);
    EXPECT_FALSE(section->target().caseId.has_value());
    const auto tiles = section->findChildren<DocumentTile *>();
    EXPECT_EQ(textOf(u"documentSectionCount"_s), QString::number(tiles.size()));
    EXPECT_GT(tiles.size(), 5);

    // a client with neither cases nor documents
    open(116);
    // `section` and `tiles` belong to the window that `open` has just replaced and must not be
    // used from here on.
    EXPECT_TRUE(caseCards().isEmpty());
    EXPECT_EQ(textOf(u"clientCaseCount"_s), u"0");
    EXPECT_EQ(textOf(u"clientNoCasesText"_s), u"Bu müvekkile ait dosya yok.");
    ASSERT_TRUE(waitVisible(u"documentSectionEmpty"_s));
    EXPECT_EQ(textOf(u"documentSectionEmpty"_s), u"Bu müvekkil için belge eklenmedi.");
}

TEST_F(ClientPage, LoadingFailureRetryAndRefresh)
{
    // Held until the loading state was seen: a loaded machine may take longer than any delay to look.
    server.setFault("GET", "/api/clients/103",
                    {.status = 404, .body = R"({"title":"Müvekkil bulunamadı."})", .times = 1, .held = true});
    // Uses `start` directly: `open` waits for the card or the error, and neither can come while
    // the answer is held.
    start(2, [this](const RouteState &) { return new ClientDetailScreen(*container, 103); }, 700, false);
    ASSERT_TRUE(waitVisible(u"clientLoading"_s));
    // The loading view may show before the request has reached the server, so wait until there is
    // something to release.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() > 0; }));
    server.releaseHeld();
    ASSERT_TRUE(waitVisible(u"clientError"_s));
    EXPECT_TRUE(errorText().contains(u"Müvekkil bulunamadı."_s)) << errorText().toStdString();
    EXPECT_TRUE(visible(u"clientEdit"_s));
    EXPECT_TRUE(visible(u"clientNewCase"_s));

    // The fault was set for one request, so the retry gets the real client; the log then holds two
    // requests, the failed one and this one.
    QTest::mouseClick(find<ErrorView>(u"clientError"_s)->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"clientCard"_s));
    EXPECT_EQ(server.requestsTo("/api/clients/103").size(), 2u);

    // the floating button sits in the page's bottom right corner, clear of the scroll bar's end
    auto *fab = find<QPushButton>(u"clientNewCase"_s);
    // `right()` is left + width - 1, so a margin of 24 px gives width - 25: on a page 700 wide the
    // last button column is 675, leaving 676 to 699 free. The same holds for `bottom()`.
    EXPECT_EQ(fab->geometry().right(), screen()->width() - 25);
    EXPECT_EQ(fab->geometry().bottom(), screen()->height() - 25);
    EXPECT_EQ(fab->text(), u"Dosya aç");

    // a refresh with nothing new keeps the page as it is; a change shows
    QWidget *card = find(u"clientCard"_s);
    runTask(screen()->refresh());
    EXPECT_EQ(server.requestsTo("/api/clients/103").size(), 3u);
    settle();
    // The same pointer shows the card was not rebuilt, while the third request shows the refresh
    // did ask the server.
    EXPECT_EQ(find(u"clientCard"_s), card);
    server.withOffice([](fake::DemoOffice &o) { (*o.clientById(103))["fullName"] = "Fatma Şahin Yıldız"; });
    runTask(screen()->refresh());
    ASSERT_TRUE(waitUntil([&] { return textOf(u"clientName"_s) == u"Fatma Şahin Yıldız"; }));
}

// The client's page through the program's registry: an id opens it, "new" and "edit" stay the form's.
TEST_F(ClientPage, TheRouteOpensThePageOfTheId)
{
    // The frames hand each page back unwrapped, so the casts on `currentPage()` below see the
    // screens themselves.
    PageFrames frames;
    frames.card = [](const QString &, qreal, QWidget *page) { return page; };
    frames.secondary = [](const QString &, const QString &, QWidget *page) { return page; };
    frames.shell = [](const QString &, QWidget *page) { return page; };
    RouteRegistry registry(*container, frames);
    registerClientRoutes(registry);
    EXPECT_TRUE(registry.owns(u"/clients/:id"_s));
    signIn(1);
    // The router reads the sign-in state through its callback, so the session is restored before
    // the first `go`.
    runTask(container->read(authControllerProvider)->restore());
    Router pages(registry.routes(), [this] { return container->read(authControllerProvider)->state(); },
                 [](const RouteState &) { return new QWidget; });
    pages.go(u"/clients/114"_s);
    auto *page = qobject_cast<ClientDetailScreen *>(pages.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->clientId(), 114);
    // "new" would also fit the ":id" pattern, so this checks that the form's route wins.
    pages.go(u"/clients/new"_s);
    EXPECT_NE(qobject_cast<ClientFormScreen *>(pages.currentPage()), nullptr);
    pages.go(u"/clients/114/edit"_s);
    EXPECT_NE(qobject_cast<ClientFormScreen *>(pages.currentPage()), nullptr);
}

} // namespace

/*
 * Checks how a location and a sign-in state turn into a shown page: first the redirect decision
 * alone, as a table, then a live Router over small route lists. The stub pages are widgets whose
 * objectName carries what their builder received, and the tests read that name back from
 * currentPage(). The router reads the sign-in state through a callback onto the fixture's member,
 * so a test changes the member and then calls refresh() or moves on. Where typed text is at stake,
 * the answer to the dialog is scripted before the step that asks for it.
 */
#include "app/routing/auth_redirect.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "tests/support/printers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The cold-start and restore rows rest on the default status being neither signed in nor signed
// out, which is what sends a location to /splash.
AuthState unknownState() { return AuthState{}; }
AuthState signedOut()
{
    AuthState s;
    s.status = AuthStatus::signedOut;
    return s;
}
// The user is set together with the status, because authRedirect counts a signed-in status without
// a user as signed out. With mustChange the same user is held on /sifre-belirle.
AuthState signedIn(bool mustChange = false)
{
    AuthState s;
    s.status = AuthStatus::signedIn;
    AppUser u;
    u.id = 1;
    u.mustChangePassword = mustChange;
    s.user = u;
    return s;
}

TEST(AuthRedirect, Table)
{
    // Plain pointers are used for the locations so that a null expected can stand for no redirect,
    // which is a different result from a redirect to the same place.
    struct Case {
        const char *name;
        AuthState state;
        const char16_t *location;
        const char16_t *expected; // nullptr: stay
    };
    // Has the status but leaves the user unset; its row expects /login, as for someone signed out.
    AuthState signedInNoUser;
    signedInNoUser.status = AuthStatus::signedIn;
    // A restored location travels whole inside next: /cases/3?tab=2 becomes
    // %2Fcases%2F3%3Ftab%3D2, so its own question mark and equals sign are not read as part of the
    // splash query. The way back is honoured only for pages that fit the state, which is why a
    // signed-in user with next=/kod?e=x lands on / instead.
    const Case cases[] = {
        {"cold start", unknownState(), u"/", u"/splash?next=%2F"},
        {"restore keeps the whole location", unknownState(), u"/cases/3?tab=2", u"/splash?next=%2Fcases%2F3%3Ftab%3D2"},
        {"splash stays while restoring", unknownState(), u"/splash?next=%2Fx", nullptr},
        {"server first", unknownState(), u"/server", u"/"},
        {"server signed in", signedIn(), u"/server", u"/"},
        {"splash back to the location", signedIn(), u"/splash?next=%2Fcases%2F3%3Ftab%3D2", u"/cases/3?tab=2"},
        {"splash without next", signedIn(), u"/splash", u"/"},
        {"splash next signed-out page", signedIn(), u"/splash?next=%2Fkod%3Fe%3Dx", u"/"},
        {"splash next set-password", signedIn(), u"/splash?next=%2Fsifre-belirle", u"/"},
        {"signed-in user on login", signedIn(), u"/login", u"/"},
        {"signed-in user on kod with query", signedIn(), u"/kod?e=a", u"/"},
        {"signed-in user on set-password", signedIn(), u"/sifre-belirle", u"/"},
        {"signed-in user stays", signedIn(), u"/cases/3", nullptr},
        {"must change from home", signedIn(true), u"/", u"/sifre-belirle"},
        {"must change from login", signedIn(true), u"/login", u"/sifre-belirle"},
        {"must change from splash", signedIn(true), u"/splash?next=%2F", u"/sifre-belirle"},
        {"must change stays", signedIn(true), u"/sifre-belirle", nullptr},
        {"signed out splash to signed-out next", signedOut(), u"/splash?next=%2Fkod%3Fe%3Dx", u"/kod?e=x"},
        {"signed out splash other next", signedOut(), u"/splash?next=%2Fcases%2F3", u"/login"},
        {"signed out on signed-out page", signedOut(), u"/sifre?e=a", nullptr},
        {"signed out elsewhere", signedOut(), u"/cases/3", u"/login"},
        {"signed in without user counts as out", signedInNoUser, u"/", u"/login"},
        {"unknown path signed out", signedOut(), u"/yok/boyle", u"/login"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = authRedirect(c.state, QString::fromUtf16(c.location));
        // The message after EXPECT_FALSE is evaluated only when that check fails, which is when
        // got holds a value to dereference.
        if (c.expected)
            EXPECT_EQ(got, std::optional<QString>(QString::fromUtf16(c.expected)));
        else
            EXPECT_FALSE(got.has_value()) << got->toStdString();
    }
    // The path is compared whole and without its query: /kod?e=1 counts as /kod, while /kodlar,
    // which merely begins the same way, does not.
    EXPECT_TRUE(girissizSayfa(u"/kod?e=1"_s));
    EXPECT_FALSE(girissizSayfa(u"/kodlar"_s));
}

// Routers made here capture the fixture in their callback, so they must not outlive the test that
// made them. The state starts as the default one, and a test that wants real pages signs in first.
class RouterTest : public ::testing::Test {
protected:
    // Returns a label without a parent, so the router's view has to take it in. The text doubles
    // as the objectName that shown() reads.
    static QWidget *page(const QString &text)
    {
        auto *l = new QLabel(text);
        l->setObjectName(text);
        return l;
    }
    // The literal /cases/new stands ahead of /cases/:id in this list, which goes to the router
    // directly, without the ordering that RouteRegistry adds. The last argument builds the page
    // for locations that no route can serve, named "yok:" plus the path.
    Router makeRouter()
    {
        std::vector<RouteDef> routes = {
            {u"/splash"_s, [](const RouteState &) { return page(u"splash"_s); }},
            {u"/login"_s, [](const RouteState &s) { return page(u"login:"_s + s.queryText(u"e"_s).value_or(u"-"_s)); }},
            {u"/"_s, [](const RouteState &) { return page(u"home"_s); }},
            {u"/cases/new"_s, [](const RouteState &s) {
                 // queryId gives an empty optional when the value is not a number: clientId=104
                 // names the page case-form:104, clientId=abc names it case-form:-.
                 return page(u"case-form:"_s + (s.queryId(u"clientId"_s) ? QString::number(*s.queryId(u"clientId"_s)) : u"-"_s));
             }},
            {u"/cases/:id"_s, [](const RouteState &s) { return page(u"case:"_s + QString::number(s.pathId())); }},
            {u"/form"_s, [](const RouteState &) {
                 auto *form = page(u"form"_s);
                 auto *field = new QLineEdit(form);
                 // The name is how tests reach the field from the page. markClean comes after the
                 // field is in place, so the page with its empty field counts as having nothing
                 // typed.
                 field->setObjectName(u"field"_s);
                 (new UnsavedChanges(form))->markClean();
                 return form;
             }},
            {u"/hearings/edit"_s, [](const RouteState &s) {
                 // The pointer is null when the step carried no QString, and the page is then
                 // named with a dash.
                 const QString *h = s.extraAs<QString>();
                 return page(u"hearing:"_s + (h ? *h : u"-"_s));
             }},
        };
        return Router(std::move(routes), [this] { return auth; }, [](const RouteState &s) { return page(u"yok:"_s + s.path); });
    }
    // Gives an empty string while no page is shown, so a comparison fails instead of reading
    // through a null pointer.
    QString shown(Router &r) { return r.currentPage() ? r.currentPage()->objectName() : QString(); }
    // A change here reaches the screen only when the router next asks for the state, for example
    // in refresh().
    AuthState auth;
};

TEST_F(RouterTest, BuildsPagesWithTheirArgumentsAndKeepsAStack)
{
    auth = signedIn();
    Router r = makeRouter();
    r.go(u"/"_s);
    EXPECT_EQ(shown(r), u"home");
    r.push(u"/cases/new?clientId=104"_s);
    EXPECT_EQ(shown(r), u"case-form:104");
    r.push(u"/cases/new?clientId=abc"_s);
    EXPECT_EQ(shown(r), u"case-form:-");
    r.push(u"/cases/1003"_s);
    EXPECT_EQ(shown(r), u"case:1003");
    // go starts the stack with home, and three pushes follow it: case-form:104, case-form:- and
    // case:1003, which makes 4.
    EXPECT_EQ(r.depth(), 4);
    r.pop();
    EXPECT_EQ(shown(r), u"case-form:-");
    // The extra travels beside the location and is typed: it must hold a QString, because the
    // builder asks for exactly that type.
    r.push(u"/hearings/edit"_s, std::any(u"duruşma"_s));
    EXPECT_EQ(shown(r), u"hearing:duruşma");
    // "x" fits the :id segment but is no number, so the not-found page is shown in place of a
    // case. go also drops the four pages on the stack, leaving a depth of 1.
    r.go(u"/cases/x"_s);
    EXPECT_EQ(shown(r), u"yok:/cases/x");
    EXPECT_EQ(r.depth(), 1);
    // Paths are matched with their letter case, so /Cases/3 finds no route.
    r.go(u"/Cases/3"_s);
    EXPECT_EQ(shown(r), u"yok:/Cases/3");
    EXPECT_FALSE(r.canPop());
}

TEST_F(RouterTest, FollowsTheSignInStateThroughRefresh)
{
    // Made while the state is still the default one, so the first go lands on the splash page with
    // the wanted location kept in next.
    Router r = makeRouter();
    r.go(u"/cases/3?tab=2"_s);
    EXPECT_EQ(r.location(), u"/splash?next=%2Fcases%2F3%3Ftab%3D2");
    auth = signedIn();
    r.refresh();
    EXPECT_EQ(r.location(), u"/cases/3?tab=2");
    EXPECT_EQ(shown(r), u"case:3");
    auth = signedOut();
    r.refresh();
    EXPECT_EQ(shown(r), u"login:-");
    r.go(u"/login?e=ali%40ornek.test"_s);
    EXPECT_EQ(shown(r), u"login:ali@ornek.test");
}

// A step that drops a page with typed changes asks first and happens only on "Çık"; nothing
// is asked when nothing was typed, when the page was left after a save, or when the session ends.
TEST_F(RouterTest, AsksBeforeDroppingTypedChanges)
{
    auth = signedIn();
    Router r = makeRouter();
    ScriptedDialogs dialogs;
    // Works only while the form is the current page; on another page findChild would give null.
    auto type = [&r] { r.currentPage()->findChild<QLineEdit *>(u"field"_s)->setText(u"2025/112"_s); };
    const struct {
        const char *name;
        std::function<void()> step;
        QString after;
    } steps[] = {
        {"back", [&r] { r.pop(); }, u"home"_s},
        {"sidebar", [&r] { r.go(u"/cases/7"_s); }, u"case:7"_s},
        {"down to a page below", [&r] { r.popTo(1); }, u"home"_s},
        {"another route in its place", [&r] { r.replace(u"/cases/8"_s); }, u"case:8"_s},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // Puts each round on the same footing, home below and the form on top, whatever page the
        // round before ended on.
        r.go(u"/"_s);
        r.push(u"/form"_s);
        type();
        dialogs.requests.clear();
        dialogs.answer(QVariant(false)); // "Vazgeç": the page and its text stay
        s.step();
        // An ASSERT, because the next line reads the first request and must not run on an empty
        // list.
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].title, u"Değişiklikler kaydedilmedi"_s);
        EXPECT_EQ(shown(r), u"form");
        EXPECT_EQ(r.currentPage()->findChild<QLineEdit *>(u"field"_s)->text(), u"2025/112"_s);
        dialogs.answer(QVariant(true)); // "Çık"
        s.step();
        // The step may finish only after the dialog has closed, so the page is awaited through the
        // event loop and not read at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(r) == s.after; }));
        // One request for the refused try and one for the accepted one, counted since the clear
        // above.
        EXPECT_EQ(dialogs.requests.size(), 2);
    }

    // The last round replaced the form, so the stack now holds home and case:8.
    dialogs.requests.clear();
    r.push(u"/form"_s);
    r.pop(); // nothing typed
    EXPECT_EQ(shown(r), u"case:8");
    r.push(u"/form"_s);
    type();
    r.push(u"/cases/9"_s); // a page on top keeps the form underneath
    r.pop();
    EXPECT_EQ(shown(r), u"form");
    // Going down past the form from a page above it asks once, and "Vazgeç" drops none of them.
    r.push(u"/cases/9"_s);
    dialogs.answer(QVariant(false));
    r.popTo(1);
    EXPECT_EQ(dialogs.requests.size(), 1);
    // Home, case:8, the form and case:9 are still there. The single request also shows that the
    // earlier pops, of the clean form and of case:9 above the typed one, asked nothing.
    EXPECT_EQ(r.depth(), 4);
    EXPECT_EQ(shown(r), u"case:9");
    r.pop();
    dialogs.requests.clear();
    // The field still holds the typed text, so release() alone is what lets the pop go through
    // unasked.
    r.currentPage()->findChild<UnsavedChanges *>()->release(); // saved, now leaving
    r.pop();
    EXPECT_EQ(shown(r), u"case:8");
    EXPECT_TRUE(dialogs.requests.isEmpty());

    r.push(u"/form"_s);
    type();
    // No answer is scripted, since the redirect to /login has to drop the form without a dialog.
    auth = signedOut();
    r.refresh();
    EXPECT_EQ(shown(r), u"login:-");
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

TEST_F(RouterTest, ClosingTheWindowAsksAboutTypedChanges)
{
    auth = signedIn();
    Router r = makeRouter();
    ScriptedDialogs dialogs;
    QWidget window;
    // The router's view is not placed in this window, so the guard learns about typed text from
    // the router it is given.
    guardWindowClose(&window, &r);
    window.show();
    r.go(u"/form"_s);
    EXPECT_TRUE(window.close()); // nothing typed: closes without a word
    EXPECT_TRUE(dialogs.requests.isEmpty());

    // The close above only hid the window; the router still shows the same form, which now gets
    // text.
    window.show();
    r.currentPage()->findChild<QLineEdit *>(u"field"_s)->setText(u"Bilirkişi raporu"_s);
    dialogs.answer(QVariant(false));
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs.requests.size(), 1);
    dialogs.answer(QVariant(true));
    window.close();
    // The accepted close may take effect after close() has returned, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_EQ(dialogs.requests.size(), 2);
}

// A page made on the host the router hands over stays where it was made when the router shows
// it; a builder that gives up after making part of its page there leaves nothing behind.
TEST_F(RouterTest, PagesMadeOnTheViewStayThereAndAFailedOneLeavesNothing)
{
    auth = signedIn();
    struct Moves : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The comparison adds 1 for a change of parent and 0 for other events. Returning false
            // lets the event go on to the widget.
            count += e->type() == QEvent::ParentChange;
            return false;
        }
    } inPlace, apart;
    QWidget *host = nullptr;
    // Turns null by itself when the label is destroyed, which is how the test sees the cleanup.
    QPointer<QWidget> halfBuilt;
    std::vector<RouteDef> routes = {
        {u"/"_s, [&](const RouteState &s) -> QWidget * {
             host = s.host;
             auto *w = new QLabel(u"home"_s, s.host);
             w->setObjectName(u"home"_s);
             // Installed once the label already sits on the host, so a count of 0 means it was not
             // moved afterwards.
             w->installEventFilter(&inPlace);
             return w;
         }},
        {u"/apart"_s, [&](const RouteState &) {
             QWidget *w = page(u"apart"_s);
             w->installEventFilter(&apart);
             return w;
         }},
        {u"/cases/:id"_s, [&](const RouteState &s) -> QWidget * {
             // Made on the host before pathId() reads the id, so /cases/x gives up with this label
             // already in the view.
             halfBuilt = new QLabel(u"half"_s, s.host);
             return page(u"case:"_s + QString::number(s.pathId()));
         }},
    };
    Router r(std::move(routes), [this] { return auth; }, [](const RouteState &s) { return page(u"yok:"_s + s.path); });
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    l->addWidget(r.view());
    window.show();

    r.go(u"/"_s);
    EXPECT_EQ(host, r.view());
    EXPECT_EQ(shown(r), u"home");
    EXPECT_EQ(r.currentPage()->parentWidget(), r.view());
    EXPECT_EQ(inPlace.count, 0);
    // a builder that makes its page alone: the view takes it in, a move the counter sees
    r.push(u"/apart"_s);
    EXPECT_EQ(shown(r), u"apart");
    EXPECT_EQ(apart.count, 1);

    // Counted just before the push that fails. One more direct child afterwards means only the
    // not-found page was added, and not the abandoned label with it.
    const int pages = int(r.view()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size());
    r.push(u"/cases/x"_s);
    EXPECT_EQ(shown(r), u"yok:/cases/x");
    EXPECT_TRUE(halfBuilt.isNull());
    EXPECT_EQ(r.view()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), pages + 1);
    r.push(u"/cases/5"_s);
    EXPECT_EQ(shown(r), u"case:5");
    EXPECT_FALSE(halfBuilt.isNull());
}

// Features register in any order: whichever comes first, a literal segment wins over a
// parameter.
TEST_F(RouterTest, RegistryOrdersPagesWhateverTheRegistrationOrder)
{
    auth = signedIn();
    ProviderContainer container;
    for (bool casesFirst : {true, false}) {
        SCOPED_TRACE(casesFirst ? "case pages first" : "other pages first");
        RouteRegistry reg(container, PageFrames{});
        auto casePages = [&reg] {
            reg.add(u"/cases/:id"_s, [](const RouteState &s) { return page(u"case:"_s + QString::number(s.pathId())); });
            reg.add(u"/cases/:id/edit"_s, [](const RouteState &) { return page(u"case-edit"_s); });
        };
        auto otherPages = [&reg] {
            reg.add(u"/cases/new"_s, [](const RouteState &) { return page(u"new"_s); });
            reg.add(u"/cases/avukat/:id"_s, [](const RouteState &) { return page(u"lawyer"_s); });
        };
        if (casesFirst) {
            casePages();
            otherPages();
        } else {
            otherPages();
            casePages();
        }
        EXPECT_TRUE(reg.owns(u"/cases/new"_s));
        EXPECT_EQ(reg.routes().size(), 4u);
        Router r(reg.routes(), [this] { return auth; }, [](const RouteState &s) { return page(u"yok:"_s + s.path); });
        // With the parameter route tried first, /cases/new would be read as a case whose id is
        // "new" and end on the not-found page, as /cases/x does.
        const std::pair<QString, QString> cases[] = {
            {u"/cases/12"_s, u"case:12"_s},
            {u"/cases/new"_s, u"new"_s},
            {u"/cases/12/edit"_s, u"case-edit"_s},
            {u"/cases/avukat/7"_s, u"lawyer"_s},
            {u"/cases/x"_s, u"yok:/cases/x"_s},
        };
        for (const auto &[location, expected] : cases) {
            r.go(location);
            EXPECT_EQ(shown(r), expected) << location.toStdString();
        }
    }
}

} // namespace

#include "app/data/document_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/data/work_providers.h"
#include "app/features/team/person_work_page.h"
#include "app/features/team/team_screen.h"
#include "app/features/team/user_form_screen.h"
#include "app/features/work/work_board.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_selectors.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

#include <QCheckBox>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class Team : public ScreenFixture {
protected:
    void setRights(long long user, std::vector<std::string> rights)
    {
        server.withOffice([&](fake::DemoOffice &o) { o.accountById(user)->permissions = rights; });
    }
    void open(long long user, const QString &location, std::any extra = {})
    {
        std::vector<RouteDef> pages{
            {u"/ekip"_s, [this](const RouteState &) { return new TeamScreen(*container); }},
            {u"/team/new"_s, [this](const RouteState &) { return new UserFormScreen(*container, std::nullopt); }},
            {u"/team/edit"_s, [this](const RouteState &s) {
                 const AppUser *u = s.extraAs<AppUser>();
                 return new UserFormScreen(*container, u ? std::optional<AppUser>(*u) : std::nullopt);
             }},
            {u"/ekip/isler/:id"_s, [](const RouteState &s) {
                 auto *page = new QLabel(s.uri.toString());
                 page->setObjectName(u"page:isler"_s);
                 return page;
             }},
        };
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, pages);
        router->push(location, std::move(extra));
        settle();
    }
    void reset()
    {
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
    // Opens a person's menu as a click on its button does: the menu shown, or null.
    QMenu *openMenu(long long id)
    {
        click(u"ekip.menu:"_s + QString::number(id));
        QMenu *menu = nullptr;
        waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        });
        return menu;
    }
    QStringList menuItems(long long id)
    {
        QStringList out;
        if (QMenu *menu = openMenu(id)) {
            EXPECT_EQ(menu->objectName(), u"ekip.menu.liste:"_s + QString::number(id));
            for (QAction *a : menu->actions())
                out << a->objectName();
            menu->close();
        }
        return out;
    }
    // Picks an entry of an open menu as a click on it does.
    static void pick(QMenu *menu, const QString &item)
    {
        for (QAction *a : menu->actions())
            if (a->objectName() == item)
                a->trigger();
        menu->close();
    }
    void trigger(long long id, const QString &item)
    {
        QMenu *menu = openMenu(id);
        ASSERT_NE(menu, nullptr);
        pick(menu, item);
        settle();
    }
};

// The views per set of rights: workload with menus for a manager, workload with chevrons for a
// reader of reports, the plain list (with role chips) for everybody else.
TEST_F(Team, ViewAndActionsFollowTheRights)
{
    const struct {
        std::vector<std::string> rights;
        bool workload, menus, fab, documents;
    } cases[] = {
        {{}, true, true, true, true}, // the partner: every right
        {{"users.read", "reports.read"}, true, false, false, false},
        {{"users.read", "users.manage"}, false, true, true, false},
        {{"users.read"}, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights.size());
        if (!c.rights.empty())
            setRights(1, c.rights);
        open(1, u"/ekip"_s);
        const QString first = c.workload ? u"ekip.kart:2"_s : u"ekip.kisi:2"_s;
        ASSERT_TRUE(waitVisible(first));
        EXPECT_EQ(find(u"ekip.menu:2"_s) != nullptr, c.menus);
        EXPECT_EQ(visible(u"team-fab"_s), c.fab);
        if (c.workload) {
            EXPECT_EQ(find(u"ekip.ok:2"_s) != nullptr, !c.menus);
        }
        const auto documentSection = [&] { return find(u"ekip.belgeYok"_s) || find(u"ekip.belge:1"_s) || find(u"ekip.belge:2"_s); };
        if (c.documents)
            EXPECT_TRUE(waitUntil(documentSection));
        else
            EXPECT_FALSE(documentSection());
        reset();
    }
}

TEST_F(Team, WorkloadCountersAndTheWorkPage)
{
    open(1, u"/ekip"_s);
    ASSERT_TRUE(waitVisible(u"ekip.kart:2"_s));
    const auto workload = container->read(teamWorkloadProvider).value();
    for (const TeamWorkload &w : workload) {
        SCOPED_TRACE(w.user.id);
        const QString id = QString::number(w.user.id);
        EXPECT_EQ(textOf(u"ekip.acik:"_s + id), QString::number(w.openCount));
        EXPECT_EQ(textOf(u"ekip.geciken:"_s + id), QString::number(w.overdueCount));
        EXPECT_EQ(textOf(u"ekip.biten:"_s + id), QString::number(w.completedLast30Days));
    }
    click(u"ekip.kart:2"_s);
    EXPECT_EQ(router->location(), u"/ekip/isler/2?ad=Av.%20Mehmet%20Kaya");
}

TEST_F(Team, ClosingAnAccountMovesItToThePassiveSection)
{
    open(1, u"/ekip"_s);
    ASSERT_TRUE(waitVisible(u"ekip.menu:3"_s));
    EXPECT_EQ(menuItems(3), (QStringList{u"edit"_s, u"invite"_s, u"deactivate"_s}));
    EXPECT_EQ(find(u"ekip.pasif:3"_s), nullptr);

    dialogs->answer(false);
    trigger(3, u"deactivate"_s);
    EXPECT_TRUE(server.requestsTo("/api/users/3").empty());
    EXPECT_TRUE(dialogs->requests.last().destructive);
    EXPECT_EQ(dialogs->requests.last().message, u"Zeynep Demir artık giriş yapamayacak. Geçmiş iş kayıtları korunur.");

    const size_t assignable = server.requestsTo("/api/users/assignable").size();
    (void)container->read(assignableUsersProvider);
    dialogs->answer(true);
    trigger(3, u"deactivate"_s);
    // The people and their workload load again each on its own: the page is drawn anew for each.
    ASSERT_TRUE(waitUntil([&] {
        return container->read(usersProvider(true)).isData() && container->read(teamWorkloadProvider).isData() &&
               visible(u"ekip.pasif:3"_s);
    }));
    EXPECT_EQ(dialogs->messages.last().text, u"Hesap kapatıldı.");
    EXPECT_EQ(find(u"ekip.kart:3"_s), nullptr);
    // a closed account's menu has no "Hesabı kapat"
    EXPECT_EQ(menuItems(3), (QStringList{u"edit"_s, u"invite"_s}));
    EXPECT_TRUE(waitUntil([&] { return server.requestsTo("/api/users/assignable").size() > assignable; }));

    trigger(2, u"invite"_s);
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.last().text.contains(u"mehmet@kovnel.test"); }));
    EXPECT_EQ(dialogs->messages.last().text, u"mehmet@kovnel.test adresine e-posta gönderildi.");
    // refused by the server: its message, and nothing changes
    dialogs->answer(true);
    trigger(1, u"deactivate"_s);
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.last().isError; }));
    EXPECT_EQ(dialogs->messages.last().text, u"Kendi hesabınızı kapatamazsınız.");
}

// The people load again while a person's menu is open (a colleague's change): the rows are
// made anew, the menu stays open and its entry still acts on that person.
TEST_F(Team, AMenuStaysOpenWhileThePeopleLoadAgain)
{
    open(1, u"/ekip"_s);
    ASSERT_TRUE(waitVisible(u"ekip.menu:3"_s));
    QPointer<QWidget> button = find(u"ekip.menu:3"_s);
    QPointer<QMenu> menu = openMenu(3);
    ASSERT_TRUE(menu);
    container->invalidate(usersProvider(true));
    container->invalidate(teamWorkloadProvider);
    ASSERT_TRUE(waitUntil([&] {
        return !button && container->read(usersProvider(true)).isData() && container->read(teamWorkloadProvider).isData()
               && visible(u"ekip.menu:3"_s);
    }));
    ASSERT_TRUE(menu);
    EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
    pick(menu, u"edit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/team/edit"; }));
    ASSERT_TRUE(waitVisible(u"kullanici.ad"_s));
    EXPECT_EQ(textOf(u"kullanici.ad"_s), u"Zeynep Demir");
}

// A confirmed action whose answer comes after the window and the container are gone.
TEST_F(Team, ClosingAnAccountAnsweredAfterTheProgramWentAwayTouchesNothing)
{
    open(1, u"/ekip"_s);
    ASSERT_TRUE(waitVisible(u"ekip.menu:3"_s));
    server.setFault("DELETE", "/api/users/3", {.held = true});
    std::weak_ptr<UserRepository> repo = container->read(userRepositoryProvider);
    dialogs->answer(true);
    trigger(3, u"deactivate"_s);
    tearDownWhileHeld(repo);
}

TEST_F(Team, PlainListShowsInvitationsAndRoles)
{
    server.withOffice([](fake::DemoOffice &o) {
        fake::Account *a = o.accountById(4);
        a->user["invitePending"] = true;
        a->user["title"] = nullptr;
    });
    setRights(1, {"users.read"});
    open(1, u"/ekip"_s);
    ASSERT_TRUE(waitVisible(u"ekip.alt:4"_s));
    EXPECT_EQ(textOf(u"ekip.alt:4"_s), u"Davet bekliyor · Asistan");
    EXPECT_EQ(textOf(u"ekip.alt:2"_s), u"Kıdemli Avukat");
}

TEST_F(Team, NewEmployeeIsValidatedAndSent)
{
    open(1, u"/team/new"_s);
    ASSERT_TRUE(waitVisible(u"kullanici.ad"_s));
    EXPECT_TRUE(find<QPushButton>(u"kullanici.rol:Stajyer"_s)->isChecked());
    EXPECT_TRUE(visible(u"kullanici.baro"_s));
    EXPECT_EQ(textOf(u"kullanici.rolAciklama"_s), roleDescription(UserRole::stajyer));
    EXPECT_FALSE(visible(u"kullanici.aktif"_s));
    const struct {
        const char16_t *name, *email, *nameError, *emailError;
    } cases[] = {
        {u"", u"", u"Ad soyad girin.", u"E-posta girin."},
        {u" Al ", u"ali@ornek", u"Ad soyad girin.", u"Geçerli bir e-posta girin."},
        {u"Ali", u"ali.ornek", nullptr, u"Geçerli bir e-posta girin."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        type(u"kullanici.ad"_s, QString::fromUtf16(c.name));
        type(u"kullanici.eposta"_s, QString::fromUtf16(c.email));
        click(u"kullanici.kaydet"_s);
        EXPECT_EQ(find<FormField>(u"kullanici.ad.field"_s) ? find<FormField>(u"kullanici.ad.field"_s)->error()
                                                          : std::optional<QString>(),
                  c.nameError ? std::optional<QString>(QString::fromUtf16(c.nameError)) : std::nullopt);
        EXPECT_EQ(find<FormField>(u"kullanici.eposta.field"_s)->error(),
                  c.emailError ? std::optional<QString>(QString::fromUtf16(c.emailError)) : std::nullopt);
    }
    EXPECT_FALSE(server.requestAfter(0, "/api/users", "POST"));
    // the full stop may stand before the at sign; a bar number typed before switching to
    // assistant is still sent; blanks travel as null
    type(u"kullanici.ad"_s, u"  Elif Şahin "_s);
    type(u"kullanici.eposta"_s, u" elif.sahin@kovnel "_s);
    type(u"kullanici.baro"_s, u"12345"_s);
    type(u"kullanici.unvan"_s, u"   "_s);
    click(u"kullanici.rol:Asistan"_s);
    EXPECT_FALSE(visible(u"kullanici.baro"_s));
    EXPECT_FALSE(find<QPushButton>(u"kullanici.rol:Stajyer"_s)->isChecked());
    click(u"kullanici.kaydet"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    EXPECT_EQ(Json::parse(sentLog.nextBody("/api/users", "POST")),
              Json::parse(R"({"fullName":"Elif Şahin","email":"elif.sahin@kovnel","role":"Asistan","title":null,"phone":null,"barNumber":"12345"})"));
    EXPECT_EQ(dialogs->messages.last().text,
              u"Çalışan eklendi; şifresini belirlemesi için e-postasına davet gönderildi.");
}

TEST_F(Team, EditSendsNoEmailAndCanReopenAnAccount)
{
    AppUser user;
    user.id = 3;
    user.fullName = u"Zeynep Demir"_s;
    user.email = u"zeynep@kovnel.test"_s;
    user.role = UserRole::stajyer;
    user.isActive = false;
    user.title = u"Stajyer Avukat"_s;
    open(1, u"/team/edit"_s, user);
    ASSERT_TRUE(waitVisible(u"kullanici.aktif"_s));
    EXPECT_FALSE(visible(u"kullanici.eposta"_s));
    EXPECT_TRUE(visible(u"kullanici.epostaSabit"_s));
    EXPECT_FALSE(find<QCheckBox>(u"kullanici.aktif"_s)->isChecked());
    find<QCheckBox>(u"kullanici.aktif"_s)->setChecked(true);
    click(u"kullanici.rol:Avukat"_s);
    click(u"kullanici.kaydet"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    EXPECT_EQ(Json::parse(sentLog.nextBody("/api/users/3", "PUT")),
              Json::parse(R"({"fullName":"Zeynep Demir","role":"Avukat","title":"Stajyer Avukat","phone":null,"barNumber":null,"isActive":true})"));
    EXPECT_EQ(dialogs->messages.last().text, u"Bilgiler güncellendi.");
}

TEST_F(Team, RefusedSaveKeepsTheForm)
{
    open(1, u"/team/new"_s);
    ASSERT_TRUE(waitVisible(u"kullanici.ad"_s));
    type(u"kullanici.ad"_s, u"Mehmet Kaya"_s);
    type(u"kullanici.eposta"_s, u"mehmet@kovnel.test"_s);
    click(u"kullanici.kaydet"_s);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.last(), (ScriptedDialogs::Message{u"Bu e-posta adresiyle bir kullanıcı zaten var."_s, true}));
    EXPECT_EQ(router->location(), u"/team/new");
    EXPECT_TRUE(find<QPushButton>(u"kullanici.kaydet"_s)->isEnabled());
    EXPECT_EQ(find<QLineEdit>(u"kullanici.ad"_s)->text(), u"Mehmet Kaya");
}

} // namespace

namespace {

// The work page over a home page that holds a work board of its own, as the dashboard does.
class PersonWork : public Team {
protected:
    void openOverBoard(long long user)
    {
        std::vector<RouteDef> pages{{u"/ekip/isler/:id"_s, [this](const RouteState &s) -> QWidget * {
                                         return KisiIsleriSayfasi::fromRoute(*container, s);
                                     }}};
        start(user, [this](const RouteState &) { return homeBoard = new WorkBoard(*container); }, 1300, true, pages);
    }
    KisiIsleriSayfasi *page() const { return qobject_cast<KisiIsleriSayfasi *>(router->currentPage()); }
    WorkFilter filter() const { return container->read(workFilterProvider); }
    // The open items the server holds for the employee.
    std::set<qint64> openWorkOf(long long user)
    {
        std::set<qint64> ids;
        server.withOffice([&](fake::DemoOffice &o) {
            for (const auto &w : o.workItems)
                if (w["assignedTo"]["id"] == user && w["status"] != "Tamamlandi" && w["status"] != "Iptal")
                    ids.insert(w["id"].get<qint64>());
        });
        return ids;
    }
    static std::set<qint64> tilesIn(QWidget *w)
    {
        std::set<qint64> ids;
        for (QWidget *tile : w->findChildren<QWidget *>())
            if (tile->objectName().startsWith(u"workTile:"_s))
                ids.insert(tile->objectName().mid(9).toLongLong());
        return ids;
    }
    static QStringList textsIn(QWidget *w)
    {
        QStringList out;
        for (auto *t : w->findChildren<KitText *>())
            out << t->text();
        for (auto *l : w->findChildren<QLabel *>())
            out << l->text();
        return out;
    }
    WorkFilter dashboardChoice() const
    {
        WorkFilter f;
        f.scope = u"byme"_s;
        f.status = WorkStatus::beklemede;
        f.search = u"kira"_s;
        f.sort = u"priority"_s;
        return f;
    }
    QPointer<WorkBoard> homeBoard;
};

} // namespace

// The page puts the employee's query in place after its first frame, every board watching the
// shared filter (the one under it too) lists that person's open work, and once the page is gone
// the dashboard's own choice is back and what was picked on the page is dropped.
TEST_F(PersonWork, SwapsTheSharedFilterAndPutsTheEarlierOneBack)
{
    openOverBoard(1);
    container->set(workFilterProvider, dashboardChoice());
    // the board under the page has the dashboard's list before the log starts afresh
    ASSERT_TRUE(waitUntil([&] { return container->read(workListProvider)->state().isData(); }));
    const std::set<qint64> expected = openWorkOf(2);
    ASSERT_FALSE(expected.empty());
    server.clearLog();

    router->push(u"/ekip/isler/2?ad=Av.%20Mehmet%20Kaya"_s);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->title(), u"Av. Mehmet Kaya — işler"_s);
    // The first frame: placeholders, and the dashboard's query still in force.
    EXPECT_FALSE(page()->ready());
    EXPECT_EQ(page()->findChildren<SkeletonCard *>().size(), 4);
    EXPECT_EQ(filter(), dashboardChoice());

    ASSERT_TRUE(waitUntil([&] { return page()->ready() && visible(u"workGroupList"_s); }));
    EXPECT_EQ(find(u"kisiIsleriYukleniyor"_s), nullptr);
    EXPECT_EQ(filter(), KisiIsleriSayfasi::queryFor(2));
    const QUrlQuery q = queriesTo("/api/work-items").back();
    for (const auto &[key, want] : std::vector<std::pair<QString, QString>>{
             {u"scope"_s, u"all"_s}, {u"assignedToId"_s, u"2"_s}, {u"sort"_s, u"due"_s}, {u"page"_s, u"1"_s}})
        EXPECT_EQ(value(q, key), want) << key.toStdString();
    for (const QString &unset : {u"status"_s, u"kind"_s, u"priority"_s, u"search"_s, u"overdue"_s, u"dueToday"_s})
        EXPECT_FALSE(q.hasQueryItem(unset)) << unset.toStdString();
    EXPECT_NE(value(q, u"includeClosed"_s), u"true"_s);
    for (const auto &r : server.requestsTo("/api/work-items"))
        EXPECT_EQ(r.rawQuery.find("kira"), std::string::npos) << "the dashboard's query was asked for: " << r.rawQuery;

    const std::set<qint64> shown = tilesIn(page());
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), shown.begin(), shown.end()));
    EXPECT_EQ(container->read(workListProvider)->state().value().totalCount, qint64(expected.size()));
    ASSERT_TRUE(homeBoard);
    EXPECT_TRUE(waitUntil([&] { return tilesIn(homeBoard) == shown; }));

    // The board's own controls steer the shared query as anywhere else.
    click(u"workScope:mine"_s);
    EXPECT_EQ(filter().scope, u"mine"_s);

    router->pop();
    EXPECT_TRUE(waitUntil([&] { return filter() == dashboardChoice(); }));
    ASSERT_TRUE(homeBoard);
    // Requests are logged as they end, so the "mine" one may end after this one: none asked for
    // "kira" before the page went, so any one that does is the dashboard's choice coming back.
    EXPECT_TRUE(waitUntil([&] {
        const auto all = queriesTo("/api/work-items");
        return std::any_of(all.begin(), all.end(), [&](const QUrlQuery &sent) { return value(sent, u"search"_s) == u"kira"_s; });
    }));

    // Opened again for the same person it starts from the person's query, not from "mine".
    router->push(u"/ekip/isler/2?ad=Av.%20Mehmet%20Kaya"_s);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->ready(); }));
    EXPECT_EQ(filter(), KisiIsleriSayfasi::queryFor(2));

    // Dropped by going home while the next person's page opens at once: the first page hands its
    // query back before the second one takes over, so the second lists its own person's work and
    // hands the dashboard's choice back.
    router->go(u"/"_s);
    router->push(u"/ekip/isler/3?ad=Zeynep"_s);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->ready(); }));
    settle();
    EXPECT_EQ(filter(), KisiIsleriSayfasi::queryFor(3)) << filter().scope.toStdString() << " " << filter().assignedToId.value_or(-1);
    router->pop();
    EXPECT_TRUE(waitUntil([&] { return filter() == dashboardChoice(); }));
}

// A page closed before its first frame swaps nothing and puts the same query back; without "ad"
// (or with a blank one) the page is titled "Çalışan".
TEST_F(PersonWork, EarlyCloseAndTheTitleWithoutAName)
{
    openOverBoard(1);
    container->set(workFilterProvider, dashboardChoice());
    settle();
    server.clearLog();
    router->push(u"/ekip/isler/7"_s);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->title(), u"Çalışan — işler"_s);
    router->pop();
    settle();
    settle();
    EXPECT_EQ(filter(), dashboardChoice());
    for (const auto &r : server.requestsTo("/api/work-items"))
        EXPECT_EQ(r.rawQuery.find("assignedToId"), std::string::npos) << r.rawQuery;

    router->push(u"/ekip/isler/7?ad=%20%20"_s);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->title(), u"Çalışan — işler"_s);
}

// Someone who may not see the whole office's work gets the server's refusal on the page, and
// their own query back afterwards.
TEST_F(PersonWork, WithoutTheRightTheServersRefusalShows)
{
    openOverBoard(3);
    const WorkFilter before = filter();
    EXPECT_EQ(before.scope, u"mine"_s);
    router->push(u"/ekip/isler/2?ad=Av.%20Mehmet%20Kaya"_s);
    ASSERT_TRUE(waitVisible(u"workError"_s));
    EXPECT_TRUE(textsIn(find(u"workError"_s)).contains(u"Bütün büronun işlerini görme yetkiniz yok."_s))
        << textsIn(find(u"workError"_s)).join(u" | "_s).toStdString();
    EXPECT_EQ(tilesIn(page()), std::set<qint64>{});
    router->pop();
    EXPECT_TRUE(waitUntil([&] { return filter() == before; }));
}

#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/features/auth/splash_screen.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/core/ui/app_theme.h"
#include "app/features/home/sidebar.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <algorithm>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class HomeShell : public ShellFixture {
protected:
    HomeScreen *home() const { return router->currentPage() ? router->currentPage()->findChild<HomeScreen *>() : nullptr; }
    HomeScreen *homePage() const { return qobject_cast<HomeScreen *>(router->currentPage()); }
    QStringList sidebarLabels() const
    {
        QStringList out;
        auto *bar = homePage()->findChild<Sidebar *>();
        if (!bar)
            return out;
        // group labels and rows in the order shown
        for (QWidget *w : bar->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (auto *row = qobject_cast<SidebarRow *>(w))
                out << row->label();
            else if (w->objectName().startsWith(u"group:"_s))
                out << w->findChild<KitText *>()->text();
        }
        return out;
    }
    QStringList bottomKeys() const
    {
        QStringList out;
        if (auto *bar = homePage()->findChild<BottomBar *>())
            for (auto *item : bar->items())
                out << item->objectName();
        return out;
    }
    void withoutPermissions(int index)
    {
        server.withAuth([index](fake::AuthDemo &, fake::DemoOffice &o) { o.accounts[size_t(index)].permissions.clear(); });
    }
};

TEST_F(HomeShell, EveryPermissionOnWideAndNarrowWindows)
{
    signIn(1);
    start(1000);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_NE(homePage(), nullptr);
    EXPECT_TRUE(homePage()->isWide());
    // the rows follow the sign-in state as it arrives; compare once the sidebar has settled
    const QStringList allRows{u"Ana Sayfa"_s, u"OFİS"_s, u"Müvekkiller"_s, u"Takvim"_s, u"UYAP ve e-Tebligat"_s,
                              u"Belge arşivi"_s, u"Ekip"_s, u"Raporlar"_s, u"ÇALIŞMA"_s, u"Dosyalar"_s,
                              u"AI asistanım"_s, u"Bildirimler"_s};
    waitUntil([&] { return sidebarLabels() == allRows; });
    EXPECT_EQ(sidebarLabels(), allRows);
    EXPECT_EQ(homePage()->findChild<Sidebar *>()->width(), 272);
    EXPECT_NE(homePage()->findChild<QWidget *>(u"menu.hesap"_s), nullptr);
    EXPECT_EQ(homePage()->findChild<KitText *>(u"accountName"_s)->text(), u"Av. Selin Aydın");
    // every tab has its place in the stack; only the shown one has its body built, the
    // secondary ones framed with their titles
    auto *tabs = homePage()->findChild<QStackedWidget *>(u"homeTabs"_s);
    EXPECT_EQ(tabs->count(), 8);
    auto calendars = [&] {
        int n = 0;
        for (QObject *o : tabs->findChildren<QObject *>())
            n += o->metaObject()->className() == QByteArrayView("kovnel::UnifiedCalendarScreen");
        return n;
    };
    EXPECT_EQ(calendars(), 0);

    // picking "Takvim" in the sidebar builds and shows its framed body, in the same place
    click(u"nav.Takvim"_s);
    EXPECT_EQ(container->read(homeTabProvider), u"Takvim");
    EXPECT_EQ(homePage()->selectedKey(), u"Takvim");
    EXPECT_EQ(homePage()->currentBody()->property("homeTab").toString(), u"Takvim");
    EXPECT_NE(qobject_cast<TitledPage *>(homePage()->currentBody()), nullptr);
    EXPECT_EQ(calendars(), 1);
    EXPECT_EQ(tabs->count(), 8);
    QStringList order;
    for (int i = 0; i < tabs->count(); ++i)
        order << tabs->widget(i)->property("homeTab").toString();
    QStringList keys;
    for (const auto &d : homePage()->destinations())
        keys << d.key;
    EXPECT_EQ(order, keys);

    // narrowed to 999 on the calendar: the calendar stays, as its own page above the home
    // page, whose bottom bar has the four main tabs and which shows "Ana Sayfa"
    resize(999);
    ASSERT_TRUE(waitForPage(u"/takvim"_s));
    router->pop();
    ASSERT_TRUE(waitForPage(u"/"_s));
    EXPECT_FALSE(homePage()->isWide());
    EXPECT_EQ(homePage()->findChild<Sidebar *>(), nullptr);
    EXPECT_EQ(bottomKeys(), (QStringList{u"nav.Ana Sayfa"_s, u"nav.Dosyalar"_s, u"nav.AI"_s, u"nav.Müvekkiller"_s}));
    EXPECT_EQ(homePage()->selectedKey(), u"Ana Sayfa");
    EXPECT_EQ(container->read(homeTabProvider), u"Ana Sayfa");
    click(u"nav.Dosyalar"_s);
    EXPECT_EQ(homePage()->selectedKey(), u"Dosyalar");
    click(u"nav.AI"_s);
    EXPECT_EQ(homePage()->selectedKey(), u"AI");
    // a tab of the wide window chosen while narrow (by the program) shows once widened
    container->set(homeTabProvider, u"Takvim"_s);
    EXPECT_EQ(homePage()->selectedKey(), u"Ana Sayfa");
    resize(1000);
    EXPECT_TRUE(homePage()->isWide());
    EXPECT_EQ(homePage()->selectedKey(), u"Takvim");
}

TEST_F(HomeShell, NarrowingAndWideningKeepThePageTheUserIsOn)
{
    signIn(1);
    start(1280);
    ASSERT_TRUE(waitFor(u"/"_s));
    // what is done, and the page shown after it: a location, and on the home page its tab
    struct Step {
        int width; // 0: the page's back arrow instead (the router's pop)
        QString location;
        QString tab;
    };
    struct Case {
        const char *what;
        int width;
        QString tab;          // picked on the home page
        QString above;        // a page opened above it, or empty
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a tab of both layouts", 1280, u"Dosyalar"_s, {}, {{999, u"/"_s, u"Dosyalar"_s}, {1280, u"/"_s, u"Dosyalar"_s}}},
        {"the AI tab", 1280, u"AI"_s, {}, {{700, u"/"_s, u"AI"_s}, {1000, u"/"_s, u"AI"_s}}},
        {"the home page, narrow then wide", 700, u"Ana Sayfa"_s, {}, {{1280, u"/"_s, u"Ana Sayfa"_s}}},
        {"a narrow tab widened and narrowed", 700, u"Müvekkiller"_s, {},
         {{1280, u"/"_s, u"Müvekkiller"_s}, {700, u"/"_s, u"Müvekkiller"_s}}},
        {"a tab only wide windows have", 1280, u"Ekip"_s, {}, {{999, u"/ekip"_s, {}}, {1280, u"/ekip"_s, {}}}},
        {"a tab only wide windows have, left while narrow", 1280, u"Ekip"_s, {},
         {{999, u"/ekip"_s, {}}, {0, u"/"_s, u"Ana Sayfa"_s}, {1280, u"/"_s, u"Ana Sayfa"_s}}},
        // back from the page to the calendar it was opened from, as the narrow window has it
        {"the calendar, narrowed under another page", 1280, u"Takvim"_s, u"/notifications"_s,
         {{700, u"/notifications"_s, {}}, {0, u"/takvim"_s, {}}, {0, u"/"_s, u"Ana Sayfa"_s}, {1280, u"/"_s, u"Ana Sayfa"_s}}},
        {"a page above the home page", 1280, u"Dosyalar"_s, u"/notifications"_s,
         {{700, u"/notifications"_s, {}}, {1280, u"/notifications"_s, {}}, {0, u"/"_s, u"Dosyalar"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resize(c.width);
        container->set(homeTabProvider, u"Ana Sayfa"_s);
        router->go(u"/"_s);
        ASSERT_TRUE(waitForPage(u"/"_s));
        click(u"nav."_s + c.tab);
        ASSERT_EQ(homePage()->selectedKey(), c.tab);
        if (!c.above.isEmpty()) {
            router->push(c.above);
            ASSERT_TRUE(waitForPage(c.above));
        }
        int n = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            if (step.width)
                resize(step.width);
            else
                router->pop();
            ASSERT_TRUE(waitForPage(step.location)) << router->location().toStdString();
            // nothing more is opened once the window has its width
            flushEvents();
            EXPECT_EQ(router->location(), step.location);
            if (!step.tab.isEmpty()) {
                ASSERT_NE(homePage(), nullptr);
                EXPECT_EQ(homePage()->selectedKey(), step.tab);
                EXPECT_EQ(homePage()->currentBody()->property("homeTab").toString(), step.tab);
            }
        }
    }
}

TEST_F(HomeShell, NoPermissionsLeaveTheTwoFixedTabs)
{
    withoutPermissions(3);
    signIn(4);
    start(999);
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_EQ(bottomKeys(), (QStringList{u"nav.Ana Sayfa"_s, u"nav.AI"_s}));
    resize(1000);
    const QStringList rows{u"Ana Sayfa"_s, u"ÇALIŞMA"_s, u"AI asistanım"_s, u"Bildirimler"_s};
    waitUntil([&] { return sidebarLabels() == rows; });
    EXPECT_EQ(sidebarLabels(), rows);
    EXPECT_EQ(homePage()->findChild<QStackedWidget *>(u"homeTabs"_s)->count(), 2);
}

TEST_F(HomeShell, DestinationsFollowEachPermission)
{
    struct Case {
        QStringList permissions;
        bool wide;
        QStringList keys;
    };
    const std::vector<Case> cases{
        {{}, true, {u"Ana Sayfa"_s, u"AI"_s}},
        {{u"cases.read"_s}, false, {u"Ana Sayfa"_s, u"Dosyalar"_s, u"AI"_s}},
        {{u"clients.read"_s, u"hearings.read"_s}, false, {u"Ana Sayfa"_s, u"AI"_s, u"Müvekkiller"_s}},
        {{u"users.read"_s, u"documents.read"_s, u"courtSync.read"_s, u"hearings.read"_s},
         true,
         {u"Ana Sayfa"_s, u"AI"_s, u"Takvim"_s, u"UYAP"_s, u"Belgeler"_s, u"Ekip"_s}},
        {{u"Cases.read"_s, u"cases.rea"_s}, true, {u"Ana Sayfa"_s, u"AI"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.permissions.join(u',').toStdString());
        AuthState s;
        s.status = AuthStatus::signedIn;
        s.permissions = c.permissions;
        QStringList keys;
        for (const auto &d : destinationsFor(s, c.wide))
            keys << d.key;
        EXPECT_EQ(keys, c.keys);
    }
}

QCoro::Task<qint64> threeUnread(Ref) { co_return 3; }

TEST_F(HomeShell, UnreadBadgeAndShortcutsOpenOnce)
{
    container->overrideWith(unreadNotificationCountProvider, threeUnread);
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    auto *bell = qobject_cast<SidebarRow *>(find(u"menu.bildirimler"_s));
    ASSERT_NE(bell, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        auto *b = qobject_cast<SidebarRow *>(find(u"menu.bildirimler"_s));
        return b && b->badge().has_value();
    }));
    EXPECT_EQ(qobject_cast<SidebarRow *>(find(u"menu.bildirimler"_s))->badge(), u"3"_s);

    // the account row opens "/hesap"; from "/password" above it, it pops back to it
    click(u"menu.hesap"_s);
    ASSERT_TRUE(waitFor(u"/hesap"_s));
    router->push(u"/password"_s);
    ASSERT_TRUE(waitForPage(u"/password"_s));
    EXPECT_EQ(router->depth(), 3);
    click(u"menu.hesap"_s);
    EXPECT_EQ(router->locations(), (QStringList{u"/"_s, u"/hesap"_s}));
    click(u"menu.hesap"_s);
    EXPECT_EQ(router->depth(), 2);

    // a tab picked in a frame's sidebar replaces the stack with the home shell on that tab
    click(u"nav.Belgeler"_s);
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(homePage()->selectedKey(), u"Belgeler");
}

// A form with typed text is left only after "Çık", whichever sidebar row leads away from it: a
// tab (the home shell in place of every page) or the account row (back down to the account page
// under the form). "Vazgeç" keeps the pages, the text and the tab the home shell shows.
TEST_F(HomeShell, TheSidebarAsksBeforeTypedTextIsDropped)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    const QString tab = container->read(homeTabProvider);
    ASSERT_NE(tab, u"Belgeler");
    click(u"menu.hesap"_s);
    ASSERT_TRUE(waitFor(u"/hesap"_s));
    const QStringList withForm{u"/"_s, u"/hesap"_s, u"/password"_s};
    const auto openForm = [&] {
        router->push(u"/password"_s);
        ASSERT_TRUE(waitForPage(u"/password"_s));
        type(u"currentField"_s, u"Kovnel2026!"_s);
        ASSERT_EQ(router->locations(), withForm);
    };
    openForm();
    for (const char *row : {"nav.Belgeler", "menu.hesap"}) {
        SCOPED_TRACE(row);
        dialogs->requests.clear();
        dialogs->answer(QVariant(false)); // "Vazgeç"
        click(QString::fromLatin1(row));
        flushEvents();
        ASSERT_EQ(dialogs->requests.size(), 1);
        EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi");
        EXPECT_EQ(router->locations(), withForm);
        EXPECT_EQ(field(u"currentField"_s)->text(), u"Kovnel2026!");
        EXPECT_EQ(container->read(homeTabProvider), tab);
    }

    dialogs->answer(QVariant(true)); // "Çık"
    click(u"menu.hesap"_s);
    ASSERT_TRUE(waitUntil([&] { return router->locations() == QStringList{u"/"_s, u"/hesap"_s}; }));
    openForm();
    dialogs->answer(QVariant(true));
    click(u"nav.Belgeler"_s);
    ASSERT_TRUE(waitUntil([&] { return router->locations() == QStringList{u"/"_s} && homePage(); }));
    EXPECT_EQ(homePage()->selectedKey(), u"Belgeler");
    EXPECT_EQ(dialogs->requests.size(), 3);
}

TEST_F(HomeShell, TheFocusedRowKeepsTheFocusWhenTheSidebarIsBuiltAgain)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(waitUntil([&] { return visible(u"nav.Takvim"_s); }));
    QWidget *before = find(u"nav.Takvim"_s);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), before);
    // another tab chosen elsewhere builds every row anew
    container->set(homeTabProvider, u"Dosyalar"_s);
    ASSERT_TRUE(waitUntil([&] { return find(u"nav.Takvim"_s) != before; }));
    EXPECT_EQ(QApplication::focusWidget(), find(u"nav.Takvim"_s));
}

TEST_F(HomeShell, FramesKeepTheSidebarFrom1000Pixels)
{
    signIn(1);
    start(1000);
    ASSERT_TRUE(waitFor(u"/"_s));
    router->push(u"/documents/7"_s);
    ASSERT_TRUE(waitForPage(u"/documents/7"_s));
    auto *card = qobject_cast<WidePageFrame *>(router->currentPage());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->shell()->sidebar()->isVisible());
    EXPECT_EQ(card->shell()->sidebar()->selected(), u"Belgeler");
    auto *selected = qobject_cast<SidebarRow *>(find(u"nav.Belgeler"_s));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isSelected());
    // 1000 - 272 = 728 for the area: the card is 728 - 48 wide, 24 below the top
    EXPECT_EQ(card->cardRect().width(), 728 - 48);
    EXPECT_EQ(card->cardRect().top(), 24);

    router->go(u"/"_s);
    router->push(u"/hesap-sil"_s);
    ASSERT_TRUE(waitForPage(u"/hesap-sil"_s));
    card = qobject_cast<WidePageFrame *>(router->currentPage());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cardRect().width(), 560 - 48);

    resize(999);
    EXPECT_FALSE(card->shell()->sidebar()->isVisible());
    EXPECT_TRUE(card->cardRect().isEmpty());

    // a secondary page: the titled page alone at 999, with no sidebar made for it; widened to
    // 1000, beside its sidebar with its entry marked
    router->push(u"/takvim"_s);
    ASSERT_TRUE(waitForPage(u"/takvim"_s));
    auto *secondary = qobject_cast<SecondaryPage *>(router->currentPage());
    ASSERT_NE(secondary, nullptr);
    EXPECT_TRUE(visible(u"topBar"_s));
    EXPECT_TRUE(!secondary->shell()->sidebar() || !secondary->shell()->sidebar()->isVisible());
    EXPECT_EQ(find<Sidebar>(u"sidebar"_s), nullptr);
    EXPECT_EQ(viewSidebar(), nullptr);
    resize(1000);
    ASSERT_NE(secondary->shell()->sidebar(), nullptr);
    EXPECT_TRUE(secondary->shell()->sidebar()->isVisible());
    EXPECT_EQ(secondary->shell()->sidebar()->geometry().left(), 0);
    EXPECT_EQ(secondary->shell()->sidebar()->height(), secondary->height());
    for (auto *row : secondary->shell()->sidebar()->rows())
        EXPECT_EQ(row->isSelected(), row->label() == u"Takvim"_s) << row->label().toStdString();
    ASSERT_TRUE(waitUntil([&] { return placed(u"nav.Takvim"_s) && placed(u"ai.gecmis.ara"_s); }));
    // the sidebar's rows, made again for this page's entry after the page, still come before
    // the page when tabbing
    Sidebar *bar = secondary->shell()->sidebar();
    bool pageSeen = false, rowAfterPage = false;
    for (QWidget *w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain()) {
        if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)
            || !(secondary->isAncestorOf(w) || bar->isAncestorOf(w)))
            continue;
        if (!bar->isAncestorOf(w))
            pageSeen = true;
        else if (qobject_cast<SidebarRow *>(w) && pageSeen)
            rowAfterPage = true;
    }
    EXPECT_TRUE(pageSeen);
    EXPECT_FALSE(rowAfterPage);

    // one sidebar for the framed pages of the view: none is made for a page opened over another
    EXPECT_EQ(card->shell()->sidebar(), bar);
    EXPECT_EQ(router->view()->findChildren<Sidebar *>(Qt::FindDirectChildrenOnly), QList<Sidebar *>{bar});
    EXPECT_TRUE(card->findChildren<Sidebar *>().isEmpty());
    EXPECT_TRUE(secondary->findChildren<Sidebar *>().isEmpty());

    // back: the sidebar shows the entry of the page below again, and it still leads home
    const QString below = card->shell()->selected();
    router->pop();
    ASSERT_TRUE(waitForPage(u"/hesap-sil"_s));
    EXPECT_EQ(router->currentPage(), card);
    EXPECT_TRUE(card->shell()->sidebar()->isVisible());
    EXPECT_EQ(card->shell()->sidebar()->selected(), below);
    EXPECT_FALSE(qobject_cast<SidebarRow *>(find(u"nav.Takvim"_s))->isSelected());
    click(u"nav.Takvim"_s);
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(homePage()->selectedKey(), u"Takvim");
}

// Every kind of page (the home shell and a framed tab body in it, a card, the shell frame, a
// secondary page, a page alone) is made in its place: no widget is moved into the view, a
// frame or the home shell's tabs once it or a widget inside it has been styled, which would
// style all of it again. (What a screen moves about inside itself is its own matter.)
TEST_F(HomeShell, PagesAreMadeInTheirPlace)
{
    signIn(1);
    // tall enough for the sidebar's history to scroll by itself beside the groups
    start(1200, 1000);
    ASSERT_TRUE(waitFor(u"/"_s));
    struct StyledMoves : QObject {
        std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> moved; // widget, new parent
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::ParentChange || !o->isWidgetType())
                return false;
            auto *w = static_cast<QWidget *>(o);
            const auto inside = w->findChildren<QWidget *>();
            if (w->testAttribute(Qt::WA_WState_Polished)
                || std::any_of(inside.begin(), inside.end(), [](QWidget *c) { return c->testAttribute(Qt::WA_WState_Polished); }))
                moved.emplace_back(w, w->parentWidget());
            return false;
        }
        // The styled widgets of a kind moved to a place inside `root`.
        QStringList within(const QWidget *root, const char *className) const
        {
            QStringList out;
            for (const auto &[w, parent] : moved)
                if (w && parent && w->inherits(className) && (parent == root || root->isAncestorOf(parent)))
                    out << QString::fromLatin1(w->metaObject()->className()) + u" into "_s + parent->objectName();
            return out;
        }
        // The styled widgets moved into one of the places from the screen up to the view.
        QStringList into(const QWidget *screen) const
        {
            QStringList out;
            for (const auto &[w, parent] : moved)
                for (const QWidget *place = screen->parentWidget(); w && parent && place; place = place->parentWidget())
                    if (place == parent) {
                        out << QString::fromLatin1(w->metaObject()->className()) + u" into "_s
                                   + QString::fromLatin1(parent->metaObject()->className());
                        break;
                    }
            return out;
        }
    } moves;
    qApp->installEventFilter(&moves);
    const auto screenOf = [&](const char *className) -> QWidget * {
        QWidget *page = router->currentPage();
        if (page->inherits(className))
            return page;
        for (QWidget *w : page->findChildren<QWidget *>())
            if (w->inherits(className))
                return w;
        return nullptr;
    };
    const std::pair<QString, const char *> pages[] = {
        {u"/"_s, "kovnel::HomeScreen"},
        {u"/notifications"_s, "kovnel::NotificationsScreen"},
        {u"/cases/3"_s, "kovnel::CaseDetailScreen"},
        {u"/takvim"_s, "kovnel::UnifiedCalendarScreen"},
        {u"/arama"_s, "kovnel::SearchScreen"},
        {u"/ekip/isler/4?ad=Ay%C5%9Fe"_s, "kovnel::KisiIsleriSayfasi"},
        {u"/documents/7"_s, "kovnel::DocumentDetailScreen"},
    };
    int sidebarsSeen = 0;
    for (const auto &[location, screenClass] : pages) {
        SCOPED_TRACE(location.toStdString());
        moves.moved.clear();
        router->go(location);
        ASSERT_TRUE(waitForPage(location));
        QWidget *screen = screenOf(screenClass);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(moves.into(screen), QStringList());
        // nor does the sidebar of the page's frame move its conversation history (its biggest
        // part) about once it is laid out
        flushEvents();
        auto *frame = qobject_cast<WideShellFrame *>(router->currentPage());
        if (!frame)
            frame = router->currentPage()->findChild<WideShellFrame *>();
        if (frame && frame->sidebar()->isVisible()) {
            ++sidebarsSeen;
            EXPECT_EQ(moves.within(frame->sidebar(), "kovnel::SidebarHistory"), QStringList());
        }
    }
    EXPECT_GE(sidebarsSeen, 4);
    // a framed tab of the home shell, made when it is first chosen
    router->go(u"/"_s);
    ASSERT_TRUE(waitForPage(u"/"_s));
    moves.moved.clear();
    goToHomeTab(*container, u"Belgeler"_s);
    ASSERT_TRUE(waitUntil([&] {
        QWidget *body = homePage() ? homePage()->currentBody() : nullptr;
        return qobject_cast<TitledPage *>(body) && body->property("homeTab") == u"Belgeler"_s && body->isVisible();
    }));
    flushEvents();
    QWidget *list = screenOf("kovnel::DocumentListScreen");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(moves.into(list), QStringList());
    qApp->removeEventFilter(&moves);
}

TEST_F(HomeShell, RouterBuildsEachRouteWithItsArguments)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    struct Case {
        QString location;
        const char *frame; // class of the page the router shows
        QString title;     // the page's title, or empty
    };
    const std::vector<Case> cases{
        {u"/notifications"_s, "kovnel::WidePageFrame", u"Bildirimler"_s},
        {u"/hesap"_s, "kovnel::WideShellFrame", u"Hesabım"_s},
        {u"/takvim"_s, "kovnel::SecondaryPage", u"Takvim"_s},
        {u"/arama"_s, "kovnel::SearchScreen", {}},
        {u"/password"_s, "kovnel::WidePageFrame", {}},
        {u"/cases/3"_s, "kovnel::WideShellFrame", u"Dosya"_s},
        {u"/ai"_s, "kovnel::WideShellFrame", u"Geçmiş çalışmalar"_s},
        {u"/ekip/isler/4?ad=Ay%C5%9Fe"_s, "kovnel::SecondaryPage", u"Ayşe — işler"_s},
        {u"/ekip/isler/4"_s, "kovnel::SecondaryPage", u"Çalışan — işler"_s},
        // typed in, without the calendar's item: the new-entry form
        {u"/takvim/randevu/15"_s, "kovnel::WidePageFrame", u"Takvime ekle"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        router->go(c.location);
        EXPECT_TRUE(waitForPage(c.location)) << router->location().toStdString();
        EXPECT_STREQ(router->currentPage()->metaObject()->className(), c.frame);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(textOf(u"pageTitle"_s), c.title);
            // shown once: a page's top bar and a heading below it would say it twice
            // (the sidebar beside the page does not count: its account row reads "Hesabım")
            const auto inPage = [](const QWidget *w) {
                for (const QWidget *p = w; p; p = p->parentWidget())
                    if (p->inherits("kovnel::Sidebar"))
                        return false;
                return true;
            };
            const auto shown = [&] {
                int n = 0;
                for (KitText *t : router->currentPage()->findChildren<KitText *>())
                    n += t->isVisible() && t->text() == c.title && inPage(t);
                for (QLabel *l : router->currentPage()->findChildren<QLabel *>())
                    n += l->isVisible() && l->text() == c.title && inPage(l);
                return n;
            };
            // A page that loads draws its heading once it has what to put under it.
            EXPECT_TRUE(waitUntil([&] { return shown() == 1; })) << shown();
        }
    }
    // a conversation's route on a wide window: the chat moves to the AI tab of the home shell
    router->go(u"/ai/12"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/" && container->read(homeTabProvider) == u"AI"; }));
    EXPECT_STREQ(router->currentPage()->metaObject()->className(), "kovnel::HomeScreen");
    ASSERT_TRUE(container->read(aiSelectionProvider).has_value());
    EXPECT_EQ(container->read(aiSelectionProvider)->conversationId, 12);
    // an id that is not a number: the not-found page
    router->go(u"/cases/x"_s);
    EXPECT_TRUE(waitUntil([&] { return router->currentPage()->objectName() == u"notFoundPage"; }))
        << router->currentPage()->objectName().toStdString();
    // the server settings screen is never reached through navigation
    router->go(u"/server"_s);
    EXPECT_EQ(router->location(), u"/");
}

TEST_F(HomeShell, SplashShowsWhyTheRestoreFailedAndRetries)
{
    signIn(1);
    // the server refuses the profile with a server error: no cached profile, so a message
    server.setFault("GET", "/api/auth/me", fake::Fault{.status = 500});
    window = std::make_unique<QWidget>();
    auto *l = new QVBoxLayout(window.get());
    router = container->read(routerProvider);
    l->addWidget(router->view());
    window->show();
    EXPECT_TRUE(router->location().startsWith(u"/splash"_s));
    auto *splash = qobject_cast<SplashScreen *>(router->currentPage());
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->showsSpinner());
    runTask(container->read(authControllerProvider)->restore());
    EXPECT_TRUE(waitUntil([&] {
        splash = qobject_cast<SplashScreen *>(router->currentPage());
        return splash && !splash->message().isEmpty();
    }));
    ASSERT_NE(splash, nullptr) << router->location().toStdString();
    EXPECT_FALSE(splash->showsSpinner());
    // "Tekrar dene" looks like a button on the dark splash: its fill stands out from the panel.
    for (bool dark : {false, true}) {
        AppTheme::applyMode(*qobject_cast<QApplication *>(QCoreApplication::instance()), dark);
        flushEvents();
        QWidget *retry = find(u"retryButton"_s);
        ASSERT_NE(retry, nullptr);
        const QImage button = retry->grab().toImage();
        const QImage page = splash->grab().toImage();
        const QColor fill = button.pixelColor(8, button.height() / 2);
        const QColor panel = page.pixelColor(2, 2);
        EXPECT_GT(std::abs(fill.lightness() - panel.lightness()), 100) << "dark " << dark;
    }
    qobject_cast<QApplication *>(QCoreApplication::instance())->setStyleSheet(QString());
    AdaptiveColor::darkMode = false;
    server.clearFaults();
    click(u"retryButton"_s);
    ASSERT_TRUE(waitFor(u"/"_s));
}

} // namespace

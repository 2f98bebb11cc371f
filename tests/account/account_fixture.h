/*
 * Gives the account tests a router holding the four real account screens and plain labels for the
 * pages they lead to. A test may first change a user's rights on the server, then calls open() to
 * sign in and push a location, and reads the result through widget names. Counters record the
 * callbacks that open no page.
 */
#pragma once

// The account pages over the fake office server, for one demo user whose rights a test may
// change before signing in.

#include "app/features/account/account_screen.h"
#include "app/features/account/hesap_sil_ekrani.h"
#include "app/features/account/office_screen.h"
#include "app/features/account/profile_screen.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

namespace kovnel::test {

class AccountFixture : public ScreenFixture {
protected:
    // Replaces a demo user's rights on the server (before `open`).
    void setRights(long long user, std::vector<std::string> rights)
    {
        server.withOffice([&](fake::DemoOffice &o) {
            if (fake::Account *a = o.accountById(user))
                a->permissions = rights;
        });
    }
    // The page factories capture the fixture and use its container when they run, so the container
    // must outlive the pages built from it.
    void open(long long user, const QString &location, int width = 1300)
    {
        std::vector<RouteDef> pages{
            {u"/hesap"_s, [this](const RouteState &) {
                 return new AccountScreen(*container, {[this] { ++toursStarted; }, {}});
             }},
            {u"/ofis"_s, [this](const RouteState &) { return new OfficeScreen(*container, [this](QWidget *) { ++imports; }); }},
            {u"/profile"_s, [this](const RouteState &) { return new ProfileScreen(*container); }},
            {u"/hesap-sil"_s, [this](const RouteState &) { return new HesapSilEkrani(*container); }},
        };
        // Labels named after their path, such as "page:/password", let a tap on a row be followed
        // without building the real page.
        for (const char *p : {"/notifications", "/password", "/takvim/paylasim", "/platform", "/ekip", "/avukatlar",
                              "/belgeler"})
            pages.push_back({QString::fromLatin1(p), [](const RouteState &s) {
                                 auto *page = new QLabel(s.uri.toString());
                                 page->setObjectName(u"page:"_s + s.path);
                                 return page;
                             }});
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, width, true, pages);
        // Pushed on top of the home page, so a later pop has somewhere to return to.
        router->push(location);
        settle();
    }
    // The objectNames of the rows of a group, in order, that start with `prefix`.
    QStringList rowsOf(const QString &group, const QString &prefix) const
    {
        // A missing group gives an empty list, and an empty prefix matches every named row that is
        // not hidden. isHidden() asks about the row itself, so a hidden ancestor does not drop it.
        QStringList out;
        QWidget *g = find(group);
        if (!g)
            return out;
        for (QWidget *w : g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->objectName().isEmpty() && w->objectName().startsWith(prefix) && !w->isHidden())
                out << w->objectName();
        return out;
    }
    bool signedIn() { return container->read(authControllerProvider)->state().status == AuthStatus::signedIn; }

    int toursStarted = 0;
    int imports = 0;
};

} // namespace kovnel::test

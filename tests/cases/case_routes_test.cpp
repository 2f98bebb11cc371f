/*
 * Registers the case routes in a fresh registry, then checks which paths it owns, which widget its
 * tab builds and which page a router shows for a location. The test signs in and restores the
 * session before it builds the tab or navigates, and the router reads that same controller's state
 * through its callback.
 */
#include "app/features/cases/case_form_screen.h"
#include "app/features/cases/case_list_screen.h"
#include "app/features/cases/case_routes.h"
#include "app/routing/route_registry.h"
#include "tests/cases/screen_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class CaseRoutes : public ScreenFixture {};

// The feature's pages and tab through the program's registry; frames that add nothing.
TEST_F(CaseRoutes, TheTabAndTheFormPagesWithTheirClient)
{
    PageFrames frames;
    // The frames hand back the page they were given, so the casts further down see the screen
    // itself and not a wrapper around it.
    frames.card = [](const QString &, qreal, QWidget *page) { return page; };
    frames.secondary = [](const QString &, const QString &, QWidget *page) { return page; };
    frames.shell = [](const QString &, QWidget *page) { return page; };
    RouteRegistry registry(*container, frames);
    registerCaseRoutes(registry);
    EXPECT_TRUE(registry.owns(u"/cases/new"_s));
    EXPECT_TRUE(registry.owns(u"/cases/:id/edit"_s));
    EXPECT_FALSE(registry.owns(u"/cases/:id"_s)); // the case page comes later
    // Asserted, because the tab lookup with at() below needs this key.
    ASSERT_EQ(registry.tabs().count(u"Dosyalar"_s), 1u);

    signIn(1);
    runTask(container->read(authControllerProvider)->restore());
    std::unique_ptr<QWidget> tab(registry.tabs().at(u"Dosyalar"_s)(*container));
    EXPECT_NE(qobject_cast<CaseListScreen *>(tab.get()), nullptr);

    // The last callback gives a plain QWidget, which the casts to CaseFormScreen turn into null,
    // so such a page cannot pass for the form.
    Router pages(registry.routes(), [this] { return container->read(authControllerProvider)->state(); },
                  [](const RouteState &) { return new QWidget; });
    // clientId=12 must reach the form as 12. Text that is no number and a missing parameter both
    // leave the client unset, and the form still opens.
    const struct {
        QString location;
        std::optional<qint64> client;
    } rows[] = {{u"/cases/new?clientId=12"_s, 12}, {u"/cases/new?clientId=abc"_s, std::nullopt}, {u"/cases/new"_s, std::nullopt}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.location.toStdString());
        pages.go(r.location);
        auto *form = qobject_cast<CaseFormScreen *>(pages.currentPage());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->chosenClientId(), r.client);
    }
    pages.go(u"/cases/1000/edit"_s);
    EXPECT_NE(qobject_cast<CaseFormScreen *>(pages.currentPage()), nullptr);
}

} // namespace

/*
 * Builds the shared Router from the route table, a reader of the sign-in state and a not-found
 * page, then ties it to the auth controller. Changes that redirectMatters lets through make the
 * router check its current location again. The first navigation comes last, once the listener is
 * in place.
 */
#include "app/router_provider.h"

#include "app/data/session_providers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kovnel {

namespace {

bool redirectMatters(const AuthState &a, const AuthState &b)
{
    // nullopt stands for no user, so a user appearing or leaving counts even when the status stays
    // the same.
    const auto flag = [](const AuthState &s) { return s.user ? std::optional<bool>(s.user->mustChangePassword) : std::nullopt; };
    return a.status != b.status || flag(a) != flag(b);
}

QWidget *notFoundPage(const RouteState &state)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Sayfa bulunamadı"));
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto *where = new QLabel(state.uri.toString());
    where->setTextFormat(Qt::PlainText);
    layout->addStretch();
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(where, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace

const Provider<std::shared_ptr<Router>> routerProvider{
    "router", [](Ref ref) {
        ProviderContainer *container = ref.container();
        auto router = std::make_shared<Router>(
            routeTable(*container), [ref] { return ref.read(authControllerProvider)->state(); }, notFoundPage);
        // Only a new status or a new must-change-password flag runs the redirect again.
        container->listen(authControllerProvider, router.get(), [r = router.get()](const AuthState &prev, const AuthState &next) {
            if (redirectMatters(prev, next))
                r->refresh();
        });
        // While the status is still unknown, this puts "/splash?next=%2F" on the stack.
        router->go(QStringLiteral("/"));
        return router;
    }};

} // namespace kovnel

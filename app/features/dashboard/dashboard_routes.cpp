/*
 * Registers the home tab "Ana Sayfa" with a factory that makes a new DashboardScreen from the
 * container and parent it is given.
 */
#include "app/features/dashboard/dashboard_routes.h"

#include "app/features/dashboard/dashboard_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerDashboardRoutes(RouteRegistry &routes)
{
    routes.addTab(u"Ana Sayfa"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new DashboardScreen(container, parent);
    });
}

} // namespace kovnel

#pragma once

namespace kovnel {

class RouteRegistry;

// The body of the home tab "Ana Sayfa".
void registerDashboardRoutes(RouteRegistry &routes);

} // namespace kovnel

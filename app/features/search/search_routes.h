#pragma once

namespace kovnel {

class RouteRegistry;

// "/arama".
void registerSearchRoutes(RouteRegistry &routes);

} // namespace kovnel

#pragma once

namespace kovnel {

class RouteRegistry;

// "/platform" and "/platform/sohbet/:id".
void registerPlatformRoutes(RouteRegistry &routes);

} // namespace kovnel

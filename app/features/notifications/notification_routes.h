#pragma once

namespace kovnel {

class RouteRegistry;

// "/notifications".
void registerNotificationRoutes(RouteRegistry &routes);

} // namespace kovnel

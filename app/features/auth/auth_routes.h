#pragma once

namespace kovnel {

class RouteRegistry;

// The signed-out pages (splash, sign-in, registration, password, server settings) and the
// password change of a signed-in user.
void registerAuthRoutes(RouteRegistry &routes);

} // namespace kovnel

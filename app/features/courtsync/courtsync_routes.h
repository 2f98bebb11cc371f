#pragma once

namespace kovnel {

class RouteRegistry;

// The portal sign-in page ("/uyap/giris").
void registerCourtSyncRoutes(RouteRegistry &routes);

} // namespace kovnel

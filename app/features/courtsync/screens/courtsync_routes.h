#pragma once

namespace kovnel {

class RouteRegistry;

// "/uyap" (and the wide home shell's "UYAP" tab) and "/uyap/kopruler".
void registerCourtEventRoutes(RouteRegistry &routes);

} // namespace kovnel

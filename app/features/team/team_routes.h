#pragma once

namespace kovnel {

class RouteRegistry;

// "/ekip", the wide shell's "Ekip" tab, "/team/new" and "/team/edit".
void registerTeamRoutes(RouteRegistry &routes);

} // namespace kovnel

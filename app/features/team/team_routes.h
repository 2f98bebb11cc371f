#pragma once

namespace kovnel {

class RouteRegistry;

// "/ekip", the wide shell's "Ekip" tab, "/team/new", "/team/edit" and one person's work "/ekip/isler/:id".
void registerTeamRoutes(RouteRegistry &routes);

} // namespace kovnel

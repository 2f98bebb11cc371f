#pragma once

namespace kovnel {

class RouteRegistry;

// The "Müvekkiller" tab and the client form's pages ("/clients/new", "/clients/:id/edit").
void registerClientRoutes(RouteRegistry &routes);

} // namespace kovnel

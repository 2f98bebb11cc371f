#pragma once

namespace kovnel {

class RouteRegistry;

// The "Müvekkiller" tab, a client's page ("/clients/:id") and the client form's pages
// ("/clients/new", "/clients/:id/edit").
void registerClientRoutes(RouteRegistry &routes);

} // namespace kovnel

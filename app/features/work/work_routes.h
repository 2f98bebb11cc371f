#pragma once

namespace kovnel {

class RouteRegistry;

// The work item's page ("/work/:id"), the work form ("/work/new", "/work/:id/edit") and, until
// the dashboard holds it, the board as the body of the home tab "Ana Sayfa".
void registerWorkRoutes(RouteRegistry &routes);

} // namespace kovnel

#pragma once

namespace kovnel {

class RouteRegistry;

// The "Dosyalar" tab and the case form's pages ("/cases/new", "/cases/:id/edit").
void registerCaseRoutes(RouteRegistry &routes);

} // namespace kovnel

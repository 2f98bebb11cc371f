#pragma once

namespace kovnel {

class RouteRegistry;

// "/cases/:id": the case page beside the sidebar, with "Dosyalar" as its section.
void registerCaseDetailRoutes(RouteRegistry &routes);

} // namespace kovnel

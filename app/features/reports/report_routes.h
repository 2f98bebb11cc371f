#pragma once

namespace kovnel {

class RouteRegistry;

// "/raporlar".
void registerReportRoutes(RouteRegistry &routes);

} // namespace kovnel

#pragma once

namespace kovnel {

class RouteRegistry;

// "/avukatlar" and "/cases/avukat/:id".
void registerOversightRoutes(RouteRegistry &routes);

} // namespace kovnel

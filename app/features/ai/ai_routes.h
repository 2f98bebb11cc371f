#pragma once

namespace kovnel {

class RouteRegistry;

// The conversation pages of the assistant: "/ai/<id>", "/ai/sohbet" with a launch's query and
// "/ai/yeni" for a case.
void registerAiRoutes(RouteRegistry &routes);

} // namespace kovnel

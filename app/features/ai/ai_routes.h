#pragma once

namespace kovnel {

class RouteRegistry;

// The pages of the assistant: the history "/ai", the conversations "/ai/<id>", "/ai/sohbet" with a
// launch's query and "/ai/yeni" for a case; and the home shell's "AI" tab.
void registerAiRoutes(RouteRegistry &routes);

} // namespace kovnel

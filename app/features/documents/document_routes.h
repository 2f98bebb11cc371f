#pragma once

namespace kovnel {

class RouteRegistry;

// The "Belgeler" tab, the archive page "/belgeler", a document's page "/documents/:id" and its
// text "/documents/:id/metin" (the file name comes as the push's extra).
void registerDocumentRoutes(RouteRegistry &routes);

} // namespace kovnel

#pragma once

namespace kovnel {

class RouteRegistry;

// "/resmi-gazete" and the text of one item, "/resmi-gazete/metin" (the item handed over, or its
// "adres" and "baslik" in the query).
void registerGazeteRoutes(RouteRegistry &routes);

} // namespace kovnel

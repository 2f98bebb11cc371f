#pragma once

namespace kovnel {

class RouteRegistry;

// The "Takvim" tab and the calendar's pages: "/takvim", "/hearings/new", "/hearings/edit",
// "/takvim/randevu/yeni", "/takvim/randevu/:id" and "/takvim/paylasim".
void registerCalendarRoutes(RouteRegistry &routes);

} // namespace kovnel

#pragma once

#include "app/features/account/account_screen.h"

namespace kovnel {

class RouteRegistry;

struct AccountRouteHooks {
    AccountScreen::Hooks account;
    // The import of a portal export file from the office hub; none hides nothing, the row stays.
    std::function<void(QWidget *)> importCourtExport;
};

// "/hesap", "/ofis", "/profile" and "/hesap-sil".
void registerAccountRoutes(RouteRegistry &routes, AccountRouteHooks hooks);

} // namespace kovnel

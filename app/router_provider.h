#pragma once

#include "app/core/provider.h"
#include "app/routing/router.h"

#include <memory>

namespace kovnel {

// The one router of the container, with every route of the program.
extern const Provider<std::shared_ptr<Router>> routerProvider;

// Every route of the program, from the features' registration calls (route_table.cpp).
std::vector<RouteDef> routeTable(ProviderContainer &container);

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/routing/router.h"

#include <memory>

namespace kovnel {

// The one router of the container, with every route of the program.
extern const Provider<std::shared_ptr<Router>> routerProvider;

// The routes in table order; pages not built yet are plain titled pages.
std::vector<RouteDef> routeTable(ProviderContainer &container);

} // namespace kovnel

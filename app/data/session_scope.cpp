/*
 * Holds a constant provider whose dependents are dropped on reset; a null container is ignored.
 */
#include "app/data/session_scope.h"

namespace kovnel {

const Provider<int> sessionScopeProvider{"sessionScope", [](Ref) { return 0; }};

void resetSessionScope(ProviderContainer *container, bool fetchShown)
{
    if (container)
        container->resetDependents(sessionScopeProvider, fetchShown);
}

} // namespace kovnel

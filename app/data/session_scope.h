#pragma once

#include "app/core/provider.h"

namespace kovnel {

// The signed-in session that server data belongs to. Every provider holding the server's data
// is built on it (through the repositories); signing in or out resets it, which drops all of
// that data at once, so that nothing one user saw reaches the next.
extern const Provider<int> sessionScopeProvider;

// Drops the data of the session that ends. `fetchShown`: whatever is on screen fetches afresh
// at once (at sign-in); otherwise each value is fetched on its next read only (at sign-out, when
// nothing may be fetched without a session).
void resetSessionScope(ProviderContainer *container, bool fetchShown);

// The builder of a choice the user makes on the screens (a search, a filter, the open tab or
// conversation): it is built on the session, so every sign-in and sign-out returns it to
// `initial()` and the next user does not start from the last one's choices.
template<typename Initial>
auto sessionChoice(Initial initial)
{
    return [initial](Ref ref) {
        ref.watch(sessionScopeProvider);
        return initial();
    };
}

} // namespace kovnel

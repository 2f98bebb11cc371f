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

} // namespace kovnel

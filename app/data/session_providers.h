#pragma once

// The session's foundation: the stores, the server client, the connection state, sign-in and
// the preferences. Everything that reads the server is built on apiClientProvider.

#include "app/core/local_notifications.h"
#include "app/core/provider.h"
#include "app/data/api/api_client.h"
#include "app/data/api/session_store.h"
#include "app/data/session_scope.h"
#include "app/data/auth_controller.h"
#include "app/data/auth_repository.h"
#include "app/data/offline/offline_store.h"
#include "app/data/offline_controller.h"
#include "app/data/preference_controllers.h"

#include <memory>

namespace kovnel {

// Given by start-up; without them every provider built on them fails with these messages.
extern const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider;
extern const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider;
// Whether the offline store survives the program (false: the memory fallback); start-up gives it.
extern const Provider<bool> offlineStorePersistentProvider;

// The shared server client, rebuilt (and the old one retired) when invalidated.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

extern const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider;
extern const ControllerProvider<OfflineController> offlineProvider;

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
extern const ControllerProvider<AuthController> authControllerProvider;

// The desktop-notification helper, one for the run; given by start-up.
extern const Provider<std::shared_ptr<LocalNotifications>> localNotificationsProvider;
extern const ControllerProvider<ThemeModeController> themeModeProvider;
extern const ControllerProvider<PushEnabledController> pushEnabledProvider;

// The builder of a repository provider: the repository over the current server client, built
// again when the client is. Every server read goes through a repository, so everything built on
// one belongs to the session (and goes with it).
template<typename Repo>
std::shared_ptr<Repo> repositoryOver(Ref ref)
{
    ref.watch(sessionScopeProvider);
    return std::make_shared<Repo>(ref.watch(apiClientProvider));
}

// Everything one user's session fetched: used at every transition to signed out, so that
// nothing of one user's data is shown to the next.
void forgetServerData(ProviderContainer &c);

} // namespace kovnel

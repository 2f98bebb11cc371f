#pragma once

#include "app/core/provider.h"
#include "app/data/api/api_client.h"
#include "app/data/offline/offline_store.h"
#include "app/data/offline_controller.h"
#include "app/data/api/session_store.h"
#include "app/data/auth_controller.h"
#include "app/data/auth_repository.h"
#include "app/data/preference_controllers.h"

class QObject;

#include <memory>

namespace kovnel {

// Given by start-up; without them every provider built on them fails with these messages.
extern const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider;
extern const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider;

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

// Removes the private copies of opened documents (sign-out, another user).
void forgetPrivateCopies(Ref ref);

} // namespace kovnel

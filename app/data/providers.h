#pragma once

#include "app/core/provider.h"
#include "app/data/api/api_client.h"
#include "app/data/offline/offline_store.h"
#include "app/data/offline_controller.h"
#include "app/data/api/session_store.h"

#include <memory>

namespace kovnel {

// Given by start-up; without them every provider built on them fails with these messages.
extern const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider;
extern const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider;

// The shared server client, rebuilt (and the old one retired) when invalidated.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

extern const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider;
extern const ControllerProvider<OfflineController> offlineProvider;

} // namespace kovnel

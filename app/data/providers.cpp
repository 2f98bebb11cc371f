/*
 * Wires the server client, the outbox replay and the connection controller to the two stores,
 * which throw until start-up supplies them. The client and the replay watch what they are built on
 * and so follow its changes. Connection reports travel the other way, from the client's callback
 * to the controller.
 */
#include "app/data/providers.h"

namespace kovnel {

const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider{
    "sessionStore", [](Ref) -> std::shared_ptr<SessionStore> {
        throw AppError(QStringLiteral("SessionStore main() içinde sağlanmalı."));
    }};

const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider{
    "offlineStore", [](Ref) -> std::shared_ptr<OfflineStore> {
        throw AppError(QStringLiteral("offlineStoreProvider main() içinde kurulmalı."));
    }};

namespace {
// Completes at once; it fills the callback that the ApiClient constructor takes.
QCoro::Task<> noExpiryHandler() { co_return; }
} // namespace

const Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClient", [](Ref ref) {
        auto session = ref.watch(sessionStoreProvider);
        auto offline = ref.watch(offlineStoreProvider);
        ApiClientOptions options;
        options.offline = offline;
        // Looked up when it fires, not watched: the client must not depend on the
        // connection state it reports.
        options.onConnectionChanged = [ref](bool online) {
            // Once the container is gone there is no controller to tell, so the report is dropped.
            if (ref.container())
                ref.read(offlineProvider)->reportConnection(online);
        };
        auto client = std::make_shared<ApiClient>(session, [] { return noExpiryHandler(); }, options);
        // The lambda shares ownership, so the client still exists when retire() is called.
        ref.onDispose([client] { client->retire(); });
        return client;
    }};

const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider{
    "offlineSync", [](Ref ref) {
        return std::make_shared<OfflineSync>(ref.watch(offlineStoreProvider), ref.watch(apiClientProvider));
    }};

const ControllerProvider<OfflineController> offlineProvider{
    "offline", [](Ref ref) { return std::make_shared<OfflineController>(ref); }};

} // namespace kovnel

#include "app/data/session_providers.h"

#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/data/work_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider{
    "sessionStore", [](Ref) -> std::shared_ptr<SessionStore> {
        throw AppError(QStringLiteral("SessionStore main() içinde sağlanmalı."));
    }};

const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider{
    "offlineStore", [](Ref) -> std::shared_ptr<OfflineStore> {
        throw AppError(QStringLiteral("offlineStoreProvider main() içinde kurulmalı."));
    }};

const Provider<bool> offlineStorePersistentProvider{"offlineStorePersistent", [](Ref) { return true; }};

namespace {

// Runs when a token renewal is refused: the sign-in controller the container holds at that
// moment signs the user out.
QCoro::Task<> expireSession(Ref ref)
{
    if (!ref.container())
        co_return;
    auto auth = ref.read(authControllerProvider);
    co_await auth->handleExpiredSession();
}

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
            if (ref.container())
                ref.read(offlineProvider)->reportConnection(online);
        };
        auto client = std::make_shared<ApiClient>(session, [ref] { return expireSession(ref); }, options);
        ref.onDispose([client] { client->retire(); });
        return client;
    }};

const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider{
    "offlineSync", [](Ref ref) {
        return std::make_shared<OfflineSync>(ref.watch(offlineStoreProvider), ref.watch(apiClientProvider));
    }};

const ControllerProvider<OfflineController> offlineProvider{
    "offline", [](Ref ref) { return std::make_shared<OfflineController>(ref); }};

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepository", [](Ref ref) { return std::make_shared<AuthRepository>(ref.watch(apiClientProvider)); }};

const ControllerProvider<AuthController> authControllerProvider{
    "authController", [](Ref ref) { return std::make_shared<AuthController>(ref); }};

const Provider<std::shared_ptr<LocalNotifications>> localNotificationsProvider{
    "localNotifications", [](Ref) -> std::shared_ptr<LocalNotifications> {
        throw AppError(QStringLiteral("LocalNotifications main() içinde sağlanmalı."));
    }};

const ControllerProvider<ThemeModeController> themeModeProvider{
    "themeMode", [](Ref ref) { return std::make_shared<ThemeModeController>(ref); }};

const ControllerProvider<PushEnabledController> pushEnabledProvider{
    "pushEnabled", [](Ref ref) { return std::make_shared<PushEnabledController>(ref); }};

void forgetServerData(ProviderContainer &c)
{
    // Everything built on the session, quietly: pages still being taken down must not fetch
    // again without a token. Then a fresh client for whoever signs in next.
    resetSessionScope(&c, false);
    c.invalidate(apiClientProvider);
}

} // namespace kovnel

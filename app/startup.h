#pragma once

#include "app/core/clock.h"
#include "app/core/local_notifications.h"
#include "app/core/preference_store.h"
#include "app/core/secret_store.h"
#include "app/data/offline/offline_store.h"
#include "app/data/api/session_store.h"

#include <QCoroTask>
#include <memory>

namespace kovnel {

// What the host hands to start-up: the platform's stores, its desktop notifications and where the
// data folder is.
struct StartupSeams {
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<PreferenceStore> preferences;
    QString dataFolder; // empty: the application-support folder
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<LocalNotifications> notifications;
};

struct OpenedStores {
    std::shared_ptr<SessionStore> session;
    std::shared_ptr<OfflineStore> offline;
    bool offlinePersistent = false; // false: the memory fallback, gone at exit
    QString setAside;               // where a damaged database was moved; empty when none
};

// Builds the session store and opens "ofis_cevrimdisi.db"; a damaged file is moved aside (never
// deleted) and a fresh one started. When no database can be used, says so on the console and
// runs with the memory store instead. Never throws for a database failure.
QCoro::Task<OpenedStores> openStores(StartupSeams seams);

} // namespace kovnel

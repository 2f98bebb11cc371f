#include "app/startup.h"

#include "app/core/app_error.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/offline/sqlite_offline_store.h"

#include <QDebug>

namespace kovnel {

QCoro::Task<OpenedStores> openStores(StartupSeams seams)
{
    OpenedStores out;
    out.session = std::make_shared<SessionStore>(seams.secrets, seams.preferences);
    auto fallback = std::make_shared<MemoryOfflineStore>(seams.clock);
    std::exception_ptr failure;
    try {
        auto sqlite = std::make_shared<SqliteOfflineStore>(QStringLiteral("ofis_cevrimdisi.db"), seams.dataFolder,
                                                           seams.clock);
        co_await sqlite->open();
        out.offline = sqlite;
        out.offlinePersistent = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qWarning().noquote() << QStringLiteral("Çevrimdışı deposu açılamadı, bellek kullanılacak: ") +
                                    describeException(failure);
        out.offline = fallback;
    }
    co_return out;
}

} // namespace kovnel

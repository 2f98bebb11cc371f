// kovnel-outbox-replayer: the program's own outbox replay in a process of its own, so that tests
// and benchmarks can start several at once on one store, kill them, or run them on a full disk.
//
//   kovnel-outbox-replayer FOLDER fill N           queue N comments (POST /api/test/kuyruk/<k>)
//   kovnel-outbox-replayer FOLDER replay URL TOKEN  replay the outbox of FOLDER against URL
//
// Prints one line "gonderilen=S reddedilen=F kalan=R cevrimdisi=0|1 sorun=0|1" after a replay.
// Exit codes: 0 done, 2 wrong arguments, 3 the store could not be opened, 4 the replay failed.
#include "app/data/api/session_store.h"
#include "app/data/offline/sqlite_offline_store.h"
#include "app/data/offline_controller.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kovnel;
using namespace kovnel::test;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString folder = args[1];
    const QString mode = args[2];
    auto store = std::make_shared<SqliteOfflineStore>(QStringLiteral("ofis_cevrimdisi.db"), folder);
    try {
        runTask(store->open());
    } catch (const OfflineStoreError &e) {
        std::fprintf(stderr, "depo açılamadı: %s\n", qPrintable(e.message()));
        return 3;
    }
    try {
        if (mode == u"fill") {
            const int n = args[3].toInt();
            for (int k = 1; k <= n; ++k)
                runTask(store->enqueue(QStringLiteral("{\"sira\":%1}").arg(k), QStringLiteral("Yorum: %1").arg(k),
                                       QStringLiteral("POST"), QStringLiteral("/api/test/kuyruk/%1").arg(k)));
            return 0;
        }
        if (mode != u"replay" || args.size() < 5)
            return 2;
        auto secrets = std::make_shared<MemorySecretStore>();
        secrets->items.insert(SessionStore::kAccessToken, args[4]);
        auto session = std::make_shared<SessionStore>(secrets, std::make_shared<MemoryPreferenceStore>());
        ApiClientOptions options;
        options.baseUrl = args[3];
        auto client = std::make_shared<ApiClient>(
            session, []() -> QCoro::Task<> { co_return; }, options);
        auto sync = std::make_shared<OfflineSync>(store, client);
        const SyncResult r = runTask(sync->flush(), std::chrono::minutes(10));
        std::printf("gonderilen=%d reddedilen=%d kalan=%d cevrimdisi=%d sorun=%d\n", r.sent, r.failed, r.remaining,
                    int(r.offline), int(r.storeProblem.has_value()));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gönderim başarısız: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "gönderim başarısız\n");
    }
    return 4;
}

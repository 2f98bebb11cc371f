/*
 * Opens the stores a session starts with, trying the SQLite database first and falling back to
 * memory. openStores() makes at most two attempts: a file reported corrupt on the first is renamed
 * by moveAside() and the second starts at the same path, while another kind of failure ends the
 * loop. The outcome travels in OpenedStores, whose setAside can be filled even when the database
 * opened.
 */
#include "app/startup.h"

#include "app/core/app_error.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/offline/sqlite_offline_store.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Renames the file and its side files to "<name>.bozuk-<time>"; answers the new name of the
// file, empty when it could not be moved.
QString moveAside(const QString &path, const QDateTime &now)
{
    const QString target = path + u".bozuk-"_s + now.toString(u"yyyyMMdd-HHmmss"_s);
    if (QFileInfo::exists(target) || !QFile::rename(path, target))
        return {};
    // SQLite finds its side files by the database's name, so they move along; a -wal left behind
    // would lie beside the fresh database.
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s})
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, target + suffix);
    return target;
}

} // namespace

QCoro::Task<OpenedStores> openStores(StartupSeams seams)
{
    OpenedStores out;
    out.session = std::make_shared<SessionStore>(seams.secrets, seams.preferences);
    auto fallback = std::make_shared<MemoryOfflineStore>(seams.clock);
    std::exception_ptr failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        failure = nullptr;
        bool corrupt = false;
        auto sqlite = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, seams.dataFolder, seams.clock);
        try {
            co_await sqlite->open();
            out.offline = sqlite;
            out.offlinePersistent = true;
        } catch (const OfflineStoreCorrupt &) {
            failure = std::current_exception();
            corrupt = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure || !corrupt || attempt > 0)
            break;
        const QString path = sqlite->filePath();
        // The path had to be read first. This drops the reference held here before the file is
        // renamed.
        sqlite.reset();
        out.setAside = moveAside(path, seams.clock->now());
        if (out.setAside.isEmpty())
            break;
        qWarning().noquote() << u"Çevrimdışı deposu bozuk, kenara alındı: "_s + out.setAside + u" ("_s +
                                    describeException(failure) + u")"_s;
    }
    // Set only when the last attempt failed; offlinePersistent is then still false.
    if (failure) {
        qWarning().noquote() << QStringLiteral("Çevrimdışı deposu açılamadı, bellek kullanılacak: ") +
                                    describeException(failure);
        out.offline = fallback;
    }
    co_return out;
}

} // namespace kovnel

#include "app/data/offline/sqlite_offline_store.h"

#include "app/core/json.h"

#include <QCoroFuture>
#include <QDir>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace kovnel {

namespace detail {

// Owned jointly by the store and the jobs in flight; touched only on the worker thread.
struct SqliteConnection {
    QString path;
    sqlite3 *db = nullptr;
    int lockFd = -1; // "-kilit", locked while the store lives
    int sentFd = -1; // "-gonderildi", once made

    ~SqliteConnection()
    {
        if (db)
            sqlite3_close_v2(db);
        if (sentFd >= 0)
            ::close(sentFd);
        // last: nobody else opens the file before it is closed
        if (lockFd >= 0)
            ::close(lockFd);
    }
};

} // namespace detail

namespace {

using detail::SqliteConnection;

bool damaged(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

[[noreturn]] void raise(int rc, const QString &message)
{
    if (damaged(rc))
        throw OfflineStoreCorrupt(message);
    throw OfflineStoreError(message);
}

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("veritabanı yok");
    raise(db ? sqlite3_errcode(db) : SQLITE_ERROR, QString::fromUtf8(what) + QStringLiteral(": ") + detail);
}

void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString detail = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        raise(rc, QStringLiteral("SQL çalıştırılamadı: ") + detail);
    }
}

// A prepared statement that finalises itself; binds and steps with error checks.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db, "SQL hazırlanamadı");
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int i, const QString &s)
    {
        const QByteArray b = s.toUtf8();
        check(sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT));
    }
    void bind(int i, const std::optional<QString> &s)
    {
        if (s)
            bind(i, *s);
        else
            check(sqlite3_bind_null(m_stmt, i));
    }
    void bind(int i, qint64 v) { check(sqlite3_bind_int64(m_stmt, i, v)); }

    // true while there is a row
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, "SQL adımı başarısız");
    }

    void reset() { sqlite3_reset(m_stmt); }
    int type(int col) const { return sqlite3_column_type(m_stmt, col); }
    qint64 integer(int col, const char *name) const
    {
        if (type(col) != SQLITE_INTEGER)
            throw OfflineStoreError(QStringLiteral("Beklenmeyen sütun türü: ") + QString::fromUtf8(name));
        return sqlite3_column_int64(m_stmt, col);
    }
    QString text(int col, const char *name) const
    {
        if (type(col) != SQLITE_TEXT)
            throw OfflineStoreError(QStringLiteral("Beklenmeyen sütun türü: ") + QString::fromUtf8(name));
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }
    std::optional<QString> optText(int col, const char *name) const
    {
        if (type(col) == SQLITE_NULL)
            return std::nullopt;
        return text(col, name);
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, "SQL bağlanamadı");
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// SQLite opens much that it cannot use: a file without write permission (read-only, quietly),
// one whose later pages are garbage, another program's database. Every write would then fail
// long after start-up chose this store; proving it here lets start-up use the memory store.
void proveUsable(sqlite3 *db)
{
    if (sqlite3_db_readonly(db, "main") != 0)
        throw OfflineStoreError(QStringLiteral("Veritabanı yalnızca okunabilir."));
    // Preparing the statements the store runs checks that both tables have their columns.
    try {
        const Statement cache(db, "SELECT anahtar, govde, kayit_zamani FROM onbellek LIMIT 0");
        const Statement outbox(db, "SELECT id, yontem, yol, govde, etiket, olusturma, deneme, son_hata "
                                   "FROM giden_kuyrugu LIMIT 0");
    } catch (const OfflineStoreCorrupt &) {
        throw;
    } catch (const OfflineStoreError &e) {
        // A missing table or column, not a busy or failing disk: only such a file is set aside.
        if (sqlite3_errcode(db) == SQLITE_ERROR)
            throw OfflineStoreCorrupt(e.message());
        throw;
    }
    {
        Statement s(db, "PRAGMA quick_check(1)");
        const QString result = s.step() ? s.text(0, "quick_check") : QString();
        if (result != u"ok")
            throw OfflineStoreCorrupt(QStringLiteral("Veritabanı bozuk: ") + result);
    }
    // A committed write that needs a new page: a rolled-back one never reaches the disk, so it
    // passed on a full disk whose every later write then failed.
    exec(db, "BEGIN IMMEDIATE");
    try {
        exec(db, "CREATE TABLE kovnel_yoklama (x)");
        exec(db, "DROP TABLE kovnel_yoklama");
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Group and others lose every right; the owner keeps what it had.
void keepPrivate(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), st.st_mode & 0700);
}

// A store once refused as read-only leaves its "-wal" and "-shm" with the file's rights (SQLite
// gives them the database's mode); once the user made the file writable again they would still
// keep it unusable. Only files of a writable database are touched.
void recoverSideFiles(const QByteArray &path)
{
    if (::access(path.constData(), W_OK) != 0)
        return;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QByteArray side = path + suffix;
        struct stat st;
        if (::lstat(side.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(side.constData(), W_OK) == 0)
            continue;
        if (::chmod(side.constData(), 0600) == 0 && ::access(side.constData(), W_OK) == 0)
            continue;
        // The shared-memory index is rebuilt from the log; an empty log holds nothing.
        if (qstrcmp(suffix, "-shm") == 0 || st.st_size == 0)
            ::unlink(side.constData());
    }
}

// Another process with this store open (a second copy of the program) would replay the same
// outbox beside this one and send every entry twice. flock: the kernel drops it with the process,
// so a killed program leaves no stale lock.
void lockStore(SqliteConnection &c, const QByteArray &path)
{
    if (c.lockFd >= 0)
        return;
    const QByteArray lockPath = path + "-kilit";
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw OfflineStoreError(QStringLiteral("Kilit dosyası açılamadı: ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw OfflineStoreError(QStringLiteral("Çevrimdışı deposu başka bir Kovnel tarafından kullanılıyor."));
    }
    c.lockFd = fd;
}

constexpr qint64 kSentBytes = SqliteOfflineStore::kSentSlots * 2 * qint64(sizeof(qint64));

// Makes the sent-file while there is room: written out in full, since a file merely sized has
// holes that need room at the first write into them. false: it cannot be made now.
bool openSentFile(SqliteConnection &c)
{
    if (c.sentFd >= 0)
        return true;
    const QByteArray file = QFile::encodeName(c.path) + "-gonderildi";
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size != kSentBytes) {
        const QByteArray zeros(kSentBytes, '\0');
        ok = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, zeros.constData(), size_t(kSentBytes), 0) == kSentBytes &&
             ::fsync(fd) == 0;
        if (!ok)
            ::unlink(file.constData());
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    c.sentFd = fd;
    return true;
}

struct SentMark {
    int slot = 0;
    qint64 id = 0;
    qint64 created = 0; // the row's olusturma: ids start again in a database made anew
};

std::vector<SentMark> readSentMarks(SqliteConnection &c, int *freeSlot = nullptr)
{
    std::vector<SentMark> out;
    if (freeSlot)
        *freeSlot = -1;
    if (!openSentFile(c))
        return out;
    std::vector<qint64> words(size_t(SqliteOfflineStore::kSentSlots) * 2);
    if (::pread(c.sentFd, words.data(), size_t(kSentBytes), 0) != kSentBytes)
        return out;
    for (int slot = 0; slot < SqliteOfflineStore::kSentSlots; ++slot) {
        const qint64 id = words[size_t(slot) * 2];
        if (id != 0)
            out.push_back({slot, id, words[size_t(slot) * 2 + 1]});
        else if (freeSlot && *freeSlot < 0)
            *freeSlot = slot;
    }
    return out;
}

// Overwrites a slot: needs no new room on the disk. Durable before it answers true.
bool writeSentSlot(SqliteConnection &c, int slot, qint64 id, qint64 created)
{
    const qint64 words[2] = {id, created};
    return ::pwrite(c.sentFd, words, sizeof words, off_t(slot) * off_t(sizeof words)) == qint64(sizeof words) &&
           ::fdatasync(c.sentFd) == 0;
}

bool markSent(SqliteConnection &c, qint64 id, qint64 created)
{
    int freeSlot = -1;
    for (const SentMark &m : readSentMarks(c, &freeSlot))
        if (m.id == id && m.created == created)
            return true;
    return freeSlot >= 0 && writeSentSlot(c, freeSlot, id, created);
}

void ensureOpen(SqliteConnection &c)
{
    if (c.db)
        return;
    const QFileInfo info(c.path);
    if (!QDir().mkpath(info.absolutePath()))
        throw OfflineStoreError(QStringLiteral("Klasör oluşturulamadı: ") + info.absolutePath());
    // The office's clients and cases are in this file: no other local user reads it.
    keepPrivate(QFile::encodeName(info.absolutePath()));
    const QByteArray path = QFile::encodeName(c.path);
    // SQLite would quietly open a read-only file read-only and leave read-only side files.
    if (::access(path.constData(), F_OK) == 0 && ::access(path.constData(), W_OK) != 0)
        throw OfflineStoreError(QStringLiteral("Veritabanı yalnızca okunabilir."));
    lockStore(c, path);
    recoverSideFiles(path);
    // Created here so that it is private from the first byte; SQLite gives its side files the
    // same rights.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    for (const char *suffix : {"", "-wal", "-shm"})
        keepPrivate(path + suffix);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("açılamadı");
        sqlite3_close_v2(db);
        raise(rc, QStringLiteral("Veritabanı açılamadı: ") + detail);
    }
    try {
        sqlite3_busy_timeout(db, 5000);
        // Reading the version touches the file, so a file that is not a database fails here.
        int version = 0;
        {
            Statement s(db, "PRAGMA user_version");
            if (s.step())
                version = int(s.integer(0, "user_version"));
        }
        if (version == 0) {
            // A new file has no objects yet; another program's database is not taken over.
            Statement s(db, "SELECT COUNT(*) FROM sqlite_master");
            if (s.step() && s.integer(0, "COUNT") != 0)
                throw OfflineStoreCorrupt(QStringLiteral("Veritabanı bu programın değil."));
        }
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=NORMAL");
        // What a sign-out deletes is overwritten, not left in free pages for anyone to read.
        exec(db, "PRAGMA secure_delete=ON");
        if (version == 0) {
            exec(db, "BEGIN");
            exec(db, "CREATE TABLE onbellek (anahtar TEXT PRIMARY KEY, govde TEXT NOT NULL, kayit_zamani INTEGER NOT NULL)");
            exec(db, "CREATE TABLE giden_kuyrugu (id INTEGER PRIMARY KEY AUTOINCREMENT, yontem TEXT NOT NULL, "
                     "yol TEXT NOT NULL, govde TEXT, etiket TEXT NOT NULL, olusturma INTEGER NOT NULL, "
                     "deneme INTEGER NOT NULL DEFAULT 0, son_hata TEXT)");
            exec(db, "CREATE INDEX ix_onbellek_zaman ON onbellek(kayit_zamani)");
            exec(db, "PRAGMA user_version = 1");
            exec(db, "COMMIT");
        }
        proveUsable(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    c.db = db;
    // made now, while there is room; a replay without it sends nothing (readyToSend)
    openSentFile(c);
}

// Carries a job's result or its failure back from the worker: QtConcurrent would turn a
// plain exception into QUnhandledException and lose its text.
struct Failure {
    QString message;
    bool corrupt = false;
};
template<typename R>
using Outcome = std::variant<std::conditional_t<std::is_void_v<R>, std::monostate, R>, Failure>;

// Runs fn(db) on the worker. Deliberately not a coroutine, so that callers may hand it a
// closure written in place: inside a co_await expression g++ 12 destroys such a closure
// twice (app/core/async.h).
template<typename R, typename Fn>
QFuture<Outcome<R>> submit(QThreadPool *pool, std::shared_ptr<SqliteConnection> conn, Fn fn)
{
    return QtConcurrent::run(pool, [conn, fn]() -> Outcome<R> {
        try {
            ensureOpen(*conn);
            // jobs that need more than the database take the connection
            auto call = [&] {
                if constexpr (std::is_invocable_v<Fn, SqliteConnection &>)
                    return fn(*conn);
                else
                    return fn(conn->db);
            };
            if constexpr (std::is_void_v<R>) {
                call();
                return std::monostate{};
            } else {
                return call();
            }
        } catch (const OfflineStoreCorrupt &e) {
            return Failure{e.message(), true};
        } catch (const AppError &e) {
            return Failure{e.message()};
        } catch (const std::exception &e) {
            return Failure{QString::fromUtf8(e.what())};
        }
    });
}

template<typename R>
R unwrap(Outcome<R> out)
{
    if (out.index() == 1) {
        const Failure &f = std::get<1>(out);
        if (f.corrupt)
            throw OfflineStoreCorrupt(f.message);
        throw OfflineStoreError(f.message);
    }
    if constexpr (!std::is_void_v<R>)
        return std::move(std::get<0>(out));
}

QDateTime fromMs(qint64 ms) { return inLocalZone(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); }

} // namespace

SqliteOfflineStore::SqliteOfflineStore(QString fileName, QString folder, std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock)), m_db(std::make_shared<SqliteConnection>())
{
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_db->path = folder + u'/' + fileName;
    m_worker.setMaxThreadCount(1);
}

SqliteOfflineStore::~SqliteOfflineStore() { m_worker.waitForDone(); }

QString SqliteOfflineStore::filePath() const { return m_db->path; }

QCoro::Task<> SqliteOfflineStore::open()
{
    auto job = submit<void>(&m_worker, m_db, [](sqlite3 *) {});
    unwrap<void>(co_await job);
}

QCoro::Task<> SqliteOfflineStore::saveResponse(QString key, QString body)
{
    const qint64 now = m_clock->now().toMSecsSinceEpoch();
    auto job = submit<void>(&m_worker, m_db, [key, body, now](sqlite3 *db) {
        Statement s(db, "INSERT OR REPLACE INTO onbellek (anahtar, govde, kayit_zamani) VALUES (?, ?, ?)");
        s.bind(1, key);
        s.bind(2, body);
        s.bind(3, now);
        s.step();
    });
    unwrap<void>(co_await job);
    // Pruning on every save would cost a count each time; ten-second marks keep the table
    // near its limit at a fraction of the cost.
    if (m_clock->now().time().second() % 10 == 0)
        co_await prune();
}

QCoro::Task<> SqliteOfflineStore::prune()
{
    auto job = submit<void>(&m_worker, m_db, [](sqlite3 *db) {
        qint64 count = 0;
        {
            Statement s(db, "SELECT COUNT(*) FROM onbellek");
            if (s.step())
                count = s.integer(0, "COUNT");
        }
        if (count <= kCacheLimit)
            return;
        Statement del(db, "DELETE FROM onbellek WHERE rowid IN "
                          "(SELECT rowid FROM onbellek ORDER BY kayit_zamani ASC LIMIT ?)");
        del.bind(1, count - kCacheLimit);
        del.step();
    });
    unwrap<void>(co_await job);
}

QCoro::Task<std::optional<CachedResponse>> SqliteOfflineStore::readResponse(QString key)
{
    auto job = submit<std::optional<CachedResponse>>(
        &m_worker, m_db, [key](sqlite3 *db) -> std::optional<CachedResponse> {
            Statement s(db, "SELECT govde, kayit_zamani FROM onbellek WHERE anahtar = ? LIMIT 1");
            s.bind(1, key);
            if (!s.step())
                return std::nullopt;
            s.integer(1, "kayit_zamani");
            return CachedResponse{s.text(0, "govde")};
        });
    co_return unwrap<std::optional<CachedResponse>>(co_await job);
}

// The log keeps copies of every page written until it is checkpointed; after a clearing nothing
// of the signed-out office may stay behind in it.
void truncateLog(sqlite3 *db)
{
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

QCoro::Task<> SqliteOfflineStore::clearResponses()
{
    auto job = submit<void>(&m_worker, m_db, [](sqlite3 *db) {
        exec(db, "DELETE FROM onbellek");
        truncateLog(db);
    });
    unwrap<void>(co_await job);
}

QCoro::Task<OutboxEntry> SqliteOfflineStore::enqueue(std::optional<QString> body, QString label, QString method,
                                                     QString path)
{
    OutboxEntry e;
    e.yontem = method;
    e.yol = path;
    e.govde = body;
    e.etiket = label;
    const qint64 now = m_clock->now().toMSecsSinceEpoch();
    e.olusturma = fromMs(now);
    auto job = submit<qint64>(&m_worker, m_db, [e, now](sqlite3 *db) -> qint64 {
        Statement s(db, "INSERT INTO giden_kuyrugu (yontem, yol, govde, etiket, olusturma, deneme) VALUES (?, ?, ?, ?, ?, 0)");
        s.bind(1, e.yontem);
        s.bind(2, e.yol);
        s.bind(3, e.govde);
        s.bind(4, e.etiket);
        s.bind(5, now);
        s.step();
        return sqlite3_last_insert_rowid(db);
    });
    e.id = unwrap<qint64>(co_await job);
    co_return e;
}

namespace {

// Deletes what the server took but an earlier removal could not: the ids of this run and those
// of the sent-file. Answers the ids whose rows are still there.
QSet<qint64> retryRemovals(SqliteConnection &c, const QSet<qint64> &ids)
{
    sqlite3 *db = c.db;
    QSet<qint64> left;
    for (const qint64 id : ids) {
        try {
            Statement s(db, "DELETE FROM giden_kuyrugu WHERE id = ?");
            s.bind(1, id);
            s.step();
        } catch (const OfflineStoreError &) {
            left.insert(id);
        }
    }
    for (const SentMark &m : readSentMarks(c)) {
        bool gone = false;
        try {
            Statement s(db, "DELETE FROM giden_kuyrugu WHERE id = ? AND olusturma = ?");
            s.bind(1, m.id);
            s.bind(2, m.created);
            s.step();
            gone = true;
        } catch (const OfflineStoreError &) {
            // Still no room; a mark whose row is not there (a database made anew) is dropped.
            Statement s(db, "SELECT 1 FROM giden_kuyrugu WHERE id = ? AND olusturma = ?");
            s.bind(1, m.id);
            s.bind(2, m.created);
            gone = !s.step();
            if (!gone)
                left.insert(m.id);
        }
        if (gone)
            writeSentSlot(c, m.slot, 0, 0);
    }
    return left;
}

} // namespace

QCoro::Task<std::vector<OutboxEntry>> SqliteOfflineStore::pending()
{
    const QSet<qint64> undeleted = m_undeleted;
    auto job = submit<std::pair<std::vector<OutboxEntry>, QSet<qint64>>>(&m_worker, m_db, [undeleted](SqliteConnection &c) {
        const QSet<qint64> left = retryRemovals(c, undeleted);
        sqlite3 *db = c.db;
        std::vector<OutboxEntry> out;
        Statement s(db, "SELECT id, yontem, yol, govde, etiket, olusturma, deneme, son_hata FROM giden_kuyrugu ORDER BY id ASC");
        while (s.step()) {
            OutboxEntry e;
            e.id = s.integer(0, "id");
            e.yontem = s.text(1, "yontem");
            e.yol = s.text(2, "yol");
            e.govde = s.optText(3, "govde");
            e.etiket = s.text(4, "etiket");
            e.olusturma = fromMs(s.integer(5, "olusturma"));
            e.deneme = s.type(6) == SQLITE_NULL ? 0 : int(s.integer(6, "deneme"));
            s.optText(7, "son_hata");
            if (!left.contains(e.id))
                out.push_back(std::move(e));
        }
        return std::make_pair(std::move(out), left);
    });
    std::pair<std::vector<OutboxEntry>, QSet<qint64>> out =
        unwrap<std::pair<std::vector<OutboxEntry>, QSet<qint64>>>(co_await job);
    m_undeleted.subtract(QSet<qint64>(undeleted).subtract(out.second));
    std::vector<OutboxEntry> entries = std::move(out.first);
    co_return entries;
}

QCoro::Task<int> SqliteOfflineStore::pendingCount()
{
    const QSet<qint64> undeleted = m_undeleted;
    auto job = submit<std::pair<int, QSet<qint64>>>(&m_worker, m_db, [undeleted](SqliteConnection &c) {
        const QSet<qint64> left = retryRemovals(c, undeleted);
        sqlite3 *db = c.db;
        Statement s(db, "SELECT COUNT(*) AS sayi FROM giden_kuyrugu");
        int count = 0;
        if (s.step() && s.type(0) != SQLITE_NULL)
            count = int(s.integer(0, "sayi"));
        s.reset();
        int hidden = 0;
        for (const qint64 id : left) {
            Statement one(db, "SELECT 1 FROM giden_kuyrugu WHERE id = ?");
            one.bind(1, id);
            if (one.step())
                ++hidden;
        }
        return std::make_pair(count - hidden, left);
    });
    const std::pair<int, QSet<qint64>> out = unwrap<std::pair<int, QSet<qint64>>>(co_await job);
    m_undeleted.subtract(QSet<qint64>(undeleted).subtract(out.second));
    co_return out.first;
}

QCoro::Task<> SqliteOfflineStore::readyToSend()
{
    auto job = submit<void>(&m_worker, m_db, [](SqliteConnection &c) {
        int freeSlot = -1;
        readSentMarks(c, &freeSlot);
        if (freeSlot < 0)
            throw OfflineStoreError(QStringLiteral("Gönderilenleri kaydedecek yer yok."));
    });
    unwrap<void>(co_await job);
}

QCoro::Task<> SqliteOfflineStore::remove(qint64 id)
{
    auto job = submit<void>(&m_worker, m_db, [id](SqliteConnection &c) {
        try {
            Statement s(c.db, "DELETE FROM giden_kuyrugu WHERE id = ?");
            s.bind(1, id);
            s.step();
        } catch (const OfflineStoreError &) {
            // The row stays (no room): the sent-file keeps the entry from going out again after a
            // restart. Reading needs no room.
            try {
                Statement q(c.db, "SELECT olusturma FROM giden_kuyrugu WHERE id = ?");
                q.bind(1, id);
                if (q.step())
                    markSent(c, id, q.integer(0, "olusturma"));
            } catch (const OfflineStoreError &) {
            }
            throw;
        }
    });
    try {
        unwrap<void>(co_await job);
    } catch (const OfflineStoreError &) {
        // The caller removes what the server took: sending it again would double the change.
        m_undeleted.insert(id);
        throw;
    }
}

QCoro::Task<> SqliteOfflineStore::markFailed(qint64 id, QString error)
{
    auto job = submit<void>(&m_worker, m_db, [id, error](sqlite3 *db) {
        Statement s(db, "UPDATE giden_kuyrugu SET deneme = deneme + 1, son_hata = ? WHERE id = ?");
        s.bind(1, error);
        s.bind(2, id);
        s.step();
    });
    unwrap<void>(co_await job);
}

QCoro::Task<> SqliteOfflineStore::clearOutbox()
{
    auto job = submit<void>(&m_worker, m_db, [](SqliteConnection &c) {
        exec(c.db, "DELETE FROM giden_kuyrugu");
        truncateLog(c.db);
        for (const SentMark &m : readSentMarks(c))
            writeSentSlot(c, m.slot, 0, 0);
    });
    unwrap<void>(co_await job);
    m_undeleted.clear();
}

} // namespace kovnel

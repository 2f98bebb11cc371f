/*
 * Tests the two offline stores, which hold cached server answers and an outbox of requests waiting
 * to be sent. A parameterized suite runs the shared contract against both; the SQLite tests then
 * add what only a file can meet, such as pruning, restarts, damage, a full disk and file
 * permissions. The stores' calls return tasks, and runTask gives back their result or lets their
 * exception through. Time comes from a ManualClock that the tests set by hand. Several tests go
 * past the store to the database file, with a connection of their own or by its raw bytes.
 */
#include "app/data/offline/memory_offline_store.h"
#include "app/data/offline/sqlite_offline_store.h"
#include "tests/support/fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <functional>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Both stores keep the same contract; the differences have their own tests below.
class OfflineStoreContract : public ::testing::TestWithParam<bool> {
protected:
    // The clock has to exist before either store, as both are given it at construction. The
    // parameter picks the store: true for SQLite on a file in dir, opened here, false for the one
    // in memory.
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 1), QTime(9, 30, 1), Qt::LocalTime));
        if (GetParam()) {
            auto s = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
            runTask(s->open());
            store = s;
        } else {
            store = std::make_shared<MemoryOfflineStore>(clock);
        }
    }
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<OfflineStore> store;
};

TEST_P(OfflineStoreContract, CacheKeepsTheLatestAnswerPerKey)
{
    EXPECT_FALSE(runTask(store->readResponse(u"k"_s)).has_value());
    runTask(store->saveResponse(u"k"_s, uR"({"a":1})"_s));
    clock->advance(1000);
    runTask(store->saveResponse(u"k"_s, uR"({"a":"İş"})"_s));
    const auto cached = runTask(store->readResponse(u"k"_s));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->decode()["a"], "İş");
    runTask(store->clearResponses());
    EXPECT_FALSE(runTask(store->readResponse(u"k"_s)).has_value());
}

TEST_P(OfflineStoreContract, OutboxKeepsOrderCountsAndFailures)
{
    EXPECT_TRUE(runTask(store->pending()).empty());
    EXPECT_EQ(runTask(store->pendingCount()), 0);
    const auto a = runTask(store->enqueue(uR"({"text":"bir"})"_s, u"Yorum: bir"_s, u"POST"_s, u"/api/work/1/comments"_s));
    const auto b = runTask(store->enqueue(std::nullopt, u"Durum"_s, u"POST"_s, u"/api/work/2/status"_s));
    EXPECT_LT(a.id, b.id);
    EXPECT_EQ(a.olusturma, clock->now());
    EXPECT_EQ(a.deneme, 0);

    // Two failures raise the try count from 0 to 2 and leave the entry at its place in the queue.
    // An unknown id such as 9999 is passed over without an error and must not touch b.
    runTask(store->markFailed(a.id, u"reddedildi"_s));
    runTask(store->markFailed(a.id, u"reddedildi"_s));
    runTask(store->markFailed(9999, u"yok"_s));
    auto list = runTask(store->pending());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], a.copyWith(2));
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(runTask(store->pendingCount()), 2);

    runTask(store->remove(a.id));
    runTask(store->remove(12345));
    list = runTask(store->pending());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, b.id);

    // ids never come back, also after the outbox was emptied
    runTask(store->clearOutbox());
    EXPECT_EQ(runTask(store->pendingCount()), 0);
    const auto c = runTask(store->enqueue(std::nullopt, u"x"_s, u"POST"_s, u"/p"_s));
    // The outbox is empty here, yet the count goes on: with a as 1 and b as 2, c is 3. Were an id
    // handed out twice, a late remove or markFailed meant for the old entry would hit the new one.
    EXPECT_EQ(c.id, b.id + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, OfflineStoreContract, ::testing::Values(false, true),
                         [](const auto &p) { return p.param ? "Sqlite" : "Memory"; });

class SqliteStoreTest : public ::testing::Test {
protected:
    // Makes a new store on the same file and clock each time. The store holds the file as long as
    // the returned pointer lives, and a second one is refused meanwhile, so a test must drop the
    // first before it calls this again. Discarding the result leaves a closed file with the tables
    // in it.
    std::shared_ptr<SqliteOfflineStore> open()
    {
        auto s = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
        runTask(s->open());
        return s;
    }
    int rowCount()
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(dir.filePath(u"ofis_cevrimdisi.db"_s)).constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM onbellek", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 1), QTime(9, 0, 1)));
};

TEST_F(SqliteStoreTest, PrunesToTheNewest400OnlyOnTenSecondMarks)
{
    auto store = open();
    // The saves lie a minute apart, from 09:00:01 for i = 0 to 15:44:01 for i = 404, so the order
    // of age is the order of i. None falls on a multiple of ten seconds, so all 405 rows stay.
    for (int i = 0; i < 405; ++i) {
        // seconds 1..9 of successive minutes: never a pruning second
        clock->set(QDateTime(QDate(2025, 3, 1), QTime(9, 0, 1)).addSecs(qint64(i) * 60));
        runTask(store->saveResponse(u"anahtar-%1"_s.arg(i), u"{}"_s));
    }
    EXPECT_EQ(rowCount(), 405);

    clock->set(QDateTime(QDate(2025, 3, 2), QTime(10, 0, 21)));
    runTask(store->saveResponse(u"yeni-21"_s, u"{}"_s));
    EXPECT_EQ(rowCount(), 406);

    // This is 10:01:20. The extra minute makes the entry newer than yeni-21, and second 20 sets
    // the pruning off: the save brings the table to 407 rows, of which the newest 400 remain. The
    // seven oldest, anahtar-0 to anahtar-6, are gone.
    clock->set(QDateTime(QDate(2025, 3, 2), QTime(10, 0, 20)).addSecs(60));
    runTask(store->saveResponse(u"yeni-20"_s, u"{}"_s));
    EXPECT_EQ(rowCount(), 400);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(runTask(store->readResponse(u"anahtar-%1"_s.arg(i))).has_value()) << i;
    EXPECT_TRUE(runTask(store->readResponse(u"anahtar-7"_s)).has_value());
    EXPECT_TRUE(runTask(store->readResponse(u"yeni-20"_s)).has_value());
}

// The inner block ends the first store's life, so what the second one reads comes from the file.
// The clock does not move in between, which lets the stored creation time be compared with now().
TEST_F(SqliteStoreTest, SurvivesARestart)
{
    {
        auto store = open();
        runTask(store->saveResponse(u"k"_s, u"[1]"_s));
        runTask(store->enqueue(u"{}"_s, u"Zaman: 1 sa"_s, u"POST"_s, u"/api/work/3/time"_s));
    }
    auto again = open();
    EXPECT_EQ(runTask(again->readResponse(u"k"_s))->govde, u"[1]");
    const auto pending = runTask(again->pending());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].etiket, u"Zaman: 1 sa");
    EXPECT_EQ(pending[0].olusturma, clock->now());
}

namespace {

// Runs one or more statements with a connection of its own, creating the file if there is none. It
// returns void because ASSERT_EQ leaves the function with a bare return. The error text belongs to
// SQLite's allocator, hence sqlite3_free, which accepts null.
void sqlDo(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Makes a file unwritable even for root (whom permission bits do not stop); false when the
// file system cannot.
bool unwritable(const QString &path, bool on)
{
    QFile::setPermissions(path, on ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (::geteuid() != 0)
        return true;
    // A chattr that cannot be started gives -2 and one that fails a nonzero exit code, so both
    // report false.
    return QProcess::execute(u"chattr"_s, {on ? u"+i"_s : u"-i"_s, path}) == 0;
}

} // namespace

// SQLite opens these without complaint; the store must not, so that start-up uses the memory
// store instead of one whose every write fails.
TEST_F(SqliteStoreTest, FilesSqliteOpensButTheStoreCannotUseFailToOpen)
{
    const QString path = dir.filePath(u"ofis_cevrimdisi.db"_s);
    // Each row carries 1500 two-byte letters, about 3000 bytes, so 200 rows make roughly 600 kB
    // and spread over many pages. The clock stands at second 1, so none is pruned.
    auto fill = [&](SqliteOfflineStore &store, int from, int count) {
        for (int i = from; i < from + count; ++i)
            runTask(store.saveResponse(u"anahtar-%1"_s.arg(i), QString(1500, u'ş')));
    };
    struct Case {
        const char *ad;
        std::function<bool()> hazirla; // false: cannot be set up here
        std::function<void()> geriAl;
    };
    const Case durumlar[] = {
        {"a file without write permission",
         [&] {
             open();
             return unwritable(path, true);
         },
         [&] { unwritable(path, false); }},
        {"a file whose later pages are garbage",
         [&] {
             // The temporary store is gone at the end of this statement, and its closing moves the
             // log into the main file. The size check below confirms that the rows arrived there.
             fill(*open(), 0, 200);
             QFile f(path);
             if (!f.open(QIODevice::ReadWrite) || f.size() < 64 * 1024)
                 return false;
             // The first 16 KiB stay valid, so SQLite still recognises the file. The rest is
             // overwritten without changing the length: of 655360 bytes, 638976 become garbage.
             f.seek(16 * 1024);
             f.write(QByteArray(int(f.size()) - 16 * 1024, '\x5a'));
             return true;
         },
         [] {}},
        {"a leftover write-ahead log beside a replaced file",
         [&] {
             QTemporaryDir other;
             const QString otherPath = other.filePath(u"ofis_cevrimdisi.db"_s);
             // open() is not called on this store; its first save has to open the file by itself.
             // It must live until after the copy, because closing it would fold its log in and
             // delete it.
             auto old = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, other.path(), clock);
             fill(*old, 0, 300);
             // Empties the log into the main file, so that the 60 rows and the outbox entry
             // written next lie in the log. Those belong to the old file and do not fit the
             // replacement.
             sqlDo(otherPath, "PRAGMA wal_checkpoint(TRUNCATE)");
             fill(*old, 300, 60);
             runTask(old->enqueue(std::nullopt, u"Durum"_s, u"POST"_s, u"/api/work/1/status"_s));
             open(); // the replacement: a new, empty store, closed again
             QFile::remove(path + u"-wal"_s);
             QFile::remove(path + u"-shm"_s);
             return QFile::copy(otherPath + u"-wal"_s, path + u"-wal"_s);
         },
         [] {}},
        {"another program's database",
         [&] {
             sqlDo(path, "CREATE TABLE notlar (id INTEGER PRIMARY KEY, metin TEXT)");
             return true;
         },
         [] {}},
        {"another program's database with a version of its own",
         [&] {
             sqlDo(path, "CREATE TABLE notlar (id INTEGER PRIMARY KEY); PRAGMA user_version = 7");
             return true;
         },
         [] {}},
        {"our version without our tables",
         [&] {
             sqlDo(path, "PRAGMA user_version = 1");
             return true;
         },
         [] {}},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        for (const QString &f : QStringList{path, path + u"-wal"_s, path + u"-shm"_s})
            QFile::remove(f);
        if (!d.hazirla()) {
            d.geriAl();
            ADD_FAILURE() << "could not set the case up";
            continue;
        }
        auto store = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
        EXPECT_THROW(runTask(store->open()), OfflineStoreError);
        store.reset();
        d.geriAl();
    }
}

TEST_F(SqliteStoreTest, UnusableFilesFailToOpen)
{
    {
        QFile f(dir.filePath(u"ofis_cevrimdisi.db"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    auto corrupt = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
    EXPECT_THROW(runTask(corrupt->open()), OfflineStoreError);

    // a folder that cannot be created (its parent is a file)
    auto blocked = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s,
                                                        dir.filePath(u"ofis_cevrimdisi.db/alt"_s), clock);
    EXPECT_THROW(runTask(blocked->open()), OfflineStoreError);
    // After a failed open the calls must throw as well; a count of 0 would look like an empty
    // outbox.
    EXPECT_THROW(runTask(blocked->pendingCount()), OfflineStoreError);
}

TEST_F(SqliteStoreTest, RowsOfTheWrongTypeFailTheRead)
{
    auto store = open();
    runTask(store->saveResponse(u"k"_s, u"{}"_s));
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(dir.filePath(u"ofis_cevrimdisi.db"_s)).constData(), &db);
    // SQLite keeps a text in a number column when it cannot convert it, so a time can turn out to
    // be a word. The store must throw then, not pass on an invented time.
    sqlite3_exec(db, "UPDATE onbellek SET kayit_zamani = 'dün'", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO giden_kuyrugu (yontem, yol, etiket, olusturma) VALUES ('POST', '/p', 'e', 'bugün')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(runTask(store->readResponse(u"k"_s)), OfflineStoreError);
    EXPECT_THROW(runTask(store->pending()), OfflineStoreError);
}

// A full disk: the server applied an entry, its row cannot be deleted. Sending it again would
// double the change, so the store never hands it out again, and deletes it once it can.
TEST_F(SqliteStoreTest, AnEntryWhoseRemovalFailedOnAFullDiskNeverComesBack)
{
    auto store = open();
    const auto sent = runTask(store->enqueue(u"{}"_s, u"Yorum: bir"_s, u"POST"_s, u"/api/work/1/comments"_s));
    const auto next = runTask(store->enqueue(u"{}"_s, u"Yorum: iki"_s, u"POST"_s, u"/api/work/1/comments"_s));
    runTask(store->clearResponses()); // the log starts empty, as after a checkpoint
    {
        // The limit holds until the block ends. The delete fails and the row stays in the table,
        // so pending() and pendingCount() have to leave the entry out by some other record of it,
        // and must agree: one entry, not two.
        FileSizeLimit full(0);
        EXPECT_THROW(runTask(store->remove(sent.id)), OfflineStoreError);
        const auto left = runTask(store->pending());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].id, next.id);
        EXPECT_EQ(runTask(store->pendingCount()), 1);
    }
    // room again: the next look deletes it for good, so a restart does not send it either
    EXPECT_EQ(runTask(store->pendingCount()), 1);
    // A new store knows nothing the old one held in memory, so the check below shows that the
    // removal reached the disk.
    store.reset();
    auto again = open();
    const auto left = runTask(again->pending());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, next.id);
}

// Another copy of the program with the store open would replay the same outbox beside this one:
// a second store on the file fails to open while the first lives (not as a damaged file, which
// start-up would move aside), and opens once the first has gone.
TEST_F(SqliteStoreTest, OneStoreAtATimeOnAFile)
{
    auto first = open();
    auto second = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
    bool refused = false;
    // EXPECT_THROW would accept a derived exception too, so the two kinds are told apart by hand.
    // Handlers are tried in order, which is why the one for damage comes first.
    try {
        runTask(second->open());
    } catch (const OfflineStoreCorrupt &) {
        ADD_FAILURE() << "taken for a damaged file";
    } catch (const OfflineStoreError &) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    first.reset();
    // The same object tries again: a refused open must not leave it unusable.
    EXPECT_NO_THROW(runTask(second->open()));
    EXPECT_EQ(runTask(second->pendingCount()), 0);
}

// A write that is rolled back never reaches the disk; the check at opening must commit one.
TEST_F(SqliteStoreTest, OpeningOnAFullDiskFails)
{
    open().reset();
    // another connection keeps the side files, so nothing but the log would have to grow
    const QString path = dir.filePath(u"ofis_cevrimdisi.db"_s);
    // SQLite deletes the log and its index when the last connection closes. While keeper is open
    // they stay, so the store need not create them before it writes.
    sqlite3 *keeper = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &keeper), SQLITE_OK);
    // SQLite opens a file lazily, so the SELECT is what makes keeper take part. The checkpoint
    // then cuts the log to zero bytes, which leaves no old space that a commit could reuse.
    ASSERT_EQ(sqlite3_exec(keeper, "SELECT COUNT(*) FROM onbellek; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    {
        FileSizeLimit full(0);
        auto store = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
        EXPECT_THROW(runTask(store->open()), OfflineStoreError);
    }
    sqlite3_close(keeper);
    EXPECT_NO_THROW(open());
}

// Office data: the folder and every file of the store are the owner's only, also when an older
// version left them readable by all.
TEST_F(SqliteStoreTest, TheStoreIsReadableByItsOwnerOnly)
{
    const QString folder = dir.filePath(u"Kovnel"_s);
    const QString path = folder + u"/ofis_cevrimdisi.db"_s;
    // Lists the paths that group or others have some right to; 0x0077 masks their read, write and
    // execute bits. Missing paths are skipped.
    const auto modes = [&] {
        QStringList readable;
        for (const QString &f : QStringList{folder, path, path + u"-wal"_s, path + u"-shm"_s, path + u"-kilit"_s,
                                            path + u"-gonderildi"_s})
            if (QFileInfo::exists(f) && (QFileInfo(f).permissions() & 0x0077))
                readable << f;
        return readable;
    };
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "left readable by an older version" : "new");
        if (older) {
            for (const QString &f : {folder, path})
                QFile::setPermissions(f, QFileInfo(f).permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             (f == folder ? QFileDevice::ExeOther : QFileDevice::Permissions()));
            ASSERT_FALSE(modes().isEmpty());
        }
        auto store = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, folder, clock);
        runTask(store->enqueue(u"{}"_s, u"Müvekkil: Ayşe Yılmaz"_s, u"POST"_s, u"/api/clients"_s));
        // modes() skips missing files, so without this the log could go unchecked.
        ASSERT_TRUE(QFileInfo::exists(path + u"-wal"_s));
        EXPECT_EQ(modes(), QStringList());
    }
}

// A sign-out clears the tables; nothing of them may stay readable in the log or in free pages.
TEST_F(SqliteStoreTest, ClearingLeavesNoCopiesInTheLogOrTheFile)
{
    auto store = open();
    const QByteArray name = "Müvekkil Ayşe Yılmazoğlu";
    for (int i = 0; i < 40; ++i) {
        runTask(store->saveResponse(u"/api/clients/%1"_s.arg(i), u"{\"ad\":\"%1\"}"_s.arg(QString::fromUtf8(name))));
        runTask(store->enqueue(u"{\"ad\":\"%1\"}"_s.arg(QString::fromUtf8(name)), u"Müvekkil"_s, u"POST"_s, u"/api/clients"_s));
    }
    const QString path = dir.filePath(u"ofis_cevrimdisi.db"_s);
    // Searches the raw bytes, so it also finds rows that SQLite has deleted but not wiped from
    // their pages or the log.
    const auto copies = [&] {
        int n = 0;
        for (const QString &f : QStringList{path, path + u"-wal"_s}) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                n += int(file.readAll().count(name));
        }
        return n;
    };
    ASSERT_GT(copies(), 0);
    runTask(store->clearResponses());
    runTask(store->clearOutbox());
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(QFileInfo(path + u"-wal"_s).size(), 0);
}

// A read-only file is refused without leaving side files behind that would keep the store
// unusable once the user made the file writable again.
TEST_F(SqliteStoreTest, ARefusedReadOnlyFileWorksOnceWritableAgain)
{
    const QString path = dir.filePath(u"ofis_cevrimdisi.db"_s);
    runTask(open()->enqueue(u"{}"_s, u"Yorum: x"_s, u"POST"_s, u"/api/work/1/comments"_s));
    ASSERT_FALSE(QFileInfo::exists(path + u"-wal"_s)) << "a clean close folds the log in";
    if (!unwritable(path, true)) {
        // A failed attempt may still have changed the permission bits, so they are put back before
        // the skip.
        unwritable(path, false);
        GTEST_SKIP() << "the file cannot be made read-only here";
    }
    auto refused = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path(), clock);
    EXPECT_THROW(runTask(refused->open()), OfflineStoreError);
    refused.reset();
    EXPECT_FALSE(QFileInfo::exists(path + u"-wal"_s));
    EXPECT_FALSE(QFileInfo::exists(path + u"-shm"_s));
    unwritable(path, false);
    EXPECT_EQ(runTask(open()->pendingCount()), 1);
}

TEST(MemoryStoreTest, IdsContinueAfterClearingTheOutbox)
{
    MemoryOfflineStore store;
    // The ids run 1, 2, and 3 after the clearing, so the next id does not depend on what is left
    // in the outbox.
    runTask(store.enqueue(std::nullopt, u"a"_s, u"POST"_s, u"/a"_s));
    runTask(store.enqueue(std::nullopt, u"b"_s, u"POST"_s, u"/b"_s));
    runTask(store.clearOutbox());
    EXPECT_EQ(runTask(store.enqueue(std::nullopt, u"c"_s, u"POST"_s, u"/c"_s)).id, 3);
}

} // namespace

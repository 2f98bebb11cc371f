/*
 * Checks how the offline store is opened at start: from its database, from memory when the folder
 * cannot be used, or from a fresh file when the old one is damaged. Each test opens the stores on
 * a temporary folder, queues a change and looks at what is left. Warnings are caught for the
 * length of a test, so a fallback can be told from a normal start.
 */
#include "app/startup.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Global because a Qt message handler is a plain function and cannot carry a pointer to the
// fixture.
QStringList g_warnings;
// While installed it replaces the usual output, so messages of other types are dropped.
void capture(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_warnings.clear();
        m_previous = qInstallMessageHandler(capture);
    }
    // Puts the earlier handler back, or later tests would keep writing into g_warnings.
    void TearDown() override { qInstallMessageHandler(m_previous); }

    StartupSeams seams(const QString &folder)
    {
        // The secret and preference stores are new at each call, so only the folder carries
        // anything from one start to the next.
        return {std::make_shared<MemorySecretStore>(), std::make_shared<MemoryPreferenceStore>(), folder,
                std::make_shared<SystemClock>()};
    }
    QtMessageHandler m_previous = nullptr;
    QTemporaryDir dir;
};

TEST_F(StartupTest, DatabaseIsReusedAcrossStarts)
{
    {
        // The inner scope ends the first run and releases its store before the second opens the
        // same file.
        const OpenedStores first = runTask(openStores(seams(dir.path())));
        ASSERT_TRUE(first.offlinePersistent);
        runTask(first.offline->saveResponse(u"k"_s, u"{}"_s));
        runTask(first.offline->enqueue(u"{}"_s, u"Yorum: x"_s, u"POST"_s, u"/api/work/1/comments"_s));
    }
    const OpenedStores second = runTask(openStores(seams(dir.path())));
    EXPECT_TRUE(second.offlinePersistent);
    EXPECT_TRUE(runTask(second.offline->readResponse(u"k"_s)).has_value());
    EXPECT_EQ(runTask(second.offline->pendingCount()), 1);
    EXPECT_TRUE(g_warnings.isEmpty());
}

TEST_F(StartupTest, AFolderThatCannotBeUsedFallsBackToMemory)
{
    // its parent is a file
    QFile f(dir.filePath(u"dosya"_s));
    // A path below a plain file can never become a folder, whatever rights the user running the
    // test has.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const OpenedStores stores = runTask(openStores(seams(dir.filePath(u"dosya/alt"_s))));
    EXPECT_FALSE(stores.offlinePersistent);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].startsWith(u"Çevrimdışı deposu açılamadı, bellek kullanılacak: "_s));
    // queued writes and cached reads still work for the run
    runTask(stores.offline->enqueue(std::nullopt, u"Durum"_s, u"POST"_s, u"/api/work/1/status"_s));
    EXPECT_EQ(runTask(stores.offline->pendingCount()), 1);
}

// A damaged file is kept for whoever wants to look at it, and a fresh one keeps this run's
// changes across a restart.
TEST_F(StartupTest, ADamagedDatabaseIsMovedAsideAndAFreshOneUsed)
{
    const QByteArray damaged(8192, '\x7f');
    {
        // The scope closes the file, so the bytes are written out before the stores open it.
        QFile f(dir.filePath(u"ofis_cevrimdisi.db"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    OpenedStores stores = runTask(openStores(seams(dir.path())));
    EXPECT_TRUE(stores.offlinePersistent);
    ASSERT_FALSE(stores.setAside.isEmpty());
    EXPECT_TRUE(QFileInfo(stores.setAside).fileName().startsWith(u"ofis_cevrimdisi.db.bozuk-"_s));
    QFile kept(stores.setAside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    runTask(stores.offline->enqueue(std::nullopt, u"Durum"_s, u"POST"_s, u"/api/work/1/status"_s));
    stores.offline.reset(); // the run ends: one store at a time on the file
    const OpenedStores next = runTask(openStores(seams(dir.path())));
    EXPECT_TRUE(next.offlinePersistent);
    EXPECT_TRUE(next.setAside.isEmpty());
    // The change queued before the reset is found again, so the fresh store wrote to the file and
    // not just to memory.
    EXPECT_EQ(runTask(next.offline->pendingCount()), 1);
}

} // namespace

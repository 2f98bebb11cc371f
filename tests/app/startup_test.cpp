#include "app/startup.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

QStringList g_warnings;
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
    void TearDown() override { qInstallMessageHandler(m_previous); }

    StartupSeams seams(const QString &folder)
    {
        return {std::make_shared<MemorySecretStore>(), std::make_shared<MemoryPreferenceStore>(), folder,
                std::make_shared<SystemClock>()};
    }
    QtMessageHandler m_previous = nullptr;
    QTemporaryDir dir;
};

TEST_F(StartupTest, DatabaseIsReusedAcrossStarts)
{
    {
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

TEST_F(StartupTest, UnusableDatabaseFallsBackToMemory)
{
    // a corrupt file, and a folder that cannot be created
    QFile f(dir.filePath(u"ofis_cevrimdisi.db"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x7f'));
    f.close();
    for (const QString &folder : {dir.path(), dir.filePath(u"ofis_cevrimdisi.db/alt"_s)}) {
        SCOPED_TRACE(folder.toStdString());
        g_warnings.clear();
        const OpenedStores stores = runTask(openStores(seams(folder)));
        EXPECT_FALSE(stores.offlinePersistent);
        ASSERT_EQ(g_warnings.size(), 1);
        EXPECT_TRUE(g_warnings[0].startsWith(u"Çevrimdışı deposu açılamadı, bellek kullanılacak: "_s));
        // queued writes and cached reads still work for the run
        runTask(stores.offline->enqueue(std::nullopt, u"Durum"_s, u"POST"_s, u"/api/work/1/status"_s));
        EXPECT_EQ(runTask(stores.offline->pendingCount()), 1);
    }
}

} // namespace

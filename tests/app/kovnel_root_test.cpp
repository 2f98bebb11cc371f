#include "app/core/ui/dialogs.h"
#include "app/features/auth/splash_screen.h"
#include "app/kovnel_root.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

StartupSeams seamsIn(const QString &folder)
{
    return {std::make_shared<MemorySecretStore>(), std::make_shared<MemoryPreferenceStore>(), folder,
            std::make_shared<SystemClock>(), std::make_shared<UnavailableNotifications>()};
}

// The window is never empty: the start screen is there while the stores open, and the update
// layer (with the router's pages) takes its place once they are.
TEST(KovnelRootTest, TheStartScreenShowsWhileTheStoresOpen)
{
    QTemporaryDir dir;
    QMainWindow window;
    window.show();
    KovnelRoot root(qobject_cast<QApplication *>(QCoreApplication::instance()), KovnelRoot::Options{});
    QCoro::Task<> started = root.start(seamsIn(dir.filePath(u"veri"_s)), &window);
    QPointer<QWidget> first = window.centralWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(qobject_cast<SplashScreen *>(first), nullptr);
    EXPECT_FALSE(first->findChild<QWidget *>(u"retryButton"_s)->isVisibleTo(first));
    EXPECT_EQ(root.stores().offline, nullptr) << "the stores are still opening";
    runTask(std::move(started));
    ASSERT_NE(root.stores().offline, nullptr);
    EXPECT_EQ(window.centralWidget()->objectName(), u"guncellemeKatmani");
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    window.takeCentralWidget();
}

// Changes that wait in an outbox kept only in memory are lost at quit: closing the window says
// so and asks; with the database, or with nothing waiting, it closes at once.
TEST(KovnelRootTest, ClosingWithChangesOnlyInMemoryAsksFirst)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"dosya"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char *name;
        QString folder;
        bool queue;
        bool asks;
    };
    const Case cases[] = {
        {"memory outbox with a change", dir.filePath(u"dosya/alt"_s), true, true},
        {"memory outbox, nothing waiting", dir.filePath(u"dosya/alt"_s), false, false},
        {"database", dir.filePath(u"veri"_s), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        QMainWindow window;
        window.show();
        KovnelRoot root(qobject_cast<QApplication *>(QCoreApplication::instance()), KovnelRoot::Options{});
        runTask(root.start(seamsIn(c.folder), &window));
        ASSERT_TRUE(root.stores().offline);
        EXPECT_EQ(root.stores().offlinePersistent, c.folder.endsWith(u"veri"_s));
        if (c.queue)
            runTask(root.stores().offline->enqueue(u"{}"_s, u"Yorum: x"_s, u"POST"_s, u"/api/work/1/comments"_s));
        if (!c.asks) {
            window.close();
            ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
            EXPECT_TRUE(dialogs.requests.isEmpty());
            window.takeCentralWidget();
            continue;
        }
        dialogs.answer(false);
        window.close();
        ASSERT_TRUE(waitUntil([&] { return dialogs.requests.size() == 1; }));
        EXPECT_TRUE(dialogs.requests[0].message.startsWith(u"1 değişiklik sunucuya gönderilemedi"_s))
            << qPrintable(dialogs.requests[0].message);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.isVisible()) << "\"Vazgeç\" keeps the program open";
        dialogs.answer(true);
        // closing again once the first question is over (while it is open, a close is ignored)
        ASSERT_TRUE(waitUntil([&] {
            if (dialogs.requests.size() < 2)
                window.close();
            return !window.isVisible();
        })) << dialogs.requests.size() << " asked, " << dialogs.pending.size() << " answers left";
        EXPECT_EQ(dialogs.requests.size(), 2);
        window.takeCentralWidget();
    }
}

} // namespace

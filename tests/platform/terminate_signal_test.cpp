#include "host/platform/terminate_signal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>

using namespace kovnel;

namespace {

// A window that asks before it closes, as the main window does over unsaved text: it refuses.
class AskingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

// The signal handlers of this test go with it: the rest of the program ends as usual.
struct DefaultSignalsAfter {
    ~DefaultSignalsAfter()
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
};

} // namespace

// A session that ends sends SIGTERM: the program ends even while its window would ask a
// question first, and only once it may (not in the middle of its start).
TEST(EndOnTerminate, ASignalEndsTheLoopThoughTheWindowWouldAsk)
{
    DefaultSignalsAfter restore;
    AskingWindow window;
    window.show();
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QObject listening;
        int asked = 0;
        // The first signal comes while the program starts: it is kept for later, and the loop
        // goes on until the next one.
        endOnTerminate(&listening, [&asked, sig] {
            if (++asked > 1)
                return true;
            QTimer::singleShot(0, [sig] { std::raise(sig); });
            return false;
        });
        QTimer::singleShot(0, [sig] { std::raise(sig); });
        // Only a program that never ends gets here: the test fails rather than hangs.
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        hang.start(20000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(window.isVisible());
    }
}

// From sign-in to the painted home page with every card filled, on the demo office: what the
// main thread spends, and what the process holds afterwards.

#include "app/data/ai_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/data/work_providers.h"
#include "app/features/dashboard/dashboard_screen.h"
#include "app/features/guncelleme/guncelleme.h"
#include "app/widgets/kit_base.h"
#include "tests/cases/screen_fixture.h"
#include "tests/support/thread_cpu_time.h"

#include <QApplication>
#include <QFile>
#include <QVBoxLayout>
#include <iostream>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

qint64 panoRssKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Notes the main thread's CPU time at the first paint of the page after `ready` holds.
class DashboardPaintAfter : public QObject {
public:
    explicit DashboardPaintAfter(std::function<bool()> ready) : m_ready(std::move(ready)) { qApp->installEventFilter(this); }
    ~DashboardPaintAfter() override { qApp->removeEventFilter(this); }
    qint64 at = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (at < 0 && e->type() == QEvent::Paint && o->objectName() == u"pano.siradaki" && m_ready())
            at = threadCpuNs();
        return false;
    }

private:
    std::function<bool()> m_ready;
};

class DashboardBench : public ScreenFixture {};

TEST_F(DashboardBench, SignInToFilledPage)
{
    container->overrideWith(guncellemeRozetiProvider, false);
    const auto filled = [this] {
        const auto list = container->read(workListProvider)->state();
        return container->read(dashboardProvider).isData() && container->read(lawyerOverviewProvider).isData() &&
               container->read(courtSyncStatusProvider).isData() && container->read(aiStatusProvider).isData() &&
               list.isData() && !list.value().items.empty();
    };
    // the sign-in page was on screen before: its fonts and styles are loaded
    {
        QWidget warm;
        auto *col = new QVBoxLayout(&warm);
        for (const TextStyle &style : {AppText::display, AppText::figure, AppText::heading, AppText::title, AppText::body,
                                       AppText::small, AppText::caption, AppText::overline, AppText::button, AppText::tag})
            col->addWidget(new KitText(u"Giriş yapın: ofis hesabınızla devam edin 0123456789"_s, style));
        warm.resize(600, 600);
        warm.show();
        QTest::qWait(50);
        warm.grab();
    }
    DashboardPaintAfter paint(filled);
    const qint64 before = threadCpuNs();
    start(1, [this](const RouteState &) { return new DashboardScreen(*container); }, 1280 + 272, true);
    ASSERT_TRUE(waitUntil([&] { return paint.at >= 0; })) << "the filled page was never painted";
    const double ms = double(paint.at - before) / 1e6;
    const qint64 rss = panoRssKb();
    std::cout << "[ bench    ] sign-in to the filled home page: " << ms << " ms of main-thread CPU; RSS " << rss / 1024
              << " MB\n";
    EXPECT_LT(ms, 300.0);
    EXPECT_GT(rss, 0);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's shadow memory and quarantine are resident too.
    EXPECT_LT(rss, 150 * 1024);
#endif
}

} // namespace

// The case list against an office of 1,000 cases: how long a status change takes to reach a
// painted table, how much of that is the program's own work once the answer has arrived (budget:
// 16 ms for a page of 25 rows), how soon a keystroke reaches the server after the search pause,
// and what a scroll of the narrow tile list costs per frame.
// Usage: bench_case_list [rounds]   (QT_QPA_PLATFORM=offscreen works)
#include "app/core/async.h"
#include "bench/signed_in.h"
#include "bench/stats.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/case_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_list_screen.h"
#include "app/widgets/kit_fields.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;
using bench::Stats;

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = 10000)
{
    return QTest::qWaitFor(pred, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;

    fake::FakeOfficeServer server;
    server.withOffice([](fake::DemoOffice &o) { o = fake::DemoOffice::seededLarge(1000); });
    if (server.start() <= 0)
        return 1;
    ProviderContainer container;
    if (!bench::signIn(server, container))
        return 1;

    // The answer's arrival is seen by a watcher made before the screen's own; the painted table
    // by one made after it, which paints the window at once.
    QElapsedTimer clock;
    clock.start();
    qint64 arrived = 0, painted = 0, changed = 0;
    // The main thread's processor time at the same points.
    double arrivedCpu = 0, paintedCpu = 0, changedCpu = 0;
    bool measuring = false;
    QObject early, late;
    container.watch(caseListProvider, &early, [&](const AsyncValue<Paged<CaseListItem>> &v) {
        if (measuring && v.isData()) {
            arrived = clock.nsecsElapsed();
            arrivedCpu = bench::threadCpuMs();
        }
    });

    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QWidget;
    sidebar->setFixedWidth(272);
    row->addWidget(sidebar);
    auto *screen = new CaseListScreen(container);
    row->addWidget(screen, 1);
    window.resize(1300, 860);
    window.show();
    container.watch(caseListProvider, &late, [&](const AsyncValue<Paged<CaseListItem>> &v) {
        if (!measuring || !v.isData())
            return;
        window.repaint();
        painted = clock.nsecsElapsed();
        paintedCpu = bench::threadCpuMs();
        measuring = false;
    });
    if (!waitFor([&] { return container.read(caseListProvider).isData() && screen->showsTable(); }))
        return 1;
    QTest::qWait(200);

    Stats total, own, totalCpu, ownCpu;
    const std::optional<CaseStatus> filters[] = {CaseStatus::aktif, CaseStatus::askida, std::nullopt, CaseStatus::kapandi};
    for (int i = 0; i < rounds; ++i) {
        measuring = true;
        arrived = painted = 0;
        changed = clock.nsecsElapsed();
        changedCpu = bench::threadCpuMs();
        container.set(caseStatusFilterProvider, filters[i % 4]);
        if (!waitFor([&] { return !measuring; }))
            return 1;
        total.add((painted - changed) / 1e6);
        own.add((painted - arrived) / 1e6);
        totalCpu.add(paintedCpu - changedCpu);
        ownCpu.add(paintedCpu - arrivedCpu);
        QTest::qWait(30);
    }
    std::printf("filter change -> painted table (25 rows, 1,000 cases): median %.2f ms, max %.2f ms\n", total.median(),
                total.max());
    std::printf("answer arrived -> rows built and painted:             median %.2f ms, max %.2f ms (budget 16 ms)\n",
                own.median(), own.max());
    std::printf("  main-thread CPU, filter change -> painted:          median %.2f ms, max %.2f ms\n", totalCpu.median(),
                totalCpu.max());
    std::printf("  main-thread CPU, answer arrived -> painted:         median %.2f ms, max %.2f ms\n", ownCpu.median(),
                ownCpu.max());

    // A keystroke to the request: the search pause of 350 ms plus the program's own part.
    Stats keystroke;
    auto *field = screen->findChild<AppSearchField *>(u"caseSearch"_s);
    for (int i = 0; i < std::min(rounds, 8); ++i) {
        const size_t before = server.requestsTo("/api/cases").size();
        const qint64 t0 = clock.nsecsElapsed();
        QTest::keyClick(field, i % 2 ? Qt::Key_Backspace : Qt::Key_A);
        if (!waitFor([&] { return server.requestsTo("/api/cases").size() > before; }))
            return 1;
        keystroke.add((clock.nsecsElapsed() - t0) / 1e6);
        QTest::qWait(100);
    }
    std::printf("keystroke -> request at the server:                   median %.1f ms, max %.1f ms (350 ms of it the pause)\n",
                keystroke.median(), keystroke.max());

    // Narrow tiles: scroll through a page; no row is built again while scrolling.
    container.set(caseSearchProvider, QString());
    sidebar->hide();
    window.resize(420, 860);
    if (!waitFor([&] { return !screen->isWide() && container.read(caseListProvider).isData(); }))
        return 1;
    QTest::qWait(200);
    auto *scroll = screen->findChild<QScrollArea *>(u"caseScroll"_s);
    const int widgetsBefore = int(screen->findChildren<QWidget *>().size());
    Stats frame, frameCpu;
    QScrollBar *bar = scroll->verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += 40) {
        const qint64 t0 = clock.nsecsElapsed();
        const double cpu0 = bench::threadCpuMs();
        bar->setValue(y);
        window.repaint();
        frame.add((clock.nsecsElapsed() - t0) / 1e6);
        frameCpu.add(bench::threadCpuMs() - cpu0);
    }
    const int widgetsAfter = int(screen->findChildren<QWidget *>().size());
    std::printf("narrow tile list, one scroll frame (40 px):          median %.2f ms, max %.2f ms over %zu frames; "
                "widgets %d before, %d after\n",
                frame.median(), frame.max(), frame.ms.size(), widgetsBefore, widgetsAfter);
    std::printf("  main-thread CPU per scroll frame:                   median %.2f ms, max %.2f ms\n", frameCpu.median(),
                frameCpu.max());
    server.stop();
    return 0;
}

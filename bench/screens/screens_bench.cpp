// Screens without a benchmark of their own, each on a wide window against the demo office: from
// the answer of the screen's list to the filled, painted screen, as a ratio to one frame (16 ms).
// The arrival is seen by a watcher made before the screen's own; the window is painted by a call
// queued by one made after it, so after what the screen queued for itself.
// Usage: bench_screen_paint [rounds]   (QT_QPA_PLATFORM=offscreen works)
#include "app/core/async.h"
#include "bench/event_wait.h"
#include "bench/signed_in.h"
#include "app/data/api/session_store.h"
#include "app/data/home_providers.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/dashboard/dashboard_screen.h"
#include "app/features/notifications/notifications_screen.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

struct Stats {
    std::vector<double> ms;
    double median() const
    {
        auto v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    void print(const char *what) const
    {
        std::printf("%-44s median %7.2f ms (%.2fx of 16 ms), max %7.2f ms\n", what, median(), median() / 16.0, max());
    }
};

using bench::waitFor;

// Shows the screen `make` builds beside a sidebar, then times `rounds` renewed answers of
// `provider`, and as many again with `change` run before each (an answer that differs from
// what is shown) when given. Returns false when the screen never settles.
template<typename Provider, typename Make>
bool measure(const char *what, ProviderContainer &container, const Provider &provider, Make make, int rounds,
             const std::function<void(int)> &change = {})
{
    QElapsedTimer clock;
    clock.start();
    qint64 arrived = 0, painted = 0;
    bool measuring = false;
    QObject early;
    container.watch(provider, &early, [&](const auto &v) {
        if (measuring && v.isData() && !v.isLoading())
            arrived = clock.nsecsElapsed();
    });
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QWidget;
    sidebar->setFixedWidth(272);
    row->addWidget(sidebar);
    row->addWidget(make(container), 1);
    window.resize(1440, 900);
    window.show();
    QObject late;
    container.watch(provider, &late, [&](const auto &v) {
        if (measuring && v.isData() && !v.isLoading())
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    window.repaint();
                    painted = clock.nsecsElapsed();
                    measuring = false;
                },
                Qt::QueuedConnection);
    });
    if (!waitFor([&] { return container.read(provider).isData(); }))
        return false;
    QTest::qWait(200);

    Stats answer, changed;
    for (int i = 0; i < (change ? 2 : 1) * rounds; ++i) {
        const bool changing = i >= rounds;
        if (changing)
            change(i);
        measuring = true;
        container.invalidate(provider);
        if (!waitFor([&] { return !measuring; }))
            return false;
        (changing ? changed : answer).ms.push_back((painted - arrived) / 1e6);
        QTest::qWait(30);
    }
    answer.print(what);
    if (change)
        changed.print("  the answer changed:");
    return true;
}

long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    fake::FakeOfficeServer server;
    if (server.start() <= 0)
        return 1;
    ProviderContainer container;
    if (!bench::signIn(server, container))
        return 1;

    std::printf("demo office, wide window (1440 x 900), %d rounds: answer -> painted\n", rounds);
    // another piece of work for the signed-in user each round: the counts change
    const auto moreWork = [&server](int) {
        server.withOffice([](fake::DemoOffice &o) {
            fake::OJson w = o.workItems.front();
            w["id"] = o.nextId++;
            w["status"] = "Yeni";
            w["assignedTo"] = o.userSummary(1);
            o.workItems.push_back(w);
        });
    };
    if (!measure("dashboard:", container, dashboardProvider,
                 [](ProviderContainer &c) { return new DashboardScreen(c); }, rounds, moreWork))
        return 1;
    if (!measure("notifications:", container, notificationsProvider,
                 [](ProviderContainer &c) { return new NotificationsScreen(c); }, rounds))
        return 1;
    std::printf("peak RSS %ld MB\n", peakMb());
    server.stop();
    return 0;
}

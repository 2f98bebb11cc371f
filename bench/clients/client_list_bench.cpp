// The client list of an office of 2,000 clients (the list shows the first 200 the server sends)
// on a wide window with the side panel: from the list's answer to the painted table, from
// choosing another client to the painted selection, and the panel of a client with 999 cases
// from its answer to the painted panel. Each as a ratio to one frame (16 ms).
// Usage: bench_client_list [rounds]   (QT_QPA_PLATFORM=offscreen works)
#include "app/core/async.h"
#include "bench/event_wait.h"
#include "bench/signed_in.h"
#include "bench/stats.h"
#include "app/data/api/session_store.h"
#include "app/data/case_providers.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/clients/client_list_screen.h"
#include "app/widgets/data_table.h"
#include "app/widgets/kit_base.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;
using bench::Stats;

namespace {

using bench::waitFor;

long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

constexpr qint64 kBusyClient = 100;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    fake::FakeOfficeServer server;
    server.withOffice([](fake::DemoOffice &o) {
        o = fake::DemoOffice::seededLarge(1000);
        const fake::OJson model = o.clients.back();
        for (int i = int(o.clients.size()); i < 2000; ++i) {
            fake::OJson c = model;
            c["id"] = 100 + i;
            c["fullName"] = "Müvekkil " + std::to_string(i) + " " + model["fullName"].get<std::string>();
            c["isActive"] = true;
            o.clients.push_back(c);
        }
        const fake::OJson kase = o.cases.front();
        for (int i = 0; i < 999; ++i) {
            fake::OJson k = kase;
            k["id"] = 500000 + i;
            k["clientId"] = kBusyClient;
            k["fileNumber"] = "2026/" + std::to_string(5000 + i);
            o.cases.push_back(k);
        }
    });
    if (server.start() <= 0)
        return 1;
    ProviderContainer container;
    if (!bench::signIn(server, container))
        return 1;

    QElapsedTimer clock;
    clock.start();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QWidget;
    sidebar->setFixedWidth(272);
    row->addWidget(sidebar);
    // The answer's arrival is seen by a watcher made before the screen's own, and the window is
    // painted by a call queued by one made after it: after what the screen queued for itself
    // (showing the new rows, laying them out).
    qint64 arrived = 0, built = 0, painted = 0;
    bool measuring = false;
    QObject early;
    container.watch(clientListProvider, &early, [&](const AsyncValue<Paged<ClientListItem>> &v) {
        if (measuring && v.isData() && !v.isLoading())
            arrived = clock.nsecsElapsed();
    });
    auto *screen = new ClientsScreen(container);
    row->addWidget(screen, 1);
    window.resize(1440, 900);
    window.show();
    const auto table = [&] { return screen->findChild<AppDataTable *>(u"clientTable"_s); };
    const auto listed = [&] {
        const auto list = container.read(clientListProvider);
        auto *t = table();
        return list.isData() && t && t->isVisible() && size_t(t->rows().size()) == list.value().items.size();
    };
    if (!waitFor(listed) || !screen->showsPanel())
        return 1;
    QTest::qWait(100);

    const auto paintNext = [&] {
        QMetaObject::invokeMethod(
            &window,
            [&] {
                built = clock.nsecsElapsed();
                window.repaint();
                painted = clock.nsecsElapsed();
                measuring = false;
            },
            Qt::QueuedConnection);
    };
    QObject late;
    container.watch(clientListProvider, &late, [&](const AsyncValue<Paged<ClientListItem>> &v) {
        if (measuring && v.isData() && !v.isLoading())
            paintNext();
    });

    Stats answer, building, complete;
    for (int i = 0; i < rounds; ++i) {
        measuring = true;
        container.invalidate(clientListProvider);
        if (!waitFor([&] { return !measuring; }))
            return 1;
        answer.add((painted - arrived) / 1e6);
        building.add((built - arrived) / 1e6);
        if (!waitFor(listed))
            return 1;
        complete.add((clock.nsecsElapsed() - arrived) / 1e6);
        QTest::qWait(30);
    }
    const size_t rowCount = size_t(table()->rows().size());

    // The same with every client renamed between rounds: each answer differs from what is shown.
    const auto current = [&] {
        const auto list = container.read(clientListProvider);
        auto *t = table();
        if (!listed() || list.isLoading())
            return false;
        const QList<TableLine *> lines = t->rows();
        for (int i = 0; i < lines.size(); ++i) {
            auto *name = lines[i]->findChild<KitText *>(u"clientName"_s);
            if (!name || name->text() != list.value().items[size_t(i)].fullName)
                return false;
        }
        return true;
    };
    Stats changedAnswer, changedComplete;
    for (int i = 0; i < rounds; ++i) {
        server.withOffice([i](fake::DemoOffice &o) {
            for (auto &c : o.clients)
                c["fullName"] = "Tur " + std::to_string(i) + " " + c["fullName"].get<std::string>();
        });
        measuring = true;
        container.invalidate(clientListProvider);
        if (!waitFor([&] { return !measuring; }))
            return 1;
        changedAnswer.add((painted - arrived) / 1e6);
        if (!waitFor(current))
            return 1;
        changedComplete.add((clock.nsecsElapsed() - arrived) / 1e6);
        QTest::qWait(30);
    }

    // Choosing another client: the selection moves (the panel's own answer comes later).
    Stats choose;
    const auto items = container.read(clientListProvider).value().items;
    for (int i = 0; i < rounds; ++i) {
        const qint64 id = items[size_t(1 + (i * 37) % (items.size() - 1))].id;
        const qint64 t0 = clock.nsecsElapsed();
        container.set(selectedClientIdProvider, std::optional<qint64>(id));
        window.repaint();
        choose.add((clock.nsecsElapsed() - t0) / 1e6);
        QTest::qWait(30);
    }

    // The panel of a client with 999 cases: from its answer to the painted panel.
    Stats panel;
    for (int i = 0; i < std::min(rounds, 8); ++i) {
        container.set(selectedClientIdProvider, std::optional<qint64>(items[1].id));
        if (!waitFor([&] {
                auto *p = screen->findChild<ClientPanel *>(u"clientPanel"_s);
                return p && p->isVisible() && p->clientId() == items[1].id;
            }))
            return 1;
        container.invalidate(clientDetailProvider(kBusyClient));
        QObject panelEarly, panelLate;
        measuring = true;
        container.watch(clientDetailProvider(kBusyClient), &panelEarly, [&](const AsyncValue<ClientDetail> &v) {
            if (measuring && v.isData() && !v.isLoading())
                arrived = clock.nsecsElapsed();
        });
        container.set(selectedClientIdProvider, std::optional<qint64>(kBusyClient));
        // The panel made by that choice watches its client now: this one comes after it.
        container.watch(clientDetailProvider(kBusyClient), &panelLate, [&](const AsyncValue<ClientDetail> &v) {
            if (measuring && v.isData() && !v.isLoading())
                paintNext();
        });
        if (!waitFor([&] { return !measuring; }))
            return 1;
        panel.add((painted - arrived) / 1e6);
        QTest::qWait(30);
    }

    std::printf("client list, 2,000 clients in the office, %zu rows listed, %d rounds\n", rowCount, rounds);
    answer.print("answer -> table painted:");
    building.print("  of which before the paint (rows built, shown, laid out):");
    complete.print("answer -> every row built:");
    changedAnswer.print("changed answer -> table painted:");
    changedComplete.print("changed answer -> every row shows it:");
    choose.print("another client chosen -> painted:");
    panel.print("panel answer (999 cases) -> painted:");
    std::printf("peak RSS %ld MB\n", peakMb());
    server.stop();
    return 0;
}

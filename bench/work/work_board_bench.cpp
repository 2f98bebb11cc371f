// The work board against an office of 2,000 open work items (80 pages of 25): for every page,
// how long the program's own work takes from the page's answer to a painted window (grouping,
// building the new rows and painting; budget 16 ms), how long grouping 2,000 items takes on its
// own, and how much memory the rows held cost per 1,000.
// Usage: bench_work_board   (QT_QPA_PLATFORM=offscreen works)
#include "app/core/async.h"
#include "bench/signed_in.h"
#include "bench/stats.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/data/work_providers.h"
#include "app/features/work/work_board.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;
using bench::Stats;

namespace {

// The memory resident now, not the peak, in KB: "VmRSS: 51200 kB" gives 51200. It is 0 when it
// can't be read, so differences between readings mean nothing then.
long rssKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

} // namespace

// Runs the measurements in one process, in order, as the later ones use the rows loaded before.
// The exit code tells where it stopped: 1 for setup or an empty grouping, 2 for the first page, 3
// for a later page, 4 for a median over budget.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int kItems = 2000;

    fake::FakeOfficeServer server;
    server.withOffice([](fake::DemoOffice &o) {
        // Copied, because the list it comes from is cleared next and then refilled by cycling
        // through these seeds.
        const std::vector<fake::OJson> seed = o.workItems;
        o.workItems.clear();
        for (int i = 0; i < kItems; ++i) {
            fake::OJson w = seed[size_t(i) % seed.size()];
            w["id"] = 100000 + i;
            w["code"] = "İŞ-" + std::to_string(100000 + i);
            w["assignedTo"] = o.userSummary(1);
            // Whichever seed an item came from, it must count as open, or fewer than 2,000 would
            // be left to page through.
            if (w["status"] == "Tamamlandi" || w["status"] == "Iptal")
                w["status"] = "DevamEdiyor";
            // Every eleventh item has no due date. The others get whole days from -10 to 49 plus i
            // % 600: i = 0 gives -14400, i = 75 gives 7200 + 75 = 7275.
            w["dueAt"] = i % 11 == 10 ? fake::OJson() : fake::OJson(fake::isoFromNow(60LL * 24 * ((i % 60) - 10) + i % 600));
            o.workItems.push_back(w);
        }
    });
    if (server.start() <= 0)
        return 1;
    ProviderContainer container;
    if (!bench::signIn(server, container))
        return 1;

    // Grouping alone.
    {
        std::vector<WorkItem> items;
        for (int i = 0; i < kItems; ++i) {
            WorkItem w;
            w.id = i;
            w.status = WorkStatus(i % 6);
            w.isOverdue = i % 13 == 0;
            // Due times run from 100 hours ago to 299 hours ahead; i = 450 gives 50 - 100 = -50
            // hours. Multiples of 11 stay undated.
            if (i % 11)
                w.dueAt = QDateTime::currentDateTime().addSecs(3600LL * ((i % 400) - 100));
            items.push_back(w);
        }
        Stats grouping;
        for (int r = 0; r < 30; ++r) {
            QElapsedTimer t;
            t.start();
            const auto groups = groupWorkByDue(items, QDateTime::currentDateTime());
            // Read while groups is still alive, so freeing the result is not in the time.
            grouping.add(double(t.nsecsElapsed()) / 1e6);
            if (groups.empty())
                return 1;
        }
        std::printf("grouping %d items: median %.2f ms, max %.2f ms\n", kItems, grouping.median(), grouping.max());
    }

    // The answer's arrival is seen by a watcher made before the board's own; the painted window
    // by one made after it, which paints at once.
    QObject probe;
    QElapsedTimer clock;
    clock.start();
    qint64 arrivedNs = 0;
    size_t arrivedRows = 0;
    container.watch(workListProvider, &probe, [&](const auto &state) {
        // States that are still loading or bring no new row count are skipped, so a later notice
        // for the same page can't move its arrival time.
        if (state.isData() && !state.value().loadingMore && state.value().items.size() != arrivedRows) {
            arrivedRows = state.value().items.size();
            arrivedNs = clock.nsecsElapsed();
        }
    });
    // Taken before the board exists, as the base for the figures printed at the end.
    const long rssBefore = rssKb();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto *page = new WorkBoardPage(container);
    row->addWidget(page);
    window.resize(1280, 800);
    window.show();

    Stats perPage;
    size_t paintedRows = 0;
    QObject after;
    container.watch(workListProvider, &after, [&](const auto &state) {
        if (!state.isData() || state.value().loadingMore || state.value().items.size() == paintedRows)
            return;
        // repaint() paints before it returns, where update() would only queue it. paintedRows is
        // set after it, so the waits below end only once the rows are on the window.
        window.repaint();
        paintedRows = state.value().items.size();
        perPage.add(double(clock.nsecsElapsed() - arrivedNs) / 1e6);
    });
    if (!QTest::qWaitFor([&] { return paintedRows == 25; }, 10000))
        return 2;
    const long rssFirstPage = rssKb();
    for (int p = 2; p <= kItems / 25; ++p) {
        auto controller = container.read(workListProvider);
        startDetached(controller->loadMore(), u"Sayfa yüklenemedi: "_s);
        // Waiting runs the event loop, which the detached load needs to go on. Each page must
        // bring exactly 25 more rows: p = 3 waits for 75.
        if (!QTest::qWaitFor([&] { return paintedRows == size_t(p) * 25; }, 40000)) {
            const auto st = container.read(workListProvider)->state();
            std::printf("page %d did not arrive: painted %zu, error %s, rows %zu, loading more %d\n", p, paintedRows,
                        qPrintable(st.errorMessage()), st.hasData() ? st.value().items.size() : 0,
                        st.hasData() ? int(st.value().loadingMore) : -1);
            return 3;
        }
    }
    // Lets queued events run out before memory is read.
    QTest::qWait(50);
    const long rssAll = rssKb();
    auto *list = page->board()->groupList();
    std::printf("rows shown: %d in %d pages\n", list ? list->rowCount() : 0, int(perPage.ms.size()));
    std::printf("answer -> painted, per page: median %.2f ms, p90 %.2f ms, max %.2f ms; first page %.2f ms, last page %.2f ms\n",
                perPage.median(), perPage.percentile(0.9), perPage.max(), perPage.ms.front(), perPage.ms.back());
    // The first 25 rows are left out, so the board's one-off cost is not charged to the rows. With
    // 2,000 painted the divisor is 1.975: growth of 19750 KB prints as 10000.
    std::printf("memory: %ld KB before the board, %ld KB with 25 rows, %ld KB with %zu rows: %.0f KB per 1,000 rows\n",
                rssBefore, rssFirstPage, rssAll, paintedRows, double(rssAll - rssFirstPage) / (double(paintedRows - 25) / 1000.0));

    // The rows alone: 1,000 tiles laid out and painted in a list of their own.
    {
        std::vector<WorkItem> items = container.read(workListProvider)->state().value().items;
        // Cut down before the reading below, so this copy of the items is not counted as the rows'
        // memory.
        items.resize(1000);
        const long before = rssKb();
        QWidget holder;
        holder.resize(1280, 800);
        auto *rows = new WorkGroupList(container, items, true, true, &holder);
        // heightForWidth gives -1 for a widget whose height doesn't depend on its width; the size
        // hint is used then.
        rows->resize(860, rows->heightForWidth(860) > 0 ? rows->heightForWidth(860) : rows->sizeHint().height());
        holder.show();
        QTest::qWait(50);
        holder.repaint();
        std::printf("memory of 1,000 rows alone: %ld KB\n", rssKb() - before);
    }
    // Only the median decides, so a few slow pages show in the printed maximum without failing the
    // run.
    return perPage.median() <= 16 ? 0 : 4;
}

// How quickly a large case comes on screen: main-thread CPU time from the last answer to the
// first painted frame that shows it (budget: 100 ms at 1280 and 700 px). The history's own
// build is measured by bench_case_timeline.

#include "app/data/ai_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/features/cases/case_timeline.h"
#include "app/features/cases/detail/case_detail_screen.h"
#include "app/features/documents/upload/document_target.h"
#include "tests/case_detail/large_case_office.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_courtsync.h"

#include <QEvent>
#include <algorithm>
#include <ctime>
#include <limits>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Stops the clock once the window has painted a frame made after the last answer arrived.
class PaintProbe : public QObject {
public:
    std::function<bool()> ready;
    double start = -1;
    double painted = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || start < 0 || painted >= 0 || !ready())
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        painted = threadCpuMs();
        return true;
    }
};

class CaseDetailSpeed : public ScreenFixture {
protected:
    void growCase(qint64 caseId) { test::growCase(server, caseId); }
};

TEST_F(CaseDetailSpeed, ALargeCaseIsPaintedSoonAfterItsLastAnswer)
{
    constexpr qint64 caseId = 1000;
    growCase(caseId);
    // The page at the given width on a fresh window and container: main-thread CPU from the last
    // answer to the painted frame, or a negative value when it never painted.
    auto measure = [&](int width) -> double {
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));

        PaintProbe probe;
        QObject watches;
        QPointer<CaseDetailScreen> screen;
        int redrawsAtStart = 0;
        CourtEventFilter events;
        events.caseId = caseId;
        events.pageSize = 50;
        DocumentTarget target;
        target.caseId = caseId;
        auto allIn = [&] {
            return container->read(caseDetailProvider(caseId)).isData() && container->read(courtEventsProvider(events)).isData() &&
                   container->read(linkedDocumentsProvider(target.toFilter())).isData() &&
                   container->read(aiStatusProvider).isData();
        };
        auto onAnswer = [&](const auto &) {
            if (probe.start < 0 && allIn()) {
                probe.start = threadCpuMs();
                redrawsAtStart = screen ? screen->redraws() : 0;
            }
        };
        probe.ready = [&] { return screen && screen->redraws() > redrawsAtStart && screen->data(); };
        start(1, [&](const RouteState &) {
            window->installEventFilter(&probe);
            // Watched before the page, so the clock starts before the page hears of the answer.
            container->watch(caseDetailProvider(caseId), &watches, onAnswer);
            container->watch(courtEventsProvider(events), &watches, onAnswer);
            container->watch(linkedDocumentsProvider(target.toFilter()), &watches, onAnswer);
            container->watch(aiStatusProvider, &watches, onAnswer);
            screen = new CaseDetailScreen(*container, caseId);
            return screen.data();
        }, width);
        if (!waitUntil([&] { return probe.painted >= 0; }, std::chrono::seconds(20))) {
            ADD_FAILURE() << "the page never painted";
            return -1;
        }
        const double ms = probe.painted - probe.start;
        std::cout << "[ measured ] case page at " << width << " px, 50 of 500 events, 100 of 200 documents, "
                  << screen->data()->detail.workItems.size() << " work items: painted " << ms
                  << " ms of main-thread CPU after the last answer\n";
        EXPECT_EQ(screen->data()->courtEvents.size(), 50u);
        EXPECT_EQ(screen->data()->documents->size(), 100u);
        return ms;
    };
    for (int width : {1280, 700}) {
        SCOPED_TRACE(width);
        // The budget holds at the best of three tries: other test programs share the cores and
        // caches, and a run beside them costs this thread two to three times its quiet figure.
        double best = std::numeric_limits<double>::max();
        for (int attempt = 0; attempt < 3 && best >= 100.0; ++attempt) {
            const double ms = measure(width);
            if (ms < 0)
                return;
            best = std::min(best, ms);
        }
        EXPECT_LT(best, 100.0);
    }
}

} // namespace

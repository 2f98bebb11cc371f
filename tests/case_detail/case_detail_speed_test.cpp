// How quickly a large case comes on screen: main-thread CPU time from the last answer to the
// first painted frame that shows it, so that a busy machine does not fail the check.

#include "app/data/ai_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/features/cases/case_timeline.h"
#include "app/features/cases/detail/case_detail_screen.h"
#include "app/features/documents/upload/document_target.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_courtsync.h"
#include "tests/support/thread_cpu_time.h"

#include <QEvent>
#include <algorithm>
#include <limits>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

double threadCpuMsExact() { return double(threadCpuNs()) / 1e6; }

std::string isoHoursAgo(int hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours).toString(Qt::ISODate).toStdString();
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
        painted = threadCpuMsExact();
        return true;
    }
};

class CaseDetailSpeed : public ScreenFixture {
protected:
    // 500 court events (every fourth with a document), 200 documents and 100 work items on one case.
    void growCase(qint64 caseId)
    {
        server.withOffice([caseId](fake::DemoOffice &o) {
            const fake::OJson event = o.courtSync->events.front();
            const fake::OJson document = o.documents.front();
            const fake::OJson item = o.workItems.front();
            for (int i = 0; i < 200; ++i) {
                fake::OJson d = document;
                d["id"] = 700000 + i;
                d["caseId"] = caseId;
                d["workItemId"] = fake::OJson();
                d["fileName"] = "Ek belge " + std::to_string(i) + ".pdf";
                d["createdAt"] = isoHoursAgo(5 * i + 2);
                o.documents.push_back(d);
            }
            for (int i = 0; i < 500; ++i) {
                fake::OJson e = event;
                e["id"] = 800000 + i;
                e["caseId"] = caseId;
                e["hearingId"] = fake::OJson();
                e["documentId"] = i % 4 == 0 ? fake::OJson(700000 + i / 4) : fake::OJson();
                e["occurredAt"] = isoHoursAgo(3 * i + 1);
                e["isSeen"] = i % 3 != 0;
                o.courtSync->events.insert(o.courtSync->events.begin() + i, e);
            }
            for (int i = 0; i < 100; ++i) {
                fake::OJson w = item;
                w["id"] = 900000 + i;
                w["caseId"] = caseId;
                w["title"] = "Ek iş " + std::to_string(i);
                w["status"] = i % 5 == 0 ? "Tamamlandi" : "DevamEdiyor";
                w["createdAt"] = isoHoursAgo(7 * i + 3);
                o.workItems.push_back(w);
            }
        });
    }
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
                probe.start = threadCpuMsExact();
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

TEST(CaseTimelineSpeed, BuildingTheHistoryOfALargeCase)
{
    CaseDetail detail;
    detail.id = 1;
    detail.clientName = u"Ayşe Yılmaz"_s;
    const QDateTime now = QDateTime::currentDateTime();
    detail.openedAt = now.addDays(-900);
    std::vector<DocumentItem> documents(200);
    for (int i = 0; i < 200; ++i) {
        documents[size_t(i)].id = 700000 + i;
        documents[size_t(i)].fileName = u"Ek belge "_s + QString::number(i) + u".pdf"_s;
        documents[size_t(i)].sizeText = u"120 KB"_s;
        documents[size_t(i)].createdAt = now.addSecs(-3600LL * (5 * i + 2));
    }
    std::vector<CourtEvent> events(500);
    for (int i = 0; i < 500; ++i) {
        CourtEvent &e = events[size_t(i)];
        e.id = 800000 + i;
        e.title = u"Ara karar"_s;
        e.occurredAt = now.addSecs(-3600LL * (3 * i + 1));
        if (i % 4 == 0)
            e.documentId = 700000 + i / 4;
        if (i % 7 == 0)
            e.hearingId = 5000 + i;
    }
    for (int i = 0; i < 100; ++i) {
        WorkItem w;
        w.id = 900000 + i;
        w.title = u"Ek iş "_s + QString::number(i);
        w.createdAt = now.addSecs(-3600LL * (7 * i + 3));
        detail.workItems.push_back(w);
    }
    std::vector<double> runs;
    size_t entries = 0;
    for (int run = 0; run < 21; ++run) {
        const double t0 = threadCpuMsExact();
        entries = buildTimeline(events, documents, detail).size();
        runs.push_back(threadCpuMsExact() - t0);
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    // 500 events, the 75 documents no event brought, 100 work items and the opening.
    EXPECT_EQ(entries, 500u + 75u + 100u + 1u);
#ifdef __OPTIMIZE__
    const double budget = 1.0;
#else
    // An unoptimised build runs this about seven times slower than the shipped one (where the
    // benchmark program measures it at about 0.2 ms).
    const double budget = 7.0;
#endif
    std::cout << "[ measured ] buildTimeline of " << entries << " entries: median " << median << " ms\n";
    EXPECT_LT(median, budget);
}

} // namespace

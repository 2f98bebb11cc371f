// 5,000 documents in the archive list: main-thread CPU time from the list's answer to the
// first painted document card, the median of seven fresh first pages.

#include "app/data/document_providers.h"
#include "app/features/documents/document_detail_screen.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_section.h"
#include "tests/documents/document_fixture.h"

#include <QApplication>
#include <algorithm>
#include <ctime>
#include <iostream>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

qint64 mainThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class FirstTilePaint : public QObject {
public:
    FirstTilePaint() { qApp->installEventFilter(this); }
    ~FirstTilePaint() override { qApp->removeEventFilter(this); }
    qint64 at = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (at < 0 && e->type() == QEvent::Paint && qobject_cast<DocumentTile *>(o))
            at = mainThreadCpuNs();
        return false;
    }
};

class DocumentListBench : public DocumentScreenFixture {
protected:
    void openList(long long user = 1)
    {
        start(user, [this](const RouteState &) { return new DocumentListScreen(*container); }, 1300, true,
              {{u"/documents/:id"_s, [this](const RouteState &s) { return new DocumentDetailScreen(*container, s.pathId()); }}});
    }
};

TEST_F(DocumentListBench, FirstPageOfFiveThousandDocumentsIsPaintedWithinAFrame)
{
    server.withOffice([](fake::DemoOffice &o) {
        const std::vector<fake::OJson> seed = o.documents;
        for (int i = 0; o.documents.size() < 5000; ++i) {
            fake::OJson d = seed[size_t(i) % seed.size()];
            d["id"] = 100000 + i;
            d["fileName"] = "Arşiv belgesi " + std::to_string(i) + ".pdf";
            o.documents.push_back(d);
        }
    });
    qint64 answered = -1;
    QObject probe;
    // registered before the screen's own watch, so it learns of the answer first
    container->watch(documentListProvider, &probe, [&](const auto &state) {
        if (answered < 0 && state.isData())
            answered = mainThreadCpuNs();
    });
    FirstTilePaint painted;
    openList();
    ASSERT_TRUE(waitUntil([&] { return painted.at > 0; }));
    EXPECT_EQ(container->read(documentListProvider)->state().value().totalCount, 5000);
    // The median of several fresh first pages (a change of scope builds a new list each time).
    std::vector<double> firstPaints{(painted.at - answered) / 1e6};
    for (int i = 0; i < 6; ++i) {
        answered = -1;
        painted.at = -1;
        container->set(documentFilterProvider, DocumentFilter{}.copyWith({.scope = i % 2 ? u"all"_s : u"mine"_s}));
        ASSERT_TRUE(waitUntil([&] { return painted.at > 0 && answered > 0; }));
        firstPaints.push_back((painted.at - answered) / 1e6);
    }
    std::sort(firstPaints.begin(), firstPaints.end());
    const double median = firstPaints[firstPaints.size() / 2];
    std::cerr << "5000 documents: first page painted after its answer in " << firstPaints.front() << " to "
              << firstPaints.back() << " ms, median " << median << " ms\n";
    // One frame (16 ms) of the main thread's work in a shipped build; an unoptimised (-O0) one
    // reaches it in some rounds, not reliably: two frames there.
#ifdef __OPTIMIZE__
    EXPECT_LT(median, 16.0);
#else
    EXPECT_LT(median, 32.0);
#endif
}

} // namespace

// A large case on its page and in its history: 500 court events, 200 documents, 100 work
// items. (How fast: bench_screens and bench_case_timeline.)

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

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class LargeCase : public ScreenFixture {
protected:
    // The test:: qualifier is needed: inside the class the plain name finds this one-argument
    // member and not the helper.
    void growCase(qint64 caseId) { test::growCase(server, caseId); }
};

TEST_F(LargeCase, ThePageShowsTheFirstPagesOfEachList)
{
    constexpr qint64 caseId = 1000;
    growCase(caseId);
    for (int width : {1280, 700}) {
        SCOPED_TRACE(width);
        // The second width starts afresh: the old page was built on *container, so the window goes
        // before that container is replaced.
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        // A new container knows none of the earlier overrides, so the session and the offline
        // store are set again before start().
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        QPointer<CaseDetailScreen> screen;
        start(1, [&](const RouteState &) {
            screen = new CaseDetailScreen(*container, caseId);
            return screen.data();
        }, width);
        // The court events come in their own answer, which may land after the documents.
        CourtEventFilter events;
        // Page 1 of 50 is what the page is expected to hold, so the wait below looks at the same
        // answer.
        events.caseId = caseId;
        events.page = 1;
        events.pageSize = 50;
        ASSERT_TRUE(waitUntil([&] {
            // screen is null until the route has built the page, so it is tested before anything
            // is read through it.
            return screen && !screen->redrawPending() && screen->data() && screen->data()->documents &&
                   container->read(courtEventsProvider(events)).isData() &&
                   container->read(aiStatusProvider).isData();
        }, std::chrono::seconds(20)));
        EXPECT_EQ(screen->data()->courtEvents.size(), 50u);
        EXPECT_EQ(screen->data()->documents->size(), 100u);
        // Work items are not cut to a page: the 100 added ones come on top of any the case had
        // before.
        EXPECT_GE(screen->data()->detail.workItems.size(), 100u);
    }
}

TEST(LargeCaseTimeline, OneEntryPerEventDocumentNotBroughtByAnEventAndWorkItem)
{
    kovnel::CaseDetail detail;
    detail.id = 1;
    detail.clientName = u"Ayşe Yılmaz"_s;
    // One instant for all the times below, so the spacing between entries does not depend on how
    // long the loops take.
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
        // Events 0, 4, ... 496 bring documents 700000 to 700124; the other 200 - 125 = 75 get
        // entries of their own.
        if (i % 4 == 0)
            e.documentId = 700000 + i / 4;
        // 72 events carry a hearing number that matches nothing set in detail, and each still
        // counts as one entry.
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
    // 500 events, the 75 documents no event brought, 100 work items and the opening.
    EXPECT_EQ(buildTimeline(events, documents, detail).size(), 500u + 75u + 100u + 1u);
}

} // namespace

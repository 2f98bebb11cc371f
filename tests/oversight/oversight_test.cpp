/*
 * Drives the lawyer overview and one lawyer's case list through the router and compares what they
 * show with what the providers hold. Most expected values are computed from the provider results,
 * so the checks follow the test data instead of fixed counts. The case list test also reads the
 * queries sent to the API, to tie each filter chip to its request.
 */
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/features/oversight/lawyer_overview_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "tests/cases/screen_fixture.h"

#include <QPushButton>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class Oversight : public ScreenFixture {
protected:
    // The page builders reach the container when a route is built, not while this list is made.
    // Callers still wait for a named widget before reading the screen.
    void open(const QString &location)
    {
        std::vector<RouteDef> pages{
            {u"/avukatlar"_s, [this](const RouteState &) { return new LawyerOverviewScreen(*container); }},
            {u"/cases/avukat/:id"_s, [this](const RouteState &s) { return new LawyerCasesScreen(*container, s.pathId()); }},
        };
        start(1, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, pages);
        router->push(location);
        settle();
    }
};

TEST_F(Oversight, TotalsChipsAndTheWayToALawyersCases)
{
    open(u"/avukatlar"_s);
    ASSERT_TRUE(waitVisible(u"avukatlar.ozet"_s));
    const auto lawyers = container->read(lawyerOverviewProvider).value();
    // With no lawyers the loop below would check nothing, and front() further down needs at least
    // one.
    ASSERT_FALSE(lawyers.empty());
    qint64 active = 0, overdue = 0;
    for (const LawyerOverview &l : lawyers) {
        SCOPED_TRACE(l.lawyer.id);
        active += l.activeCaseCount;
        overdue += l.overdueWorkCount;
        const QString id = QString::number(l.lawyer.id);
        // Comparing presence with the condition fails both for a missing mark and for one too
        // many.
        EXPECT_EQ(find(u"avukatlar.uyari:"_s + id) != nullptr, l.overdueWorkCount > 0 || l.unseenCourtEventCount > 0);
        EXPECT_EQ(find(u"avukatlar.durusma:"_s + id) != nullptr, l.nextHearingAt.has_value());
        QStringList chips;
        for (auto *chip : router->currentPage()->findChildren<StatusChip *>(u"avukatlar.is:"_s + id))
            chips << chip->label();
        // Order counts in this comparison. With 5 open, 2 overdue, 0 in review and 1 unseen, the
        // chips are "5 açık iş", "2 geciken", "1 yeni UYAP"; the open count appears even at zero.
        QStringList expected{QString::number(l.openWorkCount) + u" açık iş"_s};
        if (l.overdueWorkCount > 0)
            expected << QString::number(l.overdueWorkCount) + u" geciken"_s;
        if (l.inReviewCount > 0)
            expected << QString::number(l.inReviewCount) + u" onayda"_s;
        if (l.unseenCourtEventCount > 0)
            expected << QString::number(l.unseenCourtEventCount) + u" yeni UYAP"_s;
        EXPECT_EQ(chips, expected);
    }
    EXPECT_EQ(textOf(u"avukatlar.aktif"_s), QString::number(active));
    EXPECT_EQ(textOf(u"avukatlar.geciken"_s), QString::number(overdue));

    // A leftover search is planted so the check after the click can show that going to a lawyer's
    // cases clears it.
    container->set(caseSearchProvider, u"eski arama"_s);
    const QString first = QString::number(lawyers.front().lawyer.id);
    click(u"avukatlar.kart:"_s + first);
    EXPECT_EQ(router->location(), u"/cases/avukat/"_s + first);
    EXPECT_EQ(container->read(caseSearchProvider), QString());
    ASSERT_TRUE(waitVisible(u"avukatDosyalari.baslik"_s));
    EXPECT_EQ(find<KitText>(u"avukatDosyalari.baslik"_s)->text(), lawyers.front().lawyer.fullName);
}

TEST_F(Oversight, StatusChipsFilterAndAnEmptyStatusSaysSo)
{
    open(u"/cases/avukat/2"_s);
    ASSERT_TRUE(waitVisible(u"avukatDosyalari.toplam"_s));
    const auto all = container->read(lawyerCasesProvider(2)).value();
    EXPECT_EQ(textOf(u"avukatDosyalari.toplam"_s), QString::number(all.totalCount) + u" dosya"_s);
    EXPECT_EQ(value(queriesTo("/api/cases").back(), u"lawyerId"_s), u"2");
    EXPECT_EQ(value(queriesTo("/api/cases").back(), u"pageSize"_s), u"200");
    // With the "tumu" chip chosen, the status parameter is left out altogether.
    EXPECT_FALSE(queriesTo("/api/cases").back().hasQueryItem(u"status"_s));
    EXPECT_TRUE(find<QPushButton>(u"avukatDosyalari.tumu"_s)->isChecked());
    click(u"avukatDosyalari.durum:Kapandi"_s);
    // Wait for the filtered request first: the provider could still hold the unfiltered list, and
    // isData alone would then pass too early.
    ASSERT_TRUE(waitUntil([&] { return value(queriesTo("/api/cases").back(), u"status"_s) == u"Kapandi"; }));
    ASSERT_TRUE(waitUntil([&] { return container->read(lawyerCasesProvider(2)).isData(); }));
    settle();
    // Either outcome is accepted, since the test data decides whether lawyer 2 has cases with this
    // status.
    if (container->read(lawyerCasesProvider(2)).value().items.empty()) {
        EXPECT_TRUE(visible(u"avukatDosyalari.bos"_s));
    } else {
        EXPECT_TRUE(visible(u"avukatDosyalari.toplam"_s));
    }
    // the chosen chip stays chosen when tapped again
    click(u"avukatDosyalari.durum:Kapandi"_s);
    // Checking both chips rules out a second tap that falls back to "tumu".
    EXPECT_TRUE(find<QPushButton>(u"avukatDosyalari.durum:Kapandi"_s)->isChecked());
    EXPECT_FALSE(find<QPushButton>(u"avukatDosyalari.tumu"_s)->isChecked());
}

} // namespace

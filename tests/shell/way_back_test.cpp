/*
 * Runs the app's window against a demo office server and checks when a screen fetches its data
 * again. A round settles a screen, leaves it, moves a hand-driven clock on and comes back by one
 * of the ways that ways() returns. The first test also changes the office on the server while the
 * screen is left, and expects the change on screen once 61 seconds have passed. The second lets 50
 * seconds pass and expects no refresh and no new request. Screens, their sections and the ways are
 * plain data, so a new case is mostly a new table entry, and the fixture's polling helpers do the
 * waiting.
 */
#include "app/core/clock.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/work_providers.h"
#include "app/features/work/work_board.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/screen_refresh.h"
#include "testserver/demo_office.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <vector>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// In milliseconds. The tests step to either side of it: 61,000 must refresh, 50,000 must not.
constexpr qint64 kOneMinute = 60 * 1000;

// The partner's program; a colleague changes the office's data on the server meanwhile, and
// the partner comes back to a screen in one of the ways the program offers. Time moves by hand.
class WayBack : public ShellFixture {
public:
    using ShellFixture::click;
    using ShellFixture::container;
    using ShellFixture::router;
    using ShellFixture::waitForPage;

protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Comes before sign-in and before the window exists, so whatever they build reads the
        // manual clock from the beginning.
        container->overrideWith(clockProvider, std::shared_ptr<const Clock>(clock));
        signIn(1);
    }
    // Returns void because gtest's ASSERT macros need it. A failed ASSERT here leaves this helper
    // but not the test that called it.
    void startAt(int width)
    {
        start(width);
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitFor(u"/"_s));
    }

    // Every text the shown page (or its part named `within`) has on screen, work rows included.
    QStringList shownTexts(const QString &within = {}) const
    {
        QStringList out;
        QWidget *page = router->currentPage();
        if (page && !within.isEmpty())
            page = page->findChild<QWidget *>(within);
        // No page and no part of that name both give an empty list, so a caller that polls simply
        // tries again.
        if (!page)
            return out;
        // findChildren also returns hidden widgets at any depth, so what sits on an unshown tab
        // has to be filtered out here.
        for (auto *t : page->findChildren<KitText *>())
            if (t->isVisible())
                out << t->text();
        for (auto *l : page->findChildren<QLabel *>())
            if (l->isVisible())
                out << l->text();
        // A work row becomes one joined text, title first, so that a single pattern can demand a
        // title and a status from the same row.
        for (auto *w : page->findChildren<WorkTile *>())
            if (w->isVisible())
                out << w->item().title + u" · "_s + w->metaTexts().join(u" · "_s);
        return out;
    }
    // One of the texts holds `text`, whose parts around "…" may stand apart in it (in order).
    bool shows(const QString &text, const QString &within = {}) const
    {
        // "Bekleyen iş (3) · …BEKLEMEDE" gives two parts, and both must occur in one text, the
        // second after the first. A text without "…" is one part, a plain substring search.
        const QStringList parts = text.split(u'…');
        const QStringList texts = shownTexts(within);
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
            qsizetype from = 0;
            for (const QString &part : parts) {
                from = t.indexOf(part, from);
                if (from < 0)
                    return false;
                // Moves past the part just found, so parts can neither overlap nor match in the
                // wrong order.
                from += part.size();
            }
            return true;
        });
    }
public:
    // Looks at the current page alone: true when none of its refreshes is running, which includes
    // a page that has none, and false while there is no page.
    bool settled() const
    {
        QWidget *page = router->currentPage();
        if (!page)
            return false;
        const auto refreshes = page->findChildren<ScreenRefresh *>();
        return std::none_of(refreshes.begin(), refreshes.end(), [](ScreenRefresh *r) { return r->running(); });
    }
    void push(const QString &location)
    {
        router->push(location);
        ASSERT_TRUE(waitForPage(location));
    }
    // The page's own back arrow.
    void clickBack()
    {
        // Filled in by the polling lambda. The ASSERT below leaves the method if nothing was
        // found, so the click never gets a null widget.
        QWidget *back = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The arrow is recognised by its tooltip. The rect must not be empty because the click
            // goes to the widget's centre, which needs a finished layout.
            for (auto *w : router->currentPage()->findChildren<QWidget *>())
                if (w->isVisible() && w->toolTip() == u"Geri" && !w->rect().isEmpty()) {
                    back = w;
                    return true;
                }
            return false;
        })) << "no back arrow on " << router->location().toStdString();
        QTest::mouseClick(back, Qt::LeftButton);
    }

protected:
    // Shared with the container, so advancing it here is at once the time the app reads. As a
    // member initialiser it exists before SetUp hands it over.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// A part of a screen with data of its own: what a colleague changes, and what shows it then.
struct DataSection {
    const char *name;
    // The mark differs from round to round, so a text left on screen by an earlier round cannot
    // pass for the new change.
    std::function<void(fake::DemoOffice &, const QString &mark)> change;
    // Left empty when the expected text has no mark in it; the test then expects the case counts
    // worked out from the office.
    std::function<QString(const QString &mark)> shown;
    QString within; // the objectName of the part that shows it, when others show the same
};

// A screen: the home page's tab, or a page's location.
struct ShownScreen {
    const char *name;
    // Empty for a page with a location of its own. The ways that click "nav." plus this name work
    // for tabs alone.
    QString tab;
    QString location;
    std::vector<DataSection> sections;
    // Nothing of the screen's own is on its way (so a change made now is not fetched already).
    std::function<bool(ProviderContainer &)> quiet;
};

// How the partner leaves the screen and comes back to it.
struct Way {
    const char *name;
    std::function<void(WayBack &, const ShownScreen &)> leave;
    std::function<void(WayBack &, const ShownScreen &)> back;
};

// The first work item of the partner's own board that is not on hold, renamed and put on hold.
void holdOwnWork(fake::DemoOffice &o, const QString &mark)
{
    // An item put on hold no longer qualifies, so the next call takes another one. The home page
    // goes through seven rounds (five wide, two narrow), so the demo office needs at least seven
    // such items; with none left nothing changes and the round fails.
    for (auto &w : o.workItems)
        if (w["assignedTo"]["id"] == 1 && w["status"] != "Beklemede" && w["status"] != "Tamamlandi"
            && w["status"] != "Iptal") {
            w["status"] = "Beklemede";
            w["title"] = QString(u"Bekleyen iş "_s + mark).toStdString();
            return;
        }
}

// The "…" skips whatever details the row shows between title and status, so the check needs both
// the new title and the new status.
DataSection onHoldSection{"work board", holdOwnWork,
                          [](const QString &mark) -> QString { return u"Bekleyen iş "_s + mark + u" · …BEKLEMEDE"_s; },
                          u"pano.isler"_s};
// Renames all hearings, so it doesn't matter which of them the page picks to show.
DataSection hearingSection{"hearings",
                     [](fake::DemoOffice &o, const QString &mark) {
                         for (auto &h : o.hearings)
                             h["title"] = QString(u"Keşif duruşması "_s + mark).toStdString();
                     },
                     [](const QString &mark) -> QString { return u"Keşif duruşması "_s + mark; }};
// the lawyers card follows data of its own, which the home page's refresh does not name
DataSection lawyerSection{"lawyers",
                    [](fake::DemoOffice &o, const QString &mark) {
                        o.accountByEmail("deniz@kovnel.test")->user["fullName"] = QString(u"Av. Deniz Koç "_s + mark).toStdString();
                    },
                    [](const QString &mark) -> QString { return u"Av. Deniz Koç "_s + mark; },
                    u"pano.avukatlar"_s};
bool homeIsQuiet(ProviderContainer &c)
{
    return !c.read(dashboardProvider).isLoading() && !c.read(workListProvider)->state().isLoading();
}
// Also waits for the lawyers' own provider, which homeIsQuiet leaves out because the narrow page
// has no such section.
const ShownScreen wideHome{"Ana Sayfa", u"Ana Sayfa"_s, u"/"_s, {onHoldSection, hearingSection, lawyerSection}, [](ProviderContainer &c) {
                               return homeIsQuiet(c) && !c.read(lawyerOverviewProvider).isLoading();
                           }};
// (the office cards are the wide page's)
const ShownScreen narrowHome{"Ana Sayfa", u"Ana Sayfa"_s, u"/"_s, {onHoldSection, hearingSection}, homeIsQuiet};

// "42 dosya · 30 aktif · 5 askıda · 7 kapandı" from the office's cases.
QString caseSummary(fake::DemoOffice &o)
{
    // The order here is the order in the text.
    const std::pair<const char *, QString> statuses[] = {
        {"Aktif", u"aktif"_s}, {"Askida", u"askıda"_s}, {"Kapandi", u"kapandı"_s}, {"Arsivlendi", u"arşiv"_s}};
    // The total counts all cases, including any whose status is not in the table.
    QStringList parts{QString::number(o.cases.size()) + u" dosya"_s};
    for (const auto &[wire, label] : statuses) {
        const auto n = std::count_if(o.cases.begin(), o.cases.end(), [&](const auto &k) { return k["status"] == wire; });
        // A status without cases is left out: with 30, 5 and 7 cases and none archived, the text
        // ends at "7 kapandı".
        if (n > 0)
            parts << QString::number(n) + u' ' + label;
    }
    return parts.join(u" · "_s);
}

const ShownScreen casesTab{"Dosyalar",
                      u"Dosyalar"_s,
                      u"/"_s,
                      {{"rows",
                        [](fake::DemoOffice &o, const QString &mark) {
                            (*o.caseById(1000))["title"] = QString(u"Kira alacağı "_s + mark).toStdString();
                        },
                        [](const QString &mark) -> QString { return u"Kira alacağı "_s + mark; }},
                       {"counts",
                        [](fake::DemoOffice &o, const QString &) {
                            // one more suspended case each time
                            for (auto &k : o.cases)
                                if (k["status"] == "Aktif" && k["id"] != 1000) {
                                    // Moves one case between two counts: "30 aktif · 5 askıda"
                                    // becomes "29 aktif · 6 askıda". Case 1000 is passed over
                                    // because the "rows" section works on it.
                                    k["status"] = "Askida";
                                    return;
                                }
                        },
                        {}}},
                      [](ProviderContainer &c) {
                          // Rows and counts come from separate providers, so one may be done while
                          // the other is still loading.
                          return !c.read(caseListProvider).isLoading() && !c.read(caseCountsProvider).isLoading();
                      }};

const ShownScreen oneCase{"a case",
                      {},
                      u"/cases/1000"_s,
                      {{"case",
                        [](fake::DemoOffice &o, const QString &mark) {
                            (*o.caseById(1000))["title"] = QString(u"Kira alacağı "_s + mark).toStdString();
                        },
                        [](const QString &mark) -> QString { return u"Kira alacağı "_s + mark; }}},
                      [](ProviderContainer &c) { return !c.read(caseDetailProvider(1000)).isLoading(); }};

// The names serve as keys: the first test's table selects ways by them, so renaming one means
// changing the table too.
std::vector<Way> ways()
{
    // two pages opened above the screen
    const auto elsewhere = [](WayBack &t, const ShownScreen &) {
        // Exactly two pages; "the pages above closed" counts on that number when it pops.
        t.push(u"/cases/1001"_s);
        t.push(u"/clients/100"_s);
    };
    return {
        {"the sidebar",
         [](WayBack &t, const ShownScreen &) {
             // a case, its client and the case again, then the sidebar's entry
             t.push(u"/cases/1001"_s);
             t.push(u"/clients/107"_s);
             t.push(u"/cases/1001"_s);
         },
         [](WayBack &t, const ShownScreen &s) {
             t.click(u"nav."_s + s.tab);
             ASSERT_TRUE(t.waitForPage(u"/"_s));
         }},
        {"the back arrow", [](WayBack &t, const ShownScreen &) { t.push(u"/notifications"_s); },
         [](WayBack &t, const ShownScreen &s) {
             t.clickBack();
             ASSERT_TRUE(t.waitForPage(s.location));
         }},
        {"another tab and back", [](WayBack &t, const ShownScreen &) { t.click(u"nav.AI"_s); },
         [](WayBack &t, const ShownScreen &s) { t.click(u"nav."_s + s.tab); }},
        {"the pages above closed", elsewhere,
         [](WayBack &t, const ShownScreen &s) {
             // Undoes the two pushes: a screen at depth 2 is left at depth 4, and 4 - 2 leads back
             // to it.
             t.router->popTo(t.router->depth() - 2);
             ASSERT_TRUE(t.waitForPage(s.location));
         }},
        {"its route again", elsewhere,
         [](WayBack &t, const ShownScreen &s) {
             // A page of its own is pushed once more on top of the two others, while a tab is
             // reached by going to the home route and selecting it there.
             if (s.tab.isEmpty()) {
                 t.push(s.location);
                 return;
             }
             // The tab name is copied into the callback, so the callback doesn't depend on how
             // long the screen reference lives.
             t.router->go(u"/"_s, {}, [&t, tab = s.tab] { t.container->set(homeTabProvider, tab); });
             ASSERT_TRUE(t.waitForPage(u"/"_s));
         }},
    };
}

} // namespace

// Fifteen rounds in one window: five ways each for the wide home page and the cases tab, three for
// a single case, two for the narrow home page. One server serves them all, so changes pile up from
// round to round.
TEST_F(WayBack, EveryWayBackRefreshesEverySectionOfDataOlderThanAMinute)
{
    struct Row {
        int width;
        const ShownScreen *screen;
        QStringList ways; // empty: every way
    };
    // The single case leaves out the two ways that click its sidebar entry, as it has no tab. A
    // way name that matches nothing in ways() silently drops its round.
    const Row rows[] = {
        {1280, &wideHome, {}},
        {1280, &casesTab, {}},
        {1280, &oneCase, {u"the back arrow"_s, u"the pages above closed"_s, u"its route again"_s}},
        {700, &narrowHome, {u"the back arrow"_s, u"another tab and back"_s}},
    };
    int round = 0;
    bool started = false;
    for (const Row &row : rows) {
        if (!started) {
            startAt(row.width);
            started = true;
        } else {
            // Later rows keep the running window: it returns to the home page first, and is then
            // resized there.
            router->go(u"/"_s);
            ASSERT_TRUE(waitForPage(u"/"_s));
            resize(row.width);
        }
        const ShownScreen &s = *row.screen;
        for (const Way &way : ways()) {
            if (!row.ways.isEmpty() && !row.ways.contains(QString::fromUtf8(way.name)))
                continue;
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(row.width) + ", by " + way.name);
            const QString mark = u"(%1)"_s.arg(++round);
            // the screen as it is now, every section settled
            if (!s.tab.isEmpty())
                container->set(homeTabProvider, s.tab);
            router->go(s.location);
            ASSERT_TRUE(waitForPage(s.location));
            ASSERT_TRUE(waitUntil([&] { return settled(); }));
            // Reads the office anew at each call, so the same lambda gives the old counts before
            // the change and the new ones after it.
            const auto counts = [&] { return server.withOffice([](fake::DemoOffice &o) { return caseSummary(o); }); };
            // The cases tab must also show the current counts before it is left; otherwise the
            // round could start from a stale summary.
            ASSERT_TRUE(waitUntil([&] { return s.quiet(*container) && (row.screen != &casesTab || shows(counts())); }))
                << shownTexts().join(u" | "_s).toStdString();

            // The order matters: leaving first keeps the change from being made under the open
            // screen, and the clock moves before the return, so the data is 61 seconds old when
            // the screen shows again.
            way.leave(*this, s);
            for (const DataSection &section : s.sections)
                server.withOffice([&](fake::DemoOffice &o) { section.change(o, mark); });
            clock->advance(kOneMinute + 1000);
            way.back(*this, s);

            for (const DataSection &section : s.sections) {
                SCOPED_TRACE(section.name);
                const QString wanted = section.shown ? section.shown(mark) : counts();
                // EXPECT rather than ASSERT, so a section that stays stale doesn't hide the result
                // of the ones after it.
                EXPECT_TRUE(waitUntil([&] { return shows(wanted, section.within); }))
                    << wanted.toStdString() << " not in: " << shownTexts(section.within).join(u" | "_s).toStdString();
            }
            // Lets the refreshes finish, so that none runs on into the next round and brings its
            // change in early.
            ASSERT_TRUE(waitUntil([&] { return settled(); }));
        }
    }
}

TEST_F(WayBack, ComingBackWithinAMinuteFetchesNothingAgain)
{
    startAt(1280);
    container->set(homeTabProvider, u"Dosyalar"_s);
    ASSERT_TRUE(waitUntil([&] { return shows(u"Alacak davası"_s) && settled(); }));
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.name);
        // the shown data fresh now
        QTest::keyClick(window.get(), Qt::Key_F5);
        // The F5 before this restarts the data's age for each way. Without it the 50-second steps
        // would add up, and the second way would already come back to data 100 seconds old.
        ASSERT_TRUE(waitUntil([&] { return settled() && casesTab.quiet(*container); }));
        // QPointer turns null when its refresh is destroyed, so a new one created at the same
        // address is not mistaken for one that was kept.
        std::vector<std::pair<QPointer<ScreenRefresh>, int>> before;
        for (auto *r : router->currentPage()->findChildren<ScreenRefresh *>())
            before.emplace_back(r, r->started());
        const size_t requests = server.requestsTo("/api/cases").size();
        way.leave(*this, casesTab);
        clock->advance(50 * 1000);
        way.back(*this, casesTab);
        ASSERT_TRUE(waitUntil([&] { return shows(u"Alacak davası"_s); }));
        // a screen kept started no refresh since; one made anew started none
        for (auto *r : router->currentPage()->findChildren<ScreenRefresh *>()) {
            // A kept refresh must still have its earlier count. One not found in the list was made
            // since, and must stand at 0.
            const auto kept = std::find_if(before.begin(), before.end(), [r](const auto &b) { return b.first == r; });
            EXPECT_EQ(r->started(), kept != before.end() ? kept->second : 0) << qPrintable(r->parent()->objectName());
        }
        // Catches a fetch that has begun but may not have reached the server yet, which the
        // request count below would miss.
        EXPECT_FALSE(container->read(caseListProvider).isLoading());
        EXPECT_EQ(server.requestsTo("/api/cases").size(), requests);
    }
}

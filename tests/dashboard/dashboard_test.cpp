#include "app/data/ai/ai_launch.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/data/work_providers.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/dashboard/dashboard_cards.h"
#include "app/features/dashboard/dashboard_screen.h"
#include "app/features/guncelleme/guncelleme.h"
#include "app/features/work/work_board.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_ai.h"
#include "testserver/demo_courtsync.h"
#include "testserver/demo_office.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QVariantAnimation>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using fake::OJson;

constexpr long long kPartner = 1;
constexpr long long kLawyer = 2;
constexpr long long kIntern = 3;

// ---- rules ------------------------------------------------------------------------------------

TEST(DashboardRules, GreetingByHourAndName)
{
    struct Case {
        int hour;
        std::optional<QString> name;
        QString expected;
    } cases[] = {
        {0, std::nullopt, u"Günaydın"_s},
        {10, std::nullopt, u"Günaydın"_s},
        {11, std::nullopt, u"İyi günler"_s},
        {17, std::nullopt, u"İyi günler"_s},
        {18, std::nullopt, u"İyi akşamlar"_s},
        {23, std::nullopt, u"İyi akşamlar"_s},
        {9, u"Av. Selin Aydın"_s, u"Günaydın, Selin"_s},
        {12, u"Av."_s, u"İyi günler, Av."_s},
        {19, u"Zeynep"_s, u"İyi akşamlar, Zeynep"_s},
        {9, u"Av.  Dr. Can Öztürk"_s, u"Günaydın, Can"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboardGreeting(c.hour, c.name), c.expected) << c.hour << " " << c.name.value_or(u"-"_s).toStdString();
}

TEST(DashboardRules, DaysToHearingAndSinceSync)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(0, 5));
    struct Case {
        QDateTime at;
        QString hearing;
        QString sync;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(22, 40)), u"Bugün"_s, u"Dün güncellendi"_s},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 1)), u"Bugün"_s, u"Bugün güncellendi"_s},
        {QDateTime(QDate(2026, 12, 17), QTime(0, 30)), u"Yarın"_s, u"Bugün güncellendi"_s},
        {QDateTime(QDate(2026, 12, 20), QTime(9, 0)), u"4 gün sonra"_s, u"Bugün güncellendi"_s},
        {QDateTime(QDate(2026, 12, 11), QTime(9, 0)), u"Bugün"_s, u"5 gün önce güncellendi"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hearingDistanceText(c.at, now), c.hearing) << c.at.toString().toStdString();
        EXPECT_EQ(courtLastUpdateText(c.at, now), c.sync) << c.at.toString().toStdString();
    }
    EXPECT_EQ(courtLastUpdateText(std::nullopt, now), u"Henüz güncellenmedi"_s);
    EXPECT_EQ(dashboardDateText(QDateTime(QDate(2025, 12, 15), QTime(9, 0))), u"PAZARTESİ, 15 ARALIK"_s);
}

TEST(DashboardRules, CourtStripAndBannerTexts)
{
    // A fixed afternoon: an hour before a moment just after midnight is "Dün".
    const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
    CourtSyncState fresh;
    fresh.accounts.push_back(CourtSyncAccount{});
    fresh.lastSyncAt = now.addSecs(-3600);
    CourtSyncState stale = fresh;
    stale.lastSyncAt = now.addDays(-5);
    CourtSyncState never;
    never.accounts.push_back(CourtSyncAccount{});

    EXPECT_EQ(courtStripSubtitle(nullptr, 0, now), QString()); // not loaded: title and button only
    EXPECT_EQ(courtStripSubtitle(&fresh, 0, now), u"Bugün güncellendi"_s);
    EXPECT_EQ(courtStripSubtitle(&stale, 3, now), u"5 gün önce güncellendi · 3 yeni hareket"_s);
    EXPECT_EQ(courtStripSubtitle(&never, 0, now), u"Henüz güncellenmedi"_s);

    EXPECT_EQ(courtBannerText(&fresh, 0, now), std::nullopt);
    EXPECT_EQ(courtBannerText(nullptr, 0, now), std::nullopt);
    EXPECT_EQ(courtBannerText(&fresh, 4, now), u"UYAP'tan 4 yeni hareket"_s);
    // stale says so instead of the count
    EXPECT_EQ(courtBannerText(&stale, 3, now), stale.staleMessage(now));
    EXPECT_EQ(courtBannerText(&never, 0, now), u"UYAP'a henüz hiç girmediniz — verilerinizi almak için giriş yapın"_s);
}

TEST(DashboardRules, LawyerOrderAndWorkloadMembers)
{
    std::vector<LawyerOverview> lawyers;
    const auto add = [&](qint64 id, qint64 active, qint64 overdue, qint64 unseen) {
        LawyerOverview l;
        l.lawyer.id = id;
        l.activeCaseCount = active;
        l.overdueWorkCount = overdue;
        l.unseenCourtEventCount = unseen;
        lawyers.push_back(l);
    };
    add(1, 30, 0, 0);
    add(2, 5, 2, 0);
    add(3, 12, 0, 0);
    add(4, 40, 0, 0);
    add(5, 9, 1, 0);
    add(6, 2, 0, 0);
    add(7, 1, 0, 0);
    std::vector<qint64> ids;
    for (const auto &l : lawyersToShow(lawyers))
        ids.push_back(l.lawyer.id);
    EXPECT_EQ(ids, (std::vector<qint64>{5, 2, 4, 1}));
    lawyers[6].unseenCourtEventCount = 3; // unseen court events need attention too
    ids.clear();
    for (const auto &l : lawyersToShow(lawyers))
        ids.push_back(l.lawyer.id);
    EXPECT_EQ(ids, (std::vector<qint64>{5, 2, 7, 4}));

    const auto member = [](qint64 id, qint64 open, qint64 overdue) {
        TeamWorkload t;
        t.user.id = id;
        t.openCount = open;
        t.overdueCount = overdue;
        return t;
    };
    const std::vector<TeamWorkload> team{member(1, 0, 0), member(2, 0, 2), member(3, 4, 0), member(4, 0, 0)};
    const auto busy = busyMembers(team);
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_EQ(busy[0].user.id, 2);
    EXPECT_EQ(busy[1].user.id, 3);
    EXPECT_EQ(workloadScale({member(2, 0, 2)}), 1); // nothing open: the bar is empty, not a division by 0
    EXPECT_EQ(workloadScale(busy), 4);
    EXPECT_TRUE(busyMembers({member(1, 0, 0)}).empty());
}

// ---- the screen over the fake office ------------------------------------------------------------

class HomePage : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // the update controller is the start gate's; here the dot is given
        container->overrideWith(guncellemeRozetiProvider, false);
    }
    void open(long long user, int width, bool sidebar = false)
    {
        const auto standIn = [](const RouteState &s) {
            auto *page = new QLabel(s.uri.toString());
            page->setObjectName(u"page:"_s + s.path);
            return page;
        };
        std::vector<RouteDef> pages;
        for (const char *p : {"/arama", "/notifications", "/hesap", "/takvim", "/work/:id", "/ai/sohbet", "/avukatlar",
                              "/cases/avukat/:id"})
            pages.push_back({QString::fromLatin1(p), standIn});
        start(user, [this](const RouteState &) { return new DashboardScreen(*container); }, width, sidebar, pages);
        ASSERT_TRUE(waitUntil([&] { return screen() && container->read(dashboardProvider).isData(); }));
        ASSERT_TRUE(waitUntil([&] { return !layout().isEmpty(); }));
        settle();
    }
    DashboardScreen *screen() const
    {
        QWidget *page = router->currentPage();
        return page ? qobject_cast<DashboardScreen *>(page) : nullptr;
    }
    QString layout() const
    {
        for (QWidget *w : screen()->findChildren<QWidget *>())
            if (w->property("yerlesim").isValid() && w->isVisible())
                return w->property("yerlesim").toString();
        return {};
    }
    qint64 tile(const QString &name) const
    {
        const QString t = textOf(u"pano.sayac.sayi:"_s + name);
        return t.isEmpty() ? -1 : t.toLongLong();
    }
    QWidget *shownChild(const QString &name) const
    {
        QWidget *w = find(name);
        return w && w->isVisible() ? w : nullptr;
    }
    // Open, today's and overdue work of one user, counted from the office's records.
    struct Counts {
        qint64 open = 0, today = 0, overdue = 0;
    };
    Counts countsOf(long long uid)
    {
        return server.withOffice([&](fake::DemoOffice &o) {
            Counts c;
            const QDateTime now = QDateTime::currentDateTime();
            for (const OJson &w : o.workItems) {
                if (w["assignedTo"]["id"] != uid || w["status"] == "Tamamlandi" || w["status"] == "Iptal")
                    continue;
                ++c.open;
                if (!w["dueAt"].is_string())
                    continue;
                const QDateTime due = QDateTime::fromString(QString::fromStdString(w["dueAt"].get<std::string>()), Qt::ISODateWithMs).toLocalTime();
                c.overdue += due < now;
                c.today += due.date() == now.date();
            }
            return c;
        });
    }
    void addWork(long long to, long long dueInMinutes)
    {
        server.withOffice([&](fake::DemoOffice &o) {
            OJson w = o.workItems.front();
            w["id"] = o.nextId++;
            w["status"] = "Yeni";
            w["assignedTo"] = o.userSummary(to);
            w["dueAt"] = fake::isoFromNow(dueInMinutes);
            o.workItems.push_back(w);
        });
    }
};

// 979 is narrow; 980 is wide with its own calendar and account buttons; from 1000 the sidebar
// holds those two, so the wide header leaves them out.
TEST_F(HomePage, LayoutByWidth)
{
    struct Case {
        int width;
        QString layout;
        bool calendar, account, courtStrip, tiles;
    } cases[] = {
        {979, u"dar"_s, true, true, true, true},
        {980, u"genis"_s, true, true, false, false},
        {1000, u"genis"_s, false, false, false, false},
        {700, u"dar"_s, true, true, true, true},
    };
    open(kPartner, 979);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        ASSERT_TRUE(waitUntil([&] { return layout() == c.layout; }));
        EXPECT_EQ(bool(shownChild(u"pano.takvim"_s)), c.calendar);
        EXPECT_EQ(bool(shownChild(u"pano.hesap"_s)), c.account);
        EXPECT_EQ(bool(shownChild(u"pano.uyap"_s)), c.courtStrip);
        EXPECT_EQ(bool(shownChild(u"pano.sayaclar"_s)), c.tiles);
        // always there: search, notifications, the AI box and the board (one board, moved)
        EXPECT_TRUE(shownChild(u"pano.ara"_s));
        EXPECT_TRUE(shownChild(u"pano.bildirimler"_s));
        EXPECT_TRUE(shownChild(u"pano.aiKutusu"_s));
        EXPECT_EQ(screen()->findChildren<WorkBoard *>().size(), 1);
        EXPECT_TRUE(screen()->board()->isVisible());
        // the tour finds each of its targets that this layout carries
        for (const QString &key : {u"ana.ara"_s, u"ana.bildirimler"_s, u"ana.ai-kutusu"_s, u"ana.isler"_s})
            EXPECT_TRUE(OgreticiHedefleri::konum(key).has_value()) << key.toStdString();
        EXPECT_EQ(OgreticiHedefleri::konum(u"ana.takvim"_s).has_value(), c.calendar);
        EXPECT_EQ(OgreticiHedefleri::konum(u"ana.uyap"_s).has_value(), c.courtStrip);
        EXPECT_EQ(OgreticiHedefleri::konum(u"ana.hesap"_s).has_value(), c.account);
    }
}

class RolePage : public HomePage, public ::testing::WithParamInterface<long long> {};

// The partner's, a lawyer's and the intern's figures are the office's own and follow a change
// of the records on refresh. Only the partner, who has the office view, gets "Aktif dosya"
// (leading to the cases tab) and the office cards; the intern, without court rights, gets no
// court card.
TEST_P(RolePage, CountsAndCardsOfEachRole)
{
    const long long user = GetParam();
    // no hearing in the slot, so the tiles stand in the band
    server.withOffice([](fake::DemoOffice &o) { o.hearings.clear(); });
    open(user, 800);
    const Counts c = countsOf(user);
    EXPECT_GT(c.open, 0);
    // no hearing: the short band with the tiles, no hearing card or section
    EXPECT_FALSE(find(u"pano.bant"_s)->property("uzun").toBool());
    EXPECT_FALSE(shownChild(u"pano.siradaki"_s));
    EXPECT_FALSE(shownChild(u"pano.sonraki.baslik"_s));
    EXPECT_EQ(tile(u"acik"_s), c.open);
    EXPECT_EQ(tile(u"geciken"_s), c.overdue);
    if (user == kPartner) {
        const qint64 active = server.withOffice([](fake::DemoOffice &o) {
            return qint64(std::count_if(o.cases.begin(), o.cases.end(), [](const OJson &k) { return k["status"] == "Aktif"; }));
        });
        EXPECT_EQ(tile(u"aktifDosya"_s), active);
        EXPECT_EQ(tile(u"bugun"_s), -1);
        const WorkFilter before = container->read(workFilterProvider);
        click(u"pano.sayac:aktifDosya"_s);
        EXPECT_EQ(container->read(homeTabProvider), u"Dosyalar"_s);
        EXPECT_EQ(container->read(workFilterProvider), before);
    } else {
        EXPECT_EQ(tile(u"bugun"_s), c.today);
        EXPECT_EQ(tile(u"aktifDosya"_s), -1);
    }
    EXPECT_EQ(bool(shownChild(u"pano.uyap"_s)), user != kIntern);

    addWork(user, -90);
    QTest::keyClick(screen(), Qt::Key_F5);
    EXPECT_TRUE(waitUntil([&] { return tile(u"acik"_s) == c.open + 1 && tile(u"geciken"_s) == c.overdue + 1; }))
        << tile(u"acik"_s);

    resize(1500);
    ASSERT_EQ(layout(), u"genis"_s);
    EXPECT_EQ(bool(shownChild(u"pano.avukatlar.baslik"_s)), user == kPartner);
    EXPECT_EQ(bool(shownChild(u"pano.kimdeNeVar"_s)), user == kPartner);
    // Shown: waited for however long it takes; not shown: a short look is all a check can do.
    if (user != kIntern)
        EXPECT_TRUE(waitUntil([&] { return shownChild(u"pano.uyapBandi"_s) != nullptr; }));
    else
        EXPECT_FALSE(waitUntil([&] { return shownChild(u"pano.uyapBandi"_s) != nullptr; }, std::chrono::milliseconds(500)));
}

INSTANTIATE_TEST_SUITE_P(Roles, RolePage, ::testing::Values(kPartner, kLawyer, kIntern));

// Each tile replaces the board's whole filter (a filter chosen on the board before is gone);
// the partner's middle tile opens the cases tab instead. In the narrow layout the board scrolls
// into view.
TEST_F(HomePage, TilesReplaceTheWorkFilter)
{
    server.withOffice([](fake::DemoOffice &o) { o.hearings.clear(); });
    open(kLawyer, 800);
    resize(800, 520);
    auto *bar = screen()->findChild<QScrollArea *>(u"pano.kaydirma"_s)->verticalScrollBar();
    const struct {
        QString tile;
        WorkFilter filter;
    } cases[] = {
        {u"acik"_s, myWorkFilter(false, false)},
        {u"bugun"_s, myWorkFilter(true, false)},
        {u"geciken"_s, myWorkFilter(false, true)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tile.toStdString());
        WorkFilter before;
        before.scope = u"all"_s;
        before.priority = WorkPriority::acil;
        before.search = u"dilekçe"_s;
        container->set(workFilterProvider, before);
        settle();
        bar->setValue(0);
        click(u"pano.sayac:"_s + c.tile);
        EXPECT_EQ(container->read(workFilterProvider), c.filter);
        // the board's top comes into the upper part of the view
        QWidget *viewport = screen()->findChild<QScrollArea *>(u"pano.kaydirma"_s)->viewport();
        EXPECT_TRUE(waitUntil([&] {
            const int y = screen()->board()->mapTo(viewport, QPoint(0, 0)).y();
            return bar->value() > 0 && y >= 0 && y < viewport->height() / 2;
        })) << "the board was not scrolled into view";
    }
    // a new record keeps the reader's place, once the page has come to rest: the scroll has
    // ended and the board shows the list of the last tile (it may come after the scroll, and
    // the page's height, so the place, changes with it)
    auto *glide = screen()->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(glide);
    const auto atRest = [&] {
        return glide->state() == QAbstractAnimation::Stopped && container->read(dashboardProvider).isData()
               && container->read(workListProvider)->state().isData() && !visible(u"workSkeletons"_s);
    };
    ASSERT_TRUE(waitUntil(atRest));
    settle();
    ASSERT_TRUE(atRest());
    const int place = bar->value();
    QTest::keyClick(screen(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return container->read(dashboardProvider).isLoading(); }));
    ASSERT_TRUE(waitUntil(atRest));
    settle();
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(myWorkFilter(false, true).scope, u"mine"_s);
    EXPECT_EQ(myWorkFilter(false, true).overdue, true);
    EXPECT_FALSE(myWorkFilter(false, true).dueToday.has_value());
}

// The wide right column for the partner: court banner, hearings (at most four), approvals, the
// lawyers and "Kimde ne var" in the server's order with its counts.
TEST_F(HomePage, WideColumnOrderAndOfficeCards)
{
    // six hearings ahead; one work item in review waiting for the partner
    server.withOffice([](fake::DemoOffice &o) {
        std::vector<OJson> keep(o.hearings.begin(), o.hearings.begin() + 6);
        for (size_t i = 0; i < keep.size(); ++i) {
            keep[i]["scheduledAt"] = fake::isoFromNow(60 * 24 * long(i + 1));
            keep[i]["title"] = "Duruşma " + std::to_string(i + 1);
        }
        o.hearings = keep;
    });
    open(kPartner, 1500, false);
    ASSERT_EQ(layout(), u"genis"_s);
    QWidget *column = find(u"pano.sagSutun"_s);
    ASSERT_TRUE(column);
    ASSERT_TRUE(waitUntil([&] { return shownChild(u"pano.avukat:1"_s) != nullptr; }));
    // the order on screen, top to bottom
    QStringList order;
    for (const QString &name : {u"pano.uyapBandi"_s, u"pano.yaklasan.baslik"_s, u"pano.onay"_s, u"pano.avukatlar.baslik"_s,
                                u"pano.avukatlar"_s, u"pano.kimdeNeVar.baslik"_s, u"pano.kimdeNeVar"_s})
        if (QWidget *w = shownChild(name))
            order << QString::number(w->mapTo(column, QPoint(0, 0)).y()).rightJustified(6, u'0') + u" "_s + name;
    order.sort();
    QStringList names;
    for (const QString &o : order)
        names << o.section(u' ', 1);
    const QStringList expected{u"pano.uyapBandi"_s,        u"pano.yaklasan.baslik"_s, u"pano.onay"_s,
                               u"pano.avukatlar.baslik"_s, u"pano.avukatlar"_s,       u"pano.kimdeNeVar.baslik"_s,
                               u"pano.kimdeNeVar"_s};
    EXPECT_EQ(names, expected);

    // hearings: the accent card and three rows, in the server's order
    EXPECT_EQ(textOf(u"pano.siradaki.baslik"_s), u"Duruşma 1"_s);
    int rows = 0;
    for (AppRow *r : column->findChildren<AppRow *>())
        if (r->objectName().startsWith(u"pano.durusma:"_s) && r->isVisible())
            ++rows;
    EXPECT_EQ(rows, 3);

    // approvals: the server's items waiting for this user
    const auto approvals = server.withOffice([](fake::DemoOffice &o) {
        int n = 0;
        for (const OJson &w : o.workItems)
            n += w["assignedBy"]["id"] == kPartner && w["status"] == "Incelemede" && w["requiresApproval"] == true;
        return n;
    });
    EXPECT_EQ(textOf(u"pano.onay.sayi"_s), QString::number(approvals) + u" iş"_s);

    // "Kimde ne var": the busy members in the server's order, with their figures; a tap shows
    // that member's open work on the board
    const auto team = container->read(dashboardProvider).value().office->teamWorkload;
    const auto busy = busyMembers(team);
    ASSERT_FALSE(busy.empty());
    QWidget *load = find(u"pano.kimdeNeVar"_s);
    int lastY = -1;
    for (const TeamWorkload &m : busy) {
        const QString id = QString::number(m.user.id);
        QWidget *row = load->findChild<QWidget *>(u"pano.yuk:"_s + id);
        ASSERT_TRUE(row) << id.toStdString();
        EXPECT_GT(row->y(), lastY);
        lastY = row->y();
        EXPECT_EQ(textOf(u"pano.yuk.sayi:"_s + id), QString::number(m.openCount) + u" iş"_s);
        EXPECT_EQ(bool(find(u"pano.yuk.gec:"_s + id)), m.overdueCount > 0);
    }
    click(u"pano.yuk:"_s + QString::number(busy.back().user.id));
    EXPECT_EQ(container->read(workFilterProvider), memberWorkFilter(busy.back().user.id));

    // the lawyers card: a tap opens that lawyer's cases
    click(u"pano.avukat:1"_s);
    EXPECT_EQ(router->location(), u"/cases/avukat/1"_s);
}

// The court cards follow the office's synchronisation: new events, then a stale state.
TEST_F(HomePage, CourtStripAndBanner)
{
    // Synchronised just now, so the strip says "Bugün" whatever the hour the test runs at.
    server.withOffice([](fake::DemoOffice &o) { o.courtSync->lastSyncAt = fake::isoFromNow(0); });
    open(kPartner, 800);
    const qint64 unseen = server.withOffice([](fake::DemoOffice &o) {
        return qint64(std::count_if(o.courtSync->events.begin(), o.courtSync->events.end(),
                                    [](const OJson &e) { return e["isSeen"] == false; }));
    });
    ASSERT_GT(unseen, 0);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"pano.uyap.altyazi"_s).contains(u"yeni hareket"_s); }));
    EXPECT_EQ(textOf(u"pano.uyap.altyazi"_s), u"Bugün güncellendi · "_s + QString::number(unseen) + u" yeni hareket"_s);
    EXPECT_FALSE(find<DashboardCourtStrip>(u"pano.uyap"_s)->isAlert());
    click(u"pano.uyap.guncelle"_s);
    EXPECT_EQ(router->location(), u"/uyap"_s);
    router->pop();
    settle();

    server.withOffice([](fake::DemoOffice &o) { o.courtSync->lastSyncAt = fake::isoFromNow(-60 * 24 * 5); });
    QTest::keyClick(screen(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return find<DashboardCourtStrip>(u"pano.uyap"_s)->isAlert(); }));
    EXPECT_TRUE(textOf(u"pano.uyap.altyazi"_s).startsWith(u"5 gün önce güncellendi · "_s));
    resize(1500);
    ASSERT_TRUE(waitUntil([&] { return shownChild(u"pano.uyapBandi"_s) != nullptr; }));
    EXPECT_EQ(textOf(u"pano.uyapBandi.metin"_s), u"UYAP verinizi güncelleyin — son girişten 5 gün geçti"_s);
    EXPECT_TRUE(find(u"pano.uyapBandi.sorun"_s));
}

// The ask-AI box opens the AI with the text and sends it; an empty box does nothing; an AI
// that is switched off hides the box.
TEST_F(HomePage, AskAiBox)
{
    open(kLawyer, 800);
    auto *edit = find<QPlainTextEdit>(u"pano.aiKutusu.metin"_s);
    ASSERT_TRUE(edit);
    auto *composer = find<AiComposer>(u"pano.aiKutusu.yazici"_s);
    edit->setPlainText(u"   "_s);
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(router->location(), u"/"_s); // nothing to send

    edit->setPlainText(u"  Kira tespitinde emsal & faiz?  "_s);
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(router->location().startsWith(u"/ai/sohbet"_s)) << router->location().toStdString();
    // the AI page reads the launch back from the route
    const AiLaunch sent = AiLaunch::fromQuery(decodeQuery(QUrl(router->location()).query(QUrl::FullyEncoded)));
    EXPECT_EQ(sent.message, u"Kira tespitinde emsal & faiz?"_s);
    EXPECT_TRUE(sent.send);
    router->pop();
    settle();
    EXPECT_TRUE(edit->toPlainText().isEmpty());

    // beside the sidebar the launch becomes the AI tab's selection
    resize(1300);
    edit = find<QPlainTextEdit>(u"pano.aiKutusu.metin"_s);
    edit->setPlainText(u"Dosyamı özetle"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    const auto launch = container->read(aiSelectionProvider);
    ASSERT_TRUE(launch.has_value());
    EXPECT_EQ(launch->message, u"Dosyamı özetle"_s);
    EXPECT_TRUE(launch->send);
    EXPECT_EQ(container->read(homeTabProvider), u"AI"_s);

    server.withOffice([](fake::DemoOffice &o) { o.ai->enabled = false; });
    container->invalidate(aiStatusProvider);
    EXPECT_TRUE(waitUntil([&] { return !find(u"pano.aiKutusu"_s)->isVisible(); }));
    resize(800);
    EXPECT_FALSE(find(u"pano.aiKutusu"_s)->isVisible());
}

// A failed status request hides the box as "AI off"; a refresh, or the server answering again
// after it was away, asks again and brings it back.
TEST_F(HomePage, AskAiBoxComesBackAfterAFailedStatus)
{
    enum class Recovery { refresh, serverBack };
    for (const Recovery recovery : {Recovery::refresh, Recovery::serverBack}) {
        SCOPED_TRACE(recovery == Recovery::refresh ? "refresh" : "server back");
        server.setFault("GET", "/api/ai/status", {.status = 500, .body = R"({"title":"Sunucu hatası."})"});
        if (recovery == Recovery::refresh)
            open(kLawyer, 800);
        else
            container->invalidate(aiStatusProvider);
        ASSERT_TRUE(waitUntil([&] { return find(u"pano.aiKutusu"_s) && !find(u"pano.aiKutusu"_s)->isVisible(); }));
        if (recovery == Recovery::serverBack)
            container->read(offlineProvider)->reportConnection(false); // another request found the server away
        server.clearFaults();
        if (recovery == Recovery::refresh)
            QTest::keyClick(screen(), Qt::Key_F5);
        else
            container->read(offlineProvider)->reportConnection(true);
        EXPECT_TRUE(waitUntil([&] { return shownChild(u"pano.aiKutusu"_s) != nullptr; }));
    }
}

// Before the record's first answer the slot and the right column hold placeholder cards, and the
// tiles wait with the hearing card.
TEST_F(HomePage, FirstLoadShowsPlaceholders)
{
    // the first answer comes only when the checks are done
    server.setFault("GET", "/api/dashboard", {.times = 1, .held = true});
    start(kLawyer, [this](const RouteState &) { return new DashboardScreen(*container); }, 800, false);
    ASSERT_TRUE(waitUntil([&] { return screen() && layout() == u"dar"_s; }));
    QWidget *band = find(u"pano.bant"_s);
    ASSERT_TRUE(band);
    EXPECT_TRUE(band->property("uzun").toBool());
    EXPECT_FALSE(band->findChildren<SkeletonCard *>().isEmpty());
    EXPECT_FALSE(shownChild(u"pano.sayaclar"_s));
    EXPECT_TRUE(shownChild(u"pano.aiKutusu"_s));
    EXPECT_TRUE(screen()->board()->isVisible());
    resize(1500);
    ASSERT_TRUE(waitUntil([&] { return layout() == u"genis"_s; }));
    EXPECT_FALSE(find(u"pano.sagSutun"_s)->findChildren<SkeletonCard *>().isEmpty());
    EXPECT_TRUE(container->read(dashboardProvider).isLoading());
    // and when it comes, the placeholders give way
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return container->read(dashboardProvider).isData(); }));
    EXPECT_TRUE(waitUntil([&] { return find(u"pano.sagSutun"_s)->findChildren<SkeletonCard *>().isEmpty(); }));
}

// A dashboard that fails shows zero counts and no hearing or approval sections, without an error;
// a refresh that fails keeps what was shown.
// A refresh whose answer changes nothing leaves the page's widgets as they are; an answer that
// changes some sections builds only those again (a count changes in place); an answer that
// brings or takes a whole section builds the page anew.
TEST_F(HomePage, AChangedAnswerRebuildsOnlyItsSections)
{
    open(kPartner, 800);
    QPointer<QWidget> content = find(u"pano.dar"_s);
    ASSERT_TRUE(content);
    QPointer<QWidget> tiles = find(u"pano.sayaclar"_s);
    QPointer<QWidget> hero = find(u"pano.siradaki"_s);
    QPointer<QWidget> approvals = find(u"pano.onay"_s);
    ASSERT_TRUE(tiles && hero && approvals);
    const qint64 before = tile(u"acik"_s);
    ASSERT_GE(before, 0);
    const auto refreshed = [&] {
        const size_t asked = queriesTo("/api/dashboard").size();
        QTest::keyClick(screen(), Qt::Key_F5);
        EXPECT_TRUE(waitUntil([&] {
            const auto d = container->read(dashboardProvider);
            return queriesTo("/api/dashboard").size() == asked + 1 && d.isData() && !d.isLoading();
        }));
        settle();
    };
    refreshed();
    EXPECT_EQ(find(u"pano.dar"_s), content.data());
    EXPECT_TRUE(content->isVisible());

    // new work: the count changes in place, the hearing and approval cards stay
    addWork(kPartner, 60 * 24 * 3);
    refreshed();
    EXPECT_EQ(tile(u"acik"_s), before + 1);
    EXPECT_EQ(tile(u"acik"_s), countsOf(kPartner).open);
    EXPECT_EQ(find(u"pano.sayac:acik"_s)->accessibleName(), QString::number(before + 1) + u" Açık iş"_s);
    EXPECT_EQ(find(u"pano.dar"_s), content.data());
    EXPECT_EQ(find(u"pano.sayaclar"_s), tiles.data());
    EXPECT_EQ(find(u"pano.siradaki"_s), hero.data());
    EXPECT_EQ(find(u"pano.onay"_s), approvals.data());

    // the next hearing renamed: that card is built again, and only one of it is found
    const QString shownTitle = textOf(u"pano.siradaki.baslik"_s);
    server.withOffice([&](fake::DemoOffice &o) {
        for (OJson &h : o.hearings)
            if (QString::fromStdString(h["title"].get<std::string>()) == shownTitle)
                h["title"] = "Keşif duruşması";
    });
    refreshed();
    EXPECT_EQ(textOf(u"pano.siradaki.baslik"_s), u"Keşif duruşması"_s);
    EXPECT_EQ(screen()->findChildren<QWidget *>(u"pano.siradaki"_s).size(), 1);
    EXPECT_TRUE(hero.isNull() || !hero->isVisible());
    EXPECT_EQ(find(u"pano.sayaclar"_s), tiles.data());
    EXPECT_EQ(find(u"pano.onay"_s), approvals.data());
    EXPECT_EQ(find(u"pano.dar"_s), content.data());

    // nothing waits for approval any more: the section goes, and the page is built anew
    server.withOffice([](fake::DemoOffice &o) {
        for (OJson &w : o.workItems)
            w["requiresApproval"] = false;
    });
    refreshed();
    EXPECT_FALSE(shownChild(u"pano.onay"_s));
    EXPECT_NE(find(u"pano.dar"_s), content.data());
    EXPECT_EQ(tile(u"acik"_s), countsOf(kPartner).open);
}

// In the wide layout the busy members' card is built again when the team's work changes; the
// hearings and the lawyers' card stay.
TEST_F(HomePage, WideWorkloadRebuiltAlone)
{
    open(kPartner, 1500);
    ASSERT_EQ(layout(), u"genis"_s);
    ASSERT_TRUE(waitUntil([&] { return shownChild(u"pano.avukat:1"_s) != nullptr; }));
    QPointer<QWidget> content = find(u"pano.genis"_s);
    QPointer<QWidget> load = find(u"pano.kimdeNeVar"_s);
    QPointer<QWidget> hearings = find(u"pano.siradaki"_s);
    QPointer<QWidget> lawyers = find(u"pano.avukatlar"_s);
    ASSERT_TRUE(content && load && hearings && lawyers);
    const auto openOf = [&](qint64 uid) {
        // The answer is held here: a loop over a part of the temporary would outlive it.
        const auto answer = container->read(dashboardProvider);
        for (const TeamWorkload &m : answer.value().office->teamWorkload)
            if (m.user.id == uid)
                return m.openCount;
        return qint64(-1);
    };
    const qint64 was = openOf(kLawyer);
    addWork(kLawyer, 60 * 24 * 2);
    const size_t asked = queriesTo("/api/dashboard").size();
    QTest::keyClick(screen(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] {
        const auto d = container->read(dashboardProvider);
        return queriesTo("/api/dashboard").size() == asked + 1 && d.isData() && !d.isLoading();
    }));
    settle();
    ASSERT_EQ(openOf(kLawyer), was + 1);
    EXPECT_EQ(textOf(u"pano.yuk.sayi:"_s + QString::number(kLawyer)), QString::number(was + 1) + u" iş"_s);
    EXPECT_TRUE(load.isNull() || !load->isVisible());
    EXPECT_EQ(find(u"pano.genis"_s), content.data());
    EXPECT_EQ(find(u"pano.siradaki"_s), hearings.data());
    EXPECT_EQ(find(u"pano.avukatlar"_s), lawyers.data());
    EXPECT_EQ(screen()->findChildren<QWidget *>(u"pano.kimdeNeVar"_s).size(), 1);
}

TEST_F(HomePage, FailureKeepsThePageCalm)
{
    server.setFault("GET", "/api/dashboard", {.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    const auto standIn = [](const RouteState &s) { return new QLabel(s.uri.toString()); };
    start(kLawyer, [this](const RouteState &) { return new DashboardScreen(*container); }, 800, false,
          {{u"/uyap"_s, standIn}});
    ASSERT_TRUE(waitUntil([&] { return container->read(dashboardProvider).isError(); }));
    settle();
    EXPECT_EQ(layout(), u"dar"_s);
    EXPECT_EQ(tile(u"acik"_s), 0);
    EXPECT_EQ(tile(u"bugun"_s), 0);
    EXPECT_EQ(tile(u"geciken"_s), 0);
    EXPECT_FALSE(shownChild(u"pano.siradaki"_s));
    EXPECT_FALSE(shownChild(u"pano.onay"_s));
    EXPECT_TRUE(screen()->board()->isVisible());
    EXPECT_TRUE(messages().isEmpty());

    server.clearFaults();
    QTest::keyClick(screen(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return tile(u"acik"_s) > 0 || shownChild(u"pano.siradaki"_s); }));
    const QString shown = textOf(u"pano.siradaki.baslik"_s);
    server.setFault("GET", "/api/dashboard", {.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    QTest::keyClick(screen(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return container->read(dashboardProvider).isError(); }));
    settle();
    EXPECT_EQ(textOf(u"pano.siradaki.baslik"_s), shown);
}

} // namespace

// At 1400 px the side column holds something for every role that gets one; a user with nothing
// for it (the intern) gets the whole width for the board instead of an empty half.
TEST_P(RolePage, WideSideColumnOnlyWithSomethingInIt)
{
    const long long user = GetParam();
    open(user, 1400, true);
    ASSERT_EQ(layout(), u"genis"_s);
    QWidget *column = find(u"pano.sagSutun"_s);
    if (user == kIntern) {
        EXPECT_EQ(column, nullptr);
        QWidget *content = find(u"pano.genis"_s);
        ASSERT_TRUE(content);
        QWidget *board = find(u"pano.isler"_s);
        ASSERT_TRUE(board);
        EXPECT_TRUE(waitUntil([&] { return board->width() > content->width() * 3 / 4; })) << board->width();
        return;
    }
    ASSERT_TRUE(column);
    EXPECT_TRUE(waitUntil([&] { return shownChild(u"pano.yaklasan.baslik"_s) != nullptr; }));
    EXPECT_FALSE(shownChild(u"pano.yaklasan.baslik"_s)->visibleRegion().isEmpty());
}

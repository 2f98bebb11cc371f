#include "app/data/session_providers.h"
#include "app/features/calendar/calendar_logic.h"
#include "app/widgets/common_views.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/support/printers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <ctime>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class MonthCalendar : public CalendarFixture {
protected:
    // Ten days of this month, every other day from the first, with twenty appointments each: their
    // titles and the days' headers in the list's order.
    static std::vector<Json> crowdedMonth(QStringList &titles, QStringList &headers)
    {
        const QDate first = firstOfThisMonth();
        std::vector<Json> events;
        for (int d = 0; d < 10; ++d) {
            const QDate day = first.addDays(2 * d);
            const QDateTime midnight(day, QTime(0, 0));
            headers << Fmt::dayMonth(midnight) + u" · "_s + Fmt::dayName(midnight);
            for (int i = 0; i < 20; ++i) {
                const QString title = u"Kayıt %1-%2"_s.arg(d, 2, 10, QChar(u'0')).arg(i, 2, 10, QChar(u'0'));
                titles << title;
                events.push_back(event(100 * d + i, "Randevu", title, at(day, 8, 2 * i)));
            }
        }
        return events;
    }
};

// The fetched window: the month's first day at local midnight, a week of seconds either side,
// sent in UTC. Berlin changes its clocks inside March and October.
TEST(CalendarWindowTest, WindowAcrossZonesAndClockChanges)
{
    const QByteArray saved = qgetenv("TZ");
    const struct {
        const char *zone;
        QDate month;
        const char *from, *to;
    } cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 14), "2026-02-21T23:00:00.000Z", "2026-04-07T22:00:00.000Z"},
        {"Europe/Berlin", QDate(2026, 10, 2), "2026-09-23T22:00:00.000Z", "2026-11-07T23:00:00.000Z"},
        {"Europe/Berlin", QDate(2026, 12, 31), "2026-11-23T23:00:00.000Z", "2027-01-07T23:00:00.000Z"},
        {"Europe/Istanbul", QDate(2026, 12, 1), "2026-11-23T21:00:00.000Z", "2027-01-07T21:00:00.000Z"},
        {"Europe/Istanbul", QDate(2027, 2, 1), "2027-01-24T21:00:00.000Z", "2027-03-07T21:00:00.000Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.month.toString(Qt::ISODate).toStdString());
        qputenv("TZ", c.zone);
        tzset();
        const auto [from, to] = calendarWindow(QDateTime(c.month, QTime(15, 0), Qt::LocalTime));
        EXPECT_EQ(formatUtcIso(from).toStdString(), c.from);
        EXPECT_EQ(formatUtcIso(to).toStdString(), c.to);
        // exactly 604,800 seconds before the month's first local midnight
        EXPECT_EQ(from.secsTo(QDateTime(QDate(c.month.year(), c.month.month(), 1), QTime(0, 0), Qt::LocalTime)), 604800);
    }
    qputenv("TZ", saved);
    tzset();
}

TEST_F(MonthCalendar, MonthBarGridAndRequests)
{
    openCalendar();
    ASSERT_TRUE(waitView());
    const QDate first = firstOfThisMonth();
    EXPECT_EQ(textOf(u"calendar.month"_s), Fmt::monthYear(QDateTime(first, QTime(0, 0))));
    MonthGrid *g = calendar()->grid();
    EXPECT_EQ(g->month(), first);
    EXPECT_EQ(g->today(), QDate::currentDate());
    EXPECT_FALSE(g->cellRect(QDate::currentDate()).isEmpty()); // today is drawn in the grid
    EXPECT_EQ(g->rowCount(), MonthGridLayout::of(first).rows);
    const int gridHeight = MonthGrid::headerHeight + g->rowCount() * MonthGrid::cellHeight;
    EXPECT_TRUE(waitUntil([&] { return calendar()->grid() && calendar()->grid()->height() == gridHeight; }))
        << calendar()->grid()->height();
    // today's cell is drawn on its own background, a selected day on the accent
    const QDate today = QDate::currentDate();
    const QDate other = today.day() > 15 ? today.addDays(-3) : today.addDays(3);
    const auto fillAt = [&](QDate day) {
        // a tap builds the grid anew: wait until the new one is laid out
        EXPECT_TRUE(waitUntil([&] {
            MonthGrid *now = calendar()->grid();
            return now && now->isVisible() && now->width() >= 7 * 36 && now->height() == gridHeight;
        }));
        MonthGrid *now = calendar()->grid();
        const QRect r = now->cellRect(day);
        return now->grab().toImage().pixelColor(r.center().x(), r.top() + 6);
    };
    const QColor plain = fillAt(other);
    EXPECT_NE(fillAt(today), plain);
    clickDay(other);
    EXPECT_EQ(fillAt(other), kCalendarAccent.resolved());
    clickDay(other);
    EXPECT_EQ(fillAt(other), plain);
    // the first request: the window of this month, the own calendar (no ownerId)
    auto queries = queriesTo("/api/calendar");
    ASSERT_FALSE(queries.empty());
    const auto [from, to] = calendarWindow(QDateTime(first, QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(value(queries.back(), u"from"_s), formatUtcIso(from));
    EXPECT_EQ(value(queries.back(), u"to"_s), formatUtcIso(to));
    EXPECT_FALSE(queries.back().hasQueryItem(u"ownerId"_s));

    // month moves: back, forward twice, back to today's month; each month asked once
    const struct {
        const char *button;
        QDate month;
    } moves[] = {{"calendar.previous", first.addMonths(-1)},
                 {"calendar.next", first},
                 {"calendar.next", first.addMonths(1)},
                 {"calendar.today", first}};
    for (const auto &m : moves) {
        SCOPED_TRACE(m.button);
        click(QString::fromLatin1(m.button));
        ASSERT_TRUE(waitUntil([&] { return calendar()->grid() && calendar()->grid()->month() == m.month &&
                                           container->read(calendarViewProvider).isData(); }));
        EXPECT_EQ(container->read(calendarMonthProvider), QDateTime(m.month, QTime(0, 0), Qt::LocalTime));
        EXPECT_EQ(textOf(u"calendar.month"_s), Fmt::monthYear(QDateTime(m.month, QTime(0, 0))));
    }
    // across a year's end
    container->set(calendarMonthProvider, QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::LocalTime));
    click(u"calendar.previous"_s);
    EXPECT_EQ(container->read(calendarMonthProvider).date(), QDate(2026, 12, 1));
}

TEST_F(MonthCalendar, BucketsListsAndOpensBySource)
{
    const QDate first = firstOfThisMonth();
    const QDate d10 = first.addDays(9), d12 = first.addDays(11);
    Json withCase = event(55, "Durusma", u"Ön inceleme duruşması"_s, at(d10, 10));
    withCase["caseId"] = 901;
    withCase["caseFileNumber"] = "2026/12";
    withCase["clientName"] = "Ahmet Yılmaz";
    withCase["statusLabel"] = "Planlandı";
    withCase["fromCourtSync"] = true;
    withCase["location"] = "İstanbul Adalet Sarayı";
    Json noCase = event(56, "Durusma", u"Keşif"_s, at(d10, 9));
    Json work = event(77, "IsTeslimi", u"Cevap dilekçesi"_s, at(d10, 17));
    work["isOverdue"] = true;
    Json late = event(88, "Randevu", u"Akşam görüşmesi"_s, at(d12, 23, 30));
    late["endsAt"] = formatUtcIso(at(d12.addDays(1), 9)).toStdString();
    Json leave = event(89, "Randevu", u"İzin"_s, at(d12, 0));
    leave["isAllDay"] = true;
    leave["endsAt"] = formatUtcIso(at(d12.addDays(-2), 0)).toStdString(); // ends before it starts
    Json margin = event(90, "Randevu", u"Gelecek ayın kaydı"_s, at(first.addMonths(1).addDays(2), 10));
    answerCalendar({withCase, noCase, work, late, leave, margin});
    openCalendar();
    ASSERT_TRUE(waitView());

    MonthGrid *g = calendar()->grid();
    EXPECT_EQ(g->dotsOf(d10), (std::vector<CalendarEventSource>{CalendarEventSource::durusma, CalendarEventSource::isTeslimi}));
    EXPECT_EQ(g->dotsOf(d12), (std::vector<CalendarEventSource>{CalendarEventSource::randevu}));
    EXPECT_TRUE(g->dotsOf(d12.addDays(1)).empty()); // the evening item is shown on its first day only
    EXPECT_TRUE(g->cellRect(first.addMonths(1).addDays(2)).isEmpty()); // margin days have no cell
    // the month's items, earliest first, under one header per day; the margin item is not listed
    EXPECT_EQ(tileTitles(), (QStringList{u"Keşif"_s, u"Ön inceleme duruşması"_s, u"Cevap dilekçesi"_s, u"İzin"_s,
                                         u"Akşam görüşmesi"_s}));
    const QDateTime h10(d10, QTime(0, 0)), h12(d12, QTime(0, 0));
    EXPECT_EQ(dayHeaders(), (QStringList{Fmt::dayMonth(h10) + u" · "_s + Fmt::dayName(h10),
                                         Fmt::dayMonth(h12) + u" · "_s + Fmt::dayName(h12)}));

    // the hearing's card: time, facts, place and chips
    CalendarEventTile *hearing = nullptr;
    for (auto *t : tiles())
        if (t->event().sourceId == 55)
            hearing = t;
    ASSERT_NE(hearing, nullptr);
    EXPECT_EQ(hearing->chipLabels(), (QStringList{u"Duruşma"_s, u"Planlandı"_s, u"UYAP"_s}));
    EXPECT_EQ(hearing->factsText(), u"2026/12 · Ahmet Yılmaz");
    EXPECT_EQ(hearing->locationText(), u"İstanbul Adalet Sarayı");
    EXPECT_EQ(hearing->timeLines(), QStringList{Fmt::time(hearing->event().startsAt)});
    // what a screen reader hears of the card it draws itself
    EXPECT_EQ(hearing->accessibleName(), Fmt::time(hearing->event().startsAt) + u", "_s + hearing->event().title
                                             + u", 2026/12 · Ahmet Yılmaz, İstanbul Adalet Sarayı"_s);
    EXPECT_EQ(hearing->accessibleDescription(), u"Duruşma, Planlandı, UYAP"_s);
    for (auto *t : tiles())
        if (t->event().sourceId == 89) {
            EXPECT_EQ(t->timeLines(), (QStringList{u"Tüm"_s, u"gün"_s}));
            EXPECT_TRUE(t->locationText().isEmpty());
        }
    for (auto *t : tiles())
        if (t->event().sourceId == 77) {
            EXPECT_EQ(t->chipLabels(), (QStringList{u"İş teslimi"_s, u"Gecikti"_s}));
        }

    // a tap opens the item's own page; a hearing without a case opens nothing
    const struct {
        qint64 id;
        const char *location;
    } taps[] = {{56, "/"}, {55, "/cases/901"}, {77, "/work/77"}, {88, "/takvim/randevu/88"}};
    for (const auto &t : taps) {
        SCOPED_TRACE(t.id);
        CalendarEventTile *tile = nullptr;
        for (auto *x : tiles())
            if (x->event().sourceId == t.id)
                tile = x;
        ASSERT_NE(tile, nullptr);
        tile->tap();
        settle();
        EXPECT_EQ(router->location(), QString::fromLatin1(t.location));
        if (t.id == 88) { // the appointment's own values, read-only
            auto *form = qobject_cast<CalendarEntryFormScreen *>(router->currentPage());
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->isReadOnly());
            EXPECT_EQ(textOf(u"entryForm.title"_s), u"Akşam görüşmesi");
            EXPECT_EQ(find(u"entryForm.submit"_s), nullptr);
        }
        if (router->canPop())
            router->pop();
        settle();
    }
}

TEST_F(MonthCalendar, FiltersKeepOneSource)
{
    const QDate d = firstOfThisMonth().addDays(4);
    answerCalendar({event(1, "Durusma", u"Duruşma"_s, at(d, 9)), event(2, "IsTeslimi", u"Teslim"_s, at(d, 10)),
                    event(3, "Randevu", u"Görüşme"_s, at(d, 11))});
    openCalendar();
    ASSERT_TRUE(waitView());
    using S = CalendarEventSource;
    const struct {
        const char *chip;
        std::vector<S> shown;
        QStringList titles;
    } steps[] = {
        {"calendar.filter.Durusma", {S::isTeslimi, S::randevu}, {u"Teslim"_s, u"Görüşme"_s}},
        {"calendar.filter.IsTeslimi", {S::randevu}, {u"Görüşme"_s}},
        {"calendar.filter.Randevu", {S::randevu}, {u"Görüşme"_s}}, // the last one stays on
        {"calendar.filter.Durusma", {S::durusma, S::randevu}, {u"Duruşma"_s, u"Görüşme"_s}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.chip);
        click(QString::fromLatin1(s.chip));
        EXPECT_EQ(container->read(calendarFilterProvider), s.shown);
        EXPECT_EQ(tileTitles(), s.titles);
        EXPECT_EQ(calendar()->grid()->dotsOf(d).size(), s.shown.size());
    }
    // the filter is not another request
    EXPECT_EQ(queriesTo("/api/calendar").size(), 1u);
}

TEST_F(MonthCalendar, SelectedDaySurvivesMonthMoves)
{
    const QDate first = firstOfThisMonth();
    const QDate d14 = first.addDays(13);
    const QDate inMargin = first.addMonths(1).addDays(-3); // the month's third-last day: in the next window
    answerCalendar({event(1, "Randevu", u"On dördünde"_s, at(d14, 10)), event(2, "Randevu", u"Ay sonunda"_s, at(inMargin, 10)),
                    event(3, "Randevu", u"Başka gün"_s, at(first.addDays(2), 10))});
    openCalendar();
    ASSERT_TRUE(waitView());
    clickDay(d14);
    EXPECT_EQ(calendar()->selectedDay(), d14);
    EXPECT_EQ(calendar()->grid()->selected(), d14);
    EXPECT_EQ(tileTitles(), QStringList{u"On dördünde"_s});
    // a second tap clears the choice: the whole month again
    clickDay(d14);
    EXPECT_EQ(calendar()->selectedDay(), std::nullopt);
    EXPECT_EQ(tiles().size(), 3);

    // next month (the office's own answer): no cell marked, the 14th of this month lies outside
    // the next window
    clickDay(d14);
    server.clearFaults();
    click(u"calendar.next"_s);
    ASSERT_TRUE(waitUntil([&] { return calendar()->grid() && calendar()->grid()->month() == first.addMonths(1) &&
                                       container->read(calendarViewProvider).isData(); }));
    settle();
    EXPECT_EQ(calendar()->selectedDay(), d14);
    EXPECT_TRUE(calendar()->grid()->cellRect(d14).isEmpty());
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_EQ(find<EmptyView>(u"calendar.empty"_s) != nullptr, true);
    // a day in the next month's leading margin is listed from the next month's answer
    answerCalendar({event(1, "Randevu", u"On dördünde"_s, at(d14, 10)), event(2, "Randevu", u"Ay sonunda"_s, at(inMargin, 10))});
    container->set(calendarMonthProvider, QDateTime(first, QTime(0, 0), Qt::LocalTime));
    ASSERT_TRUE(waitView());
    clickDay(inMargin);
    click(u"calendar.next"_s);
    ASSERT_TRUE(waitUntil([&] { return calendar()->grid() && calendar()->grid()->month() == first.addMonths(1) &&
                                       container->read(calendarViewProvider).isData(); }));
    settle();
    EXPECT_EQ(tileTitles(), QStringList{u"Ay sonunda"_s});

    // the add button still passes the chosen day
    dialogs->answer(QVariant(0));
    click(u"calendar.add"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/takvim/randevu/yeni"); }));
    const QString expected = u"/takvim/randevu/yeni?gun="_s + QDateTime(inMargin, QTime(0, 0), Qt::LocalTime).toString(Qt::ISODate);
    EXPECT_EQ(router->location(), expected);
    auto *form = qobject_cast<CalendarEntryFormScreen *>(router->currentPage());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->start(), QDateTime(inMargin, QTime(10, 0), Qt::LocalTime));
}

TEST_F(MonthCalendar, EmptyMonthAndEmptyDayTexts)
{
    answerCalendar({});
    openCalendar();
    ASSERT_TRUE(waitView());
    const QDate first = firstOfThisMonth();
    auto emptyText = [&] {
        QWidget *e = find(u"calendar.empty"_s);
        QStringList texts;
        if (e)
            for (auto *l : e->findChildren<QLabel *>())
                texts << l->text();
        if (e)
            for (auto *k : e->findChildren<KitText *>())
                texts << k->text();
        return texts.join(u' ');
    };
    EXPECT_TRUE(emptyText().contains(Fmt::monthYear(QDateTime(first, QTime(0, 0))) + u" ayında kayıt yok."_s)) << emptyText().toStdString();
    clickDay(first.addDays(4));
    EXPECT_TRUE(emptyText().contains(Fmt::date(QDateTime(first.addDays(4), QTime(0, 0))) + u" gününde kayıt yok."_s))
        << emptyText().toStdString();
}

TEST_F(MonthCalendar, AddSheetOffersByRight)
{
    const struct {
        const char *who;
        long long user;
        QStringList items;
        std::optional<int> answer;
        const char *location;
    } cases[] = {
        {"partner, appointment", 1, {u"Randevu / toplantı"_s, u"Duruşma"_s}, 0, "/takvim/randevu/yeni"},
        {"partner, hearing", 1, {u"Randevu / toplantı"_s, u"Duruşma"_s}, 1, "/hearings/new"},
        {"partner, closed", 1, {u"Randevu / toplantı"_s, u"Duruşma"_s}, std::nullopt, "/"},
        {"assistant", 4, {u"Randevu / toplantı"_s}, 0, "/takvim/randevu/yeni"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        dialogs.reset(); // the script installs itself in place of the previous one
        dialogs = std::make_unique<ScriptedDialogs>();
        openCalendar(c.user);
        ASSERT_TRUE(waitView());
        if (c.answer)
            dialogs->answer(QVariant(*c.answer));
        else
            dialogs->dismiss();
        click(u"calendar.add"_s);
        ASSERT_EQ(dialogs->requests.size(), 1);
        EXPECT_EQ(dialogs->requests[0].title, u"Takvime ne eklensin?");
        EXPECT_EQ(dialogs->requests[0].items, c.items);
        EXPECT_TRUE(waitUntil([&] { return router->location() == QString::fromLatin1(c.location); }))
            << router->location().toStdString();
        window.reset();
        router.reset();
    }
}

TEST_F(MonthCalendar, ColleaguesCalendarBanner)
{
    server.setFault("GET", "/api/calendar", {.delayMs = 800, .times = 1});
    // the colleague chosen earlier in this session (the sign-in starts the session's choices afresh)
    openCalendar(1, 1300, [this]() -> QWidget * {
        container->set(calendarOwnerProvider, std::optional<qint64>(2));
        return new UnifiedCalendarScreen(*container);
    });
    // while the colleague's calendar loads, nobody is named
    ASSERT_TRUE(waitVisible(u"calendar.ownerBanner"_s));
    EXPECT_EQ(textOf(u"calendar.ownerText"_s), u"Başka bir çalışanın takvimine bakıyorsunuz");
    EXPECT_EQ(calendar()->grid(), nullptr); // placeholder cards, not a grid
    ASSERT_TRUE(waitView());
    EXPECT_EQ(textOf(u"calendar.ownerText"_s), u"Av. Mehmet Kaya takvimine bakıyorsunuz");
    EXPECT_EQ(value(queriesTo("/api/calendar").back(), u"ownerId"_s), u"2");

    click(u"calendar.ownCalendar"_s);
    EXPECT_EQ(container->read(calendarOwnerProvider), std::nullopt);
    ASSERT_TRUE(waitView());
    EXPECT_FALSE(visible(u"calendar.ownerBanner"_s));
    EXPECT_FALSE(queriesTo("/api/calendar").back().hasQueryItem(u"ownerId"_s));
}

TEST_F(MonthCalendar, FailureAndRetry)
{
    server.setFault("GET", "/api/calendar", {.status = 503, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
    openCalendar();
    ASSERT_TRUE(waitVisible(u"calendar.error"_s));
    // the month bar, the chips and the add button stay usable
    EXPECT_TRUE(visible(u"calendar.next"_s));
    EXPECT_TRUE(visible(u"calendar.add"_s));
    server.clearFaults();
    auto *error = find<ErrorView>(u"calendar.error"_s);
    ASSERT_NE(error->retryButton(), nullptr);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitView());
    EXPECT_FALSE(visible(u"calendar.error"_s));
}

// F5 stands in for the pull-down: the month is fetched again while the shown one stays; with
// the server gone the cached answer of the same month is shown.
TEST_F(MonthCalendar, RefreshKeepsWhatIsShownAndFallsBackToTheCache)
{
    const QDate d = firstOfThisMonth().addDays(3);
    answerCalendar({event(1, "Randevu", u"Görüşme"_s, at(d, 10))});
    openCalendar();
    ASSERT_TRUE(waitView());
    for (const char *key : {"takvim.ay", "takvim.kaynaklar", "takvim.ekle"})
        EXPECT_TRUE(OgreticiHedefleri::varMi(QString::fromLatin1(key))) << key;
    MonthGrid *before = calendar()->grid();
    answerCalendar({event(1, "Randevu", u"Görüşme"_s, at(d, 10))}, std::nullopt, 500);
    const size_t asked = queriesTo("/api/calendar").size();
    QTest::keyClick(calendar()->grid(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return queriesTo("/api/calendar").size() > asked; }));
    EXPECT_TRUE(container->read(calendarViewProvider).isLoading());
    EXPECT_EQ(calendar()->grid(), before); // no placeholder cards during a refresh
    ASSERT_TRUE(waitUntil([&] { return container->read(calendarViewProvider).isData(); }));

    answerCalendar({event(1, "Randevu", u"Görüşme"_s, at(d, 10))});
    container->invalidate(calendarViewProvider);
    ASSERT_TRUE(waitView());
    server.goOffline();
    container->invalidate(calendarViewProvider);
    ASSERT_TRUE(waitUntil([&] { return !container->read(calendarViewProvider).isLoading(); }));
    settle();
    EXPECT_FALSE(visible(u"calendar.error"_s));
    EXPECT_EQ(tileTitles(), QStringList{u"Görüşme"_s});
    server.goOnline();
}

// The server found again (here by "Dene" on the offline banner) fetches the shown month anew:
// what a colleague added while this computer was offline shows without F5. Each time it comes back.
TEST_F(MonthCalendar, TheServerComingBackFetchesTheShownMonthAgain)
{
    const QDate d = firstOfThisMonth().addDays(3);
    answerCalendar({event(1, "Randevu", u"Görüşme"_s, at(d, 10))});
    openCalendar();
    ASSERT_TRUE(waitView());
    auto online = [&] { return container->read(offlineProvider)->state().isOnline; };
    QStringList expected{u"Görüşme"_s};
    for (const auto &[id, title] : {std::pair{2, u"Keşif"_s}, std::pair{3, u"Bilirkişi"_s}}) {
        server.goOffline();
        container->invalidate(calendarViewProvider);
        ASSERT_TRUE(waitUntil([&] { return !online() && !container->read(calendarViewProvider).isLoading(); }));
        settle();
        EXPECT_EQ(tileTitles(), expected);

        expected << title;
        std::vector<Json> events;
        for (int i = 0; i < expected.size(); ++i)
            events.push_back(event(i + 1, "Randevu", expected[i], at(d, 9 + i)));
        answerCalendar(events);
        server.goOnline();
        runTask(container->read(offlineProvider)->sync());
        ASSERT_TRUE(online());
        ASSERT_TRUE(waitUntil([&] { return tileTitles() == expected; })) << tileTitles().join(u", "_s).toStdString();
    }

    // Covered by another page when the server comes back: fetched as soon as it shows again.
    const QPointer<UnifiedCalendarScreen> shown = calendar();
    server.goOffline();
    container->invalidate(calendarViewProvider);
    ASSERT_TRUE(waitUntil([&] { return !online() && !container->read(calendarViewProvider).isLoading(); }));
    router->push(u"/raporlar"_s);
    ASSERT_TRUE(waitUntil([&] { return shown && !shown->isVisible(); }));
    expected << u"Tespit"_s;
    std::vector<Json> events;
    for (int i = 0; i < expected.size(); ++i)
        events.push_back(event(i + 1, "Randevu", expected[i], at(d, 9 + i)));
    answerCalendar(events);
    server.goOnline();
    const size_t asked = queriesTo("/api/calendar").size();
    runTask(container->read(offlineProvider)->sync());
    settle();
    EXPECT_EQ(queriesTo("/api/calendar").size(), asked);
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return tileTitles() == expected; })) << tileTitles().join(u", "_s).toStdString();
}

// A crowded month: the items below the view come after the first paint, each day's header once,
// in the list's order on screen; a tap on a day meanwhile shows that day alone; a refresh of a
// scrolled list keeps its place.
TEST_F(MonthCalendar, ACrowdedMonthListsEveryItemOnceInOrder)
{
    const QDate first = firstOfThisMonth();
    QStringList titles, headers;
    answerCalendar(crowdedMonth(titles, headers));
    openCalendar(1, 700);
    ASSERT_TRUE(waitUntil([&] { return calendar() && calendar()->grid(); }));
    // the whole list, headers and tiles in the list's order from top to bottom
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == titles.size(); })) << tiles().size();
    settle();
    EXPECT_EQ(tileTitles(), titles);
    EXPECT_EQ(dayHeaders(), headers);
    QWidget *page = router->currentPage();
    QList<QWidget *> rows;
    for (auto *w : page->findChildren<QWidget *>())
        if ((qobject_cast<CalendarEventTile *>(w) || w->objectName() == u"calendar.dayHeader") && w->isVisibleTo(page))
            rows << w;
    std::sort(rows.begin(), rows.end(), [&](QWidget *a, QWidget *b) { return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y(); });
    QStringList onScreen;
    for (auto *w : rows)
        if (auto *t = qobject_cast<CalendarEventTile *>(w))
            onScreen << t->event().title;
        else
            onScreen << u"#"_s;
    QStringList expected;
    for (int i = 0; i < titles.size(); ++i) {
        if (i % 20 == 0)
            expected << u"#"_s;
        expected << titles[i];
    }
    EXPECT_EQ(onScreen, expected);

    // a tap right after a new answer: only that day's items, and nothing of the month after
    container->invalidate(calendarViewProvider);
    ASSERT_TRUE(waitUntil([&] { return !container->read(calendarViewProvider).isLoading(); }));
    clickDay(first.addDays(4));
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 20; })) << tiles().size();
    settle();
    EXPECT_EQ(tileTitles(), titles.mid(40, 20));
    EXPECT_EQ(dayHeaders(), headers.mid(2, 1));

    // the month again, scrolled down, then refreshed: the list stays where it was
    clickDay(first.addDays(4));
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == titles.size(); }));
    auto *bar = find<QScrollArea>(u"calendar.body"_s)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    bar->setValue(1000);
    container->invalidate(calendarViewProvider);
    ASSERT_TRUE(waitUntil([&] { return !container->read(calendarViewProvider).isLoading(); }));
    settle();
    EXPECT_EQ(tiles().size(), titles.size());
    EXPECT_EQ(bar->value(), 1000);
}

// The day list's first painted frame after an answer shows the list down to the bottom of the
// view, in order, each item where it stays once the rest has followed; the rest comes without
// painting the view again. For a page opened again with its answer at hand (made before it has
// its place in the window) in a short window, a tall one and one made taller before the page was
// painted; for a page kept under another while a new answer came; for an answer to the page in
// view.
TEST_F(MonthCalendar, TheFirstFrameShowsAFullView)
{
    QStringList titles, headers;
    answerCalendar(crowdedMonth(titles, headers));
    openCalendar(1, 700);
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == titles.size(); }));
    enum class Way { openedAgain, shownAgain, answered };
    const struct {
        const char *name;
        Way way;
        QSize size;
        int heightBeforePaint = 0;
    } cases[] = {
        {"opened again", Way::openedAgain, {700, 820}},
        {"opened again in a tall window", Way::openedAgain, {1300, 1400}},
        {"opened again as the window grows", Way::openedAgain, {700, 820}, 1400},
        {"shown again after an answer out of sight", Way::shownAgain, {700, 820}},
        {"an answer to the page in view", Way::answered, {1300, 820}},
    };
    // The list's items as the first frame after the answer painted them.
    struct FirstFrame : QObject {
        QScrollArea *body = nullptr;
        QPointer<QWidget> oldGrid;
        bool painted = false;
        int paintedAgain = 0;
        int viewHeight = 0;
        QList<std::pair<QPointer<CalendarEventTile>, QRect>> tiles;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() != QEvent::Paint)
                return false;
            if (painted) {
                ++paintedAgain;
                return false;
            }
            const auto grids = body->widget()->findChildren<QWidget *>(u"calendar.gridCard"_s);
            if (std::none_of(grids.begin(), grids.end(), [&](QWidget *g) { return g->isVisible() && g != oldGrid; }))
                return false;
            painted = true;
            viewHeight = body->viewport()->height();
            for (auto *t : body->widget()->findChildren<CalendarEventTile *>())
                if (t->isVisible())
                    tiles.append({t, QRect(t->mapTo(body->viewport(), QPoint()), t->size())});
            return false;
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resize(c.size.width(), c.size.height());
        FirstFrame frame;
        const auto watch = [&] {
            // The page left is deleted on the event loop's next turn, before the paint, as when a
            // click in the program leaves it (called from here, Qt would keep it to a later turn).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            frame.body = find<QScrollArea>(u"calendar.body"_s);
            frame.body->widget()->installEventFilter(&frame);
        };
        frame.oldGrid = find(u"calendar.gridCard"_s);
        const auto answerIn = [&] {
            container->invalidate(calendarViewProvider);
            ASSERT_TRUE(waitUntil([&] { return !container->read(calendarViewProvider).isLoading(); }));
        };
        switch (c.way) {
        case Way::openedAgain:
            router->go(u"/takvim"_s);
            settle();
            router->go(u"/"_s);
            watch();
            if (c.heightBeforePaint)
                window->resize(c.size.width(), c.heightBeforePaint);
            break;
        case Way::shownAgain:
            router->push(u"/takvim"_s);
            answerIn();
            settle();
            router->pop();
            watch();
            break;
        case Way::answered:
            watch();
            answerIn();
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return frame.painted; }));
        std::sort(frame.tiles.begin(), frame.tiles.end(),
                  [](const auto &x, const auto &y) { return x.second.top() < y.second.top(); });
        ASSERT_FALSE(frame.tiles.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return tiles().size() == titles.size(); }));
        settle();
        frame.body->widget()->removeEventFilter(&frame);
        // The items below the view came without painting it again. (Qt paints a widget once
        // more on a later turn of the loop after showing it: the items the growing window made
        // room for get that paint after the first frame.)
        if (!c.heightBeforePaint) {
            EXPECT_EQ(frame.paintedAgain, 0);
        }
        QStringList drawn;
        int bottom = 0;
        for (const auto &[tile, rect] : frame.tiles) {
            ASSERT_TRUE(tile);
            drawn << tile->event().title;
            EXPECT_GE(rect.top(), bottom) << drawn.last().toStdString();
            bottom = rect.bottom() + 1;
            EXPECT_EQ(rect, QRect(tile->mapTo(frame.body->viewport(), QPoint()), tile->size()))
                << drawn.last().toStdString();
        }
        EXPECT_EQ(drawn, titles.mid(0, drawn.size()));
        EXPECT_GE(bottom, frame.viewHeight);
        EXPECT_GT(frame.viewHeight, std::max(c.size.height(), c.heightBeforePaint) / 2);
        EXPECT_EQ(tileTitles(), titles);
    }
}

// What the window shows is what the page draws once an answer has come and settled: nothing of
// the month or the day list left unpainted or stale on screen, and the month painted once for
// each answer (not again after its items appeared). For an answer to the page in view, a page
// opened again, a day chosen, an empty month, and the window narrowed.
TEST_F(MonthCalendar, TheWindowShowsWhatThePageDraws)
{
    const QDate first = firstOfThisMonth();
    std::vector<Json> events;
    QStringList titles;
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < 3; ++i) {
            titles << u"Görüşme %1-%2"_s.arg(d).arg(i);
            events.push_back(event(10 * d + i, "Randevu", titles.last(), at(first.addDays(3 * d + 1), 9 + i)));
        }
    answerCalendar(events);
    openCalendar(1, 1300);
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == titles.size(); }));
    settle();
    struct GridPaints : QObject {
        int count = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            count += e->type() == QEvent::Paint && qobject_cast<MonthGrid *>(o);
            return false;
        }
    } gridPaints;
    qApp->installEventFilter(&gridPaints);
    const auto onScreen = [&] {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const struct {
        const char *name;
        std::function<void()> act;
        int shown; // items listed once it has settled
        bool onePaint;
    } steps[] = {
        {"an answer to the page in view", [&] { container->invalidate(calendarViewProvider); }, 12, true},
        {"opened again",
         [&] {
             router->go(u"/takvim"_s);
             settle();
             router->go(u"/"_s);
             // The page left is deleted on the event loop's next turn, before the paint, as when a
             // click in the program leaves it (called from here, Qt would keep it to a later turn,
             // after the first frame, and the stack would paint the whole page again).
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         12, true},
        {"a day chosen", [&] { calendar()->tapDay(first.addDays(4)); }, 3, true},
        {"the day left", [&] { calendar()->tapDay(first.addDays(4)); }, 12, true},
        {"the window narrowed", [&] { window->resize(700, 820); }, 12, false},
        {"an empty month",
         [&] {
             answerCalendar({});
             container->set(calendarMonthProvider, QDateTime(first.addMonths(1), QTime(0, 0), Qt::LocalTime));
         },
         0, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        gridPaints.count = 0;
        step.act();
        ASSERT_TRUE(waitUntil([&] {
            return !container->read(calendarViewProvider).isLoading() && calendar() && calendar()->grid()
                   && calendar()->grid()->isVisible() && tiles().size() == step.shown;
        }));
        settle();
        if (step.onePaint) {
            EXPECT_EQ(gridPaints.count, 1);
        }
        const QImage screen = onScreen();
        EXPECT_TRUE(screen == drawn());
        EXPECT_FALSE(screen.isNull());
    }
    qApp->removeEventFilter(&gridPaints);
}

// Hostile answers: items spanning months, an all-day item ending before it starts, 300 items
// on one day with 2,000-character titles. Everything is drawn, nothing overlaps, titles stay
// within two lines.
TEST_F(MonthCalendar, BadInputIsDrawnWithoutOverlap)
{
    const QDate first = firstOfThisMonth();
    const QDate busy = first.addDays(6);
    std::vector<Json> events;
    const QString longTitle = QString(u"Uzun başlık "_s).repeated(167); // 2,004 characters
    for (int i = 0; i < 300; ++i) {
        Json e = event(1000 + i, i % 3 == 0 ? "Durusma" : i % 3 == 1 ? "IsTeslimi" : "Randevu",
                       longTitle.left(2000), at(busy, 8 + i % 10, i % 60));
        e["caseFileNumber"] = QString(u"2026/"_s + QString::number(i)).toStdString();
        e["clientName"] = QString(u"Müvekkil "_s).repeated(60).toStdString();
        e["location"] = QString(u"Salon "_s).repeated(200).toStdString();
        e["statusLabel"] = "Ertelendi";
        e["isOverdue"] = true;
        e["fromCourtSync"] = true;
        events.push_back(e);
    }
    Json spanning = event(1, "Randevu", u"Aylar süren kayıt"_s, at(first.addDays(-3), 9));
    spanning["endsAt"] = formatUtcIso(at(first.addMonths(2), 9)).toStdString();
    Json backwards = event(2, "Randevu", u"Ters izin"_s, at(first.addDays(20), 0));
    backwards["isAllDay"] = true;
    backwards["endsAt"] = formatUtcIso(at(first.addDays(10), 0)).toStdString();
    events.push_back(spanning);
    events.push_back(backwards);
    answerCalendar(events);
    openCalendar(1, 700);
    ASSERT_TRUE(waitView());
    EXPECT_EQ(calendar()->grid()->dotsOf(busy).size(), 3u);
    EXPECT_TRUE(calendar()->grid()->dotsOf(first).empty()); // the spanning item started last month

    QElapsedTimer timer;
    timer.start();
    clickDay(busy);
    // the cards below the view follow the first paint
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 300; })) << tiles().size();
    const qint64 selectMs = timer.elapsed();
    RecordProperty("select_busy_day_ms", std::to_string(selectMs));
    std::fprintf(stderr, "300 cards of a busy day drawn in %lld ms\n", static_cast<long long>(selectMs));
    settle();
    int previousBottom = -1;
    for (auto *t : tiles()) {
        const QRect r(t->mapTo(t->window(), QPoint(0, 0)), t->size());
        EXPECT_GE(r.top(), previousBottom);
        previousBottom = r.bottom();
        auto *title = t->findChild<KitText *>(u"calendarTile.title"_s);
        ASSERT_NE(title, nullptr);
        EXPECT_LE(title->lineCountFor(title->width()), 2);
        EXPECT_LE(title->height(), int(title->heightForWidth(title->width())) + 1);
        EXPECT_LE(r.right(), t->window()->width());
    }
    // the backwards all-day item sits on its start day
    clickDay(first.addDays(20));
    EXPECT_EQ(tileTitles(), QStringList{u"Ters izin"_s});
}

} // namespace

/*
 * Runs calendar screens against a fake server, with a router whose "/" is the page under test. A
 * test calls openCalendar first, since that starts the router every other helper reads;
 * answerCalendar scripts what the calendar request gets back, and waitView blocks until that
 * answer has reached the grid. The finders then look only at the router's current page, and the
 * click helpers let the event loop settle before they return, so a check can follow at once.
 * Fixture members such as container, router and server are shared by all of them.
 */
#pragma once

// The calendar's pages over the fake office: the page under test at "/" and the pages the
// calendar opens, each either the real one or a titled stand-in.

#include "app/core/fmt.h"
#include "app/core/json.h"
#include "app/data/calendar_providers.h"
#include "app/features/calendar/calendar_entry_form_screen.h"
#include "app/features/calendar/calendar_sharing_screen.h"
#include "app/features/calendar/hearing_form_screen.h"
#include "app/features/calendar/unified_calendar_screen.h"
#include "tests/cases/screen_fixture.h"

#include <QApplication>

namespace kovnel::test {

class CalendarFixture : public ScreenFixture {
protected:
    // Pages the calendar pages lead to: the forms for real, the rest as stand-ins.
    std::vector<RouteDef> calendarRoutes()
    {
        // Each page is built when its route opens, not when this list is made, so the form routes
        // read container through the captured this at that moment. The fixture therefore has to
        // outlive the router. The fixed yeni path stands ahead of the :id pattern, which the same
        // location would also fit.
        std::vector<RouteDef> routes{
            {u"/hearings/new"_s,
             [this](const RouteState &s) { return new HearingFormScreen(*container, std::nullopt, s.queryId(u"caseId"_s)); }},
            {u"/hearings/edit"_s,
             [this](const RouteState &s) {
                 // The edited hearing travels as the route's extra, not in the address. Without
                 // one the form gets nullopt and opens as a new hearing.
                 const Hearing *h = s.extraAs<Hearing>();
                 return new HearingFormScreen(*container, h ? std::optional<Hearing>(*h) : std::nullopt, std::nullopt);
             }},
            {u"/takvim/randevu/yeni"_s,
             [this](const RouteState &s) {
                 return new CalendarEntryFormScreen(
                     *container, CalendarEntryFormScreen::startDayFromQuery(s.queryText(u"gun"_s).value_or(QString())));
             }},
            {u"/takvim/randevu/:id"_s,
             [this](const RouteState &s) {
                 const CalendarEvent *e = s.extraAs<CalendarEvent>();
                 return new CalendarEntryFormScreen(*container, std::nullopt,
                                                    e ? std::optional<CalendarEvent>(*e) : std::nullopt);
             }},
            {u"/takvim/paylasim"_s, [this](const RouteState &) { return new CalendarSharingScreen(*container); }},
        };
        for (const char *p : {"/work/:id", "/takvim"})
            routes.push_back({QString::fromLatin1(p), [](const RouteState &s) {
                                  auto *page = new QLabel(s.uri.toString());
                                  page->setObjectName(u"page:"_s + s.path);
                                  return page;
                              }});
        return routes;
    }

    // Signs the user in and shows the page at "/" (the month calendar unless given).
    void openCalendar(long long user = 1, int width = 1300, std::function<QWidget *()> home = {})
    {
        if (!home)
            home = [this] { return new UnifiedCalendarScreen(*container); };
        // home is captured by value because the route calls it after this function has returned.
        // The flag follows the width: 1300 gives true, 999 gives false.
        start(user, [home](const RouteState &) { return home(); }, width, width >= 1000, calendarRoutes());
    }

    // Null when another page, such as a pushed form, is on top; waitView relies on that.
    UnifiedCalendarScreen *calendar() const { return qobject_cast<UnifiedCalendarScreen *>(router->currentPage()); }

    // The GET /api/calendar answer made of the given events (JSON objects), in place of every
    // scripted fault so far.
    void answerCalendar(const std::vector<Json> &events, std::optional<Json> owner = std::nullopt, int delayMs = 0,
                        int times = -1)
    {
        // The from and to values are fixed and do not follow the month being asked for; only
        // events and owner vary. Without an owner the key is still present, as JSON null.
        Json view = Json::object();
        view["from"] = "2026-01-01T00:00:00.000Z";
        view["to"] = "2026-01-01T00:00:00.000Z";
        view["owner"] = owner ? *owner : Json();
        view["events"] = events;
        // This also drops faults a test set for other paths, so those have to be set after this
        // call.
        server.clearFaults();
        server.setFault("GET", "/api/calendar", {.status = 200, .body = view.dump(), .delayMs = delayMs, .times = times});
    }

    static Json event(qint64 id, const char *source, const QString &title, const QDateTime &start)
    {
        // source is taken as raw wire text, and no end time is written.
        Json e = Json::object();
        e["sourceId"] = id;
        e["source"] = source;
        e["title"] = title.toStdString();
        e["startsAt"] = formatUtcIso(start).toStdString();
        e["isAllDay"] = false;
        return e;
    }

    static QDateTime at(QDate day, int h, int m = 0) { return QDateTime(day, QTime(h, m), Qt::LocalTime); }
    static QDate firstOfThisMonth()
    {
        const QDate t = QDate::currentDate();
        return QDate(t.year(), t.month(), 1);
    }

    // Waits for the month's answer on screen (new children show on the next turn of the loop).
    bool waitView()
    {
        // Data in the provider is not enough: the month page must also be current and have built
        // its grid. settle runs even after a timeout, and the result tells the caller which it
        // was.
        const bool ok =
            waitUntil([&] { return container->read(calendarViewProvider).isData() && calendar() && calendar()->grid(); });
        settle();
        return ok;
    }
    QList<CalendarEventTile *> tiles() const
    {
        // isVisibleTo(page) asks whether a tile would show if the page did, so tiles scrolled out
        // of view count and tiles inside a hidden parent do not.
        QList<CalendarEventTile *> out;
        if (QWidget *page = router->currentPage())
            for (auto *t : page->findChildren<CalendarEventTile *>())
                if (t->isVisibleTo(page))
                    out << t;
        return out;
    }
    QStringList tileTitles() const
    {
        QStringList out;
        for (auto *t : tiles())
            out << t->event().title;
        return out;
    }
    QStringList dayHeaders() const
    {
        QStringList out;
        if (QWidget *page = router->currentPage())
            for (auto *t : page->findChildren<KitText *>(u"calendar.dayHeader.text"_s))
                if (t->isVisibleTo(page))
                    out << t->text();
        return out;
    }
    void clickDay(QDate day)
    {
        // The month calendar has to be the current page here. An ASSERT that fails ends only this
        // helper, not the test that called it.
        MonthGrid *g = calendar()->grid();
        ASSERT_NE(g, nullptr);
        const QRect r = g->cellRect(day);
        ASSERT_FALSE(r.isEmpty()) << day.toString().toStdString();
        QTest::mouseClick(g, Qt::LeftButton, {}, r.center());
        settle();
    }
    void tapWidget(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        // The click lands in the middle across but at most 12 pixels down: a widget 20 high is hit
        // at 10, one 200 high at 12.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, std::min(w->height() / 2, 12)));
        settle();
    }
    // The last request body sent with a method to a path.
    int countOf(const char *method, const std::string &path) const
    {
        // Each match adds one, so a GET and a POST to the same path are counted apart, and no
        // match gives 0.
        int n = 0;
        for (const auto &r : server.requestsTo(path))
            n += r.method == method;
        return n;
    }
};

} // namespace kovnel::test

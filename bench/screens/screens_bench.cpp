// Screens on a wide window against the demo office: from the screen's answer to the filled,
// painted screen, as a ratio to one frame (16 ms), the median and the worst of the rounds.
// The arrival is seen by a watcher made before the screen's own (for the search, by the
// progress strip stopping as the answer is taken in); the clock stops once what the screen
// queued for itself has run and the window has painted all that changed.
// Each also as the main thread's processor time, which a loaded machine inflates less.
// The pages opened anew (calendar, documents, case, work) are made as their routes make them,
// in their frame with the home sidebar, in the stack that shows them; with --moved, made alone
// first and then moved into their frame and the stack, which styles what was styled again.
// With --width=N, the window is N pixels wide instead: below 1000 the narrow layouts, without the
// sidebar's width kept free (the home shell's bar floats over the page there).
// Usage: bench_screen_paint [rounds] [--moved] [--width=N] [screen...]   (QT_QPA_PLATFORM=offscreen works)
// Screens: dashboard notifications calendar search documents case work
#include "app/core/async.h"
#include "bench/event_wait.h"
#include "bench/signed_in.h"
#include "bench/stats.h"
#include "app/data/ai_providers.h"
#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/document_providers.h"
#include "app/data/home_providers.h"
#include "app/data/work_providers.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_theme.h"
#include "app/features/calendar/unified_calendar_screen.h"
#include "app/features/cases/detail/case_detail_screen.h"
#include "app/features/dashboard/dashboard_screen.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_section.h"
#include "app/features/home/page_frames.h"
#include "app/features/notifications/notifications_screen.h"
#include "app/features/search/search_screen.h"
#include "app/features/work/work_detail_screen.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_rows.h"
#include "testserver/fake_office_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;
using bench::Stats;

namespace {

using bench::waitFor;

// Makes a page on the given parent, as the router makes a page on its view.
using Make = std::function<QWidget *(ProviderContainer &, QWidget *parent)>;

// Pages made alone and moved into their place (--moved), for comparison.
bool madeApart = false;

// The window's width (--width=N); the wide window unless asked.
int windowWidth = 1440;
constexpr int windowHeight = 900;

// The place a page is made in: its stack, or none when it is made apart.
QWidget *placeIn(QWidget *stack) { return madeApart ? nullptr : stack; }

// The screen in a framed page.
template<typename Screen>
Screen *screenIn(QWidget *page)
{
    if (auto *screen = qobject_cast<Screen *>(page))
        return screen;
    return page ? page->findChild<Screen *>() : nullptr;
}

// The window: on a wide one a sidebar's width of nothing unless the page brings its own, then
// what `make` makes in its place.
class Window {
public:
    explicit Window(const std::function<QWidget *(QWidget *parent)> &make, bool sidebar = true)
    {
        auto *row = new QHBoxLayout(&m_window);
        row->setContentsMargins(0, 0, 0, 0);
        if (sidebar && AppLayout::hasSidebar(qreal(windowWidth))) {
            auto *stand = new QWidget(&m_window);
            stand->setFixedWidth(272);
            row->addWidget(stand);
        }
        row->addWidget(make(&m_window), 1);
        m_window.resize(windowWidth, windowHeight);
        m_window.show();
    }
    QWidget &widget() { return m_window; }

private:
    QWidget m_window;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// One round's clock: started when the answer is in, stopped once the window painted after what
// the screen did and queued on hearing of it.
struct Round {
    QElapsedTimer clock;
    qint64 arrived = -1;
    qint64 laidOut = -1;
    qint64 painted = -1;
    // The main thread's processor time at the same two points: what the program itself spent,
    // whatever else the machine was doing.
    double arrivedCpu = 0;
    double paintedCpu = 0;
    bool measuring = false;
    bool filled = false;

    // With KOVNEL_BENCH_PERF_FIFO naming the control fifo of `perf record -D -1 --control
    // fifo:<path>`, the profile holds the measured steps only; so does a run under
    // `valgrind --tool=callgrind --collect-atstart=no`, whose instruction counts a loaded
    // machine does not disturb.
    static void profile(const char *command)
    {
#ifdef CALLGRIND_TOGGLE_COLLECT
        if (RUNNING_ON_VALGRIND)
            CALLGRIND_TOGGLE_COLLECT;
#endif
        static FILE *fifo = qEnvironmentVariableIsSet("KOVNEL_BENCH_PERF_FIFO")
                                ? std::fopen(qgetenv("KOVNEL_BENCH_PERF_FIFO").constData(), "w")
                                : nullptr;
        if (fifo) {
            std::fputs(command, fifo);
            std::fflush(fifo);
        }
    }
    // Under callgrind, what was counted since the last dump goes to a file of its own, named
    // after the part measured, so that each part's instructions can be read apart.
    static void dump(const std::string &part)
    {
#ifdef CALLGRIND_DUMP_STATS_AT
        if (RUNNING_ON_VALGRIND)
            CALLGRIND_DUMP_STATS_AT(part.c_str());
#else
        (void)part;
#endif
    }
    void begin()
    {
        arrived = painted = -1;
        filled = false;
        measuring = true;
    }
    void answerIn()
    {
        if (measuring && arrived < 0) {
            arrived = clock.nsecsElapsed();
            arrivedCpu = threadCpuMs();
            profile("enable\n");
        }
    }
    void paintSoon(QObject &window, const std::function<bool()> &isFilled)
    {
        if (!measuring || arrived < 0)
            return;
        // Twice queued: after what the screen queued for itself on hearing of the answer, and
        // after what that queued (widgets shown, layouts asked for).
        QMetaObject::invokeMethod(
            &window,
            [this, &window, isFilled] {
                QMetaObject::invokeMethod(
                    &window,
                    [this, &window, isFilled] {
                        if (!measuring)
                            return;
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                        laidOut = clock.nsecsElapsed();
                        // What is still to be painted, as the event loop would paint it: a
                        // frame the loop painted meanwhile is not painted again.
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                        painted = clock.nsecsElapsed();
                        paintedCpu = threadCpuMs();
                        profile("disable\n");
                        filled = isFilled();
                        measuring = false;
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    double ms() const { return double(painted - arrived) / 1e6; }
    double paintMs() const { return double(painted - laidOut) / 1e6; }
    double cpuMs() const { return paintedCpu - arrivedCpu; }
};

template<typename Provider>
bool hasAnswer(ProviderContainer &container, const Provider &provider)
{
    const auto value = container.read(provider);
    if constexpr (requires { value->state(); })
        return value->state().isData();
    else
        return value.isData();
}

// Times `rounds` answers of `provider` to the screen `make` builds: renewed answers to one
// screen, or with `fresh`, each to a new screen made while its answer is on the way (a page
// opened again). `renew` asks for the answer (by default the provider is invalidated); `filled`
// tells a painted answer from a placeholder. Returns false when the screen never settles or
// paints without its answer.
template<typename Provider>
bool measure(const char *what, ProviderContainer &container, const Provider &provider,
             const Make &make, const std::function<bool(QWidget *)> &filled,
             int rounds, bool fresh, std::function<void()> renew = {}, bool framed = false)
{
    if (!renew)
        renew = [&] { container.invalidate(provider); };
    // What an unchanged answer costs a screen already showing it: little, for the screen does
    // nothing; the opened and changed-answer rounds are the ones that show the screen's work.
    Round round;
    round.clock.start();
    QObject early;
    container.watch(provider, &early, [&](const auto &v) {
        if (v.isData() && !v.isLoading())
            round.answerIn();
    });
    // Pages take their place as the router puts them: made in a stack, the new one made current,
    // the one it replaces hidden and deleted on the next turn of the event loop (still before the
    // new page is painted).
    QStackedWidget *stack = nullptr;
    Window window([&](QWidget *parent) { return stack = new QStackedWidget(parent); }, !framed);
    QPointer<QWidget> screen;
    std::unique_ptr<QObject> late;
    // The screen, and after it the watcher that paints once the screen has heard of the answer.
    const auto show = [&] {
        if (screen)
            screen->deleteLater();
        screen = make(container, placeIn(stack));
        stack->addWidget(screen);
        stack->setCurrentWidget(screen);
        late = std::make_unique<QObject>();
        container.watch(provider, late.get(), [&](const auto &v) {
            if (v.isData() && !v.isLoading())
                round.paintSoon(window.widget(), [&] { return screen && filled(screen); });
        });
    };
    show();
    if (!waitFor([&] { return hasAnswer(container, provider) && filled(screen); })) {
        std::printf("%s never showed its answer\n", what);
        return false;
    }
    QTest::qWait(200);

    Stats answer, cpu, paint;
    for (int i = 0; i < rounds; ++i) {
        round.begin();
        renew();
        if (fresh)
            show();
        if (!waitFor([&] { return !round.measuring; }) || !round.filled) {
            std::printf("%s painted without its answer in round %d\n", what, i + 1);
            return false;
        }
        answer.add(round.ms());
        cpu.add(round.cpuMs());
        paint.add(round.paintMs());
        QTest::qWait(30);
    }
    Round::dump(what);
    answer.print(what, 30);
    cpu.print("  main-thread CPU:", 30);
    paint.print("  of which the paint at the end:", 30);
    if (!fresh)
        return true;

    // The page opened again with its answer at hand (the way back to it): from making the
    // screen to its filled, painted window.
    late.reset();
    Stats opened, openedCpu;
    for (int i = 0; i < rounds; ++i) {
        round.begin();
        round.answerIn();
        show();
        late.reset();
        round.paintSoon(window.widget(), [&] { return screen && filled(screen); });
        if (!waitFor([&] { return !round.measuring; }) || !round.filled) {
            std::printf("%s opened again painted without its answer in round %d\n", what, i + 1);
            return false;
        }
        opened.add(round.ms());
        openedCpu.add(round.cpuMs());
        QTest::qWait(30);
    }
    Round::dump(std::string(what) + " opened again");
    opened.print("  opened again -> painted:", 30);
    openedCpu.print("  main-thread CPU:", 30);
    return true;
}

// The search answers as typed: two texts in turn, each answer painted in full.
bool measureSearch(ProviderContainer &container, int rounds)
{
    SearchScreen *screen = nullptr;
    Window window([&](QWidget *parent) { return screen = new SearchScreen(container, placeIn(parent)); });
    Round round;
    round.clock.start();
    const auto hits = [screen] {
        int n = 0;
        for (auto *row : screen->findChildren<AppRow *>())
            n += row->objectName().startsWith(u"arama.sonuc:"_s) && row->isVisible();
        return n;
    };
    const auto isFilled = [hits] { return hits() > 0; };
    // The strip stops as the screen takes the answer in and starts drawing it.
    auto *strip = screen->findChild<QWidget *>(u"arama.yukleniyor"_s);
    if (!strip)
        return false;
    struct StripStops : QObject {
        std::function<void()> onStop;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::DynamicPropertyChange && !o->property("calisiyor").toBool())
                onStop();
            return false;
        }
    } stops;
    stops.onStop = [&] {
        round.answerIn();
        round.paintSoon(window.widget(), isFilled);
    };
    strip->installEventFilter(&stops);

    const QString texts[] = {u"an"_s, u"ar"_s};
    Stats answer, cpu, paint;
    int shown = 0;
    for (int i = -1; i < rounds; ++i) {
        round.begin();
        screen->field()->setText(texts[(i + 2) % 2]);
        if (!waitFor([&] { return !round.measuring; }) || !round.filled) {
            std::printf("search painted without its answer in round %d\n", i + 2);
            return false;
        }
        // The first answer comes to an empty page: warming up, not counted.
        if (i >= 0) {
            answer.add(round.ms());
            cpu.add(round.cpuMs());
            paint.add(round.paintMs());
        }
        shown = std::max(shown, hits());
        QTest::qWait(30);
    }
    char what[64];
    std::snprintf(what, sizeof what, "search (%d hits):", shown);
    Round::dump(what);
    answer.print(what, 30);
    cpu.print("  main-thread CPU:", 30);
    paint.print("  of which the paint at the end:", 30);
    return true;
}

long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

template<typename T>
bool visibleChild(QWidget *screen)
{
    const auto children = screen->findChildren<T *>();
    return std::any_of(children.begin(), children.end(), [](T *w) { return w->isVisible(); });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's fonts and light theme (its style sheet among them), as the program starts.
    AppFonts::load();
    AppTheme::applyMode(app, false);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    if (auto it = std::find(chosen.begin(), chosen.end(), "--moved"); it != chosen.end()) {
        madeApart = true;
        chosen.erase(it);
    }
    if (auto it = std::find_if(chosen.begin(), chosen.end(), [](const std::string &a) { return a.starts_with("--width="); });
        it != chosen.end()) {
        windowWidth = std::max(320, std::atoi(it->c_str() + std::strlen("--width=")));
        chosen.erase(it);
    }
    const auto wanted = [&](const char *name) {
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
    };

    fake::FakeOfficeServer server;
    // The richest case and work item of the demo office: the most events, documents, comments.
    qint64 caseId = 0, workId = 0;
    server.withOffice([&](fake::DemoOffice &o) {
        size_t most = 0;
        for (const auto &w : o.workItems) {
            const size_t size = w.dump().size();
            if (size > most && w["assignedTo"].is_object()) {
                most = size;
                workId = w["id"].get<qint64>();
            }
        }
        caseId = o.cases.front()["id"].get<qint64>();
    });
    if (server.start() <= 0)
        return 1;
    ProviderContainer container;
    if (!bench::signIn(server, container))
        return 1;

    std::printf("demo office, %s window (%d x %d), %d rounds: answer -> filled and painted%s\n",
                AppLayout::hasSidebar(qreal(windowWidth)) ? "wide" : "narrow", windowWidth, windowHeight, rounds,
                madeApart ? " (pages made apart, then moved in)" : "");
    // The frames as the routes use them; made apart, the page is made alone and handed over.
    PageFrames frames = homePageFrames(container);
    if (madeApart) {
        frames.cardIn = nullptr;
        frames.secondaryIn = nullptr;
        frames.shellIn = nullptr;
    }
    const auto at = [](QWidget *host) {
        RouteState s;
        s.host = host;
        return s;
    };
    const auto any = [](QWidget *) { return true; };
    bool ok = true;
    if (ok && wanted("dashboard"))
        ok = measure("dashboard:", container, dashboardProvider,
                     [](ProviderContainer &c, QWidget *p) { return new DashboardScreen(c, p); }, any, rounds, false);
    // Another piece of work for the signed-in user each round: an answer whose counts changed.
    if (ok && wanted("dashboard"))
        ok = measure("dashboard, the answer changed:", container, dashboardProvider,
                     [](ProviderContainer &c, QWidget *p) { return new DashboardScreen(c, p); }, any, rounds, false, [&] {
                         server.withOffice([](fake::DemoOffice &o) {
                             fake::OJson w = o.workItems.front();
                             w["id"] = o.nextId++;
                             w["status"] = "Yeni";
                             w["assignedTo"] = o.userSummary(1);
                             o.workItems.push_back(w);
                         });
                         container.invalidate(dashboardProvider);
                     });
    // The home tab opened: a new screen while its answer is on the way, then opened again (the
    // way back to it) with the answer at hand.
    if (ok && wanted("dashboard"))
        ok = measure("dashboard, opened:", container, dashboardProvider,
                     [](ProviderContainer &c, QWidget *p) { return new DashboardScreen(c, p); }, any, rounds, true);
    if (ok && wanted("notifications"))
        ok = measure("notifications:", container, notificationsProvider,
                     [](ProviderContainer &c, QWidget *p) { return new NotificationsScreen(c, p); }, any, rounds, false);
    // A new notification for the signed-in user each round: one card more at the top.
    if (ok && wanted("notifications"))
        ok = measure("notifications, one more:", container, notificationsProvider,
                     [](ProviderContainer &c, QWidget *p) { return new NotificationsScreen(c, p); }, any, rounds, false, [&] {
                         server.withOffice([](fake::DemoOffice &o) {
                             for (auto it = o.notifications.rbegin(); it != o.notifications.rend(); ++it)
                                 if ((*it)["_userId"] == 1) {
                                     fake::OJson n = *it;
                                     n["id"] = o.nextId++;
                                     n["isRead"] = false;
                                     o.notifications.push_back(n);
                                     break;
                                 }
                         });
                         container.invalidate(notificationsProvider);
                     });
    if (ok && wanted("notifications"))
        ok = measure("notifications, opened:", container, notificationsProvider,
                     [](ProviderContainer &c, QWidget *p) { return new NotificationsScreen(c, p); }, any, rounds, true);
    if (ok && wanted("calendar"))
        ok = measure("calendar month:", container, calendarViewProvider,
                     [&](ProviderContainer &c, QWidget *p) {
                         return frames.secondaryOn(at(p), u"Takvim"_s, u"Takvim"_s,
                                                   [&c](QWidget *in) { return new UnifiedCalendarScreen(c, in); });
                     },
                     [](QWidget *s) {
                         auto *screen = screenIn<UnifiedCalendarScreen>(s);
                         auto *grid = screen ? screen->grid() : nullptr;
                         return grid && grid->isVisible();
                     },
                     rounds, true, {}, true);
    if (ok && wanted("search"))
        ok = measureSearch(container, rounds);
    if (ok && wanted("documents"))
        ok = measure("document list:", container, documentListProvider,
                     [&](ProviderContainer &c, QWidget *p) {
                         return frames.secondaryOn(at(p), u"Belgeler"_s, u"Belge arşivi"_s,
                                                   [&c](QWidget *in) { return new DocumentListScreen(c, in); });
                     },
                     visibleChild<DocumentTile>, rounds, true,
                     [&] { startDetached(container.read(documentListProvider)->refresh(), u"Yenilenemedi: "_s); }, true);
    if (ok && wanted("case"))
        ok = measure("case page:", container, caseDetailProvider(caseId),
                     [&](ProviderContainer &c, QWidget *p) {
                         return frames.shellOn(at(p), u"Dosyalar"_s,
                                               [&c, caseId](QWidget *in) { return new CaseDetailScreen(c, caseId, in); });
                     },
                     [](QWidget *s) {
                         auto *screen = screenIn<CaseDetailScreen>(s);
                         return screen && screen->data().has_value();
                     },
                     rounds, true, {}, true);
    if (ok && wanted("work"))
        ok = measure("work item:", container, workDetailProvider(workId),
                     [&](ProviderContainer &c, QWidget *p) {
                         return frames.cardOn(at(p), u"Ana Sayfa"_s, 900,
                                              [&c, workId](QWidget *in) { return new WorkDetailScreen(c, workId, in); });
                     },
                     [](QWidget *s) {
                         auto *chips = s->findChild<QWidget *>(u"workChips"_s);
                         return chips && chips->isVisible();
                     },
                     rounds, true, {}, true);
    std::printf("peak RSS %ld MB\n", peakMb());
    server.stop();
    return ok ? 0 : 1;
}

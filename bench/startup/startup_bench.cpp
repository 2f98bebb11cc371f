// Time from the start of main to the end of the first painted frame of the start screen or sign-in page, and
// the peak memory by then; then to the sign-in page painted. Runs the real start-up with
// in-memory keychain and preferences and no server (the restore ends signed out).
// bench_startup_paired runs it against a bare window.
// Usage: bench_startup
#include "bench/startup/bench_program.h"
#include "bench/startup/first_paint_clock.h"
#include "bench/startup/frame_end.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(kovnel::bench::FrameEndApplication *app, QElapsedTimer *clock) : m_app(app), m_clock(clock) {}
    qint64 at = -1;
    long long atNs = -1;
    qint64 signInAt = -1;
    long long signInAtNs = -1;
    long peakKbAtFirst = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_signInSeen && w && w->objectName() != u"routerView" &&
            (w->window() != w)) {
            // the start screen (before the stores are open, or the router's) or a page of the
            // router (sign-in) painting itself
            bool signIn = false, start = false;
            QWidget *p = w;
            while (p && p->objectName() != QLatin1String("routerView")) {
                signIn = signIn || p->objectName() == QLatin1String("loginScreen");
                start = start || p->objectName() == QLatin1String("splashScreen");
                p = p->parentWidget();
            }
            // The clock stops when the frame this paint is part of has been drawn whole and handed on.
            if ((p || start) && !std::exchange(m_firstSeen, true))
                m_app->whenFrameEnds([this](long long ns) {
                    at = m_clock->elapsed();
                    atNs = ns;
                    peakKbAtFirst = kovnel::bench::peakKilobytes();
                });
            if (p && signIn && !std::exchange(m_signInSeen, true))
                m_app->whenFrameEnds([this](long long ns) {
                    signInAt = m_clock->elapsed();
                    signInAtNs = ns;
                });
        }
        return false;
    }

private:
    kovnel::bench::FrameEndApplication *m_app;
    QElapsedTimer *m_clock;
    bool m_firstSeen = false;
    bool m_signInSeen = false;
};

} // namespace

int main(int argc, char **argv)
{
    const long long mainAtNs = kovnel::bench::monotonicNanoseconds();
    QElapsedTimer clock;
    clock.start();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kovnel::bench::FrameEndApplication app(argc, argv);
    qputenv("KOVNEL_SERVER_URL", "http://127.0.0.1:9");
    FirstPaint probe(&app, &clock);
    app.installEventFilter(&probe);
    kovnel::bench::prepareApplication(app);
    kovnel::bench::BenchProgram program(app);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (probe.signInAt >= 0 || clock.elapsed() > 10000)
            app.quit();
    });
    poll.start(1);
    app.exec();
    std::printf("main-at-ns %lld\n", mainAtNs);
    kovnel::bench::reportFirstPaint(probe.atNs, probe.at, probe.peakKbAtFirst);
    std::printf("sign-in page painted after %lld ms\n", static_cast<long long>(probe.signInAt));
    std::printf("sign-in-painted-at-ns %lld\n", probe.signInAtNs);
    std::fflush(stdout);
    return probe.at >= 0 && probe.signInAt >= 0 ? 0 : 1;
}

// The yardstick for start-up: a bare Qt Widgets window of the program's size with one line of
// text, built with the same flags, from the start of main to its first painted frame.
// Usage: bench_bare_window
#include "bench/startup/first_paint_clock.h"
#include "bench/startup/frame_end.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <utility>
#include <QVBoxLayout>

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(kovnel::bench::FrameEndApplication *app, QWidget *watched, QElapsedTimer *clock)
        : m_app(app), m_watched(watched), m_clock(clock)
    {
    }
    qint64 at = -1;
    long long atNs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Stopped, as for the program, when the frame this paint is part of is done.
        if (watched == m_watched && event->type() == QEvent::Paint && !std::exchange(m_seen, true))
            m_app->whenFrameEnds([this](long long ns) {
                at = m_clock->elapsed();
                atNs = ns;
            });
        return false;
    }

private:
    kovnel::bench::FrameEndApplication *m_app;
    bool m_seen = false;
    QWidget *m_watched;
    QElapsedTimer *m_clock;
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
    QMainWindow window;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("Hoş geldiniz"));
    column->addWidget(label);
    window.setCentralWidget(page);
    FirstPaint probe(&app, label, &clock);
    label->installEventFilter(&probe);
    window.resize(1280, 820);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (probe.at >= 0 || clock.elapsed() > 10000)
            app.quit();
    });
    poll.start(1);
    app.exec();
    std::printf("main-at-ns %lld\n", mainAtNs);
    kovnel::bench::reportFirstPaint(probe.atNs, probe.at);
    return probe.at >= 0 ? 0 : 1;
}

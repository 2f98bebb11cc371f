// Memory of the program once a user has signed in and the home shell is shown with its counts
// loaded. The office server runs in a child process, so that only the program is measured.
// With --portal, then opens the court portal's screen on the fake portal, closes it again and
// reports the memory before, while open and after, the web engine's own processes included.
// Usage: bench_signed_in [--portal]   (offscreen the browser runs inside the program; under X,
// QT_QPA_PLATFORM=xcb, in a process of its own)
#include "app/core/async.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/features/home/home_screen.h"
#include "app/router_provider.h"
#include "app/routing/router.h"
#include "bench/startup/bench_program.h"
#include "host/platform/display_platform.h"
#include "testserver/fake_office_server.h"
#include "testserver/fake_uyap_portal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long statusKb(const char *field, const QString &pid = QStringLiteral("self"))
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The processes started by `pid`, and theirs (the web engine's zygotes and renderers).
QStringList descendants(const QString &pid)
{
    QStringList out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task) + QStringLiteral("/children"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : f.readAll().split(' '))
            if (!child.trimmed().isEmpty()) {
                const QString c = QString::fromLatin1(child.trimmed());
                out << c << descendants(c);
            }
    }
    return out;
}

long pssKb(const QString &pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Memory of this process and of what it started, the office server left out: proportional set
// sizes, so that the pages the web engine's processes share are counted once.
long familyPssKb(pid_t server, int *processes)
{
    long kb = pssKb(QStringLiteral("self"));
    *processes = 1;
    for (const QString &pid : descendants(QStringLiteral("self"))) {
        if (pid == QString::number(server))
            continue;
        const long child = pssKb(pid);
        if (child > 0) {
            kb += child;
            ++*processes;
        }
    }
    return kb;
}

int portalPort = 0;

// Asks the page, through the screen's browser (in the program or in its helper process alike),
// whether it has loaded; `asking` is cleared when the answer is in.
QCoro::Task<> askLoaded(std::shared_ptr<kovnel::GomuluTarayici> browser, bool *asking, bool *loaded)
{
    try {
        auto answer = browser->metin(QStringLiteral("document.readyState === 'complete' && document.title !== ''"));
        *loaded = co_await std::move(answer) == QStringLiteral("true");
    } catch (const std::exception &) {
    }
    *asking = false;
}

// Starts the demo office (and the fake portal on the next free port) in a child process and
// returns the office's port (0 on failure).
int startServer(pid_t *child)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    *child = fork();
    if (*child == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the measured program

        kovnel::fake::FakeOfficeServer server;
        const int port = server.start(0);
        kovnel::fake::FakeUyapPortal portal;
        server.withOffice([&portal](kovnel::fake::DemoOffice &o) { portal.seedFrom(o); });
        const int ports[2] = {port, portal.start(0)};
        if (write(fds[1], ports, sizeof ports) != sizeof ports)
            _exit(1);
        close(fds[1]);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    close(fds[1]);
    int ports[2] = {0, 0};
    if (read(fds[0], ports, sizeof ports) != sizeof ports)
        ports[0] = 0;
    close(fds[0]);
    portalPort = ports[1];
    return ports[0];
}

// Opens the portal screen, waits for its page, closes the screen and waits for its page's
// process to end; prints the memory at each step.
int measurePortal(QApplication &app, kovnel::ProviderContainer &c, pid_t server)
{
    auto router = c.read(kovnel::routerProvider);
    int processes = 0;
    const long before = familyPssKb(server, &processes);
    std::printf("before the portal: RSS %ld MB; with its processes %ld MB (PSS) in %d\n", statusKb("VmRSS") / 1024,
                before / 1024, processes);
    router->push(QStringLiteral("/uyap/giris"));
    QElapsedTimer clock;
    clock.start();
    enum { opening, loaded, closing, closed } phase = opening;
    qint64 phaseAt = 0;
    int openProcesses = 0;
    long after = -1;
    bool asking = false;
    bool pageLoaded = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        int n = 0;
        if (clock.elapsed() > 60000) {
            poll.stop();
            app.exit(0);
            return;
        }
        switch (phase) {
        case opening:
            // the page has loaded and named itself
            if (pageLoaded) {
                phase = loaded;
                phaseAt = clock.elapsed();
                break;
            }
            if (!asking)
                for (QWidget *w : QApplication::allWidgets())
                    if (auto *screen = qobject_cast<kovnel::UyapGirisEkrani *>(w); screen && screen->yuklendi()) {
                        asking = true;
                        kovnel::startDetached(askLoaded(screen->tarayici(), &asking, &pageLoaded), QString());
                        break;
                    }
            break;
        case loaded:
            // the page settles (its scripts, the renderer's first frames)
            if (clock.elapsed() - phaseAt > 2000) {
                const long open = familyPssKb(server, &openProcesses);
                std::printf("portal open: RSS %ld MB; with its processes %ld MB (PSS) in %d\n",
                            statusKb("VmRSS") / 1024, open / 1024, openProcesses);
                router->pop();
                phase = closing;
                phaseAt = clock.elapsed();
            }
            break;
        case closing:
            // the page's renderer ends (in the program, the engine's helper processes stay with
            // the engine; in the browser's own process, they all end)
            familyPssKb(server, &n);
            if (n < openProcesses || clock.elapsed() - phaseAt > 20000) {
                phase = closed;
                phaseAt = clock.elapsed();
            }
            break;
        case closed:
            if (clock.elapsed() - phaseAt > 2000) {
                after = familyPssKb(server, &n);
                std::printf("portal closed: RSS %ld MB; with its processes %ld MB (PSS) in %d, %.2fx of before\n",
                            statusKb("VmRSS") / 1024, after / 1024, n, double(after) / double(before));
                poll.stop();
                app.exit(0);
            }
            break;
        }
    });
    poll.start(20);
    app.exec();
    if (after < 0)
        std::fprintf(stderr, "the portal did not open and close (step %d)\n", int(phase));
    return after < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    pid_t child = -1;
    const int port = startServer(&child);
    if (port <= 0) {
        std::fprintf(stderr, "the demo office did not start\n");
        return 1;
    }
    const bool portal = argc > 1 && std::strcmp(argv[1], "--portal") == 0;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KOVNEL_SERVER_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    qputenv("KOVNEL_PORTAL_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(portalPort));
    if (portal && getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As the program does: the shared GL contexts only when the portal's page would run inside.
    if (!kovnel::qtWillDrawThroughX11(QProcessEnvironment::systemEnvironment()) ||
        kovnel::browserHelperIn(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).isEmpty())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int rc = 1;
    {
        QApplication app(argc, argv);
        kovnel::bench::prepareApplication(app);
        kovnel::bench::BenchProgram program(app);
        auto &root = program.root;

        QElapsedTimer clock;
        clock.start();
        bool asked = false;
        qint64 homeAt = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!root.app()) { // the stores are still opening: no container yet
                if (clock.elapsed() > 20000) {
                    poll.stop();
                    app.exit(0);
                }
                return;
            }
            auto &c = root.container();
            auto router = c.read(kovnel::routerProvider);
            if (!asked && router->location().startsWith(QStringLiteral("/login"))) {
                asked = true;
                auto signIn = c.read(kovnel::authControllerProvider)
                                  ->signIn(QStringLiteral("selin@kovnel.test"), QStringLiteral("Kovnel2026!"));
                Q_UNUSED(signIn);
            }
            if (homeAt < 0 && qobject_cast<kovnel::HomeScreen *>(router->currentPage()))
                homeAt = clock.elapsed();
            // the counts, badges and the AI history arrive within a moment of the shell
            // exit, not quit: quitting closes the window the portal is measured in
            if ((homeAt >= 0 && clock.elapsed() - homeAt > 2000) || clock.elapsed() > 20000) {
                poll.stop();
                app.exit(0);
            }
        });
        poll.start(10);
        app.exec();
        if (homeAt >= 0) {
            std::printf("home shell after %lld ms; RSS %ld MB, peak %ld MB\n", static_cast<long long>(homeAt),
                        statusKb("VmRSS") / 1024, statusKb("VmHWM") / 1024);
            rc = 0;
        } else {
            std::fprintf(stderr, "the home shell never showed\n");
        }
        if (portal && rc == 0)
            rc = measurePortal(app, root.container(), child);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return rc;
}

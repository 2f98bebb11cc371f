// Memory of the program once a user has signed in and the home shell is shown with its counts
// loaded. The office server runs in a child process, so that only the program is measured.
// Usage: bench_signed_in
#include "app/data/session_providers.h"
#include "app/features/home/home_screen.h"
#include "app/router_provider.h"
#include "app/routing/router.h"
#include "bench/startup/bench_program.h"
#include "testserver/fake_office_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the demo office in a child process and returns its port (0 on failure).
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
        if (write(fds[1], &port, sizeof port) != sizeof port)
            _exit(1);
        close(fds[1]);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    close(fds[1]);
    int port = 0;
    if (read(fds[0], &port, sizeof port) != sizeof port)
        port = 0;
    close(fds[0]);
    return port;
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KOVNEL_SERVER_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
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
                if (clock.elapsed() > 20000)
                    app.quit();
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
            if ((homeAt >= 0 && clock.elapsed() - homeAt > 2000) || clock.elapsed() > 20000)
                app.quit();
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
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return rc;
}

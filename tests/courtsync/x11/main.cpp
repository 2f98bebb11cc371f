// The X11 portal tests' own main: each run of the program (ctest runs one test a run) starts an
// X server of its own before the application object connects to it. Listing the tests needs
// none.

#include "tests/courtsync/x11/x11_session.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    kovnel::test::XServer server; // outlives the application object
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        if (!server.start()) {
            std::fprintf(stderr, "No X server for the test: %s\n", qPrintable(server.error()));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Istanbul");
    ::tzset();
    qputenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/kovnel-tests/speechd.sock");
    qputenv("SPEECHD_CMD", "/bin/false");
    // As the program under X11 (host/main.cpp): without shared GL contexts, which only a web
    // engine inside the program needs, and there only its fallback.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kovnel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("kovnel-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QApplication>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <unistd.h>

// Every test binary gets a QApplication: widgets, fonts and the event loop that coroutines
// run on all need one. Offscreen unless a display was asked for, so that ctest's discovery
// run works on a machine without X.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Istanbul");
    ::tzset();
    // Never the desktop's speech service: a read-aloud button connects to it as soon as it is
    // shown, and speech-dispatcher would be started for it. Tests that need one start their own.
    qputenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/kovnel-tests/speechd.sock");
    qputenv("SPEECHD_CMD", "/bin/false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kovnel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("kovnel-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

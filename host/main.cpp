#include "app/core/async.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/kovnel_root.h"
#include "host/platform/color_scheme.h"
#include "host/platform/dbus_local_notifications.h"
#include "host/platform/display_platform.h"
#include "host/platform/keychain_secret_store.h"
#include "host/platform/settings_preference_store.h"
#include "host/platform/single_instance.h"
#include "host/platform/terminate_signal.h"
#include "host/platform/window_place.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>
#include <exception>

namespace {

// A quit asked for while the program starts waits for the start to end: its middle holds the
// offline database open, and a start that never resumes would never close it.
bool g_started = false;
bool g_quitAsked = false;

std::shared_ptr<kovnel::SessionStore> newSessionStore()
{
    return std::make_shared<kovnel::SessionStore>(std::make_shared<kovnel::KeychainSecretStore>(QStringLiteral("Kovnel")),
                                                  std::make_shared<kovnel::SettingsPreferenceStore>());
}

QCoro::Task<> followColorScheme(kovnel::KovnelRoot *root, kovnel::ColorSchemeWatcher *watcher)
{
    QPointer<kovnel::KovnelRoot> guard(root);
    const auto dark = co_await watcher->prefersDark();
    if (guard && guard->app())
        guard->app()->setSystemDark(dark.value_or(false));
}

QCoro::Task<> run(kovnel::KovnelRoot *root, QMainWindow *window, kovnel::ColorSchemeWatcher *scheme)
{
    kovnel::StartupSeams seams;
    seams.secrets = std::make_shared<kovnel::KeychainSecretStore>(QStringLiteral("Kovnel"));
    seams.preferences = std::make_shared<kovnel::SettingsPreferenceStore>();
    seams.notifications = std::make_shared<kovnel::DbusLocalNotifications>();
    std::exception_ptr failure;
    try {
        co_await root->start(seams, window);
    } catch (...) {
        failure = std::current_exception();
    }
    g_started = true;
    if (g_quitAsked)
        kovnel::endEventLoop();
    if (failure)
        std::rethrow_exception(failure);
    if (!g_quitAsked)
        co_await followColorScheme(root, scheme);
}

} // namespace

int main(int argc, char **argv)
{
    // A web engine started late inside the program needs the shared GL contexts asked for before the
    // application exists, and they load the GL drivers at once (~57 MB resident). Under X11 the
    // portal's page runs in a helper process of its own, so the program asks only when the page
    // would run inside it (the fallback inside the program under X11 gets them late, when it
    // first starts: webengine_browser.cpp).
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const bool browserApart = kovnel::qtWillDrawThroughX11(QProcessEnvironment::systemEnvironment()) &&
                              !kovnel::browserHelperIn(programFolder).isEmpty();
    if (!browserApart)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (browserApart && QGuiApplication::platformName() != QStringLiteral("xcb"))
        qWarning("UYAP sayfası program içinde paylaşılan GL bağlamları olmadan açılacak (beklenen X11 yerine %s).",
                 qPrintable(QGuiApplication::platformName()));
    kovnel::endOnTerminate(&app, [] {
        g_quitAsked = !g_started;
        return g_started;
    });
    QCoreApplication::setOrganizationName(QStringLiteral("Kovnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kovnel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kovnel"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    // One program per profile: a second copy would replay the same outbox and send every queued
    // change twice.
    kovnel::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                    QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    switch (instance.claim()) {
    case kovnel::SingleInstance::Outcome::First:
        break;
    case kovnel::SingleInstance::Outcome::HandedOver:
        qInfo("Kovnel bu profilde zaten açık; açık pencere öne getirildi.");
        return 0;
    case kovnel::SingleInstance::Outcome::NoAnswer:
        qWarning().noquote() << kovnel::SingleInstance::noAnswerMessage();
        QMessageBox::warning(nullptr, QStringLiteral("Kovnel"), kovnel::SingleInstance::noAnswerMessage());
        return 1;
    }

    kovnel::AppFonts::load();
    kovnel::AppTheme::applyMode(app, false);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kovnel"));
    window.setMinimumSize(390, 600);
    kovnel::restoreWindowPlace(QSettings(), window, QSize(1280, 820));
    window.show();
    QObject::connect(&instance, &kovnel::SingleInstance::activationRequested, &window,
                     [&window] { kovnel::SingleInstance::bringForward(window); });

    kovnel::KovnelRoot::Options options;
    options.storeFactory = newSessionStore;
    kovnel::KovnelRoot root(&app, options);
    kovnel::ColorSchemeWatcher scheme;
    QObject::connect(&scheme, &kovnel::ColorSchemeWatcher::changed, &root, [&root](bool dark) {
        if (root.app())
            root.app()->setSystemDark(dark);
    });
    scheme.watch();
    kovnel::startDetached(run(&root, &window, &scheme), QStringLiteral("Başlatılamadı: "));
    const int code = app.exec();
    // The way out closes the database, ends the workers and waits for the thread pools; a wait
    // that a stuck service would make endless has a limit, and so has the whole.
    kovnel::endWithinAfterLoop(code);
    QSettings settings;
    kovnel::saveWindowPlace(settings, window);
    // The router's view belongs to the window; let it go before the container does.
    window.takeCentralWidget();
    return code;
}

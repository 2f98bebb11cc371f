#include "app/core/async.h"
#include "app/startup.h"
#include "host/platform/keychain_secret_store.h"
#include "host/platform/settings_preference_store.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace {

QCoro::Task<> start(QMainWindow *window)
{
    kovnel::StartupSeams seams;
    seams.secrets = std::make_shared<kovnel::KeychainSecretStore>(QStringLiteral("Kovnel"));
    seams.preferences = std::make_shared<kovnel::SettingsPreferenceStore>();
    const kovnel::OpenedStores stores = co_await kovnel::openStores(seams);
    Q_UNUSED(stores);
    Q_UNUSED(window);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kovnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kovnel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kovnel"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kovnel"));
    window.resize(1280, 820);
    window.setMinimumSize(390, 600);
    window.show();
    kovnel::startDetached(start(&window), QStringLiteral("Başlatılamadı: "));
    return app.exec();
}

#include "app/pelvoro_app.h"

#include "app/core/async.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_theme.h"
#include "app/data/anlik_bildirim.h"
#include "app/data/document_repository.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/guncelleme/guncelleme.h"
#include "app/router_provider.h"
#include "app/routing/router.h"

#include <QApplication>
#include <QWindow>
#include <utility>

namespace kovnel {

namespace {
bool isSignedIn(const AuthState &s) { return s.status == AuthStatus::signedIn && s.user; }

// The answer is not used: there is nothing to do differently when it is no.
QCoro::Task<> askPermission(std::shared_ptr<LocalNotifications> notifications) { co_await notifications->izinIste(); }

// Runs `then` on the turn of the event loop after the window has painted its next frame. A
// window that stops being on screen first lets it run at once: there is no frame to wait for.
class AfterNextFrame : public QObject {
public:
    AfterNextFrame(QWidget *window, QObject *context, std::function<void()> then)
        : QObject(context), m_then(std::move(then))
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &AfterNextFrame::run);
        window->update();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter sees the request before the window paints; the queued call runs after.
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Hide)
            run();
        return false;
    }

private:
    void run()
    {
        if (!m_then)
            return;
        QTimer::singleShot(0, parent(), std::exchange(m_then, {}));
        deleteLater();
    }

    std::function<void()> m_then;
};

QWidget *windowOnScreen(QApplication *app)
{
    if (!app)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
            return w;
    return nullptr;
}
} // namespace

PelvoroApp::PelvoroApp(ProviderContainer &container, QApplication *app, Options options, QObject *parent)
    : QObject(parent), m_container(container), m_app(app), m_options(std::move(options))
{
    m_pollTimer.setInterval(m_options.pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, &PelvoroApp::startPoll);
}

void PelvoroApp::start()
{
    m_container.listen(authControllerProvider, this, [this](const AuthState &prev, const AuthState &next) {
        onAuthChanged(isSignedIn(prev), isSignedIn(next));
    });
    m_container.watch(themeModeProvider, this, [this](ThemeMode) { applyAppearance(); });
    auto notifications = m_container.read(localNotificationsProvider);
    connect(notifications.get(), &LocalNotifications::dokunulanChanged, this, &PelvoroApp::onTapped);
    if (m_app)
        connect(m_app, &QGuiApplication::applicationStateChanged, this, &PelvoroApp::applicationStateChanged);
    // The restore starts after the first frame: until it ends the router shows the splash. A
    // stored session in memory restores at once, and the sign-in page would otherwise be built
    // before the start screen was ever painted.
    auto restore = [this] {
        startDetached(m_container.read(authControllerProvider)->restore(), QStringLiteral("Oturum açılamadı: "));
    };
    if (QWidget *window = windowOnScreen(m_app))
        new AfterNextFrame(window, this, restore);
    else
        QTimer::singleShot(0, this, restore);
}

void PelvoroApp::onAuthChanged(bool wasSignedIn, bool signedIn)
{
    if (wasSignedIn == signedIn)
        return;
    auto notifications = m_container.read(localNotificationsProvider);
    auto offline = m_container.read(offlineProvider);
    if (signedIn) {
        startDetached(askPermission(notifications), QStringLiteral("Bildirim izni istenemedi: "));
        restartPollTimer();
        startPoll();
        if (m_container.read(sessionStoreProvider)->pushEnabled())
            startDetached(AnlikBildirim::kaydet(m_container.read(apiClientProvider)),
                          QStringLiteral("Anlık bildirim anahtarı kaydedilemedi: "));
        // Writes queued in an earlier run go out once the server answers, not when someone
        // happens to tap "Gönder".
        startDetached(offline->resumePending(), QStringLiteral("Bekleyen değişiklikler gönderilemedi: "));
        return;
    }
    m_pollTimer.stop();
    startDetached(notifications->hepsiniKaldir(), QStringLiteral("Bildirimler kaldırılamadı: "));
    startDetached(offline->clear(), QStringLiteral("Çevrimdışı deposu temizlenemedi: "));
    clearDocumentCopies();
    // The session's server data is dropped by the sign-in controller, once every page has heard.
}

void PelvoroApp::restartPollTimer() { m_pollTimer.start(); }

void PelvoroApp::startPoll()
{
    if (m_pollOpen)
        return;
    ++m_pollsStarted;
    startDetached(poll(QPointer<PelvoroApp>(this)), QStringLiteral("Bildirim yoklaması başarısız: "));
}

QCoro::Task<> PelvoroApp::poll(QPointer<PelvoroApp> self)
{
    if (!self || !self->m_options.poll)
        co_return;
    if (!isSignedIn(self->m_container.read(authControllerProvider)->state()))
        co_return;
    auto store = self->m_container.read(sessionStoreProvider);
    self->m_pollOpen = true;
    int shown = 0;
    try {
        shown = co_await self->m_options.poll(store);
    } catch (...) {
        if (self)
            self->m_pollOpen = false;
        throw;
    }
    if (!self)
        co_return;
    self->m_pollOpen = false;
    if (shown <= 0)
        co_return;
    invalidateNotifications(self->m_container);
}

void PelvoroApp::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive) {
        m_pollTimer.stop();
        return;
    }
    startPoll();
    restartPollTimer();
    startDetached(m_container.read(guncellemeProvider)->uygulamaDondu(), QStringLiteral("Güncelleme denetlenemedi: "));
    const AuthState auth = m_container.read(authControllerProvider)->state();
    if (isSignedIn(auth) && m_container.read(sessionStoreProvider)->pushEnabled())
        startDetached(AnlikBildirim::gerekirseKaydet(m_container.read(apiClientProvider)),
                      QStringLiteral("Anlık bildirim anahtarı kaydedilemedi: "));
}

void PelvoroApp::setSystemDark(bool dark)
{
    m_systemDark = dark;
    applyAppearance();
}

void PelvoroApp::applyAppearance()
{
    const ThemeMode mode = m_container.read(themeModeProvider)->state();
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && m_systemDark);
    if (m_dark == dark)
        return;
    m_dark = dark;
    AdaptiveColor::darkMode = dark;
    if (m_app)
        AppTheme::applyMode(*m_app, dark);
}

void PelvoroApp::onTapped()
{
    auto notifications = m_container.read(localNotificationsProvider);
    const auto payload = notifications->dokunulan();
    if (!payload)
        return;
    notifications->setDokunulan(std::nullopt);
    if (!isSignedIn(m_container.read(authControllerProvider)->state()))
        return;
    m_container.read(routerProvider)->go(*payload);
}

} // namespace kovnel

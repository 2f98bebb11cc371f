/*
 * Brings the program up in a fixed order: stores, desktop notifications, the container with both
 * as overrides, then the application object and the window's content. Each step uses what the
 * earlier ones produced. When the offline store is not persistent, an event filter on the window
 * holds back a close, confirmClose counts the waiting changes and asks if there are some, and an
 * agreed close is sent again with m_closeConfirmed set.
 */
#include "app/kovnel_root.h"

#include "app/core/app_error.h"
#include "app/data/notification_sync.h"
#include "app/data/session_providers.h"
#include "app/features/auth/splash_screen.h"
#include "app/features/courtsync/portal/uyap_tempo_provider.h"
#include "app/features/guncelleme/guncelleme_ekrani.h"
#include "app/router_provider.h"

#include "app/core/async.h"
#include "app/core/ui/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QMainWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kovnel {

KovnelRoot::KovnelRoot(QApplication *app, Options options, QObject *parent)
    : QObject(parent), m_qapp(app), m_options(std::move(options))
{
}

KovnelRoot::~KovnelRoot()
{
    // The application object listens to the container; it goes first.
    m_app.reset();
    m_container.reset();
}

QCoro::Task<> KovnelRoot::start(StartupSeams seams, QMainWindow *window)
{
    // Either object can be deleted while this coroutine is suspended, so both are held weakly and
    // the root is checked after each wait before a member is touched.
    QPointer<KovnelRoot> guard(this);
    QPointer<QMainWindow> win(window);
    // The start screen is on screen while the stores open (a new offline database takes a few
    // disk flushes); the update layer replaces it below.
    if (win && !win->centralWidget())
        win->setCentralWidget(new SplashScreen);
    OpenedStores stores = co_await openStores(seams);
    if (!guard)
        co_return;
    m_stores = stores;

    // Missing notifications end the start with an error, whereas a failure to prepare them is only
    // logged and the start goes on.
    if (!seams.notifications)
        throw AppError(u"Başlangıçta masaüstü bildirimleri verilmedi."_s);
    m_notifications = seams.notifications;
    std::optional<QString> notifyFailure;
    try {
        co_await m_notifications->hazirla();
    } catch (const std::exception &e) {
        notifyFailure = QString::fromUtf8(e.what());
    }
    if (!guard)
        co_return;
    if (notifyFailure)
        qWarning().noquote() << QStringLiteral("Bildirimler hazırlanamadı: ") + *notifyFailure;

    m_container = std::make_unique<ProviderContainer>();
    // The overrides are set before the first read, so the router and the application object get
    // these instances.
    m_container->overrideWith(sessionStoreProvider, m_stores.session);
    m_container->overrideWith(offlineStoreProvider, m_stores.offline);
    m_container->overrideWith(offlineStorePersistentProvider, m_stores.offlinePersistent);
    // With a persistent outbox the filter is not installed, and closing never asks.
    if (win && !m_stores.offlinePersistent)
        win->installEventFilter(this);
    m_container->overrideWith(localNotificationsProvider, m_notifications);
    // Without preferences no pacer is made here: m_uyapTempo stays null and its provider keeps its
    // own definition.
    if (seams.preferences) {
        m_uyapTempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(seams.preferences));
        m_container->overrideWith(uyapTempoProvider, m_uyapTempo);
    }

    PelvoroApp::Options appOptions;
    appOptions.pollInterval = m_options.pollInterval;
    auto notifications = m_notifications;
    auto factory = m_options.storeFactory;
    // A poll may end after the container (the program closing meanwhile): held weakly.
    std::weak_ptr<detail::Core> core = m_container->core().self;
    NotificationSync::NewNotifications onNew = [core](const std::vector<AppNotification> &fresh) {
        if (const auto alive = core.lock(); alive && alive->container)
            invalidateForNotifications(*alive->container, fresh);
    };
    // The poll captures shared pointers and copies, not this object, so one that is still running
    // does not depend on the root.
    appOptions.poll = [notifications, factory, onNew](std::shared_ptr<SessionStore> store) {
        return NotificationSync::calistir(store, notifications, factory, QString(), onNew);
    };
    m_app = std::make_unique<PelvoroApp>(*m_container, m_qapp, appOptions);
    // The update layer decides the whole window: the router's pages, the start screen while the
    // start gate checks, or the update page.
    if (win) {
        Router *router = m_container->read(routerProvider).get();
        ProviderContainer *c = m_container.get();
        // setCentralWidget deletes the start screen that was set above.
        win->setCentralWidget(new GuncellemeKatmani(*m_container, router->view(), [c] { return new SplashScreen(*c); }));
        guardWindowClose(win, router);
    }
    // Comes last, so the window already has its content when listening and the session restore
    // begin.
    m_app->start();
}

bool KovnelRoot::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QMainWindow *>(watched);
    // Passed on untouched: other events, a close that was already confirmed, and a close when
    // there is no offline store.
    if (!window || event->type() != QEvent::Close || m_closeConfirmed || !m_stores.offline)
        return QObject::eventFilter(watched, event);
    // Qt wants the answer to a close at once, but the count and the question take time, so this
    // close is refused. m_asking keeps repeated clicks from opening a second question.
    event->ignore();
    if (!m_asking)
        startDetached(confirmClose(window), QStringLiteral("Kapanış sorulamadı: "));
    return true;
}

QCoro::Task<> KovnelRoot::confirmClose(QPointer<QMainWindow> window)
{
    QPointer<KovnelRoot> guard(this);
    m_asking = true;
    std::shared_ptr<OfflineStore> store = m_stores.offline;
    int waiting = 0;
    try {
        waiting = co_await store->pendingCount();
    } catch (...) {
    }
    // With 0 waiting changes the window closes without a question; with 3 the user is asked. If
    // the window has gone meanwhile, close stays false.
    bool close = waiting == 0;
    if (!close && guard && window) {
        close = co_await confirm(window, u"Değişiklikler kaybolacak"_s,
                                 QString::number(waiting) +
                                     u" değişiklik sunucuya gönderilemedi ve bu bilgisayarda saklanamıyor; program "
                                     "kapanınca kaybolur. Yine de çıkılsın mı?"_s,
                                 u"Çık"_s, u"Vazgeç"_s, true);
    }
    if (!guard)
        co_return;
    m_asking = false;
    if (close && window) {
        // Set before the second close is queued, since that close passes through eventFilter again
        // and would otherwise start another question. After a refusal it stays false and the next
        // close asks anew.
        m_closeConfirmed = true;
        // Not from inside the close that started the question: Qt ignores a nested close.
        QTimer::singleShot(0, window, &QWidget::close);
    }
}

} // namespace kovnel

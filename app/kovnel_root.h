#pragma once

#include "app/core/provider.h"
#include "app/features/courtsync/portal/uyap_tempo.h"
#include "app/pelvoro_app.h"
#include "app/startup.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QApplication;
class QMainWindow;

namespace kovnel {

// The composition root: owns the stores, the container, the desktop notifications and the
// application object for the whole run.
class KovnelRoot : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds pollInterval{45000};
        // Builds a session store for a poll that runs without one.
        std::function<std::shared_ptr<SessionStore>()> storeFactory;
    };
    KovnelRoot(QApplication *app, Options options, QObject *parent = nullptr);
    ~KovnelRoot() override;

    // Opens the stores, prepares notifications, builds the container and puts the router's
    // view into the window.
    QCoro::Task<> start(StartupSeams seams, QMainWindow *window);

    ProviderContainer &container() { return *m_container; }
    PelvoroApp *app() const { return m_app.get(); }
    const OpenedStores &stores() const { return m_stores; }

protected:
    // Closing the window while changes wait in an outbox that lives only in memory asks first.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> confirmClose(QPointer<QMainWindow> window);
    bool m_closeConfirmed = false;
    bool m_asking = false;
    QApplication *m_qapp;
    Options m_options;
    OpenedStores m_stores;
    std::shared_ptr<LocalNotifications> m_notifications;
    // The program's one portal request pacer: its queue and next allowed time outlive every
    // portal screen.
    std::shared_ptr<UyapTempo> m_uyapTempo;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<PelvoroApp> m_app;
};

} // namespace kovnel

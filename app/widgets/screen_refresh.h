#pragma once

#include "app/core/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QScrollArea;
class QWidget;

namespace kovnel {

class KitIconButton;

// When a data screen fetches again without being asked. Time is the container's clock
// (clockProvider), which tests move by hand.
struct RefreshTiming {
    // Coming back to a screen whose data is at least this old fetches it again in the
    // background: a tab picked again, the page above it closed, the page opened anew over what
    // an earlier one fetched (the sidebar's tab, a route pushed again).
    std::chrono::milliseconds staleAfter{std::chrono::minutes(1)};
    // The window becoming active after at least this long in the background fetches the
    // visible screen again.
    std::chrono::milliseconds backgroundAfter{std::chrono::minutes(5)};
};

extern const Provider<RefreshTiming> refreshTimingProvider;

// The desktop's pull-to-refresh of a data screen, owned by the screen: F5 anywhere in its window
// while it is shown, the bar's refresh control, coming back to it with data older than a minute and its window
// active again after five minutes in the background all run the screen's refresh step. So does
// the server becoming reachable again, once the changes kept while offline have gone out: at once
// for the screen shown, the next time it is shown for the others. One refresh runs at a time;
// triggers meanwhile make one more run after it.
// Every section of the screen takes part, not only what the step names: a refresh also fetches
// again each of the server's values (Freshness::fetched) that a watcher inside the screen
// follows and that the step left as it was, and the age that coming back looks at is that of
// the oldest of them (or of the screen's last refresh when that is older). So a screen made anew
// over data an earlier page fetched (the home page opened from the sidebar, a case opened again)
// comes back like one shown again.
// The step keeps what is on screen while it loads (the providers' previous data), so none of
// the triggers shows a spinner or loses the scroll place, tab, search text or a draft.
class ScreenRefresh : public QObject {
    Q_OBJECT
public:
    using Step = std::function<QCoro::Task<>()>;

    // failurePrefix: the console's prefix for a refresh that threw (the step shows its own
    // failures as its screen does).
    ScreenRefresh(ProviderContainer &container, QWidget *screen, Step step, QString failurePrefix);

    // The refresh a screen carries, or nullptr: frames that draw a screen's bar for it put the
    // control there.
    static ScreenRefresh *of(const QWidget *screen);

    // The control for the page's bar: the refresh icon with the tooltip "Yenile".
    KitIconButton *createButton(const QString &objectName, QWidget *parent = nullptr);
    // The same control made before its screen: a tap runs the refresh the screen `screen` gives
    // then carries, if any.
    static KitIconButton *createButtonFor(std::function<const QWidget *()> screen, const QString &objectName,
                                          QWidget *parent = nullptr);
    // The same control before a narrow page heading's own action (which may be null), as the
    // heading's one action.
    QWidget *createHeadingAction(const QString &objectName, QWidget *action);

    // For a page that shows data kept from an earlier visit (a detail opened again): `key`
    // names that data across pages. When it was fetched at least staleAfter ago, the page shows
    // it at once and fetches it again as soon as it is shown.
    void followAge(const QString &key);

    // Runs the step now, or once more after the running one (F5 and the control).
    void trigger();
    // The screen's data was fetched now by other means (an invalidation it followed).
    void markFresh();

    bool running() const { return m_running; }
    int started() const { return m_started; }

Q_SIGNALS:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    static QCoro::Task<> run(QPointer<ScreenRefresh> self, Step step, QString failurePrefix);
    QDateTime now() const;
    qint64 ageMs() const;
    // How old the oldest of the server's data the screen shows is; -1 when it shows none.
    qint64 dataAgeMs() const;
    // After the server came back: refreshes once the outbox has been sent.
    void settleBackOnline();

    // The container, or nullptr once it has ended (a page may be deleted after it).
    ProviderContainer *container() const;
    RefreshTiming timing() const;

    std::weak_ptr<detail::Core> m_core;
    QPointer<QWidget> m_screen;
    Step m_step;
    QString m_failurePrefix;
    void stamp();

    QString m_key;
    QDateTime m_fetchedAt;
    QDateTime m_inactiveSince;
    bool m_running = false;
    bool m_again = false;
    bool m_hidden = false;
    // The server came back while this screen was hidden or its outbox was going out.
    bool m_backOnline = false;
    bool m_staleSinceOffline = false;
    int m_started = 0;
};

// Puts a scroll area built anew for the same content back where the old one stood, as soon as
// its content is tall enough (its layout runs later).
void restoreScrollPlace(QScrollArea *scroll, int value);

} // namespace kovnel

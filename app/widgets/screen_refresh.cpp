#include "app/widgets/screen_refresh.h"

#include "app/core/app_icon.h"
#include "app/core/async.h"
#include "app/data/offline_controller.h"
#include "app/data/session_providers.h"
#include "app/widgets/kit_bars.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kovnel {

const Provider<RefreshTiming> refreshTimingProvider{"refreshTiming", [](Ref) { return RefreshTiming{}; }};

namespace {
// When the data of each followed key was last fetched, across the pages that show it.
using FetchLedger = QHash<QString, QDateTime>;
const Provider<std::shared_ptr<FetchLedger>> fetchLedgerProvider{
    "refreshFetchLedger", [](Ref) { return std::make_shared<FetchLedger>(); }};
} // namespace

ScreenRefresh::ScreenRefresh(ProviderContainer &container, QWidget *screen, Step step, QString failurePrefix)
    : QObject(screen), m_core(container.core().self), m_screen(screen), m_step(std::move(step)),
      m_failurePrefix(std::move(failurePrefix))
{
    m_fetchedAt = now();
    // Anywhere in the window, wherever the focus is (often on nothing or the sidebar), but only
    // while the screen is the one shown: a hidden tab's or a covered page's shortcut is not
    // considered.
    auto *key = new QShortcut(QKeySequence::Refresh, screen);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &ScreenRefresh::trigger);
    screen->installEventFilter(this);
    // An error view, or what was last known while offline, would otherwise stay until the user
    // thinks of F5.
    container.listen(offlineProvider, this, [this](const OfflineState &prev, const OfflineState &next) {
        if (!next.isOnline) {
            m_backOnline = false;
            return;
        }
        if (!prev.isOnline) {
            m_backOnline = true;
            // The outbox starts going out in the same turn: look once it has.
            QMetaObject::invokeMethod(this, &ScreenRefresh::settleBackOnline, Qt::QueuedConnection);
        } else if (m_backOnline && prev.isSyncing && !next.isSyncing) {
            settleBackOnline();
        }
    });
}

void ScreenRefresh::settleBackOnline()
{
    ProviderContainer *c = container();
    if (!m_backOnline || !c)
        return;
    const OfflineState state = c->read(offlineProvider)->state();
    if (!state.isOnline || state.isSyncing)
        return;
    m_backOnline = false;
    if (m_screen && m_screen->isVisible())
        trigger();
    else
        m_staleSinceOffline = true;
}

ScreenRefresh *ScreenRefresh::of(const QWidget *screen)
{
    return screen ? screen->findChild<ScreenRefresh *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {
KitIconButton *refreshButton(std::function<void()> onTap, const QString &objectName, QWidget *parent)
{
    auto *button = new KitIconButton(AppIcons::refresh, 20, u"Yenile"_s, std::move(onTap), parent);
    button->setObjectName(objectName);
    return button;
}
} // namespace

KitIconButton *ScreenRefresh::createButton(const QString &objectName, QWidget *parent)
{
    return refreshButton([this] { trigger(); }, objectName, parent);
}

KitIconButton *ScreenRefresh::createButtonFor(std::function<const QWidget *()> screen, const QString &objectName,
                                              QWidget *parent)
{
    return refreshButton(
        [screen = std::move(screen)] {
            if (ScreenRefresh *refresh = of(screen()))
                refresh->trigger();
        },
        objectName, parent);
}

QWidget *ScreenRefresh::createHeadingAction(const QString &objectName, QWidget *action)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(createButton(objectName), 0, Qt::AlignVCenter);
    if (action)
        l->addWidget(action, 0, Qt::AlignVCenter);
    return row;
}

ProviderContainer *ScreenRefresh::container() const
{
    const auto core = m_core.lock();
    return core ? core->container : nullptr;
}

RefreshTiming ScreenRefresh::timing() const
{
    ProviderContainer *c = container();
    return c ? c->read(refreshTimingProvider) : RefreshTiming{};
}

QDateTime ScreenRefresh::now() const
{
    ProviderContainer *c = container();
    return c ? c->now() : QDateTime::currentDateTime();
}

qint64 ScreenRefresh::ageMs() const { return m_fetchedAt.msecsTo(now()); }

qint64 ScreenRefresh::dataAgeMs() const
{
    ProviderContainer *c = container();
    const QDateTime oldest = c && m_screen ? c->oldestFetchUnder(m_screen) : QDateTime();
    return oldest.isValid() ? oldest.msecsTo(now()) : -1;
}

void ScreenRefresh::stamp()
{
    m_fetchedAt = now();
    if (ProviderContainer *c = container(); c && !m_key.isEmpty())
        c->read(fetchLedgerProvider)->insert(m_key, m_fetchedAt);
}

void ScreenRefresh::markFresh() { stamp(); }

void ScreenRefresh::followAge(const QString &key)
{
    m_key = key;
    ProviderContainer *c = container();
    if (!c)
        return;
    auto ledger = c->read(fetchLedgerProvider);
    const auto it = ledger->constFind(key);
    if (it == ledger->cend()) {
        stamp(); // the first visit fetches it now
        return;
    }
    m_fetchedAt = *it;
    // Shown for the first time, but with what an earlier page fetched: counts as coming back.
    m_hidden = !m_screen || !m_screen->isVisible();
}

void ScreenRefresh::trigger()
{
    if (!m_step || !container())
        return;
    if (m_running) {
        // The running fetch may have left before what this one asks for happened: once more
        // after it, however often it was asked meanwhile.
        m_again = true;
        return;
    }
    m_running = true;
    m_staleSinceOffline = false;
    ++m_started;
    stamp();
    const QDateTime started = m_fetchedAt;
    QPointer<ScreenRefresh> self(this);
    // The step invalidates what it names before it first waits, which is now.
    startDetached(run(self, m_step, m_failurePrefix), m_failurePrefix);
    // Then the sections it does not name, each once.
    if (ProviderContainer *c = container(); self && c && m_screen)
        c->refetchUnder(m_screen, started);
}

QCoro::Task<> ScreenRefresh::run(QPointer<ScreenRefresh> self, Step step, QString failurePrefix)
{
    std::optional<QString> failure;
    try {
        co_await step();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        qWarning().noquote() << failurePrefix + *failure;
    if (!self)
        co_return;
    self->m_running = false;
    self->stamp();
    Q_EMIT self->finished();
    if (self && self->m_again) {
        self->m_again = false;
        self->trigger();
    }
}

bool ScreenRefresh::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_screen)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress:
        // F5 that no shortcut took (the window not active, as under a test driver) and that no
        // child used.
        if (static_cast<QKeyEvent *>(e)->matches(QKeySequence::Refresh)) {
            trigger();
            return true;
        }
        break;
    case QEvent::Hide:
        m_hidden = true;
        break;
    case QEvent::Show: {
        // Shown again, or shown for the first time over data that an earlier page fetched: what
        // it shows may have aged meanwhile.
        const bool again = m_hidden;
        m_hidden = false;
        const qint64 staleAfter = timing().staleAfter.count();
        if ((again && (m_staleSinceOffline || ageMs() >= staleAfter)) || dataAgeMs() >= staleAfter)
            trigger();
        break;
    }
    case QEvent::WindowDeactivate:
        // Another of our windows (a dialog) taking the focus keeps the user here; only the
        // window losing out to another program counts as time in the background.
        if (!QApplication::activeWindow())
            m_inactiveSince = now();
        break;
    case QEvent::WindowActivate:
        if (m_inactiveSince.isValid()) {
            const qint64 away = m_inactiveSince.msecsTo(now());
            m_inactiveSince = {};
            if (m_screen->isVisible() && away >= timing().backgroundAfter.count())
                trigger();
        }
        break;
    default:
        break;
    }
    return false;
}

void restoreScrollPlace(QScrollArea *scroll, int value)
{
    if (!scroll || value <= 0)
        return;
    QScrollBar *bar = scroll->verticalScrollBar();
    auto done = std::make_shared<QMetaObject::Connection>();
    *done = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, done](int, int max) {
        bar->setValue(std::min(value, max));
        if (max >= value)
            QObject::disconnect(*done);
    });
}

} // namespace kovnel

/*
 * Shows the connection and sync state as a coloured strip that can be tapped to send waiting
 * changes. Each new offline state from the provider goes to show(), which stores it and derives
 * the text, icon, tap handler and colours from it. A tap starts a sync as a detached coroutine,
 * whose outcome is reported in messages. Painting also notices a change between light and dark and
 * queues another show() with the stored state.
 */
#include "app/widgets/offline_banner.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/provider.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {
constexpr AppIcon syncProblem{0xe629, "sync_problem"};

// A scheme may leave a container colour unset, which shows as an invalid QColor; the plain role
// then stands in.
QColor orFallback(const QColor &c, const QColor &fallback)
{
    return c.isValid() ? c : fallback;
}
} // namespace

// ---- KitSpinner ---------------------------------------------------------------------------

KitSpinner::KitSpinner(qreal size, qreal stroke, QWidget *parent) : QWidget(parent), m_size(size), m_stroke(stroke)
{
    setFixedSize(qCeil(size), qCeil(size));
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    // Loops without end, so it is the hide handler that stops it.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// The animation runs only between show and hide, so a hidden spinner causes no repaints.
void KitSpinner::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_spin.start();
}

void KitSpinner::hideEvent(QHideEvent *e)
{
    m_spin.stop();
    QWidget::hideEvent(e);
}

void KitSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A colour token is resolved at each paint and so follows the appearance; without one the
    // fixed colour is used.
    QPen pen(m_token ? m_token->resolved() : m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the stroke on each side keeps the line inside the widget: size 14 with stroke 2 gives a
    // 12 px square starting at 1.
    const qreal inset = m_stroke / 2;
    const QRectF r(inset, inset, m_size - m_stroke, m_size - m_stroke);
    // QPainter counts arcs in sixteenths of a degree, anticlockwise, so the minus sign makes the
    // arc turn clockwise. At 90 degrees the start is -1440; the span stays at three quarters of a
    // circle.
    const int start = int(-m_spin.currentValue().toReal() * 16);
    p.drawArc(r, start, 270 * 16);
}

// ---- OfflineBanner ------------------------------------------------------------------------

OfflineBanner::OfflineBanner(ProviderContainer &container, QWidget *parent, const Clock *clock)
    : Tappable(parent), m_container(container), m_clock(clock)
{
    setObjectName(u"offlineBanner"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(0);
    m_spinner = new KitSpinner(14, 2, this);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_icon = nullptr;
    // Keeps a place for the icon, which show() replaces each time. It must remain the second item
    // of the row, because show() finds it by index 1.
    auto *iconSlot = new QHBoxLayout;
    iconSlot->setContentsMargins(0, 0, 0, 0);
    row->addLayout(iconSlot);
    row->addSpacing(10);
    m_text = new KitText(QString(), AppText::small.withSize(12.5), this);
    m_text->setMaxLines(2);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    m_action = new KitText(QString(), AppText::small.withSize(12.5).withWeight(700), this);
    m_action->setSingleLine(true);
    row->addSpacing(10);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_fade.setDuration(200);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_background = v.value<QColor>();
        update();
    });

    // Subscribed last, since show() uses the widgets and the fade set up above.
    container.watch(offlineProvider, this, [this](const OfflineState &state) { show(state); });
}

// The first matching case wins: a running sync, then a storage problem while online, then waiting
// changes while online, and finally the offline text. Offline with two changes waiting it starts
// "Bağlantı yok · 2 değişiklik bekliyor", followed by the last connection time if one is known.
QString OfflineBanner::messageFor(const OfflineState &state, const Clock &clock)
{
    const QString n = QString::number(state.pendingCount);
    if (state.isSyncing)
        return u"Bekleyen değişiklikler gönderiliyor…"_s;
    if (state.storeProblem && state.isOnline)
        return *state.storeProblem;
    // Said wherever changes can wait: with the memory store they are gone when the program ends.
    const QString volatileNote = state.persistent ? QString() : u" · çevrimdışı değişiklikler program kapanınca kaybolur"_s;
    if (state.isOnline)
        return n + u" değişiklik gönderilmeyi bekliyor"_s + volatileNote;
    QString text = state.pendingCount < 1 ? u"Bağlantı yok · son bilinen bilgiler gösteriliyor"_s
                                          : QString(u"Bağlantı yok · "_s + n + u" değişiklik bekliyor"_s);
    if (state.lastOnlineAt)
        text += u" · son bağlantı "_s + Fmt::ago(*state.lastOnlineAt, clock);
    return text + volatileNote;
}

QString OfflineBanner::actionFor(const OfflineState &state)
{
    if (state.isSyncing)
        return {};
    return state.pendingCount < 1 ? u"Dene"_s : u"Gönder"_s;
}

QString OfflineBanner::message() const
{
    return m_text->text();
}

QString OfflineBanner::action() const
{
    // The label's own hidden flag decides, so the text is also returned while a parent has not
    // been shown yet.
    return m_action->isVisible() || !m_action->isHidden() ? m_action->text() : QString();
}

bool OfflineBanner::showsSpinner() const
{
    return !m_spinner->isHidden();
}

// Reads the stored state, so the result changes as soon as show() replaces it. Being offline or
// having a storage problem is enough for the error colours.
QColor OfflineBanner::targetBackground() const
{
    const ColorScheme &s = kit::scheme();
    return m_state.isOnline && !m_state.storeProblem ? orFallback(s.secondaryContainer, s.secondary)
                                                     : orFallback(s.errorContainer, s.error);
}

QColor OfflineBanner::foreground() const
{
    const ColorScheme &s = kit::scheme();
    return m_state.isOnline && !m_state.storeProblem ? orFallback(s.onSecondaryContainer, s.onSecondary)
                                                     : orFallback(s.onErrorContainer, s.onError);
}

void OfflineBanner::show(const OfflineState &state)
{
    const bool hadState = m_hasState;
    // Must be worked out before the state is replaced, as it is the colour of the old one. It
    // stays invalid, and so prevents a fade, if no banner was needed before or the appearance has
    // changed since.
    const QColor before = hadState && m_state.needsBanner() && m_builtDark == AdaptiveColor::darkMode
                              ? targetBackground()
                              : QColor();
    m_builtDark = AdaptiveColor::darkMode;
    m_state = state;
    m_hasState = true;
    if (!state.needsBanner()) {
        setOnTap({});
        setVisible(false);
        return;
    }
    const QColor fg = foreground();
    m_spinner->setVisible(state.isSyncing);
    m_spinner->setColor(fg);
    // Deleting the widget also takes it out of its layout, so the slot is empty for the next icon.
    delete m_icon;
    m_icon = nullptr;
    if (!state.isSyncing) {
        m_icon = new KitIcon(state.isOnline ? syncProblem : AppIcons::cloudOffOutlined, 16, fg, this);
        static_cast<QHBoxLayout *>(layout()->itemAt(1)->layout())->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    m_text->setText(messageFor(state, m_clock ? *m_clock : Fmt::systemClock()));
    m_text->setColor(fg);
    m_action->setText(actionFor(state));
    m_action->setColor(fg);
    m_action->setVisible(!state.isSyncing);
    // Taps do nothing while a replay runs.
    if (state.isSyncing)
        setOnTap({});
    else
        setOnTap([this] { startDetached(runSync(), u"Bekleyen değişiklikler gönderilemedi: "_s); });
    setAccessibleName(m_text->text());
    setAccessibleDescription(m_action->text());

    const QColor target = targetBackground();
    if (before.isValid() && before != target) {
        m_fade.stop();
        // Starts from the colour on screen, so a change in the middle of a fade goes on from there
        // without a jump.
        m_fade.setStartValue(m_background.isValid() ? m_background : before);
        m_fade.setEndValue(target);
        m_fade.start();
    } else if (m_fade.state() != QAbstractAnimation::Running) {
        // Only when no fade is running; otherwise its next step would overwrite this colour.
        m_background = target;
    }
    setVisible(true);
    update();
}

// The banner can be destroyed while the sync is awaited, so the guard is checked before it is used
// again. The local shared pointer keeps the controller alive until then.
QCoro::Task<> OfflineBanner::runSync()
{
    QPointer<OfflineBanner> guard(this);
    std::shared_ptr<OfflineController> controller = m_container.read(offlineProvider);
    const SyncResult result = co_await controller->sync();
    if (!guard)
        co_return;
    // Being offline ends the report here. The other outcomes are independent: 3 sent and 1 refused
    // give two messages.
    if (result.offline) {
        showMessage(this, u"Sunucuya hâlâ ulaşılamıyor."_s, true);
        co_return;
    }
    if (result.sent > 0)
        showMessage(this, QString::number(result.sent) + u" değişiklik gönderildi."_s);
    if (result.failed > 0)
        showMessage(this, QString::number(result.failed) + u" değişiklik sunucu tarafından kabul edilmedi."_s, true);
    if (result.storeProblem)
        showMessage(this, *result.storeProblem, true);
}

QSize OfflineBanner::sizeHint() const
{
    if (!m_state.needsBanner())
        return {0, 0};
    return QWidget::sizeHint();
}

void OfflineBanner::paintEvent(QPaintEvent *)
{
    if (m_builtDark != AdaptiveColor::darkMode) {
        // The appearance changed: the colours were resolved for the other one. Rebuild after
        // this paint, not inside it.
        m_builtDark = AdaptiveColor::darkMode;
        // Without a stored colour this paint already uses the new appearance. The flag set just
        // before keeps further paints from queuing the rebuild again.
        m_background = QColor();
        QMetaObject::invokeMethod(this, [this] { show(m_state); }, Qt::QueuedConnection);
    }
    QPainter p(this);
    p.fillRect(rect(), m_background.isValid() ? m_background : targetBackground());
    paintInteraction(p, rect(), 0, foreground());
}

} // namespace kovnel

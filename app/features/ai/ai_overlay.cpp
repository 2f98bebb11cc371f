#include "app/features/ai/ai_overlay.h"

#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/widgets/kit_base.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

AiOverlay::AiOverlay(QWidget *context, Placement placement, int maxWidth, const QString &name)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      m_window(context ? context->window() : nullptr), m_placement(placement), m_maxWidth(maxWidth)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    m_panel = new QFrame(this);
    m_panel->setObjectName(u"aiOverlayPanel"_s);
    const QString radius = placement == Placement::sheet
                               ? u"border-top-left-radius: 24px; border-top-right-radius: 24px;"_s
                               : u"border-radius: 22px;"_s;
    m_panel->setStyleSheet(u"QFrame#aiOverlayPanel { background: %1; border: 1px solid %2; %3 }"_s.arg(
        cssColor(AppColors::surface), cssColor(AppColors::line), radius));
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, placement == Placement::sheet ? 10 : 22, 0, placement == Placement::sheet ? 0 : 16);
    outer->setSpacing(0);
    if (placement == Placement::sheet) {
        m_handle = new QWidget(m_panel);
        m_handle->setObjectName(u"aiOverlayHandle"_s);
        m_handle->setFixedSize(72, 18);
        m_handle->setCursor(Qt::SizeVerCursor);
        m_handle->installEventFilter(this);
        outer->addWidget(m_handle, 0, Qt::AlignHCenter);
    }
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *inner = new QWidget;
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(24, placement == Placement::sheet ? 6 : 0, 24, 20);
    m_content->setSpacing(0);
    m_scroll->setWidget(inner);
    outer->addWidget(m_scroll, 1);
    m_footer = new QVBoxLayout;
    m_footer->setContentsMargins(24, 0, 24, 0);
    outer->addLayout(m_footer);
    if (m_window)
        m_window->installEventFilter(this);
}

void AiOverlay::finish(QVariant value)
{
    m_value = std::move(value);
    accept();
}

QCoro::Task<std::optional<QVariant>> AiOverlay::run(AiOverlay *overlay)
{
    QPointer<AiOverlay> guard(overlay);
    const FirstOutcome<std::optional<QVariant>> settle;
    QFuture<std::optional<QVariant>> done = settle.future();
    QObject::connect(overlay, &QDialog::finished, overlay, [settle, guard](int result) {
        settle(result == QDialog::Accepted && guard ? std::optional<QVariant>(guard->m_value) : std::nullopt);
    });
    QObject::connect(overlay, &QObject::destroyed, [settle] { settle(std::nullopt); });
    overlay->open();
    co_return co_await done;
}

void AiOverlay::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    place();
}

void AiOverlay::place()
{
    if (!m_window)
        return;
    // The window as it is, dimmed, lies under the panel: drawn by the overlay itself, it looks
    // the same whether or not the desktop composes translucent windows.
    m_backdrop = m_window->grab();
    setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
    const int w = std::min(m_maxWidth, m_placement == Placement::sheet ? width() : width() - 48);
    if (m_placement == Placement::sheet) {
        const int h = int(height() * m_fraction);
        m_panel->setGeometry((width() - w) / 2, height() - h, w, h);
    } else {
        m_panel->setFixedWidth(w);
        const int needed = m_panel->layout()->totalHeightForWidth(w) > 0 ? m_panel->layout()->totalHeightForWidth(w)
                                                                        : m_panel->sizeHint().height();
        const int scrollNeed = m_scroll->widget()->layout()->totalHeightForWidth(w);
        const QMargins outer = m_panel->layout()->contentsMargins();
        const int h = std::min(std::max(needed, outer.top() + scrollNeed + m_footer->sizeHint().height() + outer.bottom() + 8),
                               height() - 48);
        m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
}

bool AiOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (isVisible())
            place();
    } else if (watched == m_handle) {
        if (event->type() == QEvent::Paint) {
            QPainter p(m_handle);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(AppColors::line));
            p.drawRoundedRect(QRectF((m_handle->width() - 36) / 2.0, 7, 36, 4), 2, 2);
            return true;
        }
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return QDialog::eventFilter(watched, event);
        auto *me = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_dragStartY = int(me->globalPosition().y());
            m_dragStartFraction = m_fraction;
            return true;
        }
        if (type == QEvent::MouseMove && m_dragStartY >= 0 && height() > 0) {
            const qreal moved = (me->globalPosition().y() - m_dragStartY) / height();
            m_fraction = std::clamp(m_dragStartFraction - moved, 0.25, 0.95);
            place();
            return true;
        }
        if (type == QEvent::MouseButtonRelease && m_dragStartY >= 0) {
            m_dragStartY = -1;
            // Dragged below the smallest height: the sheet goes away.
            if (m_fraction < 0.4)
                reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AiOverlay::mousePressEvent(QMouseEvent *e)
{
    if (!m_panel->geometry().contains(e->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(e);
}

void AiOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_backdrop.isNull())
        p.drawPixmap(rect(), m_backdrop);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace kovnel

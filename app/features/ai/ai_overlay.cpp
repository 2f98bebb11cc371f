/*
 * Shows a modal panel, either a bottom sheet or a centred dialog, and turns its closing into an
 * awaitable result. A caller creates the overlay, fills its content and footer, then awaits run,
 * which opens it. A choice calls finish, which stores the value and accepts the dialog, and the
 * finished handler set up by run passes that value on. In sheet placement a handle filtered by
 * eventFilter resizes the panel through one shared height fraction, and letting go too low rejects
 * the dialog, so the waiter gets no value.
 */
#include "app/features/ai/ai_overlay.h"

#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/widgets/kit_base.h"

#include <QCoroFuture>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// A free function, because the base class needs these options before any member of the overlay
// exists.
Sheet::Options overlayOptions(AiOverlay::Placement placement, int maxWidth)
{
    Sheet::Options o;
    const bool sheet = placement == AiOverlay::Placement::sheet;
    o.placement = sheet ? Sheet::Placement::bottom : Sheet::Placement::centre;
    o.maxWidth = maxWidth;
    // Matches the initial m_fraction, so the first drag starts from the height on screen.
    o.maxHeightShare = sheet ? 0.8 : 1.0;
    o.handle = false; // the sheet's own handle can be dragged
    o.border = true;
    o.closeButton = sheet; // the centred dialogs carry their own buttons
    return o;
}

} // namespace

AiOverlay::AiOverlay(QWidget *context, Placement placement, int maxWidth, const QString &name)
    : Sheet(context, name, overlayOptions(placement, maxWidth)), m_placement(placement)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *outer = column();
    outer->setContentsMargins(0, placement == Placement::sheet ? 10 : 22, 0, placement == Placement::sheet ? 0 : 16);
    outer->setSpacing(0);
    if (placement == Placement::sheet) {
        m_handle = new QWidget(panel());
        m_handle->setObjectName(u"aiOverlayHandle"_s);
        m_handle->setFixedSize(72, 18);
        m_handle->setCursor(Qt::SizeVerCursor);
        m_handle->installEventFilter(this);
        outer->addWidget(m_handle, 0, Qt::AlignHCenter);
        setHeightShare(m_fraction);
    }
    auto *inner = new QWidget;
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(24, placement == Placement::sheet ? 6 : 0, 24, 20);
    m_content->setSpacing(0);
    m_scroll = scrollFor(inner);
    // The scroll area takes the spare height; the footer below it keeps its own height and stays
    // in place while the content scrolls.
    outer->addWidget(m_scroll, 1);
    m_footer = new QVBoxLayout;
    m_footer->setContentsMargins(24, 0, 24, 0);
    outer->addLayout(m_footer);
}

// The value is stored before accept, because the finished handler in run reads m_value.
void AiOverlay::finish(QVariant value)
{
    m_value = std::move(value);
    accept();
}

// The overlay deletes itself on close, so it is not touched after the wait; the result is copied
// out while the dialog still exists. Both handlers are connected before open, so no early close is
// missed. Accepting without finish yields an invalid QVariant, not nullopt.
QCoro::Task<std::optional<QVariant>> AiOverlay::run(AiOverlay *overlay)
{
    QPointer<AiOverlay> guard(overlay);
    const FirstOutcome<std::optional<QVariant>> settle;
    QFuture<std::optional<QVariant>> done = settle.future();
    QObject::connect(overlay, &QDialog::finished, overlay, [settle, guard](int result) {
        settle(result == QDialog::Accepted && guard ? std::optional<QVariant>(guard->m_value) : std::nullopt);
    });
    // Covers an overlay destroyed without finishing, for instance along with its parent; otherwise
    // the caller would wait forever.
    QObject::connect(overlay, &QObject::destroyed, [settle] { settle(std::nullopt); });
    overlay->open();
    co_return co_await done;
}

bool AiOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle) {
        if (event->type() == QEvent::Paint) {
            QPainter p(m_handle);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(AppColors::line));
            // The bar is 36 by 4 in a handle of 72 by 18: x starts at (72 - 36) / 2 = 18 and 7
            // pixels stay free above and below. The rest only enlarges the area to grab.
            kit::drawRoundedRect(p, QRectF((m_handle->width() - 36) / 2.0, 7, 36, 4), 2);
            return true;
        }
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return Sheet::eventFilter(watched, event);
        auto *me = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            // Global coordinates, because the handle itself moves as the panel is resized.
            m_dragStartY = int(me->globalPosition().y());
            m_dragStartFraction = m_fraction;
            return true;
        }
        if (type == QEvent::MouseMove && m_dragStartY >= 0 && height() > 0) {
            // With a height of 1000, a drag from y 300 to 500 moves 0.2 and takes the sheet from
            // 0.8 to 0.6. The lower clamp lies under the closing threshold of 0.4, so the sheet
            // can visibly shrink past it before the release decides.
            const qreal moved = (me->globalPosition().y() - m_dragStartY) / height();
            m_fraction = std::clamp(m_dragStartFraction - moved, 0.25, 0.95);
            setHeightShare(m_fraction);
            return true;
        }
        if (type == QEvent::MouseButtonRelease && m_dragStartY >= 0) {
            // -1 means that no drag is running; moves and releases are then left to the base
            // class.
            m_dragStartY = -1;
            // Dragged below the smallest height: the sheet goes away.
            if (m_fraction < 0.4)
                reject();
            return true;
        }
    }
    return Sheet::eventFilter(watched, event);
}

} // namespace kovnel

/*
 * Paints the chips and arranges them in wrapping lines or in one row that scrolls sideways. A chip
 * takes its look and state in the constructor; its size hint and its painting then repeat the same
 * font, paddings and icon sizes, so a change to one needs the other. WrapLayout measures and
 * places through one routine, which keeps the height it promises equal to the height it uses.
 * ChipStrip moves its chips into a row inside a scroll area as tall as the tallest chip and turns
 * the wheel sideways.
 */
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_scroll.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {
constexpr qreal kChipHeight = 32;
constexpr qreal kChipIcon = 16;
constexpr qreal kCloseIcon = 14;
} // namespace

// ---- ToneChip -------------------------------------------------------------------------------

ToneChip::ToneChip(const QString &text, KitColor tone, Look look, bool selected, std::optional<AppIcon> icon,
                   std::function<void()> onTap, QWidget *parent)
    : Tappable(parent), m_text(text), m_tone(std::move(tone)), m_look(look), m_icon(icon)
{
    setSelectable(look == Look::choice);
    setSelected(selected);
    setAccessibleName(text);
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ToneChip::textFont() const
{
    // The heavier weight counts in the measured width too, so sizeHint and paintEvent both take
    // the font from here.
    return kit::styleFont(AppText::small, 12.5, isSelected() || m_look == Look::removable ? 700 : 600);
}

QSize ToneChip::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    // The 24 is the 12 pixels paintEvent leaves at each end. A 50 pixel text with an icon and a
    // close mark gives 50 + 24 + 22 + 18 = 114, and painting leaves it 114 - 34 - 12 - 18 = 50
    // again.
    qreal w = fm.horizontalAdvance(m_text) + 24;
    if (m_icon)
        w += kChipIcon + 6;
    if (m_look == Look::removable)
        w += kCloseIcon + 4;
    return {qCeil(w), qCeil(kChipHeight)};
}

void ToneChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the one pixel outline inside the widget and on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor fill = Qt::transparent;
    QColor border = AppColors::line.resolved();
    QColor ink = AppColors::ink.resolved();
    // The removable look is tested first, so such a chip looks filled whether or not it is
    // selected. The alphas multiply the tone's own alpha.
    if (m_look == Look::removable) {
        fill = m_tone.withAlphaF(0.12);
        border = m_tone.withAlphaF(0.35);
        ink = m_tone.resolved();
    } else if (isSelected()) {
        fill = m_tone.withAlphaF(0.18);
        border = m_tone.withAlphaF(0.18);
        ink = m_tone.resolved();
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    kit::drawRoundedRect(p, r, radius);
    paintInteraction(p, r, radius, ink);
    qreal x = 12;
    if (m_icon) {
        kit::paintIcon(p, *m_icon, QRectF(x, (height() - kChipIcon) / 2, kChipIcon, kChipIcon), kChipIcon, ink);
        x += kChipIcon + 6;
    }
    p.setFont(textFont());
    p.setPen(ink);
    const qreal closeRoom = m_look == Look::removable ? kCloseIcon + 4 : 0;
    const QRectF textRect(x, 0, width() - x - 12 - closeRoom, height());
    // The extra pixel keeps rounding from putting an ellipsis on a text that just fits.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, kit::elided(m_text, textFont(), textRect.width() + 1));
    if (m_look == Look::removable)
        kit::paintIcon(p, AppIcons::close, QRectF(width() - 12 - kCloseIcon, (height() - kCloseIcon) / 2, kCloseIcon, kCloseIcon),
                       kCloseIcon, ink);
    if (showsFocusRing())
        kit::paintFocusRing(p, r, radius);
}

// ---- WrapLayout -----------------------------------------------------------------------------

WrapLayout::WrapLayout(QWidget *parent, int hSpacing, int vSpacing) : QLayout(parent), m_h(hSpacing), m_v(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // QLayout leaves its items to the subclass. Deleting a widget's item does not delete the
    // widget, which belongs to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *WrapLayout::takeAt(int index)
{
    // Qt expects null past the end, and the destructor's loop stops on it.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

// Room for the widest and the tallest item, not for all the lines: the wrapped height comes from
// heightForWidth.
QSize WrapLayout::minimumSize() const
{
    QSize s;
    for (QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Walks the items once and returns the full height, margins included; items move only with
// `apply`. Three 40 by 32 items in a width of 100 with spacing 8 start at x 0 and 48, the third
// would end at 136 and wraps to y 40, and the result is 72.
int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        // A hidden widget takes neither room nor spacing; spacers and inner layouts have no widget
        // to ask.
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1: an item ending exactly at the
        // edge still fits. The first test keeps an item wider than the area from opening an empty
        // line before itself.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_v;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(std::min(hint.width(), area.width()), hint.height())));
        x += hint.width() + m_h;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The top margin is already in y through the area, so only the bottom one is added.
    return y + lineHeight - rect.y() + m.bottom();
}

// ---- ChipStrip ------------------------------------------------------------------------------

namespace {

// A sideways scroll area that turns the vertical wheel into sideways movement only while it
// can still move; otherwise the page behind it scrolls.
class SidewaysScroll final : public KitScrollArea {
public:
    using KitScrollArea::KitScrollArea;

protected:
    void wheelEvent(QWheelEvent *e) override
    {
        QScrollBar *bar = horizontalScrollBar();
        // A maximum of 0 means the whole row fits; the ignored event goes on to the parent.
        if (bar->maximum() == 0) {
            e->ignore();
            return;
        }
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        // A usual wheel notch is 120 units, so it moves the row 60 pixels; turning down gives a
        // negative delta and moves right. The bar keeps the value within its range.
        bar->setValue(bar->value() - delta / 2);
        e->accept();
    }
};

} // namespace

ChipStrip::ChipStrip(const QList<QWidget *> &chips, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new SidewaysScroll(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row fills the viewport when there is room to spare, and the stretch at its end then
    // keeps the chips to the left.
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    int height = 0;
    for (QWidget *chip : chips) {
        line->addWidget(chip);
        // Read once, while building: an empty list gives a strip of height 0.
        height = std::max(height, chip->sizeHint().height());
    }
    line->addStretch(1);
    m_scroll->setWidget(row);
    m_scroll->setFixedHeight(height);
    outer->addWidget(m_scroll);
    setFixedHeight(height);
}

} // namespace kovnel

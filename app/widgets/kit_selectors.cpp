/*
 * Draws the app's tappable choice strips, where one item class paints itself as a pill, a line tab
 * or a segment. The containers build one item per label and give it a tap handler holding its
 * position, so a tap travels from the item to the container's callback as an index. Nothing here
 * moves the selection on a tap: the selected look is set while the items are built. Measuring and
 * painting an item use the same fonts, gaps and paddings, so a change to a number in one has to be
 * repeated in the other.
 */
#include "app/widgets/kit_selectors.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_scroll.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace kovnel {

namespace {

// Fixed colours of the dark selected pill and the plain pills, light / dark.
QColor selectedFill() { return QColor::fromRgba(AdaptiveColor::darkMode ? 0xFFE9EBF2 : 0xFF14161C); }
// These colours read the appearance flag on every call, so a repaint after a switch already gets
// the other set with nothing stored to refresh.
QColor selectedText() { return QColor::fromRgba(AdaptiveColor::darkMode ? 0xFF14161C : 0xFFFFFFFF); }
QColor plainFill() { return QColor::fromRgba(AdaptiveColor::darkMode ? 0xFF1B1E28 : 0xFFFFFFFF); }
QColor plainTabText() { return QColor::fromRgba(AdaptiveColor::darkMode ? 0xFFE4E6EE : 0xFF14161C); }

// Puts the content in a sideways scroll area of fixed height and hands its ownership to that area.
// The content must already hold its items, because its height is measured once, here.
QScrollArea *horizontalScroller(QWidget *content, QWidget *parent)
{
    auto *scroll = new KitScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setWidget(content);
    // Transparent by hand: a sheet of its own would restyle the strip and all in it.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the background fill on for the widget it is given.
    content->setAutoFillBackground(false);
    // Room for the scroll bar is kept even while it is not shown, so its appearance never covers
    // the strip. Tabs 43 px high with margins of 14 and 2 give 59 px plus the height of the bar.
    scroll->setFixedHeight(content->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    return scroll;
}

} // namespace

// ---- SelectorItem -------------------------------------------------------------------------

SelectorItem::SelectorItem(Shape shape, const QString &label, bool selected, std::optional<AppIcon> icon, int count,
                           QWidget *parent)
    : Tappable(parent), m_shape(shape), m_label(label), m_icon(icon), m_count(count)
{
    // Line tabs and pills read as tabs; segments as buttons; all with their selected state.
    setAccessibleKind(shape == Shape::segment ? Kind::button : Kind::tab);
    setSelectable(true);
    // The badge is only painted, so its number is added to the spoken name: "Open" with a count of
    // 3 reads "Open (3)", while a count of 0 or less leaves the bare label.
    setAccessibleName(count > 0 ? label + u" (" + QString::number(count) + u')' : label);
    setSelected(selected);
    // A segment ignores its own width hint and takes whatever share the row gives it, which is why
    // painting may have to shrink its content.
    setSizePolicy(shape == Shape::segment ? QSizePolicy::Ignored : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The weight depends on the selection, so the measured label width does too: a selected item needs
// slightly more room than the same item unselected.
QFont SelectorItem::labelFont() const
{
    switch (m_shape) {
    case Shape::pill:
        return AppText::small.withWeight(isSelected() ? 800 : 600).font();
    case Shape::lineTab:
        return AppText::small.withSize(13).withWeight(isSelected() ? 800 : 700).font();
    case Shape::segment:
        return AppText::small.withWeight(isSelected() ? 700 : 600).font();
    }
    return AppText::small.font();
}

// Adds up what paintEvent() lays out in a row: 16 for the icon and 6 after it, the label, then a
// gap of 5 and a badge 10 wider than its digits. A label of 40 with an icon and a digit 7 wide
// gives 40 + 22 + 15 + 7 = 84.
qreal SelectorItem::contentWidth() const
{
    qreal w = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    if (m_icon)
        w += 16 + 6;
    if (m_count > 0)
        w += 5 + 10 + QFontMetricsF(AppText::tag.font()).horizontalAdvance(badgeText());
    return w;
}

// The fixed parts are twice the side padding used in paintEvent() (15, 16 or 6) plus one spare
// pixel for rounding. A pill whose content measures 50.3 asks for 51 + 30 + 1 = 82 px.
QSize SelectorItem::sizeHint() const
{
    switch (m_shape) {
    case Shape::pill:
        return {qCeil(contentWidth()) + 30 + 1, qCeil(AppText::small.lineHeightPixels()) + 18};
    case Shape::lineTab:
        // The room below is for the light-mode shadow of the plain tabs.
        return {qCeil(contentWidth()) + 32 + 1, 40 + 3};
    case Shape::segment:
        return {qCeil(contentWidth()) + 12 + 1, 36};
    }
    return {};
}

// Paints in three layers: the shape, which also settles the text colour and the corner radius,
// then the centred content, then the interaction feedback over both.
void SelectorItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = rect();
    QColor text;
    qreal radius = 0;
    switch (m_shape) {
    case Shape::pill: {
        radius = r.height() / 2;
        // Half a pixel inwards on each side, so the 1 px outline lies on whole pixels and is not
        // cut off at the widget's edge.
        const QRectF shape = r.adjusted(0.5, 0.5, -0.5, -0.5);
        if (isSelected()) {
            p.setPen(QPen(selectedFill(), 1));
            p.setBrush(selectedFill());
            text = selectedText();
        } else {
            p.setPen(QPen(AppColors::line.resolved(), 1));
            p.setBrush(plainFill());
            text = AppColors::muted.resolved();
        }
        kit::drawRoundedRect(p, shape, radius - 0.5);
        break;
    }
    case Shape::lineTab: {
        // From here on the item is only the upper 40 px of the widget; the content is centred and
        // the feedback drawn in this rectangle, not in the 3 px kept below it.
        r = QRectF(0, 0, width(), 40);
        radius = 20;
        if (!isSelected())
            kit::paintSoftShadow(p, r, radius);
        p.setPen(Qt::NoPen);
        p.setBrush(isSelected() ? selectedFill() : plainFill());
        kit::drawRoundedRect(p, r, radius);
        text = isSelected() ? selectedText() : plainTabText();
        break;
    }
    case Shape::segment: {
        radius = 9;
        if (isSelected()) {
            QColor shadow = QColor::fromRgba(FixedColors::segmentShadow);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            kit::drawRoundedRect(p, r.adjusted(0, 1, 0, 1), radius);
            p.setBrush(AppColors::surface.resolved());
            kit::drawRoundedRect(p, r, radius);
            text = AppColors::ink.resolved();
        } else {
            text = AppColors::muted.resolved();
        }
        break;
    }
    }

    // Content on one line, centred; segments scale it down (never up) when it does not fit.
    const qreal padding = m_shape == Shape::segment ? 6 : (m_shape == Shape::pill ? 15 : 16);
    const qreal available = r.width() - 2 * padding;
    const qreal needed = contentWidth();
    p.save();
    p.translate(r.center());
    // The origin is already at the centre, so scaling keeps the content centred. A segment 100 px
    // wide has 88 available; content of 110 is drawn at 0.8. Without the check for a positive
    // width, a very narrow segment would get a zero or negative scale.
    if (m_shape == Shape::segment && needed > available && available > 0) {
        const qreal f = available / needed;
        p.scale(f, f);
    }
    // Segments keep the full width because the painter itself is scaled; the other shapes are
    // capped here and shorten their label instead.
    const qreal w = m_shape == Shape::segment ? needed : qMin(needed, available);
    qreal x = -w / 2;
    if (m_icon) {
        kit::paintIcon(p, *m_icon, QRectF(x, -8, 16, 16), 16, text);
        x += 22;
    }
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    qreal labelWidth = fm.horizontalAdvance(m_label);
    if (m_shape != Shape::segment)
        labelWidth = qMin(labelWidth, available);
    p.setFont(font);
    p.setPen(text);
    // The extra pixel keeps rounding from eliding a label that just fits. The position moves on
    // without it, so the badge gap stays 5.
    p.drawText(QRectF(x, -r.height() / 2, labelWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_label, Qt::ElideRight, labelWidth + 1));
    x += labelWidth;
    if (m_count > 0) {
        x += 5;
        const QFont tagFont = AppText::tag.font();
        const qreal bw = QFontMetricsF(tagFont).horizontalAdvance(badgeText()) + 10;
        const qreal bh = AppText::tag.size * 1.2 + 2;
        // Centred on zero, since the painter's origin is the middle of the item.
        const QRectF badge(x, -bh / 2, bw, bh);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::danger.resolved());
        kit::drawRoundedRect(p, badge, 8);
        p.setFont(tagFont);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, badgeText());
    }
    // The shift and scale must be undone first, as the feedback is drawn in widget coordinates.
    p.restore();
    paintInteraction(p, r, radius, isSelected() && m_shape != Shape::segment ? selectedText() : text);
}

// ---- FilterPills --------------------------------------------------------------------------

FilterPills::FilterPills(const QStringList &labels, int selected, std::function<void(int)> onSelected,
                         bool scrollable, QWidget *parent)
    : QWidget(parent)
{
    // Has no parent yet; one of the two branches at the end gives it an owner.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *pill = new SelectorItem(SelectorItem::Shape::pill, labels.at(i), i == selected, std::nullopt, 0, strip);
        // Each handler keeps its own copy of the callback and its position in the labels; an empty
        // callback makes the tap do nothing.
        pill->setOnTap([onSelected, i] {
            if (onSelected)
                onSelected(i);
        });
        row->addWidget(pill);
        m_items << pill;
    }
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (scrollable) {
        // Takes up the spare width when the scroll area stretches the strip beyond its pills,
        // keeping them together on the left.
        row->addStretch(1);
        m_scroll = horizontalScroller(strip, this);
        outer->addWidget(m_scroll);
    } else {
        strip->setParent(this);
        outer->addWidget(strip, 0, Qt::AlignLeft);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// ---- LineTabs -----------------------------------------------------------------------------

LineTabs::LineTabs(const QStringList &labels, int selected, std::function<void(int)> onSelected, QMargins padding,
                   QWidget *parent)
    : QWidget(parent)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    // The padding belongs to the strip, not to the outer layout, so it scrolls along with the tabs
    // and they can reach the edge of the view.
    row->setContentsMargins(padding);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *tab = new SelectorItem(SelectorItem::Shape::lineTab, labels.at(i), i == selected, std::nullopt, 0, strip);
        tab->setOnTap([onSelected, i] {
            if (onSelected)
                onSelected(i);
        });
        row->addWidget(tab);
        m_items << tab;
    }
    row->addStretch(1);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Comes after the loop because the scroller takes its height from the finished strip.
    outer->addWidget(horizontalScroller(strip, this));
}

// ---- SegmentTabs --------------------------------------------------------------------------

SegmentTabsBase::SegmentTabsBase(const QList<Segment> &segments, std::function<void(int)> onIndex, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // Leaves a 4 px rim of the track visible around the segments.
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        const Segment &s = segments.at(i);
        auto *item = new SelectorItem(SelectorItem::Shape::segment, s.label, s.selected, s.icon, s.count, this);
        item->setOnTap([onIndex, i] {
            if (onIndex)
                onIndex(i);
        });
        // Equal stretch together with the ignored width hints makes all segments equally wide:
        // three of them in 308 px get (308 - 8) / 3 = 100 each, whatever their labels.
        row->addWidget(item, 1);
        m_items << item;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Paints only the track; the segments are child widgets and so are drawn on top of it.
void SegmentTabsBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::divider.resolved());
    kit::drawRoundedRect(p, rect(), 12);
}

} // namespace kovnel

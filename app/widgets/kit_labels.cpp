/*
 * Paints the small text and icon labels of the kit and lays out section headings. Most of the
 * painted widgets here follow one pattern: sizeHint measures the text with the font and padding
 * that paintEvent later uses, so a change to one needs the same change in the other. Colours are
 * kept as KitColor and resolved while painting. The chip and the tinted icon are drawn by free
 * functions taking a painter, so a card can produce the same picture through a PaintedItem, which
 * holds its place in the card's layout, without making a widget.
 */
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_painted.h"

#include "app/core/fmt.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_text_line.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovnel {

// ---- AppTag -------------------------------------------------------------------------------

AppTag::AppTag(const QString &text, KitColor color, KitColor background, bool uppercase, QWidget *parent)
    : QWidget(parent), m_shown(uppercase ? Fmt::upperTr(kit::capped(text, kit::maxLineChars)) : kit::capped(text, kit::maxLineChars)), m_color(std::move(color)),
      m_background(std::move(background)), m_uppercase(uppercase)
{
    setAccessibleName(m_shown);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QFont AppTag::textFont() const
{
    // The capitals use the tag style as it stands; mixed case gets a bold 10.5 copy without letter
    // spacing. sizeHint takes the line height from AppText::tag in both cases, so the two forms
    // are equally tall.
    if (m_uppercase)
        return AppText::tag.font();
    TextStyle s = AppText::tag.withSize(10.5).withWeight(700);
    s.letterSpacing = 0;
    return s.font();
}

QSize AppTag::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    // 16 and 6 are the paddings of paintEvent, 8 at each side and 3 above and below; the extra 1
    // is slack for rounding. A text 40.3 wide gives 41 + 16 + 1 = 58.
    return {qCeil(fm.horizontalAdvance(m_shown)) + 16 + 1, qCeil(AppText::tag.lineHeightPixels()) + 6};
}

QSize AppTag::minimumSizeHint() const
{
    // Narrower than the text on purpose: a tight layout may squeeze the tag down to 24, which
    // leaves 8 for the text, and paintEvent then elides it. The Maximum policy keeps it from
    // growing past its hint.
    return {24, sizeHint().height()};
}

bool AppTag::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void AppTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background.resolved());
    kit::drawRoundedRect(p, rect(), 6);
    p.setFont(textFont());
    // The fill was drawn with NoPen, and QPainter draws no text without a pen, so the pen has to
    // be set again here.
    p.setPen(m_color.resolved());
    const QRectF inner = QRectF(rect()).adjusted(8, 3, -8, -3);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, kit::elided(m_shown, textFont(), inner.width() + 1));
}

// ---- PaintedItem --------------------------------------------------------------------------

kit::PaintedItem::PaintedItem(QSize minimum, QSize hint, QSize maximum, std::function<void(QPainter &, const QRect &)> paint)
    : m_minimum(minimum), m_hint(hint.expandedTo(minimum).boundedTo(maximum)), m_maximum(maximum), m_paint(std::move(paint))
{
}

// Takes at most the maximum size and centres it in the room given. With a maximum of 60x20, a rect
// of 100x40 at 0,0 becomes 60x20 at 20,10. The halves are whole numbers, so an odd spare pixel
// falls to the right or below. Room smaller than the maximum is taken whole.
void kit::PaintedItem::setGeometry(const QRect &r)
{
    const QSize s = r.size().boundedTo(m_maximum);
    m_rect = QRect(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
}

// ---- StatusChip ---------------------------------------------------------------------------

StatusChip::StatusChip(const QString &label, KitColor color, std::optional<AppIcon> icon, bool dense, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(std::move(color)), m_icon(icon), m_dense(dense)
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {

QFont chipFont(bool dense)
{
    // statusChipSize repeats 10.5, 11.5 and 1.2 for the height, so these numbers change together.
    return TextStyle{u"Manrope", dense ? 10.5 : 11.5, 700, std::nullopt, 1.2, nullptr}.font();
}

QMarginsF chipPadding(bool dense)
{
    return dense ? QMarginsF(7, 2.5, 7, 2.5) : QMarginsF(9, 4, 9, 4);
}

qreal chipIconSize(bool dense) { return dense ? 11 : 13; }

} // namespace

QSize kit::statusChipSize(const QString &label, const std::optional<AppIcon> &icon, bool dense)
{
    const QFontMetricsF fm(chipFont(dense));
    const QMarginsF pad = chipPadding(dense);
    qreal w = fm.horizontalAdvance(label) + pad.left() + pad.right();
    if (icon)
        w += chipIconSize(dense) + 4;
    // The icon never makes the chip taller: dense text needs 12.6 against an icon of 11, the
    // larger form 13.8 against 13. With the padding that is 17.6, rounded up to 18, and 21.8,
    // rounded up to 22.
    const qreal h = qMax((dense ? 10.5 : 11.5) * 1.2, icon ? chipIconSize(dense) : 0.0) + pad.top() + pad.bottom();
    return {qCeil(w) + 1, qCeil(h)};
}

// Leaves its pen, brush, font and antialiasing set on the painter, so a card that goes on painting
// with it must set its own.
void kit::paintStatusChip(QPainter &p, const QRect &rect, const QString &label, const QColor &color,
                          const std::optional<AppIcon> &icon, bool dense)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = color;
    // Multiplies the alpha instead of replacing it, so a colour that is already half transparent
    // gives a fill of 0.055. The icon and the text keep the full colour.
    fill.setAlphaF(fill.alphaF() * 0.11);
    p.setBrush(fill);
    kit::drawRoundedRect(p, rect, 6);
    const QRectF inner = QRectF(rect).marginsRemoved(chipPadding(dense));
    const qreal side = chipIconSize(dense);
    qreal x = inner.left();
    if (icon) {
        kit::paintIcon(p, *icon, QRectF(x, inner.center().y() - side / 2, side, side), side, color);
        // The gap of 4 is the one statusChipSize adds to the width; if they differed, the label
        // would no longer fit its chip.
        x += side + 4;
    }
    p.setFont(chipFont(dense));
    p.setPen(color);
    // A few labels ("Randevu", "Gecikti") recur on every item of a list: shaped once.
    kit::drawTextLine(p, QRectF(x, inner.top(), inner.right() - x + 1, inner.height()), Qt::AlignLeft, label);
}

QFont StatusChip::font() const
{
    return chipFont(m_dense);
}

QMarginsF StatusChip::padding() const
{
    return chipPadding(m_dense);
}

// m_size starts invalid, as a default QSize does, so the first call measures. A setter for the
// label, icon or density would have to reset it.
QSize StatusChip::sizeHint() const
{
    // Layouts ask over and over; the label and its font never change.
    if (!m_size.isValid())
        m_size = kit::statusChipSize(m_label, m_icon, m_dense);
    return m_size;
}

bool StatusChip::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    kit::paintStatusChip(p, rect(), m_label, textColor(), m_icon, m_dense);
}

// ---- StatusDot ----------------------------------------------------------------------------

StatusDot::StatusDot(const QString &label, KitColor color, KitColor textColor, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(std::move(color)), m_textColor(std::move(textColor))
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusDot::sizeHint() const
{
    const QFont f = AppText::caption.withWeight(700).font();
    // A dot of 7 and a gap of 6 put the text at 13, the offset paintEvent uses. A label 50.2 wide
    // gives 7 + 6 + 51 + 1 = 65.
    return {7 + 6 + qCeil(QFontMetricsF(f).horizontalAdvance(m_label)) + 1, qCeil(AppText::caption.lineHeightPixels())};
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color.resolved());
    p.drawEllipse(QRectF(0, (height() - 7) / 2.0, 7, 7));
    p.setFont(AppText::caption.withWeight(700).font());
    p.setPen(m_textColor.resolved());
    p.drawText(QRectF(13, 0, width() - 13, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

// ---- TintIcon -----------------------------------------------------------------------------

TintIcon::TintIcon(const AppIcon &icon, KitColor color, KitColor background, qreal size, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)), m_background(std::move(background)), m_size(size)
{
    // The widget is rounded up to whole pixels while the picture keeps the exact size: 30.5 is
    // painted at the origin of a 31 pixel widget.
    setFixedSize(qCeil(size), qCeil(size));
}

QSize TintIcon::sizeHint() const
{
    return {qCeil(m_size), qCeil(m_size)};
}

bool TintIcon::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void TintIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    kit::paintTintIcon(p, m_icon, m_color.resolved(), m_background.resolved(), m_size);
}

// Draws at 0,0, so a caller wanting it elsewhere translates the painter first. A size of 40 gives
// a corner radius of 10.8 and a glyph of 18.4; cornerRadius and glyphSize in the header repeat the
// two factors.
void kit::paintTintIcon(QPainter &p, const AppIcon &icon, const QColor &color, const QColor &background, qreal size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    const QRectF square(0, 0, size, size);
    kit::drawRoundedRect(p, square, 0.27 * size);
    kit::paintIcon(p, icon, square, 0.46 * size, color);
}

// ---- SectionLabel / SectionTitle ----------------------------------------------------------

SectionLabel::SectionLabel(const QString &text, std::optional<QMargins> padding, QWidget *parent) : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    // A given padding replaces the default as a whole, so a caller that only wants a left inset
    // must also pass the space below.
    box->setContentsMargins(padding.value_or(QMargins(0, 0, 0, 9)));
    m_text = new KitText(Fmt::upperTr(text), AppText::overline, this);
    m_text->setSingleLine(true);
    box->addWidget(m_text);
}

SectionTitle::SectionTitle(const QString &title, std::optional<QString> actionLabel, std::function<void()> onAction,
                           QMargins padding, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    auto *heading = new KitText(title, AppText::heading, this);
    heading->setSingleLine(true);
    // The stretch gives the heading all spare width, which keeps the link at the end of the row.
    row->addWidget(heading, 1, Qt::AlignVCenter);
    // Without a label no link is made: onAction is dropped and action() stays nullptr.
    if (actionLabel) {
        m_action = new KitLink(*actionLabel, AppText::small.withWeight(700).withColor(AppColors::accent),
                               QMargins(6, 4, 6, 4), 8, std::move(onAction), this);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
}

// ---- KitLink ------------------------------------------------------------------------------

KitLink::KitLink(const QString &text, const TextStyle &style, QMargins padding, qreal radius,
                 std::function<void()> onTap, QWidget *parent)
    : Tappable(parent), m_text(kit::capped(text, kit::maxLineChars)), m_style(style), m_padding(padding), m_radius(radius)
{
    // The accessible name is the whole text, while the text painted and measured is capped.
    setAccessibleName(text);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KitLink::sizeHint() const
{
    const QFontMetricsF fm(m_style.font());
    return {qCeil(fm.horizontalAdvance(m_text)) + m_padding.left() + m_padding.right() + 1,
            qCeil(m_style.lineHeightPixels()) + m_padding.top() + m_padding.bottom()};
}

void KitLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_style.font());
    p.setPen(m_style.resolvedColor(AppColors::ink.resolved()));
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(m_padding));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, kit::elided(m_text, m_style.font(), inner.width() + 1));
    // Comes last so that it lies over the text.
    paintInteraction(p, rect(), m_radius, AppColors::ink.resolved());
}

} // namespace kovnel

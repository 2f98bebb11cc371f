/*
 * Draws rounded surfaces and lays out the rows, dividers and child widgets that sit on them.
 * KitSurface paints shadow, fill, border and interaction veil, and gives its subclasses a vertical
 * body layout to fill; AppCard and InkPanel put one child there, AppRowGroup a column of rows. The
 * group owns the order of rows and dividers and tells each AppRow which of its corners are the
 * group's, which the row uses to clip its own veil. Rows and surfaces take their tap handling from
 * Tappable.
 */
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_base.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kovnel {

// ---- KitSurface ---------------------------------------------------------------------------

KitSurface::KitSurface(Look look, QMargins padding, QWidget *parent) : Tappable(parent), m_look(std::move(look))
{
    m_body = new QVBoxLayout(this);
    // A border takes one pixel of the content margins on each side, so children don't cover the
    // outline painted there.
    const int edge = m_look.border ? 1 : 0;
    m_body->setContentsMargins(padding + kit::shadowRoom + QMargins(edge, edge, edge, edge));
    m_body->setSpacing(0);
}

QRectF KitSurface::surfaceRect() const
{
    // The widget is larger than the visible surface by the shadow's margins; painting uses this
    // inner rectangle.
    return QRectF(rect()).marginsRemoved(QMarginsF(kit::shadowRoom));
}

// Paints from the bottom up: shadow, fill, border, then the veil over them. Colours are resolved
// on each paint.
void KitSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = surfaceRect();
    const qreal radius = m_look.radius;
    const QColor fill = m_look.fill.resolved();
    if (m_look.shadow)
        kit::paintSoftShadow(p, r, radius, fill.alpha() == 255);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    kit::drawRoundedRect(p, r, radius);
    if (m_look.border) {
        const QColor edge = m_look.border->resolved();
        if (edge.alpha() > 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(edge, 1));
            // A pen one unit wide is centred on its path, so the path moves in by half: a surface
            // from 10 to 110 gets a path from 10.5 to 109.5, and the stroke covers 10 to 11 and
            // 109 to 110. The radius shrinks by the same half to keep the curves concentric.
            kit::drawRoundedRect(p, r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5);
        }
    }
    const bool onDark = fill.lightnessF() < 0.5;
    paintInteraction(p, r, radius, onDark ? QColor(Qt::white) : AppColors::ink.resolved());
}

// ---- AppRow -------------------------------------------------------------------------------

AppRow::AppRow(const QString &title, Options o, QWidget *parent) : Tappable(parent)
{
    setOnTap(std::move(o.onTap));
    // An explicit name wins; otherwise the title and subtitle are joined, as in "Title, Subtitle",
    // or the title stands alone.
    setAccessibleName(o.accessibleName ? *o.accessibleName : o.subtitle ? title + u", " + *o.subtitle : title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(o.padding);
    row->setSpacing(0);
    if (o.leading) {
        row->addWidget(o.leading, 0, Qt::AlignVCenter);
        row->addSpacing(13);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new KitText(title, AppText::title, this);
    m_title->setMaxLines(2);
    if (o.titleColor)
        m_title->setColor(*o.titleColor);
    column->addWidget(m_title);
    if (o.subtitle) {
        column->addSpacing(3);
        m_subtitle = new KitText(*o.subtitle, AppText::caption, this);
        m_subtitle->setMaxLines(2);
        column->addWidget(m_subtitle);
    }
    // The stretch factor gives the text column the width left over by the other items.
    row->addLayout(column, 1);
    if (o.trailing) {
        row->addSpacing(10);
        o.trailing->setSizePolicy(QSizePolicy::Fixed, o.trailing->sizePolicy().verticalPolicy());
        row->addWidget(o.trailing, 0, Qt::AlignVCenter);
    }
    if (o.showChevron) {
        row->addSpacing(8);
        m_chevron = new KitIcon(AppIcons::chevronRight, 18, AppColors::faint, this);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
}

void AppRow::setGroupCorners(bool top, bool bottom, qreal radius)
{
    m_roundTop = top;
    m_roundBottom = bottom;
    m_cornerRadius = radius;
}

void AppRow::paintEvent(QPaintEvent *)
{
    if (!isTappable())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_roundTop || m_roundBottom) {
        // Clip to the group's rounded corners so the veil never pokes out of them.
        QPainterPath clip;
        const QRectF r = rect();
        const qreal rad = m_cornerRadius;
        // A side that must stay square is pushed out by the radius, so its curves fall outside the
        // row. With height 56 and radius 19, a first row's clip ends at 75 and its lower curves
        // start at 56.
        clip.addRoundedRect(r.adjusted(0, m_roundTop ? 0 : -rad, 0, m_roundBottom ? 0 : rad), rad, rad);
        p.setClipPath(clip);
    }
    paintInteraction(p, rect(), 0, AppColors::ink.resolved());
}

// ---- AppRowGroup --------------------------------------------------------------------------

AppRowGroup::AppRowGroup(const QList<QWidget *> &children, qreal radius, QWidget *parent)
    : KitSurface(Look{AppColors::surface, KitColor(AppColors::cardEdge), radius, true}, QMargins(), parent)
{
    for (QWidget *child : children)
        addRow(child);
}

void AppRowGroup::addRow(QWidget *row)
{
    if (!m_rows.isEmpty()) {
        auto *divider = new KitDivider(Qt::Horizontal, this);
        body()->addWidget(divider);
        showPlacedNow(divider);
        m_dividerWidgets << divider;
        ++m_dividers;
    }
    row->setParent(this);
    body()->addWidget(row);
    // A row added to a shown group counts from the next layout pass on (see showPlacedNow).
    showPlacedNow(row);
    m_rows << row;
    // The new row is now last, and the one before it no longer is: adding a third row rounds index
    // 2 at the bottom and leaves index 1 square.
    setCorners(int(m_rows.size()) - 1);
    if (m_rows.size() > 1)
        setCorners(int(m_rows.size()) - 2);
}

void AppRowGroup::removeLastRow()
{
    if (m_rows.isEmpty())
        return;
    // The row is deleted at once, so pointers to it become invalid. The last divider, which stood
    // above it, goes too; a single row has none.
    delete m_rows.takeLast();
    if (!m_dividerWidgets.isEmpty()) {
        delete m_dividerWidgets.takeLast();
        --m_dividers;
    }
    if (!m_rows.isEmpty())
        setCorners(int(m_rows.size()) - 1);
}

void AppRowGroup::setCorners(int index)
{
    // Rows of other types are skipped. The radius is one less because rows lie inside the
    // one-pixel border: 20 becomes 19.
    if (auto *row = qobject_cast<AppRow *>(m_rows.at(index)))
        row->setGroupCorners(index == 0, index == m_rows.size() - 1, look().radius - 1);
}

// ---- KitDivider ---------------------------------------------------------------------------

KitDivider::KitDivider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

bool KitDivider::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void KitDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::divider.resolved());
}

// ---- AppCard / InkPanel -------------------------------------------------------------------

namespace {

// A tappable card or panel reads as a button named after the texts inside it.
QString namesInside(QWidget *child)
{
    QStringList parts;
    if (auto *text = qobject_cast<KitText *>(child))
        parts << text->text();
    // findChildren returns descendants only, which is why the child itself is tested above.
    for (auto *text : child->findChildren<KitText *>())
        parts << text->text();
    return parts.join(u", ");
}

} // namespace

AppCard::AppCard(QWidget *child, Options o, QWidget *parent)
    : KitSurface(Look{o.color, o.borderColor, o.radius, true}, o.padding, parent)
{
    // The handler is set before isTappable() is asked below. The accessible name is gathered once,
    // here, and doesn't follow later text changes.
    setOnTap(std::move(o.onTap));
    if (child) {
        child->setParent(this);
        body()->addWidget(child);
        if (isTappable())
            setAccessibleName(namesInside(child));
    }
}

InkPanel::InkPanel(QWidget *child, QMargins padding, std::function<void()> onTap, QWidget *parent)
    : KitSurface(Look{AppColors::inkPanel, std::nullopt, 20, false}, padding, parent)
{
    setOnTap(std::move(onTap));
    if (child) {
        child->setParent(this);
        body()->addWidget(child);
        if (isTappable())
            setAccessibleName(namesInside(child));
    }
}

} // namespace kovnel

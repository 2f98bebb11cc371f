#pragma once

// What some kit widgets paint, for a card that draws such parts itself instead of holding one
// child widget per part (each costs as much to make, show, paint and delete as a whole card).
// Each paints exactly what the widget of that size paints.

#include "app/data/models/app_user.h"
#include "app/widgets/kit_base.h"

#include <QLayoutItem>
#include <QRect>
#include <functional>
#include <optional>

namespace kovnel::kit {

// A part a card paints itself where its layout puts it: reports to the layout and takes its place
// exactly as QWidgetItem does for a widget of these minimum, preferred and maximum sizes placed
// with no alignment (centred in room it cannot fill). So the card's layouts place everything as
// they placed the widgets it stands for. Painted by the card, on the card's painter.
class PaintedItem : public QLayoutItem {
public:
    PaintedItem(QSize minimum, QSize hint, QSize maximum, std::function<void(QPainter &, const QRect &)> paint);
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSize() const override { return m_minimum; }
    QSize maximumSize() const override { return m_maximum; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_rect; }
    void setGeometry(const QRect &r) override;
    void paint(QPainter &p) const { m_paint(p, m_rect); }

private:
    QSize m_minimum;
    QSize m_hint;
    QSize m_maximum;
    std::function<void(QPainter &, const QRect &)> m_paint;
    QRect m_rect;
};

// A StatusChip: its size and its picture in `rect`.
QSize statusChipSize(const QString &label, const std::optional<AppIcon> &icon, bool dense = true);
void paintStatusChip(QPainter &p, const QRect &rect, const QString &label, const QColor &color,
                     const std::optional<AppIcon> &icon, bool dense = true);
// A TintIcon of side `size` at the painter's origin.
void paintTintIcon(QPainter &p, const AppIcon &icon, const QColor &color, const QColor &background, qreal size);
// An InitialsBox of side `size` in `square`.
void paintInitials(QPainter &p, const QRectF &square, qreal size, const QString &text, const QColor &textColor,
                   const QColor &background);
// The colours of a UserAvatar: its initials and its square (the latter in the mode of this moment).
KitColor avatarTextColor(UserRole role);
KitColor avatarBackgroundColor(UserRole role);

} // namespace kovnel::kit

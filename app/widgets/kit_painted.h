#pragma once

// What some kit widgets paint, for a card that draws such parts itself instead of holding one
// child widget per part (each costs as much to make, show, paint and delete as a whole card).
// Each paints exactly what the widget of that size paints.

#include "app/data/models/app_user.h"
#include "app/widgets/kit_base.h"

#include <QRect>
#include <optional>

namespace kovnel::kit {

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

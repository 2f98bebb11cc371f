#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace kovnel {

// The geometry of the tour's overlay as plain functions of rectangles, so that the painter and
// the card's placement share one set of rules.

// How far the hole reaches beyond the target, and its corner radius.
inline constexpr qreal kDelikPayi = 6;
inline constexpr qreal kDelikYaricapi = 14;
// The sidebar's width: a target inside it gets the card to its right.
inline constexpr qreal kKenarCubugu = 272;

// The card's maximum width on an overlay `genislik` wide: at most 380, 16 free on each side.
qreal kartEnFazlaGenisligi(qreal genislik);
// The largest card the overlay allows: `enFazlaGenislik` wide, 16 free above and below.
QSizeF kartSiniri(QSizeF katman, qreal enFazlaGenislik);

// Where the card of size `kart` goes on an overlay of size `katman`, next to the hole `delik`
// (none: centred); `solBosluk` is the sidebar's width on wide layouts, else 0.
QRectF kartYerlesimi(QSizeF katman, QSizeF kart, std::optional<QRectF> delik, qreal solBosluk);

// The curved arrow from the card to the hole: a quadratic curve from `bas` through `kontrol` to
// `son`. None when the card overlaps the hole or the arrow would be shorter than 8.
struct TourArrow {
    QPointF bas;
    QPointF kontrol;
    QPointF son;
};
std::optional<TourArrow> ogreticiOku(QRectF kart, QRectF delik);

} // namespace kovnel

/*
 * Works out in plain numbers where the tour's card goes and how the arrow runs from it to the
 * hole. The limits on the card's width and height come first, kartYerlesimi then places a card of
 * a given size, and ogreticiOku takes the placed card and the hole. Nothing is stored between
 * calls.
 */
#include "app/features/ogretici/ogretici_geometri.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace kovnel {

qreal kartEnFazlaGenisligi(qreal genislik) { return std::min(genislik - 32, qreal(380)); }

QSizeF kartSiniri(QSizeF katman, qreal enFazlaGenislik)
{
    return {std::max(enFazlaGenislik, qreal(0)), std::max(katman.height() - 32, qreal(0))};
}

QRectF kartYerlesimi(QSizeF katman, QSizeF kart, std::optional<QRectF> delik, qreal solBosluk)
{
    // Each side is tried with 64 to spare: 48 between hole and card, 16 to the overlay's edge.
    // With an 800 high overlay, a hole ending at 150 and a card 200 high, 586 is left, so the card
    // starts at 198.
    const qreal W = katman.width(), H = katman.height();
    const qreal w = kart.width(), h = kart.height();
    if (!delik)
        return {QPointF((W - w) / 2, (H - h) / 2), kart};
    const QRectF &R = *delik;
    const QPointF m = R.center();
    // The outer max wins when the card is too wide to keep both margins, so its left edge stays at
    // 16.
    const qreal cx = std::max(qreal(16), std::min(m.x() - w / 2, W - w - 16));
    const qreal cy = std::max(qreal(16), std::min(m.y() - h / 2, H - h - 16));
    const qreal L = solBosluk;
    QPointF yer;
    if (R.right() <= L + 1 && W - R.right() - 64 >= w)
        yer = {R.right() + 48, cy}; // beside a target in the sidebar
    else if (H - R.bottom() - 64 >= h)
        yer = {cx, R.bottom() + 48};
    else if (R.top() - 64 >= h)
        yer = {cx, R.top() - 48 - h};
    else if (R.left() - 64 >= w)
        yer = {R.left() - 48 - w, cy};
    else if (W - R.right() - 64 >= w)
        yer = {R.right() + 48, cy};
    else if (H - R.bottom() - 64 >= R.top() - 64)
        yer = {cx, std::min(R.bottom() + 48, H - h - 16)};
    else
        yer = {cx, std::max(R.top() - 48 - h, qreal(16))};
    return {yer, kart};
}

std::optional<TourArrow> ogreticiOku(QRectF C, QRectF R)
{
    const QPointF m = R.center();
    QPointF bas, son;
    const qreal y = std::max(C.top() + 20, std::min(m.y(), C.bottom() - 20));
    const qreal x = std::max(C.left() + 20, std::min(m.x(), C.right() - 20));
    if (C.left() >= R.right()) {
        bas = {C.left(), y};
        son = {R.right() + 4, m.y()};
    } else if (C.right() <= R.left()) {
        bas = {C.right(), y};
        son = {R.left() - 4, m.y()};
    } else if (C.top() >= R.bottom()) {
        bas = {x, C.top()};
        son = {m.x(), R.bottom() + 4};
    } else if (C.bottom() <= R.top()) {
        bas = {x, C.bottom()};
        son = {m.x(), R.top() - 4};
    } else {
        return std::nullopt; // the card overlaps the hole
    }
    const qreal d = QLineF(bas, son).length();
    if (d < 8)
        return std::nullopt;
    const QPointF dik(-(son.y() - bas.y()) / d, (son.x() - bas.x()) / d);
    // `dik` is a unit normal to the straight line, so the bend grows with the length and stops at
    // 26, reached at d of about 118.
    const QPointF kontrol = (bas + son) / 2 + dik * std::min(0.22 * d, qreal(26));
    return TourArrow{bas, kontrol, son};
}

} // namespace kovnel

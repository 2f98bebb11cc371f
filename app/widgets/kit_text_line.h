#pragma once

#include <Qt>

class QPainter;
class QRectF;
class QString;

namespace kovnel::kit {

// Draws one line as QPainter::drawText(rect, align | Qt::AlignVCenter, text) draws it, from a
// shape kept for the same text and font (shared with the kit's labels): short texts painted over
// and over (a month's day numbers) are shaped once, not on every paint.
void drawTextLine(QPainter &p, const QRectF &rect, Qt::Alignment align, const QString &text);
// The width drawTextLine draws `text` in with the painter's font, from the same kept shape: a
// card that measures a line to tell whether it fits shapes it once for both.
qreal textLineAdvance(QPainter &p, const QString &text);

} // namespace kovnel::kit

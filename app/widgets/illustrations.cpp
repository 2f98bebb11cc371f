/*
 * Paints decorative artwork with QPainter: a courthouse, a pair of scales, a hatched corner, a dot
 * grid and the brand mark. The paint functions work from the painter and sizes they are given, and
 * the paintEvent handlers only pass in the widget's own values. Shapes are laid out in fixed
 * design units and then moved and scaled, between a save and a restore that give the caller its
 * painter back unchanged. Colours that depend on the appearance are chosen while painting, so a
 * change shows at the next repaint. The dot grid also keeps a point list and a tile shared by its
 * widgets.
 */
#include "app/widgets/illustrations.h"

#include "app/core/ui/adaptive_color.h"
#include "app/widgets/kit_base.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <cmath>

namespace kovnel {

namespace {

QPen roundStroke(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The opacity replaces whatever alpha the two colour values carry.
QColor pick(QRgb light, QRgb dark, qreal opacity = 1.0)
{
    QColor c = QColor::fromRgba(AdaptiveColor::darkMode ? dark : light);
    c.setAlphaF(opacity);
    return c;
}

QColor white(qreal opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

void setDecorative(QWidget *w)
{
    kit::markDecorative(w);
}

} // namespace

namespace art {

// Draws one wave per offset. Across, 390 units are stretched to the width; down, `s` scales and
// `top` shifts. At width 780 a wave runs from -20 to 800, past both edges, so its ends stay out of
// sight. With offset 40, `s` 1 and `top` 0 it starts at 40, passes 38 and ends at 44.
void paintContours(QPainter &p, const QSizeF &size, const QColor &color, const std::vector<qreal> &offsets, qreal s,
                   qreal top)
{
    const qreal c = size.width() / 390.0;
    QPainterPath path;
    for (qreal v : offsets) {
        path.moveTo(-10 * c, v * s + top);
        // The control points on either side of the middle point lie on one line through it (v +
        // 20, v - 2, v - 24 at equal distances), so the two curves join without a kink. Changing
        // one of them means changing the other.
        path.cubicTo(60 * c, (v - 20) * s + top, 120 * c, (v + 20) * s + top, 200 * c, (v - 2) * s + top);
        path.cubicTo(280 * c, (v - 24) * s + top, 330 * c, (v - 20) * s + top, 400 * c, (v + 4) * s + top);
    }
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 1)); // flat ends and mitred joins
    p.drawPath(path);
    p.restore();
}

} // namespace art

// ---- CourthouseArt ------------------------------------------------------------------------

CourthouseArt::CourthouseArt(qreal top, QWidget *parent) : QWidget(parent), m_top(top)
{
    setDecorative(this);
}

void CourthouseArt::setTop(qreal top)
{
    if (top != m_top) {
        m_top = top;
        update();
    }
}

void CourthouseArt::paint(QPainter &p, const QSizeF &size, qreal top)
{
    // The drawing fills the height left under `top` and is 300 units high there; with nothing left
    // there is nothing to draw, and the scale would be zero or negative.
    const qreal h = size.height() - top;
    if (h <= 0)
        return;
    const qreal s = h / 300.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The contours take widget coordinates and span the full width, so they come before the
    // painter is moved and scaled.
    art::paintContours(p, size, pick(0xFF252A37, 0xFF222634), {40, 70, 100, 130, 160, 190, 220, 250}, s, top);

    // Puts the right edge of the 390 unit drawing on the right edge of the area. At width 600 and
    // scale 1 the origin moves to 210; if 390 * s exceeds the width the origin is negative and the
    // left part is cut off.
    p.translate(size.width() - 390 * s, top);
    p.scale(s, s);
    p.setBrush(Qt::NoBrush);
    const QRgb accentLight = 0xFF3656B8, accentDark = 0xFF3D63E0;
    const QPointF centre(292, 150);
    p.setPen(roundStroke(pick(accentLight, accentDark, 0.55), 1.5));
    p.drawEllipse(centre, 96, 96);
    p.setPen(roundStroke(pick(accentLight, accentDark, 0.32), 1.2));
    // The two outer circles reach x 420 and 452, beyond the 390 units, so they run off the right
    // edge.
    p.drawEllipse(centre, 128, 128);
    p.setPen(roundStroke(pick(accentLight, accentDark, 0.18), 1));
    p.drawEllipse(centre, 160, 160);

    QPainterPath building;
    building.moveTo(192, 112);
    building.lineTo(292, 60);
    building.lineTo(392, 112);
    building.closeSubpath();
    building.addRect(QRectF(QPointF(188, 112), QPointF(396, 124)));
    // Six columns 34 apart. For x 202 the capital spans 199 to 219 and the shaft 202 to 216,
    // standing on the steps at 204.
    for (qreal x : {202, 236, 270, 304, 338, 372}) {
        building.addRect(QRectF(QPointF(x - 3, 124), QPointF(x + 17, 130)));
        building.addRect(QRectF(QPointF(x, 130), QPointF(x + 14, 204)));
    }
    // Three steps, each 8 wider on both sides than the one above: 182 to 402, 174 to 410, 166 to
    // 418.
    building.addRect(QRectF(QPointF(182, 204), QPointF(402, 212)));
    building.addRect(QRectF(QPointF(174, 212), QPointF(410, 220)));
    building.addRect(QRectF(QPointF(166, 220), QPointF(418, 228)));
    p.setPen(roundStroke(pick(0xFF8FA9FF, 0xFF9DB4FF, 0.75), 1.4));
    p.drawPath(building);

    QPainterPath inner;
    inner.moveTo(220, 106);
    inner.lineTo(292, 72);
    inner.lineTo(364, 106);
    inner.closeSubpath();
    inner.addEllipse(QPointF(292, 92), 6, 6);
    p.setPen(roundStroke(pick(0xFFB7A5FF, 0xFFC4B5FF, 0.80), 1.2));
    p.drawPath(inner);
    p.restore();
}

void CourthouseArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, size(), m_top);
}

// ---- ScalesArt ----------------------------------------------------------------------------

ScalesArt::ScalesArt(qreal top, QWidget *parent) : QWidget(parent), m_top(top)
{
    setDecorative(this);
}

void ScalesArt::setTop(qreal top)
{
    if (top != m_top) {
        m_top = top;
        update();
    }
}

void ScalesArt::paint(QPainter &p, const QSizeF &size, qreal top)
{
    // Here the scale follows from the width alone, unlike the courthouse, which scales with its
    // height.
    const qreal s = scaleFor(size.width());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    art::paintContours(p, size, white(0.07), {60, 95, 130, 165, 200, 235}, s, top);
    p.translate(originXFor(size.width()), top);
    p.scale(s, s);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundStroke(white(0.16), 1.4));
    p.drawEllipse(QPointF(300, 112), 92, 92);
    p.setPen(roundStroke(white(0.09), 1.1));
    p.drawEllipse(QPointF(300, 112), 124, 124);

    QPainterPath scales;
    scales.addEllipse(QPointF(300, 46), 6, 6);
    scales.moveTo(300, 52);
    scales.lineTo(300, 188);
    scales.moveTo(232, 74);
    scales.lineTo(368, 74);
    // Going back to the beam's end starts a new sub-path, so the two cords of a pan are separate
    // strokes and not one joined outline.
    scales.moveTo(232, 74);
    scales.lineTo(208, 132);
    scales.moveTo(232, 74);
    scales.lineTo(256, 132);
    scales.moveTo(202, 132);
    // The control point at 156 pulls the curve only halfway down, so the pan is deepest at 144.
    // Closing the sub-path draws its straight rim from 262 back to 202.
    scales.quadTo(232, 156, 262, 132);
    scales.closeSubpath();
    scales.moveTo(368, 74);
    scales.lineTo(344, 132);
    scales.moveTo(368, 74);
    scales.lineTo(392, 132);
    scales.moveTo(338, 132);
    scales.quadTo(368, 156, 398, 132);
    scales.closeSubpath();
    scales.addRoundedRect(QRectF(QPointF(276, 188), QPointF(324, 196)), 2, 2);
    scales.addRoundedRect(QRectF(QPointF(264, 196), QPointF(336, 203)), 2, 2);
    p.setPen(roundStroke(white(0.42), 1.4));
    p.drawPath(scales);
    p.restore();
}

void ScalesArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, size(), m_top);
}

// ---- CornerHatch --------------------------------------------------------------------------

CornerHatch::CornerHatch(QWidget *parent) : QWidget(parent)
{
    setDecorative(this);
}

void CornerHatch::paint(QPainter &p, const QSizeF &size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The hatch is 170 wide and hangs from the top right corner, whatever the widget's size.
    p.translate(size.width() - 170, 0);
    QPainterPath clip;
    clip.moveTo(170, 0);
    clip.lineTo(170, 140);
    clip.cubicTo(110, 140, 40, 90, 40, 0);
    clip.closeSubpath();
    // The strokes are drawn well beyond the shape and cut to it here, which gives the curved
    // outline without computing where each stroke ends.
    p.setClipPath(clip);
    QPainterPath lines;
    // Strokes fall 140 over 140 across, so they must begin left of the shape to fill its lower
    // part: the one from x 28 meets the bottom at 168.
    for (qreal x = -140; x < 310; x += 14) {
        lines.moveTo(x, 0);
        lines.lineTo(x + 140, 140);
    }
    p.setPen(roundStroke(white(0.09), 2));
    p.drawPath(lines);
    p.restore();
}

void CornerHatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, size());
}

// ---- DotTexture ---------------------------------------------------------------------------

namespace {
// A size no widget has, so the first request builds the list. Only the last size is kept; the
// counter shows how often the list was rebuilt.
QSizeF g_dotSize(-1, -1);
std::vector<qreal> g_dots;
int g_dotBuilds = 0;
} // namespace

DotTexture::DotTexture(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (child)
        box->addWidget(child);
}

// Gives x and y in turn, row by row: a size of 38 by 20 yields 3, 3, 21, 3. The reference is to
// the shared list, which a call with another size clears and refills, so finish with it before
// asking again.
const std::vector<qreal> &DotTexture::pointsFor(const QSizeF &size)
{
    if (size == g_dotSize)
        return g_dots;
    g_dots.clear();
    for (qreal y = 3; y < size.height(); y += 18)
        for (qreal x = 3; x < size.width(); x += 18) {
            g_dots.push_back(x);
            g_dots.push_back(y);
        }
    g_dotSize = size;
    ++g_dotBuilds;
    return g_dots;
}

int DotTexture::pointBuilds()
{
    return g_dotBuilds;
}

namespace {

// Must equal the step in pointsFor, or the tiles would not continue the grid.
constexpr int kDotStep = 18;

QColor dotColour()
{
    return AdaptiveColor::darkMode ? QColor(255, 255, 255, 13) : QColor(0x14, 0x16, 0x1C, 18);
}

// The dots that show on `size`, one by one, each a round-capped stroke: the grid runs on under
// the edges, so a dot just past one shows the part of it that reaches in.
void paintDots(QPainter &p, const QSizeF &size)
{
    // A dot has a radius of 1.1, so one lying just past the edge still shows. At width 20 the list
    // is asked for 22 and includes the dot at 21, which reaches back to 19.9.
    const std::vector<qreal> &dots = DotTexture::pointsFor(size + QSizeF(2, 2));
    QPen pen(dotColour(), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    QList<QPointF> points;
    points.reserve(qsizetype(dots.size() / 2));
    for (std::size_t i = 0; i + 1 < dots.size(); i += 2)
        points.append(QPointF(dots[i], dots[i + 1]));
    p.drawPoints(points.constData(), int(points.size()));
    p.restore();
}

// A square of the grid, `cells` dots a side, drawn once for the appearance and the pixel ratio
// and laid over the area like tiles: stroked one by one, the dots of one narrow page cost more
// than everything else on it. The square is as many cells as it takes to end on a whole device
// pixel, so that every tile lands where its dots would; none when eight cells do not.
const QPixmap *dotTile(qreal ratio)
{
    struct Tile {
        QPixmap pixmap;
        qreal ratio = 0;
        QRgb colour = 0;
    };
    // One tile is kept. Another pixel ratio, as on a second screen, or another dot colour replaces
    // it.
    static Tile tile;
    const QRgb colour = dotColour().rgba();
    if (tile.ratio == ratio && tile.colour == colour && !tile.pixmap.isNull())
        return &tile.pixmap;
    // At ratio 1.25 one cell is 22.5 pixels and two are 45, so the tile has two cells, a side of
    // 36 and 45 pixels. The tolerance absorbs rounding in the floating point product.
    int cells = 1;
    while (cells <= 8 && std::abs(kDotStep * cells * ratio - std::round(kDotStep * cells * ratio)) > 1e-6)
        ++cells;
    if (cells > 8)
        return nullptr;
    const int side = kDotStep * cells;
    const int pixels = int(std::round(side * ratio));
    QPixmap pixmap(pixels, pixels);
    // Set before the painter is opened, so that the dots are placed in logical units and the
    // pixmap's side counts as `side`.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // (a whole number of cells: the dots past the square's edges would be outside it)
    paintDots(p, QSizeF(side - 2, side - 2));
    p.end();
    tile = {pixmap, ratio, colour};
    return &tile.pixmap;
}

} // namespace

void DotTexture::paint(QPainter &p, const QSizeF &size, const QRect &exposed)
{
    // Limits the work to the part being repainted. It also keeps the coordinates from going
    // negative, which the division by the tile side below relies on to round down.
    const QRect area = exposed.intersected(QRect(QPoint(0, 0), size.toSize()));
    if (area.isEmpty())
        return;
    const QPixmap *tile = p.device() ? dotTile(p.device()->devicePixelRatioF()) : nullptr;
    // Tiles only where the painter is not turned, scaled or moved by a fraction.
    const QTransform &t = p.worldTransform();
    // A tile is fixed to whole positions; under a rotation, a scale or a fractional shift it would
    // be resampled and blur, so the dots are then stroked directly.
    const bool plain = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    p.save();
    // Intersecting keeps a clip the caller has set. It also cuts off what a tile begun left of or
    // above the area would add.
    p.setClipRect(area, Qt::IntersectClip);
    if (!tile || !plain) {
        paintDots(p, size);
    } else {
        // Whole tiles from a multiple of their side, which falls on a whole device pixel.
        const int side = int(std::round(tile->width() / tile->devicePixelRatio()));
        // With a side of 36 and an area starting at 50, tiling starts at 36. The dots thus keep
        // their places whichever part is repainted.
        const QPoint from((area.left() / side) * side, (area.top() / side) * side);
        p.drawTiledPixmap(QRect(from, area.bottomRight()), *tile);
    }
    p.restore();
}

void DotTexture::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    paint(p, size(), e->rect());
}

// ---- BrandMark ----------------------------------------------------------------------------

BrandMark::BrandMark(qreal size, std::optional<bool> dark, QWidget *parent)
    : QWidget(parent), m_size(size), m_dark(dark)
{
    // A fractional size is rounded up so the mark fits: 27.5 gives a widget of 28, while the
    // drawing itself stays 27.5.
    setFixedSize(qCeil(size), qCeil(size));
    setAccessibleName(QStringLiteral("Kovnel"));
}

bool BrandMark::usesDarkVariant() const
{
    // Without a fixed choice the variant follows the current appearance each time it is asked for.
    return m_dark.value_or(AdaptiveColor::darkMode);
}

QSize BrandMark::sizeHint() const
{
    return {qCeil(m_size), qCeil(m_size)};
}

void BrandMark::paint(QPainter &p, const QRectF &box, bool dark)
{
    // The dark variant sits on dark grounds: a blue tile with a white building; the light one
    // an ink tile with a pale blue building.
    const qreal u = box.width() / 56.0;
    // The mark is designed on 56 units and scaled by the box's width alone, so the box should be
    // square; a width of 28 halves everything.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(u, u);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(dark ? 0xFF3F62E6 : 0xFF14161C));
    kit::drawRoundedRect(p, QRectF(0, 0, 56, 56), 15);
    const QColor glyph = QColor::fromRgba(dark ? 0xFFFFFFFF : 0xFF8FA9FF);
    p.setBrush(glyph);
    QPainterPath roof;
    roof.moveTo(12, 22);
    roof.lineTo(28, 12);
    roof.lineTo(44, 22);
    roof.closeSubpath();
    p.drawPath(roof);
    // Three pillars 5 wide, 9.5 apart from left edge to left edge. The middle one spans 25.5 to
    // 30.5, centred on 28 like the roof, the base and the tile.
    for (qreal x : {16.0, 25.5, 35.0})
        kit::drawRoundedRect(p, QRectF(x, 25, 5, 15), 1);
    kit::drawRoundedRect(p, QRectF(11, 41, 34, 4), 1.2);
    p.setBrush(QColor::fromRgba(dark ? 0xFFC4B5FF : 0xFFFFFFFF));
    p.drawEllipse(QPointF(28, 18.5), 1.8, 1.8);
    p.restore();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), usesDarkVariant());
}

} // namespace kovnel

#include "app/widgets/kit_base.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace kovnel::kit {

namespace {

// Places and sizes on whole quarters of a device pixel: whole-pixel boxes, half-pixel outlines,
// the 1.5 px outline of a text box. A box anywhere else is drawn the plain way, so that the
// pictures kept stay few.
bool onQuarters(qreal v)
{
    const qreal q = v * 4;
    return std::isfinite(q) && std::abs(q) < 1e7 && q == std::floor(q);
}

// Length of the straight middle a picture keeps between its corners, in device pixels; a longer
// edge is laid from several copies.
constexpr int strip = 64;

// One axis of a box, in device pixels. The two corner zones reach two pixels past the curves and
// the outline, so that every pixel between them is one of a straight edge or of the inside.
struct Axis {
    int lo = 0;       // the first pixel the box may touch
    int startEnd = 0; // the first pixel past the leading corner
    int endStart = 0; // the first pixel of the trailing corner
    int hi = 0;       // one past the last pixel the box may touch
    bool stretch = false;
    qreal pictureStart = 0;  // where the box starts in its picture
    qreal pictureLength = 0; // how long it is there
    int pictureSize = 0;
    int middle() const { return stretch ? endStart - startEnd : 0; }
};

Axis boxAxis(qreal start, qreal length, qreal radius, qreal reach)
{
    Axis a;
    a.lo = int(std::floor(start - reach)) - 1;
    a.hi = int(std::ceil(start + length + reach)) + 1;
    a.startEnd = int(std::ceil(start + std::max(radius, reach))) + 2;
    a.endStart = int(std::floor(start + length - std::max(radius, reach))) - 2;
    a.stretch = a.endStart >= a.startEnd;
    a.pictureStart = start - a.lo;
    a.pictureLength = a.stretch ? length - a.middle() + strip : length;
    a.pictureSize = a.hi - a.lo - a.middle() + (a.stretch ? strip : 0);
    return a;
}

// A piece of an axis: where it lies on the device, where in the picture, how long; a middle
// piece repeats the picture's straight strip.
struct Piece {
    int at, from, length;
    bool middle;
};

// The pieces of an axis: the corners, each as long as its curve's zone, and the middle between.
int pieces(const Axis &a, std::array<Piece, 3> &out)
{
    if (!a.stretch) {
        out[0] = {a.lo, 0, a.hi - a.lo, false};
        return 1;
    }
    const int lead = a.startEnd - a.lo;
    out[0] = {a.lo, 0, lead, false};
    out[1] = {a.startEnd, lead, a.middle(), true};
    out[2] = {a.endStart, lead + strip, a.hi - a.endStart, false};
    return 3;
}

struct RoundKey {
    quint64 fill = 0;
    quint64 outline = 0;
    qreal penWidth = 0;
    qreal radius = 0;
    qreal ratio = 1;
    qreal x = 0, y = 0, width = 0, height = 0; // the box in its picture, device pixels
    qreal miterLimit = 0;
    int pen = 0; // join, cap, cosmetic, and whether there is a fill and an outline
    bool operator==(const RoundKey &) const = default;
};

size_t qHash(const RoundKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.fill, k.outline, k.penWidth, k.radius, k.ratio, k.x, k.y, k.width, k.height, k.miterLimit, k.pen);
}

// One line of a picture across its straight strip, the same pixel all along the strip: nothing,
// one colour the painter fills exactly as the picture holds it, or anything else.
struct Line {
    enum Kind : quint8 { empty, solid, mixed } kind = mixed;
    QRgb color = 0; // as a QColor takes it, not premultiplied
    bool operator==(const Line &) const = default;
};

// The colour whose plain fill puts `premultiplied` on a clear pixel, if there is one: the fill
// then blends over anything as the picture's pixel does.
std::optional<QRgb> fillingColor(QRgb premultiplied)
{
    if (qAlpha(premultiplied) == 255)
        return premultiplied;
    const QRgb plain = qUnpremultiply(premultiplied);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        p.fillRect(QRectF(0, 0, 1, 1), QColor::fromRgba(plain));
    }
    if (reinterpret_cast<const QRgb *>(probe.constScanLine(0))[0] != premultiplied)
        return std::nullopt;
    return plain;
}

// The lines across a picture's strips: `rows` along the strip between the left and right
// corners (the top and bottom edges), `columns` along the one between the top and bottom ones.
struct Lines {
    std::vector<Line> rows, columns;
};

struct Picture {
    QImage image;
    Lines lines;
};

// The fill and the outline are kept apart: the painter blends the outline over what the fill
// left, and blending the two over each other first would round differently.
struct RoundPictures {
    Picture fill;
    Picture outline;
};

// Each line of `image` (its rows, or its columns), over `length` pixels from `from` along it:
// empty, one colour a plain fill puts down the same, or mixed.
std::vector<Line> linesAcross(const QImage &image, bool rows, int from, int length)
{
    const int count = rows ? image.height() : image.width();
    std::vector<Line> lines(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto at = [&](int k) {
            const int px = rows ? from + k : i, py = rows ? i : from + k;
            return reinterpret_cast<const QRgb *>(image.constScanLine(py))[px];
        };
        const QRgb first = at(0);
        bool same = true;
        for (int k = 1; k < length && same; ++k)
            same = at(k) == first;
        Line &line = lines[size_t(i)];
        if (!same)
            line.kind = Line::mixed;
        else if (first == 0)
            line.kind = Line::empty;
        else if (const auto color = fillingColor(first))
            line = {Line::solid, *color};
    }
    return lines;
}

const RoundPictures &cachedPictures(const RoundKey &key, const Axis &x, const Axis &y, const QPainter &p)
{
    // Painting happens on the GUI thread only; the looks in use are few, and the cache starts
    // over rather than grow without bound.
    static QHash<RoundKey, RoundPictures> cache;
    if (auto it = cache.constFind(key); it != cache.cend())
        return *it;
    if (cache.size() >= 128)
        cache.clear();
    const QRectF box(x.pictureStart / key.ratio, y.pictureStart / key.ratio, x.pictureLength / key.ratio, y.pictureLength / key.ratio);
    auto paint = [&](const QPen &pen, const QBrush &brush) {
        Picture picture;
        QImage &image = picture.image;
        image = QImage(QSize(x.pictureSize, y.pictureSize), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(key.ratio);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.setPen(pen);
            ip.setBrush(brush);
            ip.drawRoundedRect(box, key.radius, key.radius);
        }
        if (x.stretch)
            picture.lines.rows = linesAcross(image, true, x.startEnd - x.lo, strip);
        if (y.stretch)
            picture.lines.columns = linesAcross(image, false, y.startEnd - y.lo, strip);
        return picture;
    };
    RoundPictures pictures;
    if (p.brush().style() != Qt::NoBrush)
        pictures.fill = paint(Qt::NoPen, p.brush());
    if (p.pen().style() != Qt::NoPen)
        pictures.outline = paint(p.pen(), Qt::NoBrush);
    return *cache.insert(key, std::move(pictures));
}

// The pictures blend the way the program's own windows and images do: 32-bit colour, alpha
// premultiplied or none. A mask, an 8-bit image or a 16-bit screen rounds differently.
bool blendsLikePictures(const QPaintDevice &device)
{
    if (device.devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage &>(device).format();
        return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
    }
    if (device.devType() == QInternal::Pixmap) {
        const auto &pixmap = static_cast<const QPixmap &>(device);
        return pixmap.depth() == 32 && !pixmap.isQBitmap();
    }
    return false;
}

bool solid(const QBrush &b)
{
    return b.style() == Qt::SolidPattern;
}


// How a box is laid from pictures; `fits` is false when it has to be drawn the plain way.
struct Plan {
    bool fits = false;
    // An outline Qt draws one device pixel wide, segment by segment (see hairlineCorners).
    bool hairline = false;
    QTransform t;
    qreal ratio = 1;
    Axis x, y;
};

Plan planBox(const QPainter &p, const QRectF &rect, qreal radius)
{
    Plan plan;
    const QPen &pen = p.pen();
    const QBrush &brush = p.brush();
    const bool hasPen = pen.style() != Qt::NoPen;
    const bool hasFill = brush.style() != Qt::NoBrush;
    plan.t = p.deviceTransform();
    const qreal ratio = plan.ratio = plan.t.m11();
    const QPaintEngine *engine = p.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    // Only the raster engine's own pixels are known to come out the same; a clip or an opacity
    // would weigh every blended pixel a second time, and the picture's pixels round differently.
    // A corner a pixel wide is cut into line segments differently from one place to the next
    // (its curve sits at the edge of Qt's flatness test), so its picture would not fit elsewhere.
    if (!device || engine->type() != QPaintEngine::Raster || !blendsLikePictures(*device) || !p.testRenderHint(QPainter::Antialiasing)
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0 || p.hasClipping()
        || plan.t.type() > QTransform::TxScale || plan.t.m22() != ratio || (ratio != 1 && ratio != 2) || (!hasPen && !hasFill)
        || (hasFill && !solid(brush)) || (hasPen && (pen.style() != Qt::SolidLine || !solid(pen.brush()))) || !(radius > 0)
        || 2 * radius > std::min(rect.width(), rect.height()) || radius * ratio < 2 || radius * ratio > 1000 || pen.widthF() > 64)
        return plan;
    const QRectF box(rect.x() * ratio + plan.t.dx(), rect.y() * ratio + plan.t.dy(), rect.width() * ratio, rect.height() * ratio);
    if (!onQuarters(box.x()) || !onQuarters(box.y()) || !onQuarters(box.width()) || !onQuarters(box.height()))
        return plan;
    // Qt's own test for the outlines it draws a pixel wide.
    plan.hairline = hasPen && (pen.isCosmetic() ? pen.widthF() <= 1 : pen.widthF() * ratio <= 1);
    if (hasPen && pen.isCosmetic() && !plan.hairline)
        return plan;
    const qreal reach = !hasPen ? 0 : plan.hairline ? 0.5 : pen.widthF() * ratio / 2;
    plan.x = boxAxis(box.x(), box.width(), radius * ratio, reach);
    plan.y = boxAxis(box.y(), box.height(), radius * ratio, reach);
    // A box reaching off the device has its outline cut where the device ends, which moves the
    // ends of the outline's segments.
    plan.fits = plan.x.lo >= 0 && plan.y.lo >= 0 && plan.x.hi <= device->width() && plan.y.hi <= device->height()
                && plan.x.pictureSize <= 4096 && plan.y.pictureSize <= 4096;
    return plan;
}

// The outline of a box as Qt draws it a pixel wide, without the stretches of straight edge that
// the pictures lay. Qt draws such an outline line by line and blends the pixel where two lines
// meet twice, which a picture blended once cannot repeat; the corners are therefore drawn the
// way Qt draws them: the same points in the same order, each line on its own. A line cut at a
// whole device pixel, without a cap, leaves that pixel to the picture's straight strip.
QPainterPath hairlineCorners(const QRectF &rect, qreal radius, const Plan &plan)
{
    // The figures Qt's rounded rectangle is made of, computed the same way.
    constexpr qreal kappa = 0.5522847498;
    const qreal x1 = rect.left(), x2 = rect.right(), y1 = rect.top(), y2 = rect.bottom();
    const qreal xr = std::min(radius, rect.width() / 2), yr = std::min(radius, rect.height() / 2);
    const auto lx = [&](int device) { return (device - plan.t.dx()) / plan.ratio; };
    const auto ly = [&](int device) { return (device - plan.t.dy()) / plan.ratio; };
    QPainterPath path;
    path.moveTo(x1 + xr, y1);
    if (plan.x.stretch) {
        path.lineTo(lx(plan.x.startEnd), y1);
        path.moveTo(lx(plan.x.endStart), y1);
    }
    path.lineTo(x2 - xr, y1);
    path.cubicTo(x2 - (1 - kappa) * xr, y1, x2, y1 + (1 - kappa) * yr, x2, y1 + yr);
    if (plan.y.stretch) {
        path.lineTo(x2, ly(plan.y.startEnd));
        path.moveTo(x2, ly(plan.y.endStart));
    }
    path.lineTo(x2, y2 - yr);
    path.cubicTo(x2, y2 - (1 - kappa) * yr, x2 - (1 - kappa) * xr, y2, x2 - xr, y2);
    if (plan.x.stretch) {
        path.lineTo(lx(plan.x.endStart), y2);
        path.moveTo(lx(plan.x.startEnd), y2);
    }
    path.lineTo(x1 + xr, y2);
    path.cubicTo(x1 + (1 - kappa) * xr, y2, x1, y2 - (1 - kappa) * yr, x1, y2 - yr);
    if (plan.y.stretch) {
        path.lineTo(x1, ly(plan.y.endStart));
        path.moveTo(x1, ly(plan.y.startEnd));
    }
    path.lineTo(x1, y1 + yr);
    path.cubicTo(x1, y1 + (1 - kappa) * yr, x1 + (1 - kappa) * xr, y1, x1 + xr, y1);
    return path;
}

} // namespace

bool drawsFromPictures(const QPainter &p, const QRectF &rect, qreal radius)
{
    return planBox(p, rect, radius).fits;
}

void drawRoundedRect(QPainter &p, const QRectF &rect, qreal radius)
{
    const Plan plan = planBox(p, rect, radius);
    if (!plan.fits) {
        p.drawRoundedRect(rect, radius, radius);
        return;
    }
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    const bool hasPen = pen.style() != Qt::NoPen;
    const bool hasFill = brush.style() != Qt::NoBrush;
    const Axis &x = plan.x;
    const Axis &y = plan.y;
    const QTransform &t = plan.t;
    const qreal ratio = plan.ratio;
    RoundKey key;
    key.fill = hasFill ? brush.color().rgba64() : 0;
    key.outline = hasPen ? pen.color().rgba64() : 0;
    key.penWidth = hasPen ? pen.widthF() : 0;
    key.radius = radius;
    key.ratio = ratio;
    key.x = x.pictureStart;
    key.y = y.pictureStart;
    key.width = x.pictureLength;
    key.height = y.pictureLength;
    key.miterLimit = hasPen ? pen.miterLimit() : 0;
    // The flags take the low bits, Qt's cap and join values the ones above.
    key.pen = (hasFill ? 1 : 0) | (hasPen ? 2 | (pen.isCosmetic() ? 4 : 0) | int(pen.capStyle()) | int(pen.joinStyle()) : 0);
    const RoundPictures &pictures = cachedPictures(key, x, y, p);

    const auto logicalX = [&](int device) { return (device - t.dx()) / ratio; };
    const auto logicalY = [&](int device) { return (device - t.dy()) / ratio; };
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Lays one piece of a picture, the straight strip repeated along a middle. (Stretching the
    // strip instead takes Qt's scaling path, several times slower than these plain copies.)
    const auto lay = [&](const QImage &image, const Piece &column, const Piece &row) {
        for (int across = 0; across < column.length; across += strip) {
            const int w = column.middle ? std::min(strip, column.length - across) : column.length;
            for (int down = 0; down < row.length; down += strip) {
                const int h = row.middle ? std::min(strip, row.length - down) : row.length;
                p.drawImage(QPointF(logicalX(column.at + across), logicalY(row.at + down)), image, QRectF(column.from, row.from, w, h));
                if (!row.middle)
                    break;
            }
            if (!column.middle)
                break;
        }
    };
    // A plain colour on whole device pixels, as the picture holds it there.
    const auto fill = [&](int left, int top, int width, int height, const QColor &color) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(logicalX(left), logicalY(top), width / ratio, height / ratio), color);
        p.setRenderHint(QPainter::Antialiasing, true);
    };
    // A straight edge, line by line across it: an empty line is left out, a line of one colour
    // filled along the whole edge at once, and only the others are laid from the picture.
    // Blending nothing leaves a pixel as it was, and a fill blends as the picture's pixel does.
    const auto layEdge = [&](const Picture &picture, const Piece &column, const Piece &row) {
        const bool horizontal = column.middle;
        const Piece &across = horizontal ? row : column;
        const std::vector<Line> &lines = horizontal ? picture.lines.rows : picture.lines.columns;
        if (lines.size() < size_t(across.from + across.length)) {
            lay(picture.image, column, row);
            return;
        }
        for (int i = 0; i < across.length;) {
            const Line &line = lines[size_t(across.from + i)];
            int j = i + 1;
            while (j < across.length && (line.kind == Line::mixed ? lines[size_t(across.from + j)].kind == Line::mixed
                                                                   : lines[size_t(across.from + j)] == line))
                ++j;
            const Piece part{across.at + i, across.from + i, j - i, false};
            if (line.kind == Line::solid) {
                const QColor color = QColor::fromRgba(line.color);
                if (horizontal)
                    fill(column.at, part.at, column.length, part.length, color);
                else
                    fill(part.at, row.at, part.length, row.length, color);
            } else if (line.kind == Line::mixed) {
                if (horizontal)
                    lay(picture.image, column, part);
                else
                    lay(picture.image, part, row);
            }
            i = j;
        }
    };
    for (const Picture *picture : {&pictures.fill, &pictures.outline}) {
        if (picture->image.isNull())
            continue;
        const bool hairline = picture == &pictures.outline && plan.hairline;
        // The corners end where their curves do; the straight edges between are laid line by line.
        std::array<Piece, 3> columns, rows;
        const int columnCount = pieces(x, columns);
        const int rowCount = pieces(y, rows);
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columnCount; ++c) {
                const Piece &column = columns[c];
                const Piece &row = rows[r];
                // A hairline's corners are drawn apart (below).
                if (hairline && !row.middle && !column.middle)
                    continue;
                if (column.length <= 0 || row.length <= 0)
                    continue;
                if (row.middle && column.middle) {
                    // The inside: the fill's colour on every pixel, the outline nowhere.
                    if (picture == &pictures.fill)
                        fill(column.at, row.at, column.length, row.length, brush.color());
                    continue;
                }
                if (row.middle || column.middle)
                    layEdge(*picture, column, row);
                else
                    lay(picture->image, column, row);
            }
        }
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (plan.hairline) {
        const QPen was = pen;
        QPen flat = pen;
        flat.setCapStyle(Qt::FlatCap);
        p.setPen(flat);
        p.setBrush(Qt::NoBrush);
        p.drawPath(hairlineCorners(rect, radius, plan));
        p.setPen(was);
        p.setBrush(brush);
    }
}

} // namespace kovnel::kit

/*
 * Holds kit::drawRoundedRect to the exact pixels of QPainter::drawRoundedRect. Each case is
 * painted twice over copies of the same patterned backdrop with the same painter setup, once by
 * each function, and the two images must be equal. kit::drawsFromPictures is asked on the same
 * painter just before drawing, because a correct image alone does not tell whether the kept
 * pictures or the plain call produced it. The first and third tests require the pictures, the
 * second requires the plain way.
 */
#include "app/widgets/kit_base.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QLinearGradient>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace kovnel;

namespace {

// Something under the box that every blended pixel shows through: colours and, on an image with
// an alpha channel, coverage that change from pixel to pixel.
QImage backdrop(QSize size, QImage::Format format)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Pixels go straight into the scan lines, so the format has to be 32 bits wide and the
            // colours have to be premultiplied here. At 10, 20 alpha is 70 + 60 = 130 and green is
            // 220, stored as 112. With alpha 255 the colour stays as it is.
            const int alpha = format == QImage::Format_RGB32 ? 255 : (x * 7 + y * 3) % 256;
            line[x] = qPremultiply(qRgba((x * 5) % 256, (y * 11) % 256, (x + y) % 256, alpha));
        }
    }
    return image;
}

// Paints over a copy of `under`, on an image or (`onPixmap`) on a pixmap made from it.
QImage paintOver(const QImage &under, qreal ratio, const std::function<void(QPainter &)> &setUp, const std::function<void(QPainter &)> &draw,
                 bool onPixmap = false)
{
    // The copy detaches when it is changed, so `under` stays the same for the second painting. The
    // ratio is set before the pixmap is made, which takes it over.
    QImage image = under;
    image.setDevicePixelRatio(ratio);
    QPixmap pixmap;
    if (onPixmap)
        pixmap = QPixmap::fromImage(image);
    {
        // begin() is called separately because the target is chosen at run time, and the block
        // ends the painter before the pixmap is read back.
        QPainter p;
        if (onPixmap)
            p.begin(&pixmap);
        else
            p.begin(&image);
        // Set before `setUp` so that a case can switch it off again.
        p.setRenderHint(QPainter::Antialiasing);
        setUp(p);
        draw(p);
    }
    return onPixmap ? pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : image;
}

// The largest difference of any channel of any pixel, and where it first is.
struct Difference {
    int worst = 0;
    std::string where = "nowhere";
};

// Reads both images as 32-bit pixels over the size of `a`, so the two have to match in size. The
// strict comparison below keeps the first of several equally bad pixels. The tests call it just
// for the message of a failed check, where the first hex value is what was drawn and the second
// what Qt gives.
Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = la[x], pb = lb[x];
            const int worst = std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)), std::abs(qBlue(pa) - qBlue(pb)),
                                        std::abs(qAlpha(pa) - qAlpha(pb))});
            if (worst > d.worst) {
                d.worst = worst;
                d.where = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + QString::number(pa, 16).toStdString() + " instead of "
                          + QString::number(pb, 16).toStdString();
            }
        }
    }
    return d;
}

struct BoxLook {
    const char *name;
    std::optional<QColor> fill;
    std::optional<QPen> pen;
};

// Both are set even when absent, since a new painter starts with a black one-pixel pen that would
// outline a box meant to have a fill alone.
void applyLook(QPainter &p, const BoxLook &look)
{
    p.setBrush(look.fill ? QBrush(*look.fill) : QBrush(Qt::NoBrush));
    p.setPen(look.pen ? *look.pen : QPen(Qt::NoPen));
}

} // namespace

TEST(RoundedBox, SamePixelsAsThePlainRoundedRect)
{
    struct Box {
        const char *name;
        QRectF rect;
        qreal radius;
    };
    // Each radius is at most half the shorter side and each rect lies on quarter pixels, the range
    // in which the pictures are expected. The pill is at the limit: 2 · 16.5 = 33, its height.
    const Box boxes[] = {
        {"wide card", {2, 1, 600, 180}, 20},
        {"card of another size", {2, 1, 420, 96}, 20},
        {"outline half a pixel in", {2.5, 1.5, 599, 179}, 19.5},
        {"panel", {0.5, 0.5, 379, 519}, 14},
        {"pill chip, corners meet", {0.5, 0.5, 151, 33}, 16.5},
        {"round button", {3, 3, 34, 34}, 17},
        {"small tag", {4, 4, 40, 18}, 6},
        {"narrower than its corners", {2, 2, 30, 90}, 12},
        {"text box with a thicker outline", {0.75, 0.75, 298.5, 46.5}, 16},
        {"fractional size and radius", {2, 1, 250.5, 100}, 10.5},
        {"quarter-pixel place", {2.25, 1.75, 120, 60}, 9},
        {"thin bar, small radius", {25.5, 25, 5, 15}, 2},
        {"low bar, corners meet", {11, 41, 34, 4}, 2},
    };
    const BoxLook looks[] = {
        {"opaque fill", QColor(236, 240, 252), std::nullopt},
        {"faint fill", QColor(255, 255, 255, 14), std::nullopt},
        {"translucent fill", QColor(20, 30, 200, 120), std::nullopt},
        {"outline", std::nullopt, QPen(QColor(216, 220, 230), 1)},
        {"translucent outline", std::nullopt, QPen(QColor(255, 255, 255, 60), 1)},
        {"fill and outline", QColor(250, 250, 252), QPen(QColor(216, 220, 230), 1)},
        {"translucent fill and outline", QColor(255, 255, 255, 14), QPen(QColor(255, 255, 255, 60), 1)},
        {"fill and a 1.5 px outline", QColor(255, 255, 255), QPen(QColor(40, 90, 220), 1.5)},
    };
    // The third kind of place is a pixmap, as a widget's grab paints on.
    for (const int kind : {0, 1, 2}) {
        const QImage::Format format = kind == 1 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        const bool onPixmap = kind == 2;
        for (const qreal ratio : {1.0, 2.0}) {
            for (const QPointF shift : {QPointF(4, 3), QPointF(13, 27), QPointF(6.5, 3.5)}) {
                for (const Box &box : boxes) {
                    // Leaves more than 8 px to the right of and below the shifted box, because a
                    // box reaching off the image is drawn the plain way. The wide card at shift 4,
                    // 3 ends at 606, 184 and gets 615 by 193.
                    const QSize logical(int(box.rect.right() + shift.x()) + 9, int(box.rect.bottom() + shift.y()) + 9);
                    const QImage under = backdrop(logical * int(ratio), format);
                    for (const BoxLook &look : looks) {
                        SCOPED_TRACE(std::string(box.name) + ", " + look.name + ", ratio " + std::to_string(ratio) + ", shift "
                                     + std::to_string(shift.x()) + (kind == 1 ? ", opaque image" : onPixmap ? ", pixmap" : ""));
                        const auto setUp = [&](QPainter &p) {
                            p.translate(shift);
                            applyLook(p, look);
                        };
                        bool fromPictures = false;
                        const QImage drawn = paintOver(under, ratio, setUp, [&](QPainter &p) {
                            // Asked with pen, brush and transform in place, since the answer
                            // depends on them.
                            fromPictures = kit::drawsFromPictures(p, box.rect, box.radius);
                            kit::drawRoundedRect(p, box.rect, box.radius);
                        }, onPixmap);
                        const QImage expected = paintOver(
                            under, ratio, setUp, [&](QPainter &p) { p.drawRoundedRect(box.rect, box.radius, box.radius); }, onPixmap);
                        EXPECT_TRUE(fromPictures);
                        EXPECT_TRUE(drawn == expected) << difference(drawn, expected).where;
                    }
                }
            }
        }
    }
}

// Painters the pictures cannot stand in for: the box comes out as the plain call draws it.
TEST(RoundedBox, DrawsThePlainWayWhereThePicturesWouldDiffer)
{
    const QRectF card(6, 6, 200, 90);
    QLinearGradient gradient(0, 0, 0, 100);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(200, 210, 240));
    QPen dashed(QColor(40, 90, 220), 1, Qt::DashLine);
    struct Case {
        const char *name;
        QRectF rect;
        qreal radius;
        std::function<void(QPainter &)> setUp;
    };
    // Two of the limits in numbers: half of the 90 px height is 45, so a radius of 50 is past it,
    // and 6.1 is no multiple of a quarter. `dashed` and `gradient` are captured by reference and
    // live as long as the table.
    const Case cases[] = {
        {"turned", card, 14, [](QPainter &p) { p.rotate(3); }},
        {"scaled by one and a half", card, 14, [](QPainter &p) { p.scale(1.5, 1.5); }},
        {"under an opacity", card, 14, [](QPainter &p) { p.setOpacity(0.6); }},
        {"clipped", card, 14, [](QPainter &p) { p.setClipRect(QRectF(10.5, 10, 120, 60)); }},
        {"dashed outline", card, 14, [&](QPainter &p) { p.setPen(dashed); }},
        {"gradient fill", card, 14, [&](QPainter &p) { p.setBrush(gradient); }},
        {"radius past half the height", card, 50, [](QPainter &) {}},
        {"reaching off the image", QRectF(-10, 6, 200, 90), 14, [](QPainter &) {}},
        {"corners a pixel wide", QRectF(25.5, 25, 5, 15), 1, [](QPainter &) {}},
        {"off the quarter-pixel grid", QRectF(6.1, 6, 200, 90), 14, [](QPainter &) {}},
        {"without antialiasing", card, 14, [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing, false); }},
    };
    const QImage under = backdrop({240, 150}, QImage::Format_ARGB32_Premultiplied);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto setUp = [&](QPainter &p) {
            // The common look goes first so that a case's own pen or brush replaces it.
            p.setPen(QPen(QColor(216, 220, 230), 1));
            p.setBrush(QColor(255, 255, 255, 200));
            c.setUp(p);
        };
        // Starts as the wrong answer, so the check passes only if the call itself returned false.
        bool fromPictures = true;
        const QImage drawn = paintOver(under, 1, setUp, [&](QPainter &p) {
            fromPictures = kit::drawsFromPictures(p, c.rect, c.radius);
            kit::drawRoundedRect(p, c.rect, c.radius);
        });
        const QImage expected = paintOver(under, 1, setUp, [&](QPainter &p) { p.drawRoundedRect(c.rect, c.radius, c.radius); });
        EXPECT_FALSE(fromPictures);
        EXPECT_TRUE(drawn == expected) << difference(drawn, expected).where;
    }
}

// The pictures are drawn once, at one place, and laid wherever a box of the same look sits:
// corners along a long row, at whole and half pixels, come out as Qt draws them there.
TEST(RoundedBox, SameCornersAllAlongAWideWindow)
{
    const QImage under = backdrop({3000, 64}, QImage::Format_RGB32);
    const BoxLook looks[] = {
        {"fill and outline", QColor(250, 250, 252), QPen(QColor(216, 220, 230), 1)},
        {"translucent fill", QColor(20, 30, 200, 120), std::nullopt},
    };
    for (const qreal radius : {2.0, 6.0, 9.0, 12.0, 14.0, 16.5, 20.0}) {
        for (const BoxLook &look : looks) {
            for (int i = 0; i < 40; ++i) {
                // The steps of 73.5 and 0.5 make x and y both whole for even i and both half for
                // odd i: 3, 4 and then 76.5, 4.5. The last box ends at 2929.5, inside the 3000 px
                // backdrop, as the pictures need.
                const QRectF box(3 + i * 73.5, 4 + (i % 4) * 0.5, 60, 52);
                SCOPED_TRACE(std::string(look.name) + ", radius " + std::to_string(radius) + ", x " + std::to_string(box.x()));
                const auto setUp = [&](QPainter &p) { applyLook(p, look); };
                bool fromPictures = false;
                const QImage drawn = paintOver(under, 1, setUp, [&](QPainter &p) {
                    fromPictures = kit::drawsFromPictures(p, box, radius);
                    kit::drawRoundedRect(p, box, radius);
                });
                const QImage expected = paintOver(under, 1, setUp, [&](QPainter &p) { p.drawRoundedRect(box, radius, radius); });
                // Stops at the first mismatch, as one wrong picture could otherwise fail at many
                // of the 560 boxes.
                ASSERT_TRUE(fromPictures);
                ASSERT_TRUE(drawn == expected) << difference(drawn, expected).where;
            }
        }
    }
}

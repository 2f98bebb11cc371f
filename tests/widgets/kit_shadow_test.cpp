/*
 * Compares kit::paintSoftShadow with a reference that paints the shadow ring by ring on white,
 * allowing a difference of one step per channel in the light appearance. Each light case is drawn
 * bare and then under an opaque card, which the shadow function is told about and which is painted
 * after it in both images. The appearance flag is shared by the whole process, so the tests set it
 * themselves.
 */
#include "app/core/ui/adaptive_color.h"
#include "app/widgets/kit_base.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kovnel;

namespace {

// The shadow as cards have always had it: three widening rounded rings one pixel down.
void paintReference(QPainter &p, const QRectF &surface, qreal radius)
{
    const QColor base = QColor::fromRgba(FixedColors::softShadow);
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        QColor c = base;
        // From the outside in, i = 3, 2, 1 grows the surface by 1.5, 1 and 0.5 px with 1/4, 2/4
        // and 3/4 of the base alpha. The rings overlap, so the shadow builds up towards the
        // surface.
        c.setAlphaF(base.alphaF() * (4 - i) / 4.0);
        const qreal grow = i * 0.5;
        p.setBrush(c);
        p.drawRoundedRect(surface.translated(0, 1).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

template <typename Paint>
QImage render(QSize size, qreal ratio, QPointF shift, Paint paint)
{
    QImage image(size * int(ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(shift);
    paint(p);
    return image;
}

// The largest difference of any channel of any pixel, and how many pixels the shadow darkened.
std::pair<int, int> compare(const QImage &a, const QImage &b)
{
    int worst = 0, shaded = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                              std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
            // Counted in `b`, the reference, against the white that render fills in; a card
            // painted on top counts too.
            shaded += pb != qRgb(255, 255, 255);
        }
    }
    return {worst, shaded};
}

} // namespace

TEST(SoftShadow, DrawsTheRingsPictureForEveryShapeScaleAndPlace)
{
    AdaptiveColor::darkMode = false;
    struct Case {
        const char *name;
        QRectF surface;
        qreal radius;
        qreal ratio;
        QPointF shift;
    };
    const Case cases[] = {
        {"wide card", {2, 1, 600, 180}, 20, 1, {}},
        {"card at twice the pixels", {2, 1, 300, 120}, 20, 2, {}},
        {"pill tab, corners meet", {0, 0, 160, 40}, 20, 1, {}},
        {"narrower than its corners", {2, 1, 30, 90}, 20, 1, {}},
        {"short and wide", {2, 1, 400, 12}, 8, 1, {}},
        {"square corners", {2, 1, 120, 60}, 0, 1, {}},
        {"fractional radius", {2, 1, 200, 70}, 10.5, 1, {}},
        {"moved by the painter", {2, 1, 250, 100}, 18, 1, {13, 27}},
        {"half-pixel place", {2.5, 1.5, 250, 100}, 18, 1, {}},
        {"half-pixel size", {2, 1, 250.5, 100}, 12, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = (c.surface.size() + QSizeF(40, 40)).toSize() + QSize(int(c.shift.x()), int(c.shift.y()));
        // Drawn twice: the second time comes from what the first one kept. Then under a card's
        // opaque fill, which may leave out what the fill covers: a fill of the whole surface, and
        // one inset by half a pixel (under an outline) that lets the edge pixels through.
        for (int round = 0; round < 6; ++round) {
            // Rounds 0 and 1 have no card, 2 and 3 have one over the whole surface, 4 and 5 have
            // one inset by 0.5.
            const bool opaque = round >= 2;
            const qreal inset = round >= 4 ? 0.5 : 0;
            const auto card = [&](QPainter &p) {
                if (!opaque)
                    return;
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(236, 240, 252));
                // For square corners the inset makes the radius -0.5, which Qt draws as a plain
                // rect.
                p.drawRoundedRect(c.surface.adjusted(inset, inset, -inset, -inset), c.radius - inset, c.radius - inset);
            };
            const QImage drawn = render(size, c.ratio, c.shift, [&](QPainter &p) {
                kit::paintSoftShadow(p, c.surface, c.radius, opaque);
                card(p);
            });
            const QImage expected = render(size, c.ratio, c.shift, [&](QPainter &p) {
                paintReference(p, c.surface, c.radius);
                card(p);
            });
            const auto [worst, shaded] = compare(drawn, expected);
            EXPECT_LE(worst, 1) << "round " << round;
            // Keeps two blank images from passing as equal: the wide card must change more than
            // 600 + 180 = 780 pixels.
            EXPECT_GT(shaded, int(c.surface.width() + c.surface.height())) << "round " << round;
        }
    }
}

TEST(SoftShadow, DarkAppearanceHasNone)
{
    // The background stays white in this appearance too, so any shadow at all would differ from
    // the blank image. The flag goes back to light right after painting, for the tests that run
    // later.
    AdaptiveColor::darkMode = true;
    const QImage drawn = render({200, 100}, 1, {}, [](QPainter &p) { kit::paintSoftShadow(p, {4, 4, 150, 60}, 20); });
    AdaptiveColor::darkMode = false;
    QImage blank({200, 100}, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(drawn, blank);
}

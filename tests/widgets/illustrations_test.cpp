/*
 * Paints the illustrations on transparent images and checks which pixels get ink and where a
 * drawing lands, and asks the widgets what they tell a screen reader. The dot grid is also
 * compared pixel by pixel with a reference that draws one dot after another. Light or dark
 * appearance is a flag shared by the whole process, so a test that turns it on has to turn it off
 * again before it ends.
 */
#include "app/core/ui/adaptive_color.h"
#include "app/widgets/illustrations.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kovnel;

namespace {

// Any alpha above zero counts, however faint, so the result means ink only on an image that was
// transparent before painting.
int inkedPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

template<typename Paint>
QImage render(QSize size, Paint paint)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p);
    return img;
}

TEST(Illustrations, CourthouseNoTallerThanItsInsetDrawsNothing)
{
    // An inset equal to the height leaves 120 - 120 = 0 px of room, and one past it makes the room
    // negative.
    for (qreal top : {120.0, 150.0}) {
        SCOPED_TRACE(top);
        const QImage img = render({390, 120}, [&](QPainter &p) { CourthouseArt::paint(p, QSizeF(390, 120), top); });
        EXPECT_EQ(inkedPixels(img), 0);
    }
    const QImage drawn = render({390, 300}, [](QPainter &p) { CourthouseArt::paint(p, QSizeF(390, 300), 20); });
    EXPECT_GT(inkedPixels(drawn), 1000);
    // Below the inset only: the band above `top` stays empty apart from the contour lines'
    // control overshoot, which never reaches the first rows.
    const QImage band = drawn.copy(0, 0, 390, 10);
    EXPECT_EQ(inkedPixels(band), 0);
}

TEST(Illustrations, DrawingsAreHiddenFromScreenReadersButTheMarkIsNot)
{
    // Shown, so that "invisible" can only come from the decoration mark.
    QWidget host;
    auto *courthouseWidget = new CourthouseArt(10, &host);
    auto *scalesWidget = new ScalesArt(0, &host);
    auto *markWidget = new BrandMark(40, true, &host);
    host.show();
    CourthouseArt &courthouse = *courthouseWidget;
    ScalesArt &scales = *scalesWidget;
    for (QWidget *w : std::initializer_list<QWidget *>{&courthouse, &scales}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->state().invisible);
        EXPECT_TRUE(a->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    }
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(markWidget);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->state().invisible);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Kovnel"));
}

TEST(Illustrations, ScalesKeepToTheRightEdgeAndStopGrowingAtOneAndAQuarter)
{
    // The scale is the width over 390, capped at 1.25, since 600 / 390 would be about 1.54. The
    // origin is what the scaled design leaves free on the left: 600 - 390 · 1.25 = 112.5, and 0 at
    // a width of 390.
    EXPECT_DOUBLE_EQ(ScalesArt::scaleFor(600), 1.25);
    EXPECT_DOUBLE_EQ(ScalesArt::originXFor(600), 112.5);
    EXPECT_DOUBLE_EQ(ScalesArt::scaleFor(390), 1.0);
    EXPECT_DOUBLE_EQ(ScalesArt::originXFor(390), 0.0);
    EXPECT_DOUBLE_EQ(ScalesArt::scaleFor(195), 0.5);
    // On 600 wide the emblem's leftmost point (x 202 of the design) lands at 112.5 + 202·1.25.
    const QImage img = render({600, 320}, [](QPainter &p) { ScalesArt::paint(p, QSizeF(600, 320), 0); });
    const int panLeft = qRound(112.5 + 202 * 1.25);
    const int y = qRound(132 * 1.25);
    int firstInked = -1;
    // Alpha up to 60 is passed over so that a faint edge pixel is not taken for the start. If
    // nothing is found, -1 stays and the comparison fails.
    for (int x = 300; x < 600 && firstInked < 0; ++x)
        if (qAlpha(img.pixel(x, y)) > 60)
            firstInked = x;
    EXPECT_NEAR(firstInked, panLeft, 3);
}

TEST(Illustrations, DotGridIsRebuiltOnlyWhenTheSizeChanges)
{
    const auto &small = DotTexture::pointsFor(QSizeF(40, 22));
    // x = 3, 21, 39 and y = 3, 21: six dots, row by row, x fastest
    const std::vector<qreal> expected{3, 3, 21, 3, 39, 3, 3, 21, 21, 21, 39, 21};
    EXPECT_EQ(small, expected);
    const int builds = DotTexture::pointBuilds();
    DotTexture::pointsFor(QSizeF(40, 22));
    EXPECT_EQ(DotTexture::pointBuilds(), builds);
    // Going back and forth between two sizes costs a build each time, three in all, so just the
    // last size is kept; keeping both would cost one. Asking for 100 by 100 once more adds none.
    DotTexture::pointsFor(QSizeF(100, 100));
    DotTexture::pointsFor(QSizeF(40, 22));
    DotTexture::pointsFor(QSizeF(100, 100));
    EXPECT_EQ(DotTexture::pointBuilds(), builds + 3);
    DotTexture::pointsFor(QSizeF(100, 100));
    EXPECT_EQ(DotTexture::pointBuilds(), builds + 3);
}

// The grid as drawn dot by dot on a transparent picture of `size` at `ratio`: every 18 px from
// 3, 3, a round dot 2.2 wide, the ones just past an edge showing the part that reaches in.
QImage dotsOneByOne(QSize size, qreal ratio, bool dark)
{
    QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(dark ? QColor(255, 255, 255, 13) : QColor(0x14, 0x16, 0x1C, 18), 2.2);
    // A round cap turns a point into a disc; the default cap would give a square.
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The bound goes 2 past the edge because a dot's radius is 1.1, so one centred 1 px outside
    // still shows. For 95 by 61 this gives x = 3 to 93 and y = 3 to 57, 24 dots.
    for (int y = 3; y < size.height() + 2; y += 18)
        for (int x = 3; x < size.width() + 2; x += 18)
            p.drawPoint(QPointF(x, y));
    return img;
}

TEST(Illustrations, DotGridPaintsEveryDotWhereItsStrokeWouldInBothAppearances)
{
    const QSize size(95, 61);
    // (the part's edges fall on whole device pixels at every ratio)
    const QRect part(36, 24, 44, 28);
    for (const qreal ratio : {1.0, 2.0, 1.25})
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << (dark ? " dark" : " light"));
            AdaptiveColor::darkMode = dark;
            const QImage expected = dotsOneByOne(size, ratio, dark);
            QImage whole(size * ratio, QImage::Format_ARGB32_Premultiplied);
            whole.setDevicePixelRatio(ratio);
            whole.fill(Qt::transparent);
            QImage exposed = whole;
            {
                // The block ends both painters before their images are read.
                QPainter p(&whole);
                DotTexture::paint(p, size, QRect(QPoint(0, 0), size));
                QPainter q(&exposed);
                DotTexture::paint(q, size, part);
            }
            EXPECT_EQ(whole, expected);
            // A part repainted: its dots and nothing around them.
            const QRect device(part.topLeft() * ratio, part.size() * ratio);
            EXPECT_EQ(exposed.copy(device), expected.copy(device));
            QImage outside = exposed;
            {
                QPainter p(&outside);
                // Source mode writes the transparent colour over the part, where the default mode
                // would blend it in and change nothing. Any ink that remains lies outside the
                // part.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(part, Qt::transparent);
            }
            EXPECT_EQ(inkedPixels(outside), 0);
        }
    AdaptiveColor::darkMode = false;
}

TEST(Illustrations, BrandMarkFollowsTheAppearanceUnlessTold)
{
    AdaptiveColor::darkMode = false;
    BrandMark following(30);
    BrandMark alwaysDark(56, true);
    EXPECT_FALSE(following.usesDarkVariant());
    EXPECT_TRUE(alwaysDark.usesDarkVariant());
    EXPECT_EQ(following.accessibleName(), QStringLiteral("Kovnel"));
    // The flag changes after the marks were built, so the first one has to read it when asked
    // rather than keep what its constructor saw.
    AdaptiveColor::darkMode = true;
    EXPECT_TRUE(following.usesDarkVariant());
    EXPECT_FALSE(BrandMark(30, false).usesDarkVariant());
    AdaptiveColor::darkMode = false;
    const QImage light = following.grab().toImage();
    const QImage dark = alwaysDark.grab().toImage().scaled(light.size());
    EXPECT_NE(light.pixel(light.width() / 2, 3), dark.pixel(dark.width() / 2, 3));
}

} // namespace

#include "app/features/ogretici/ogretici_geometri.h"
#include "tests/support/printers.h"

#include <QLineF>
#include <gtest/gtest.h>

using namespace kovnel;

TEST(OgreticiGeometri, CardPlacement)
{
    const QSizeF katman(1200, 800);
    const QSizeF kart(380, 240);
    struct Case {
        const char *name;
        std::optional<QRectF> delik;
        qreal solBosluk;
        QPointF yer;
    };
    const Case cases[] = {
        {"no hole: centred", std::nullopt, 272, {410, 280}},
        // a sidebar row near the top: beside it, although there is room below
        {"sidebar target", QRectF(14, 100, 259, 40), 272, {273 + 48, 16}},
        {"sidebar target low down", QRectF(14, 700, 259, 40), 272, {273 + 48, 800 - 240 - 16}},
        // the same rectangle without the sidebar layout: below
        {"narrow layout: below", QRectF(14, 100, 259, 40), 0, {16, 188}},
        {"right edge past the sidebar: below", QRectF(14, 100, 261, 40), 272, {16, 188}},
        {"below, centred on the hole", QRectF(500, 100, 200, 40), 272, {410, 188}},
        {"above", QRectF(500, 600, 200, 40), 272, {410, 600 - 48 - 240}},
        {"left", QRectF(700, 100, 400, 650), 272, {700 - 48 - 380, 16 + (425 - 120 - 16)}},
        {"right", QRectF(100, 100, 400, 650), 272, {548, 16 + (425 - 120 - 16)}},
        // no side fits: the larger of below and above, clamped to the window
        {"fallback below", QRectF(100, 200, 1000, 300), 0, {410, 800 - 240 - 16}},
        {"fallback above", QRectF(100, 240, 1000, 500), 0, {410, 16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF r = kartYerlesimi(katman, kart, c.delik, c.solBosluk);
        EXPECT_EQ(r.topLeft(), c.yer);
        EXPECT_EQ(r.size(), kart);
    }
}

TEST(OgreticiGeometri, CardWidthAndLimits)
{
    EXPECT_EQ(kartEnFazlaGenisligi(1200), 380);
    EXPECT_EQ(kartEnFazlaGenisligi(412), 380);
    EXPECT_EQ(kartEnFazlaGenisligi(411), 379);
    EXPECT_EQ(kartEnFazlaGenisligi(360), 328);
    EXPECT_EQ(kartSiniri(QSizeF(360, 640), 328), QSizeF(328, 608));
    EXPECT_EQ(kartSiniri(QSizeF(20, 20), -12), QSizeF(0, 0));
}

TEST(OgreticiGeometri, Arrow)
{
    const QRectF delik(500, 300, 100, 40); // centre (550, 320)
    struct Case {
        const char *name;
        QRectF kart;
        std::optional<QPointF> bas, son;
    };
    const Case cases[] = {
        {"card right of the hole", QRectF(700, 250, 300, 200), QPointF(700, 320), QPointF(604, 320)},
        {"card left, start clamped 20 into the card", QRectF(100, 400, 300, 200), QPointF(400, 420), QPointF(496, 320)},
        {"card below, start clamped 20 into the card", QRectF(560, 420, 200, 150), QPointF(580, 420), QPointF(550, 344)},
        {"card above", QRectF(520, 50, 300, 200), QPointF(550, 250), QPointF(550, 296)},
        {"card overlapping the hole", QRectF(550, 310, 300, 200), std::nullopt, std::nullopt},
        // right of the hole but the arrow would be 4 long
        {"too short", QRectF(608, 300, 300, 40), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto ok = ogreticiOku(c.kart, delik);
        ASSERT_EQ(ok.has_value(), c.bas.has_value());
        if (!ok)
            continue;
        EXPECT_EQ(ok->bas, *c.bas);
        EXPECT_EQ(ok->son, *c.son);
        // the control point bends the curve sideways by min(0.22 d, 26)
        const qreal d = QLineF(ok->bas, ok->son).length();
        const QPointF orta = (ok->bas + ok->son) / 2;
        EXPECT_NEAR(QLineF(orta, ok->kontrol).length(), std::min(0.22 * d, 26.0), 1e-9);
    }
    // which side: along (-dy, dx) of the travel from start to end; leftwards here, so upwards
    const auto ok = ogreticiOku(QRectF(700, 250, 300, 200), delik);
    EXPECT_EQ(ok->kontrol, QPointF(652, 320 - 0.22 * 96));
}

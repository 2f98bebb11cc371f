#include "app/widgets/ogretici_hedefi.h"
#include "tests/support/printers.h"
#include "tests/support/run_task.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A shown 400 x 300 window; children are placed by hand so that their rectangles are known.
class TargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        window->show();
    }
    QWidget *kutu(QRect where, const QString &anahtar, bool shown = true)
    {
        auto *w = new QLabel(window.get());
        w->setGeometry(where);
        OgreticiHedefi::isaretle(w, anahtar);
        if (shown)
            w->show();
        return w;
    }
    std::unique_ptr<QWidget> window;
    const QSize ekran{400, 300};
};

} // namespace

TEST_F(TargetsTest, NewestUsableRegistrationWins)
{
    const QString key = u"dosyalar.ara"_s;
    QWidget *eski = kutu({10, 10, 50, 20}, key);
    QWidget *yeni = kutu({100, 40, 60, 30}, key);
    ASSERT_TRUE(waitUntil([&] { return yeni->isVisible() && eski->isVisible(); }));

    // both laid out: the newer one, with and without the screen
    EXPECT_EQ(OgreticiHedefleri::konum(key), QRect(100, 40, 60, 30));
    EXPECT_EQ(OgreticiHedefleri::konum(key, ekran), QRect(100, 40, 60, 30));
    EXPECT_EQ(OgreticiHedefleri::baglam(key), yeni);

    // the newer one wholly off the screen: passed over only when the screen is given
    yeni->move(420, 40);
    EXPECT_EQ(OgreticiHedefleri::konum(key), QRect(420, 40, 60, 30));
    EXPECT_EQ(OgreticiHedefleri::konum(key, ekran), QRect(10, 10, 50, 20));
    yeni->move(100, -30); // bottom edge at 0: still not on the screen
    EXPECT_EQ(OgreticiHedefleri::konum(key, ekran), QRect(10, 10, 50, 20));
    yeni->move(100, -29);
    EXPECT_EQ(OgreticiHedefleri::konum(key, ekran), QRect(100, -29, 60, 30));

    // hidden (another tab) or empty: never returned, but still the newest element
    yeni->hide();
    EXPECT_EQ(OgreticiHedefleri::konum(key), QRect(10, 10, 50, 20));
    EXPECT_EQ(OgreticiHedefleri::baglam(key), yeni);
    yeni->show();
    yeni->resize(0, 30);
    EXPECT_EQ(OgreticiHedefleri::konum(key), QRect(10, 10, 50, 20));
    eski->resize(50, 0);
    EXPECT_EQ(OgreticiHedefleri::konum(key), std::nullopt);
}

TEST_F(TargetsTest, RectanglesAreInWindowCoordinates)
{
    auto *panel = new QWidget(window.get());
    panel->setGeometry(30, 50, 200, 200);
    auto *w = new QLabel(panel);
    w->setGeometry(5, 7, 40, 10);
    OgreticiHedefi::isaretle(w, u"ana.isler"_s);
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return w->isVisible(); }));
    EXPECT_EQ(OgreticiHedefleri::konum(u"ana.isler"_s), QRect(35, 57, 40, 10));
}

TEST_F(TargetsTest, NotYetShownControlsAreSkippedAndGoneOnesForgotten)
{
    const QString key = u"muvekkil.ara"_s;
    QWidget *w = kutu({10, 10, 50, 20}, key, false);
    // registered at once, but nothing to point at until it is shown
    EXPECT_TRUE(OgreticiHedefleri::varMi(key));
    EXPECT_EQ(OgreticiHedefleri::konum(key), std::nullopt);
    EXPECT_EQ(OgreticiHedefleri::baglam(key), w);
    w->show();
    EXPECT_EQ(OgreticiHedefleri::konum(key), QRect(10, 10, 50, 20));

    // a control taken out of its window while it waits for deletion no longer counts
    QWidget *ikinci = kutu({0, 0, 10, 10}, key);
    ikinci->hide();
    ikinci->setParent(nullptr);
    EXPECT_EQ(OgreticiHedefleri::baglam(key), w);
    delete ikinci;

    // a new key moves the registration
    OgreticiHedefi::isaretle(w, u"muvekkil.tur"_s);
    EXPECT_FALSE(OgreticiHedefleri::varMi(key));
    EXPECT_EQ(OgreticiHedefleri::baglam(u"muvekkil.tur"_s), w);

    delete w;
    EXPECT_FALSE(OgreticiHedefleri::varMi(u"muvekkil.tur"_s));
    EXPECT_EQ(OgreticiHedefleri::konum(u"muvekkil.tur"_s), std::nullopt);
    EXPECT_EQ(OgreticiHedefleri::baglam(u"muvekkil.tur"_s), nullptr);
}

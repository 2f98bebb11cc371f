// A fifty-page UDF from its bytes to the first painted sheet: the main thread's CPU time, at
// the best of three (budget: 300 ms), and a zoom step after it.

#include "app/features/udf/viewer/udf_ekrani.h"
#include "tests/udf/udf_fixture.h"
#include "tests/udf_viewer/sample_petition.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>
#include <ctime>
#include <iostream>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kovnel;
using namespace kovnel::test;

namespace {

qint64 islemciMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TEST(UdfViewerBench, FiftyPagesReachTheFirstPaintQuickly)
{
    const QByteArray bayt = dilekce(340); // about fifty A4 pages
    qint64 enIyi = std::numeric_limits<qint64>::max();
    std::unique_ptr<UdfEkrani> ekranSahibi;
    for (int deneme = 0; deneme < 3; ++deneme) {
        ekranSahibi.reset();
        QElapsedTimer t;
        t.start();
        const qint64 islemciBasi = islemciMs();
        ekranSahibi = std::make_unique<UdfEkrani>(u"uzun.udf"_s, UdfBelgesi::coz(bayt), bayt);
        ekranSahibi->resize(1280, 900);
        ekranSahibi->show();
        while (!ekranSahibi->kagit()->boyandi() && t.elapsed() < 20000)
            QApplication::processEvents();
        const qint64 ms = islemciMs() - islemciBasi;
        std::cout << "[ bench ] 50-page UDF: bytes to first painted sheet " << ms << " ms of CPU, "
                  << t.elapsed() << " ms on the clock" << std::endl;
        ASSERT_TRUE(ekranSahibi->kagit()->boyandi());
        enIyi = std::min(enIyi, ms);
    }
    EXPECT_LT(enIyi, 300);
    QElapsedTimer t;
    t.start();
    ekranSahibi->buyut();
    std::cout << "[ bench ] zoom step " << t.elapsed() << " ms" << std::endl;
}

} // namespace

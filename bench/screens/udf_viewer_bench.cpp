// A fifty-page UDF from its bytes to the first painted sheet: the main thread's CPU time, at
// the best of three (budget: 300 ms), and a zoom step after it.

#include "app/features/udf/viewer/udf_ekrani.h"
#include "tests/udf/udf_fixture.h"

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

QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return b.data();
}

const QString govde =
    u"Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; taraflar arasındaki "
    "sözleşme gereğince ödenmesi gereken bedel süresinde ödenmemiştir. "_s;

// A petition with a header, a footer, a list, a table and an image; `paragraflar` body
// paragraphs of three sentences each.
QByteArray dilekce(int paragraflar = 14)
{
    UdfWriter y;
    QString els = u"<header>"_s + y.paragraf({u"ÜSTBİLGİ"_s}, u"Alignment=\"1\""_s) + u"</header>"_s;
    els += y.paragraf({u"DİLEKÇE"_s}, u"Alignment=\"1\" SpaceBelow=\"10\""_s);
    for (int i = 0; i < paragraflar; ++i)
        els += y.paragraf({govde.repeated(3)}, u"Alignment=\"3\" FirstLineIndent=\"28\" SpaceBelow=\"6\""_s);
    for (int i = 0; i < 3; ++i)
        els += y.paragraf({u"Madde %1"_s.arg(i)}, u"Numbered=\"true\" ListId=\"1\" LeftIndent=\"20\""_s);
    QString satirlar;
    for (int i = 0; i < 3; ++i)
        satirlar += u"<row><cell>"_s + y.paragraf({u"Taraf%1"_s.arg(i)}) + u"</cell><cell fillColor=\"-3355444\">"_s
                    + y.paragraf({u"Adres%1"_s.arg(i)}) + u"</cell></row>"_s;
    els += u"<table columnCount=\"2\" columnSpans=\"100,300\">"_s + satirlar + u"</table>"_s;
    els += u"<paragraph><image width=\"40\" height=\"20\" imageData=\""_s + QString::fromLatin1(png(40, 20).toBase64())
           + u"\"/></paragraph>"_s;
    els += y.paragraf({u"SONSATIR"_s});
    els += u"<footer>"_s + y.paragraf({u"ALTBİLGİ"_s}, u"Alignment=\"2\""_s) + u"</footer>"_s;
    return y.udf(els);
}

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

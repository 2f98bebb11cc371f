#include "app/features/udf/pdf/pdf_yazici.h"
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/reader/udf_belgesi.h"
#include "tests/udf/udf_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace kovnel;
using namespace kovnel::udfpdf;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The page the export draws on: A4, 720 device units per inch.
void a4(QPdfWriter &w)
{
    w.setResolution(720);
    w.setPageLayout(QPageLayout(QPageSize(QSizeF(595.275590551181, 841.8897637795275), QPageSize::Point, QString(),
                                          QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF()));
}

// The PDF as a file in `dizin`, for poppler's tools.
QString dosyaya(const QTemporaryDir &dizin, const QByteArray &pdf)
{
    const QString yol = dizin.filePath(u"b.pdf"_s);
    QFile f(yol);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    return yol;
}

QString arac(const QString &ad, const QByteArray &pdf, QStringList args = {})
{
    QTemporaryDir dizin;
    args << dosyaya(dizin, pdf);
    if (ad == u"pdftotext")
        args << u"-"_s;
    QProcess p;
    p.start(ad, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page in grey, as poppler draws it.
QImage goruntu(const QByteArray &pdf, int dpi = 72)
{
    QTemporaryDir dizin;
    QProcess p;
    p.start(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, QString::number(dpi), u"-singlefile"_s, dosyaya(dizin, pdf), dizin.filePath(u"g"_s)});
    p.waitForFinished(-1);
    return QImage(dizin.filePath(u"g.pgm"_s)).convertToFormat(QImage::Format_Grayscale8);
}

Adim adim(Adim::Tur tur, const std::function<void(Adim &)> &f)
{
    Adim a{tur, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    a.durum.kalem = QPen(Qt::NoPen);
    f(a);
    return a;
}

// The steps painted through Qt's PDF engine, as the export did before it wrote its own PDF.
QByteArray qtIle(const Sayfa &s)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    QPdfWriter w(&b);
    a4(w);
    QPainter p(&w);
    for (const Adim &a : s.adimlar) {
        p.setPen(a.durum.kalem);
        p.setBrush(a.durum.firca);
        p.setWorldTransform(a.durum.donusum);
        p.setOpacity(a.durum.saydamlik);
        switch (a.tur) {
        case Adim::Tur::dortgen: p.drawRect(a.dortgen); break;
        case Adim::Tur::cizgi: p.drawLine(a.cizgi); break;
        case Adim::Tur::yol: p.drawPath(a.yol); break;
        case Adim::Tur::resim: p.drawImage(a.dortgen, a.resim, a.kaynak); break;
        default: break;
        }
    }
    p.end();
    // Qt's engine writes the page box in whole points; the export writes A4 exactly, and so does
    // this, in as many bytes, so that the cross-reference table stays right.
    return QByteArray(b.data()).replace("/MediaBox [0 0 595.000000 842.000000]", "/MediaBox [0 0 595.2756   841.8898  ]");
}

QByteArray bizimle(const Sayfa &s)
{
    QBuffer bos;
    QPdfWriter olcu(&bos);
    a4(olcu);
    PdfYazici y(olcu, false, u"x"_s);
    y.ciz(s);
    return y.bitir();
}

} // namespace

// Shapes and pictures are drawn where and as Qt's engine draws them from the same steps: fills,
// pens of every cap, join and dash, cosmetic pens, paths with both fill rules, transforms,
// translucency and pictures with alpha.
TEST(PdfYazici, ShapesAndPicturesLookAsQtDrawsThem)
{
    QPainterPath egri;
    egri.addEllipse(QRectF(500, 3000, 2000, 1200));
    egri.addRect(QRectF(1000, 3300, 1000, 600));
    egri.setFillRule(Qt::OddEvenFill);
    QImage resim(60, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            resim.setPixel(x, y, qRgba(x * 4, 255 - y * 6, 90, y < 10 ? 0 : 120 + y * 3));

    QImage foto(720, 477, QImage::Format_RGB32);
    for (int y = 0; y < foto.height(); ++y)
        for (int x = 0; x < foto.width(); ++x)
            foto.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));

    const struct {
        const char *ad;
        std::function<void(Adim &)> ayar;
        Adim::Tur tur;
    } durumlar[] = {
        {"fill under a translation", [](Adim &a) {
             a.durum.firca = QColor(200, 40, 40);
             a.durum.donusum = QTransform::fromTranslate(1000.3, 2000.7);
             a.dortgen = QRectF(100.5, 200.25, 1500, 800);
         }, Adim::Tur::dortgen},
        {"thick square-capped mitred pen under a scale", [](Adim &a) {
             QPen k(QColor(20, 20, 160), 20, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
             a.durum.kalem = k;
             a.durum.firca = QColor(240, 220, 0);
             a.durum.donusum = QTransform(2, 0, 0, 1.5, 300, 400);
             a.dortgen = QRectF(100, 100, 1200, 700);
         }, Adim::Tur::dortgen},
        {"cosmetic hairline under a rotation", [](Adim &a) {
             a.durum.kalem = QPen(Qt::black, 0);
             a.durum.donusum = QTransform().translate(2000, 2000).rotate(30);
             a.cizgi = QLineF(0, 0, 2500, 0);
         }, Adim::Tur::cizgi},
        {"dashed round-capped line", [](Adim &a) {
             a.durum.kalem = QPen(QColor(0, 120, 0), 15, Qt::DashDotLine, Qt::RoundCap, Qt::RoundJoin);
             a.cizgi = QLineF(300, 6000, 5200, 6500);
         }, Adim::Tur::cizgi},
        {"curved path filled odd-even and stroked with bevels", [egri](Adim &a) {
             a.durum.kalem = QPen(Qt::black, 12, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
             a.durum.firca = QColor(90, 160, 220);
             a.yol = egri;
         }, Adim::Tur::yol},
        {"translucent brush with painter opacity", [](Adim &a) {
             a.durum.firca = QColor(0, 0, 0, 128);
             a.durum.saydamlik = 0.5;
             a.dortgen = QRectF(400, 400, 3000, 3000);
         }, Adim::Tur::dortgen},
        {"picture with alpha, a part of it, scaled", [resim](Adim &a) {
             a.resim = resim;
             a.kaynak = QRectF(10, 5, 40, 30);
             a.dortgen = QRectF(800, 1200, 2400, 1800);
             a.durum.donusum = QTransform::fromTranslate(100, 50);
         }, Adim::Tur::resim},
        {"photo scaled by no round number", [foto](Adim &a) {
             a.resim = foto;
             a.kaynak = foto.rect();
             a.dortgen = QRectF(425.2, 283.5, 3998, 2648);
         }, Adim::Tur::resim},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        Sayfa s;
        // A white ground below, so that alpha shows against it.
        s.adimlar.push_back(adim(Adim::Tur::dortgen, [](Adim &a) {
            a.durum.firca = QColor(255, 255, 255);
            a.dortgen = QRectF(0, 0, 5950, 8418);
        }));
        s.adimlar.push_back(adim(d.tur, d.ayar));
        // A scaled picture's samples fall where the last digits of its matrix put them: closer up.
        const int dpi = d.tur == Adim::Tur::resim ? 300 : 72;
        const QImage qt = goruntu(qtIle(s), dpi), biz = goruntu(bizimle(s), dpi);
        ASSERT_FALSE(qt.isNull());
        ASSERT_FALSE(biz.isNull());
        ASSERT_EQ(qt.size(), biz.size());
        int farkli = 0, boyali = 0, enBuyuk = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const int a = qGray(qt.pixel(x, y)), b = qGray(biz.pixel(x, y));
                boyali += a != 255;
                farkli += a != b;
                enBuyuk = std::max(enBuyuk, std::abs(a - b));
            }
        EXPECT_GT(boyali, 100); // the case draws something
        EXPECT_EQ(enBuyuk, 0) << farkli << " pixels differ, by up to " << enBuyuk;
    }
}

// A scan or a photo costs what it did when Qt's engine wrote the document: the same picture objects
// (JPEG, with the alpha beside it as a soft mask or as a stencil where it is only clear or opaque)
// and a file of about the same size.
TEST(PdfYazici, PicturesCostWhatQtsEngineSpendsOnThem)
{
    // Smooth shading with grain, as a camera gives it: what lossless compression does worst on.
    QImage foto(480, 320, QImage::Format_RGB32);
    QRandomGenerator tane(11);
    for (int y = 0; y < foto.height(); ++y)
        for (int x = 0; x < foto.width(); ++x) {
            const int t = tane.bounded(-10, 11);
            foto.setPixel(x, y, qRgb(std::clamp(int(128 + 90 * std::sin(x / 37.0)) + t, 0, 255),
                                     std::clamp(int(110 + 80 * std::cos(y / 23.0)) + t, 0, 255),
                                     std::clamp((x + y) / 4 + t, 0, 255)));
        }
    const auto alfali = [&foto](const std::function<int(int, int)> &alfa) {
        QImage a = foto.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                QColor c = a.pixelColor(x, y);
                c.setAlpha(alfa(x, y));
                a.setPixelColor(x, y, c);
            }
        return a;
    };
    const struct {
        const char *ad;
        QImage resim;
    } durumlar[] = {
        {"opaque", foto},
        {"a clear corner", alfali([](int x, int y) { return x + y < 100 ? 0 : 255; })},
        {"a soft edge", alfali([](int x, int) { return std::min(255, x * 2); })},
    };
    // pdfimages' type, size, colour, components, bits and encoding of every picture and mask
    const auto resimler = [](const QByteArray &pdf) {
        QStringList r;
        for (const QString &satir : arac(u"pdfimages"_s, pdf, {u"-list"_s}).split(u'\n', Qt::SkipEmptyParts).mid(2))
            r << satir.simplified().split(u' ').mid(2, 7).join(u' ');
        return r;
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        Sayfa s;
        s.adimlar.push_back(adim(Adim::Tur::resim, [&d](Adim &a) {
            a.resim = d.resim;
            a.kaynak = d.resim.rect();
            a.dortgen = QRectF(500, 500, 4800, 3200);
        }));
        const QByteArray qt = qtIle(s), biz = bizimle(s);
        const QStringList qtResimleri = resimler(qt);
        ASSERT_FALSE(qtResimleri.isEmpty());
        EXPECT_EQ(resimler(biz), qtResimleri);
        EXPECT_GT(biz.size(), qt.size() * 0.8) << biz.size() << " bytes against Qt's " << qt.size();
        EXPECT_LT(biz.size(), qt.size() * 1.2) << biz.size() << " bytes against Qt's " << qt.size();
    }
}

// What Qt's engine would draw in a way this writer does not is refused, for the document to be
// written through Qt's engine instead.
TEST(PdfYazici, StepsItCannotWriteAlikeAreRefused)
{
    QLinearGradient gecis(0, 0, 100, 0);
    gecis.setColorAt(0, Qt::red);
    gecis.setColorAt(1, Qt::blue);
    QImage desen(8, 8, QImage::Format_RGB32);
    desen.fill(Qt::green);
    QImage ikiRenk(16, 16, QImage::Format_Mono);
    ikiRenk.setColorTable({0xFF000000, 0xFFFFFFFF});
    ikiRenk.fill(1);

    const struct {
        const char *ad;
        Adim::Tur tur;
        std::function<void(Adim &)> ayar;
    } durumlar[] = {
        {"gradient fill", Adim::Tur::dortgen, [&gecis](Adim &a) { a.durum.firca = QBrush(gecis); }},
        {"texture fill", Adim::Tur::dortgen, [&desen](Adim &a) { a.durum.firca = QBrush(desen); }},
        {"translucent pen", Adim::Tur::cizgi, [](Adim &a) { a.durum.kalem = QPen(QColor(0, 0, 0, 100), 5); }},
        {"opaque pen under painter opacity", Adim::Tur::cizgi, [](Adim &a) {
             a.durum.kalem = QPen(Qt::black, 5);
             a.durum.saydamlik = 0.5;
         }},
        {"perspective", Adim::Tur::dortgen, [](Adim &a) {
             a.durum.firca = QColor(Qt::red);
             a.durum.donusum = QTransform(1, 0, 0.001, 0, 1, 0, 0, 0, 1);
         }},
        {"black and white bitmap", Adim::Tur::resim, [&ikiRenk](Adim &a) {
             a.resim = ikiRenk;
             a.kaynak = ikiRenk.rect();
         }},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        Sayfa s;
        s.adimlar.push_back(adim(d.tur, [&d](Adim &a) {
            a.dortgen = QRectF(100, 100, 1000, 1000);
            a.cizgi = QLineF(100, 100, 1000, 1000);
            d.ayar(a);
        }));
        EXPECT_THROW(bizimle(s), PdfDesteksiz);
    }
}

// A document comes out of this writer with its text as written, Turkish letters included, for
// copying and searching; a face it cannot embed alike sends the document through Qt's engine,
// with all of its text still there.
TEST(PdfYazici, TheTextComesBackAndAFaceItCannotEmbedFallsBackToQt)
{
    const QStringList satirlar = {
        u"Çağrı Şükrü Öztürk, İğdır'da ıslak imzalı dilekçesini ÇĞİÖŞÜ çğıöşü ile yazdı."_s,
        u"Davalı vekilinin itirazı üzerine; fiilî durum, ofiste öğle ve AVATAR gibi harfler aynen kalır."_s,
    };
    struct Durum {
        const char *ad;
        QString ek; // a run of its own after the text
        QString yazan;
    };
    for (const Durum &d : {Durum{"Tinos alone", QString(), u"Kovnel"_s},
                           // ⌘ and a private use character come from faces without a bold slant
                           Durum{"a made-up bold slant", u"Kalın eğik: \u2318 \U0010FFFD"_s, u"Qt"_s}}) {
        SCOPED_TRACE(d.ad);
        UdfWriter y;
        QString els;
        for (const QString &s : satirlar)
            els += y.paragraf({s}, u"Alignment=\"3\""_s);
        if (!d.ek.isEmpty())
            els += u"<paragraph><content bold=\"true\" italic=\"true\" "_s + y.parca(d.ek) + u"/></paragraph>"_s;
        const QByteArray pdf = udfPdfBaytlari(UdfBelgesi::coz(y.udf(els)), u"x"_s);
        const QString bilgi = arac(u"pdfinfo"_s, pdf);
        EXPECT_TRUE(bilgi.contains(QRegularExpression(u"Producer:\\s+"_s + d.yazan))) << bilgi.toStdString();
        EXPECT_TRUE(bilgi.contains(QRegularExpression(u"Page size:\\s+595.276 x 841.89 pts"_s)));
        // Ligatures come back as their compatibility characters (ﬁ for fi).
        const QString metin = arac(u"pdftotext"_s, pdf, {u"-raw"_s}).normalized(QString::NormalizationForm_KC);
        for (const QString &s : satirlar)
            EXPECT_TRUE(metin.simplified().contains(s.normalized(QString::NormalizationForm_KC))) << metin.toStdString();
        const QStringList fontlar = arac(u"pdffonts"_s, pdf).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(fontlar.isEmpty());
        for (const QString &f : fontlar)
            EXPECT_TRUE(f.contains(QRegularExpression(u"Identity-H\\s+yes\\s+(yes|no)\\s+yes\\s"_s))) << f.toStdString();
    }
}

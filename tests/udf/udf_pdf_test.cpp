#include "app/core/font_workers.h"
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/reader/udf_belgesi.h"
#include "tests/support/run_task.h"
#include "tests/udf/udf_fixture.h"
#include "tests/support/thread_cpu_time.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Runs one of poppler's tools on the PDF and returns what it printed.
QString poppler(const QString &arac, const QByteArray &pdf, QStringList args = {})
{
    static QTemporaryDir dizin;
    const QString yol = dizin.filePath(u"belge.pdf"_s);
    QFile f(yol);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess p;
    args << yol;
    if (arac == u"pdftotext")
        args << u"-"_s;
    p.start(arac, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << arac.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << arac.toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int sayfaSayisi(const QByteArray &pdf)
{
    const auto m = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(poppler(u"pdfinfo"_s, pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString sayfaMetni(const QByteArray &pdf, int sayfa)
{
    return poppler(u"pdftotext"_s, pdf, {u"-f"_s, QString::number(sayfa), u"-l"_s, QString::number(sayfa)});
}

struct Word {
    QString metin;
    double xMin, yMin, xMax, yMax;
};

QList<Word> kelimeler(const QByteArray &pdf, int sayfa = 1)
{
    const QString html = poppler(u"pdftotext"_s, pdf,
                                 {u"-bbox"_s, u"-f"_s, QString::number(sayfa), u"-l"_s, QString::number(sayfa)});
    static const QRegularExpression re(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    QList<Word> s;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        s.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble()});
    }
    return s;
}

Word kelime(const QList<Word> &k, const QString &metin)
{
    for (const auto &w : k)
        if (w.metin == metin)
            return w;
    ADD_FAILURE() << "word not found: " << metin.toStdString();
    return {};
}

QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 200));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return b.data();
}

const QString govdeParagrafi =
    u"Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; taraflar arasındaki "
    "sözleşme gereğince ödenmesi gereken bedel süresinde ödenmemiştir. "_s;

// A two-page petition: header and footer, a title, body paragraphs, a numbered list,
// a table with a fill and a span, and an image.
UdfBelgesi dilekce(bool yatay = false, int paragraflar = 14)
{
    UdfWriter y;
    QString els = u"<header>"_s + y.paragraf({u"ÜSTBİLGİ"_s}, u"Alignment=\"1\""_s) + u"</header>"_s;
    els += y.paragraf({u"DİLEKÇE"_s}, u"Alignment=\"1\" SpaceBelow=\"10\""_s);
    for (int i = 0; i < paragraflar; ++i)
        els += y.paragraf({govdeParagrafi.repeated(3)}, u"Alignment=\"3\" FirstLineIndent=\"28\" SpaceBelow=\"6\""_s);
    for (int i = 0; i < 3; ++i)
        els += y.paragraf({u"Maddeİçeriği%1"_s.arg(i)}, u"Numbered=\"true\" ListId=\"1\" LeftIndent=\"20\""_s);
    QString satirlar;
    for (int i = 0; i < 4; ++i)
        satirlar += u"<row><cell>"_s + y.paragraf({u"Taraf%1"_s.arg(i)}) + u"</cell><cell fillColor=\"-3355444\">"_s
                    + y.paragraf({u"Adres%1"_s.arg(i)}) + u"</cell></row>"_s;
    satirlar += u"<row><cell colspan=\"2\">"_s + y.paragraf({u"Yayılan"_s}) + u"</cell></row>"_s;
    els += u"<table columnCount=\"2\" columnSpans=\"100,300\">"_s + satirlar + u"</table>"_s;
    els += u"<paragraph><image width=\"40\" height=\"20\" imageData=\""_s + QString::fromLatin1(png(40, 20).toBase64())
           + u"\"/></paragraph>"_s;
    els += y.paragraf({u"SONSATIR"_s});
    els += u"<footer>"_s + y.paragraf({u"ALTBİLGİ"_s}, u"Alignment=\"2\""_s) + u"</footer>"_s;
    if (yatay)
        y.ek = u"<properties><pageFormat paperOrientation=\"0\"/></properties>"_s;
    return UdfBelgesi::coz(y.udf(els));
}

// Every object the cross-reference table names starts where the table says.
void xrefGecerli(const QByteArray &pdf)
{
    const qsizetype son = pdf.lastIndexOf("startxref\n");
    ASSERT_GE(son, 0);
    const qsizetype xref = pdf.mid(son + 10, pdf.indexOf('\n', son + 10) - son - 10).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 ")) << xref;
    const qsizetype satir = pdf.indexOf('\n', xref + 5) + 1;
    const int n = pdf.mid(xref + 7, satir - xref - 8).toInt();
    ASSERT_GT(n, 1);
    for (int i = 1; i < n; ++i) {
        const QByteArray girdi = pdf.mid(satir + i * 20, 20);
        ASSERT_EQ(girdi.at(17), 'n') << i;
        const qsizetype yer = girdi.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(yer).startsWith(QByteArray(QByteArray::number(i) + " 0 obj"))) << i << " at " << yer;
    }
}

TEST(UdfPdf, TwoPagesWithHeaderFooterListTableAndImage)
{
    const QByteArray pdf = udfPdfBaytlari(dilekce(), u"dilekce.pdf"_s);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));

    const QString bilgi = poppler(u"pdfinfo"_s, pdf);
    EXPECT_EQ(sayfaSayisi(pdf), 2);
    // A4 exactly, and every entry of the cross-reference table points at its object.
    EXPECT_TRUE(bilgi.contains(QRegularExpression(u"Page size:\\s+595.276 x 841.89 pts"_s))) << bilgi.toStdString();
    EXPECT_EQ(pdf.count("/MediaBox [0 0 595.2756 841.8898]"), 2);
    xrefGecerli(pdf);
    EXPECT_TRUE(bilgi.contains(QRegularExpression(u"Title:\\s+dilekce.pdf"_s)));
    EXPECT_TRUE(bilgi.contains(QRegularExpression(u"Creator:\\s+Kovnel"_s)));

    // Tinos is embedded, as subsets; no other font is needed for this text.
    const QStringList fontlar = poppler(u"pdffonts"_s, pdf).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontlar.isEmpty());
    for (const QString &f : fontlar) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_TRUE(f.contains(QRegularExpression(u"^[A-Z]{6}\\+Tinos"_s)));
        EXPECT_TRUE(f.contains(QRegularExpression(u"\\s+yes\\s+(yes|no)\\s+yes\\s"_s)));
    }

    // Header first and footer last on every page; the body in document order.
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        const QString m = sayfaMetni(pdf, s).trimmed();
        EXPECT_TRUE(m.startsWith(u"ÜSTBİLGİ"_s));
        EXPECT_TRUE(m.endsWith(u"ALTBİLGİ"_s));
    }
    const QString tum = poppler(u"pdftotext"_s, pdf);
    qsizetype onceki = -1;
    for (const QString &parca : {u"DİLEKÇE"_s, u"Davacı"_s, u"1. Maddeİçeriği0"_s, u"3. Maddeİçeriği2"_s,
                                 u"Taraf0"_s, u"Yayılan"_s, u"SONSATIR"_s}) {
        SCOPED_TRACE(parca.toStdString());
        const qsizetype i = tum.indexOf(parca, std::max<qsizetype>(onceki, 0));
        EXPECT_GT(i, onceki);
        onceki = i;
    }
    EXPECT_TRUE(tum.contains(u"Adres3"_s));
    // Every word once: nothing is written twice around the page split.
    EXPECT_EQ(tum.count(u"Davacı"_s), 14 * 3);
    EXPECT_EQ(poppler(u"pdfimages"_s, pdf, {u"-list"_s}).split(u'\n', Qt::SkipEmptyParts).size(), 2 + 1);
}

TEST(UdfPdf, PageGeometry)
{
    const QByteArray pdf = udfPdfBaytlari(dilekce(), u"x"_s);
    const auto k1 = kelimeler(pdf, 1);
    // Header inside the raised top margin (14.17 -> 28.35), body at the left margin.
    const Word ust = kelime(k1, u"ÜSTBİLGİ"_s);
    EXPECT_GE(ust.yMin, 28.35 - 0.5);
    EXPECT_LT(ust.yMin, 28.35 + 6);
    const Word davaci = kelime(k1, u"Davacı"_s);
    EXPECT_NEAR(davaci.xMin, 42.52 + 28, 0.6); // first-line indent
    const Word alt = kelime(k1, u"ALTBİLGİ"_s);
    EXPECT_NEAR(alt.xMax, 595.2756 - 28.35, 0.6); // right-aligned at the right margin
    EXPECT_LE(alt.yMax, 842 - 28.35 + 0.5);

    // Page 2: the hanging marker (column 18 for "1.", left indent 20) and the table cells
    // (inner space 5.4; columns 100:300 of the text width 524.4056).
    const auto k2 = kelimeler(pdf, 2);
    EXPECT_NEAR(kelime(k2, u"1."_s).xMin, 42.52 + 2, 0.6);
    EXPECT_NEAR(kelime(k2, u"Maddeİçeriği0"_s).xMin, 42.52 + 20, 0.6);
    EXPECT_NEAR(kelime(k2, u"Taraf0"_s).xMin, 42.52 + 5.4, 0.6);
    EXPECT_NEAR(kelime(k2, u"Adres0"_s).xMin, 42.52 + 524.4056 / 4 + 5.4, 0.6);
    EXPECT_NEAR(kelime(k2, u"Taraf1"_s).yMin - kelime(k2, u"Taraf0"_s).yMin, 13.8 + 4, 0.3);

    const QByteArray yatay = udfPdfBaytlari(dilekce(true), u"x"_s);
    EXPECT_TRUE(poppler(u"pdfinfo"_s, yatay).contains(QRegularExpression(u"Page size:\\s+841.89 x 595.276 pts"_s)));
    xrefGecerli(yatay);
}

TEST(UdfPdf, EmptyParagraphHeightAndImageScaling)
{
    // Text width with the default page is 524.4056; an image twice as wide and 400 high is
    // drawn at the text width and 200 high.
    UdfWriter y;
    const QByteArray resim = png(262, 100); // the box's own proportions
    const QString els = y.paragraf({u"ÜST"_s}) + u"<paragraph/>"_s + y.paragraf({u"ALT"_s})
                        + u"<paragraph><image width=\"1048.8112\" height=\"400\" imageData=\""_s
                        + QString::fromLatin1(resim.toBase64()) + u"\"/></paragraph>"_s;
    const QByteArray pdf = udfPdfBaytlari(UdfBelgesi::coz(y.udf(els)), u"x"_s);
    const auto k = kelimeler(pdf);
    EXPECT_NEAR(kelime(k, u"ALT"_s).yMin - kelime(k, u"ÜST"_s).yMin, 2 * 13.8, 0.3);

    // Extra line spacing of 1 adds the base size (12) between lines.
    UdfWriter ara;
    const QByteArray aralikli = udfPdfBaytlari(
        UdfBelgesi::coz(ara.udf(ara.paragraf({u"kelime "_s.repeated(200)}, u"LineSpacing=\"1\""_s))), u"x"_s);
    QList<double> satirlar;
    for (const auto &w : kelimeler(aralikli))
        if (satirlar.isEmpty() || w.yMin > satirlar.last() + 1)
            satirlar.append(w.yMin);
    ASSERT_GE(satirlar.size(), 3);
    EXPECT_NEAR(satirlar[1] - satirlar[0], 13.8 + 12, 0.3);
    EXPECT_NEAR(satirlar[2] - satirlar[1], 13.8 + 12, 0.3);

    const QStringList liste = poppler(u"pdfimages"_s, pdf, {u"-list"_s}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(liste.size(), 3);
    const QStringList alan = liste[2].split(u' ', Qt::SkipEmptyParts);
    // columns: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    ASSERT_GE(alan.size(), 14);
    EXPECT_NEAR(alan[12].toDouble(), 262 / (524.4056 / 72), 1.0);
    EXPECT_NEAR(alan[13].toDouble(), 100 / (200 / 72.0), 1.0);
}

TEST(UdfPdf, RowTallerThanAPageFallsBackToPlainMode)
{
    UdfWriter y;
    QString hucre;
    for (int i = 0; i < 80; ++i)
        hucre += y.paragraf({u"HücreSatırı%1"_s.arg(i)});
    const QString els = y.paragraf({u"Birinci"_s}, u"Numbered=\"true\""_s)
                        + u"<table><row><cell>"_s + hucre + u"</cell><cell>"_s + y.paragraf({u"Yanhücre"_s})
                        + u"</cell></row></table><paragraph><image imageData=\""_s
                        + QString::fromLatin1(png(10, 10).toBase64()) + u"\"/></paragraph>"_s;
    const UdfBelgesi b = UdfBelgesi::coz(y.udf(els));

    EXPECT_THROW(udfPdfYaz(b, u"x"_s, false), UdfPdfError);
    const QByteArray pdf = udfPdfBaytlari(b, u"x"_s);
    EXPECT_GE(sayfaSayisi(pdf), 2);
    const QString metin = poppler(u"pdftotext"_s, pdf);
    EXPECT_TRUE(metin.startsWith(u"1. Birinci\n"_s)) << metin.left(40).toStdString();
    EXPECT_TRUE(metin.contains(u"HücreSatırı79\nYanhücre"_s)); // flattened row by row, cell by cell
    EXPECT_EQ(poppler(u"pdfimages"_s, pdf, {u"-list"_s}).split(u'\n', Qt::SkipEmptyParts).size(), 2); // none
}

TEST(UdfPdf, PageBreaksAndHostileGeometry)
{
    UdfWriter y;
    const QByteArray iki = udfPdfBaytlari(
        UdfBelgesi::coz(y.udf(y.paragraf({u"A"_s}) + u"<page-break/>"_s + y.paragraf({u"B"_s}))), u"x"_s);
    EXPECT_EQ(sayfaSayisi(iki), 2);
    EXPECT_EQ(sayfaMetni(iki, 2).trimmed(), u"B"_s);
    EXPECT_EQ(sayfaSayisi(udfPdfBaytlari(UdfBelgesi(), u"bos"_s)), 1);

    // A PNG whose header claims 100000 x 100000 pixels.
    QByteArray dev = png(1, 1);
    dev.replace(16, 8, QByteArray::fromHex("000186a0000186a0"));
    struct Case {
        const char *ad;
        QString els;
    };
    const Case durumlar[] = {
        {"huge font", u"<paragraph size=\"100000\"><content startOffset=\"0\" length=\"4\"/></paragraph>"_s},
        {"negative font", u"<paragraph><content startOffset=\"0\" length=\"4\" size=\"-3\"/></paragraph>"_s},
        {"indents wider than the page",
         u"<paragraph LeftIndent=\"100000\" RightIndent=\"5000\" FirstLineIndent=\"90000\"><content startOffset=\"0\" length=\"4\"/></paragraph>"_s},
        {"huge spacing", u"<paragraph LineSpacing=\"1e300\" SpaceAbove=\"1e300\"><content startOffset=\"0\" length=\"4\"/></paragraph>"_s},
        {"huge image", u"<paragraph><image width=\"1e300\" height=\"1e300\" imageData=\""_s
                           + QString::fromLatin1(png(2, 2).toBase64()) + u"\"/></paragraph>"_s},
        {"image claiming 10^10 pixels", u"<paragraph><image imageData=\""_s + QString::fromLatin1(dev.toBase64()) + u"\"/></paragraph>"_s},
        {"huge column widths", u"<table columnSpans=\"1e308,1e308\"><row><cell/><cell/></row></table>"_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const QByteArray pdf = udfPdfBaytlari(UdfBelgesi::coz(zipla({{u"content.xml"_s,
            (u"<template><content>abcd</content><elements>"_s + d.els + u"</elements></template>"_s).toUtf8()}})), u"x"_s);
        EXPECT_GE(sayfaSayisi(pdf), 1);
    }

    // A document of nothing but page breaks is refused before it is laid out (the reader refuses
    // such a file already) instead of writing for hours.
    UdfBelgesi sonlar;
    for (int i = 0; i < 2500; ++i)
        sonlar.govde.append(UdfSayfaSonu::ornek());
    for (const bool sade : {false, true}) {
        ThreadCpuTimer t;
        try {
            udfPdfYaz(sonlar, u"x"_s, sade);
            ADD_FAILURE() << "exported";
        } catch (const UdfPdfError &e) {
            EXPECT_EQ(e.message(), udfCokUzunMesaji());
        }
        EXPECT_LE(t.elapsedSeconds(), 3);
    }

}

TEST(UdfPdf, MarginsThatAreNoNumbersOrLeaveNoRoomFallBackToTheDefaults)
{
    struct Case {
        const char *ad;
        QByteArray kenarlar;
        double sol, ust; // expected position of the first word, points
    };
    const Case durumlar[] = {
        {"no room across", R"(leftMargin="400" rightMargin="400")", 42.5, 28.3},
        {"no room down", R"(topMargin="500" bottomMargin="500" leftMargin="100")", 100, 28.3},
        {"negative", R"(leftMargin="-300")", 42.5, 28.3},
        {"infinite", R"(leftMargin="1e999" topMargin="-1e999")", 42.5, 28.3},
        {"sound margins are kept", R"(leftMargin="90" topMargin="60")", 90, 60},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const QByteArray udf = zipla({{u"content.xml"_s,
            "<template><content>Kenar</content><properties><pageFormat " + d.kenarlar
                + "/></properties><elements><paragraph><content startOffset=\"0\" length=\"5\"/></paragraph>"
                  "</elements></template>"}});
        const QByteArray pdf = udfPdfYaz(UdfBelgesi::coz(udf), u"x"_s, false);
        ASSERT_EQ(sayfaSayisi(pdf), 1);
        const Word w = kelime(kelimeler(pdf), u"Kenar"_s);
        EXPECT_NEAR(w.xMin, d.sol, 1.0);
        EXPECT_NEAR(w.yMin, d.ust, 4.0);
    }
}

namespace {

// Every font worker held until the object goes: an export then lays out on the thread that
// writes it.
class FontWorkersHeld {
public:
    FontWorkersHeld()
    {
        QThreadPool *havuz = fontWorkers();
        const int n = havuz->maxThreadCount();
        for (int i = 0; i < n; ++i)
            havuz->start([d = m_d] {
                std::unique_lock kilit(d->m);
                ++d->tutulan;
                d->kosul.notify_all();
                d->kosul.wait(kilit, [&] { return d->birak; });
                --d->tutulan;
                d->kosul.notify_all();
            });
        std::unique_lock kilit(m_d->m);
        m_d->kosul.wait(kilit, [&] { return m_d->tutulan == n; });
    }
    ~FontWorkersHeld()
    {
        std::unique_lock kilit(m_d->m);
        m_d->birak = true;
        m_d->kosul.notify_all();
        m_d->kosul.wait(kilit, [&] { return m_d->tutulan == 0; });
    }

private:
    struct Durum {
        std::mutex m;
        std::condition_variable kosul;
        int tutulan = 0;
        bool birak = false;
    };
    std::shared_ptr<Durum> m_d = std::make_shared<Durum>();
};

UdfBelgesi tekParagraf(qsizetype parcaSayisi, const QString &parcaMetni)
{
    auto p = std::make_shared<UdfParagraf>();
    for (qsizetype i = 0; i < parcaSayisi; ++i) {
        auto m = std::make_shared<UdfMetin>();
        m->metin = parcaMetni;
        m->kalin = i % 3 == 0;
        m->italik = i % 5 == 0;
        p->parcalar.append(m);
    }
    UdfBelgesi b;
    b.govde.append(p);
    return b;
}

} // namespace

// Characters a text document takes as the end of a paragraph, inside one run: the text after
// them is still printed, in the same paragraph (a line break, or nothing for the two that are
// no characters at all), and the next paragraph follows without a gap.
TEST(UdfPdf, ParagraphBreakCharactersInsideARunKeepTheRest)
{
    struct Case {
        const char *ad;
        QString ayirici;
        bool sade;
        QString ilkKelime; // the first word printed
    };
    const QString ps(QChar(QChar::ParagraphSeparator));
    const Case durumlar[] = {
        {"paragraph separator", ps, false, u"BAŞTAKİ"_s},
        {"paragraph separator, plain", ps, true, u"BAŞTAKİ"_s},
        {"line feed", u"\n"_s, false, u"BAŞTAKİ"_s},
        {"carriage return", u"\r"_s, false, u"BAŞTAKİ"_s},
        {"frame start", QString(QChar(0xFDD0)), false, u"BAŞTAKİORTADAKİ"_s},
        {"frame end", QString(QChar(0xFDD1)), false, u"BAŞTAKİORTADAKİ"_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        UdfBelgesi b = tekParagraf(1, u"BAŞTAKİ"_s + d.ayirici + u"ORTADAKİ sonra"_s);
        b.govde.append(tekParagraf(1, u"SONRAKİ"_s).govde.first());
        const QList<Word> k = kelimeler(udfPdfYaz(b, u"x"_s, d.sade));
        const Word ilk = kelime(k, d.ilkKelime), sonra = kelime(k, u"sonra"_s), son = kelime(k, u"SONRAKİ"_s);
        EXPECT_GE(sonra.yMin, ilk.yMin);
        EXPECT_GT(son.yMin, sonra.yMax);
        EXPECT_LT(son.yMin - sonra.yMax, 10);
    }
}

// Text alone is laid out without a text document, a paragraph with a picture in one; both
// must set the same text in the same place. A picture that does not decode adds nothing to the
// paragraph but takes it the document's way.
TEST(UdfPdf, TextIsSetAlikeWithAndWithoutATextDocument)
{
    const auto metin = [](const QString &m, bool kalin = false, std::optional<double> boyut = {}) {
        auto t = std::make_shared<UdfMetin>();
        t->metin = m;
        t->kalin = kalin;
        t->boyut = boyut;
        return t;
    };
    struct Case {
        const char *ad;
        std::function<void(UdfParagraf &)> kur;
    };
    const Case durumlar[] = {
        {"justified, indented, spaced, runs of one format side by side",
         [&](UdfParagraf &p) {
             p.hiza = UdfHiza::iki;
             p.ilkSatirGirintisi = 28.35;
             p.satirAraligi = 0.5;
             for (int i = 0; i < 6; ++i) {
                 p.parcalar.append(metin(govdeParagrafi.left(40 + i)));
                 p.parcalar.append(metin(u"AV"_s));
                 p.parcalar.append(metin(u"Te yazı "_s, i % 2 == 0, i == 3 ? 18 : 12));
             }
         }},
        {"a word wider than the line",
         [&](UdfParagraf &p) {
             p.hiza = UdfHiza::orta;
             p.solGirinti = 200;
             p.sagGirinti = 200;
             p.parcalar.append(metin(u"kısa "_s + QString(60, u'Ş') + u" sonra gelen sözler"_s));
         }},
        {"underlined, coloured, on a fill, right aligned",
         [&](UdfParagraf &p) {
             p.hiza = UdfHiza::sag;
             auto t = std::make_shared<UdfMetin>();
             t->metin = govdeParagrafi;
             t->altiCizili = true;
             t->renk = 0xffcc0000;
             t->zemin = 0xffffff00;
             p.parcalar.append(t);
         }},
        {"indents wider than the page",
         [&](UdfParagraf &p) {
             p.solGirinti = 100000;
             p.sagGirinti = 5000;
             p.ilkSatirGirintisi = 90000;
             p.parcalar.append(metin(u"abcd efgh"_s));
         }},
        {"an indent and no text", [&](UdfParagraf &p) { p.ilkSatirGirintisi = 20; }},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        QList<Word> sonuclar[2];
        for (int resimli = 0; resimli < 2; ++resimli) {
            auto p = std::make_shared<UdfParagraf>();
            d.kur(*p);
            if (resimli) {
                auto r = std::make_shared<UdfResim>();
                r->veri = "resim değil";
                p->parcalar.append(r);
            }
            UdfBelgesi b = tekParagraf(1, u"ÖNCEKİ"_s);
            b.govde.append(p);
            b.govde.append(tekParagraf(1, u"SONRAKİ"_s).govde.first());
            sonuclar[resimli] = kelimeler(udfPdfYaz(b, u"x"_s, false));
        }
        ASSERT_EQ(sonuclar[0].size(), sonuclar[1].size());
        ASSERT_GE(sonuclar[0].size(), 2);
        EXPECT_EQ(sonuclar[0].last().metin, u"SONRAKİ"_s);
        for (qsizetype i = 0; i < sonuclar[0].size(); ++i) {
            const Word &a = sonuclar[0][i], &b = sonuclar[1][i];
            SCOPED_TRACE(a.metin.toStdString());
            EXPECT_EQ(a.metin, b.metin);
            EXPECT_NEAR(a.xMin, b.xMin, 1e-3);
            EXPECT_NEAR(a.xMax, b.xMax, 1e-3);
            EXPECT_NEAR(a.yMin, b.yMin, 1e-3);
            EXPECT_NEAR(a.yMax, b.yMax, 1e-3);
        }
    }
}

TEST(UdfPdf, AParagraphOfManyRunsIsLaidOutOnceAndOversizedOnesAreRefusedAtOnce)
{
    // 20,000 short runs, the most a paragraph may hold: formatted in seconds, not minutes.
    FontWorkersHeld yerinde; // laid out on this thread, whose time is measured
    ThreadCpuTimer t; // the limits below tell seconds from minutes; they are no budget
    const QByteArray pdf = udfPdfBaytlari(tekParagraf(20'000, u"söz "_s), u"x"_s);
    EXPECT_LE(t.elapsedSeconds(), 10);
    EXPECT_GE(sayfaSayisi(pdf), 10);
    EXPECT_TRUE(sayfaMetni(pdf, 1).contains(u"söz söz"_s));

    // The bounds are the reader's, and so are the words (a model built without the reader).
    struct Case {
        const char *ad;
        qsizetype parca;
        QString metin;
        int paragraflar = 1;
        QString hata;
    };
    const Case durumlar[] = {
        {"one run too many", udf_sinirlar::paragraftakiParca + 1, u"a"_s, 1, udfParagrafCokFazlaParcaMesaji()},
        {"a million runs", 1'000'000, u"a"_s, 1, udfCokFazlaParcaMesaji()},
        {"one run of 40 M characters", 1, QString(40'000'000, u'x'), 1, udfParagrafCokUzunMesaji()},
        // Each paragraph within its bound, the document not: refused before any is laid out.
        {"paragraphs just under their bound, more than the document's", udf_sinirlar::paragraftakiParca - 1, u"x"_s,
         int(udf_sinirlar::parcaSayisi / (udf_sinirlar::paragraftakiParca - 1)) + 1, udfCokFazlaParcaMesaji()},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        UdfBelgesi b = tekParagraf(d.parca, d.metin);
        for (int i = 1; i < d.paragraflar; ++i)
            b.govde.append(b.govde.first());
        t.restart();
        try {
            udfPdfBaytlari(b, u"x"_s);
            ADD_FAILURE() << "exported";
        } catch (const UdfPdfError &e) {
            EXPECT_EQ(e.message(), d.hata);
        }
        EXPECT_LE(t.elapsedSeconds(), 3);
    }
}

// A file the reader takes at its bounds is written whole: as many runs as the reader takes,
// in paragraphs as long as it takes them.
TEST(UdfPdf, AFileAtTheReadersBoundsExports)
{
    const qsizetype paragraflar = udf_sinirlar::parcaSayisi / udf_sinirlar::paragraftakiParca;
    ASSERT_EQ(paragraflar * udf_sinirlar::paragraftakiParca, udf_sinirlar::parcaSayisi);
    QByteArray xml = "<template><content><![CDATA[söz SONUNCU]]></content><elements>";
    for (qsizetype p = 0; p < paragraflar; ++p) {
        xml += "<paragraph>";
        for (qsizetype i = 0; i < udf_sinirlar::paragraftakiParca; ++i) {
            const bool son = p == paragraflar - 1 && i == udf_sinirlar::paragraftakiParca - 1;
            // bold and plain by turns, so that no two neighbours share a format
            xml += son ? "<content startOffset=\"4\" length=\"8\"/>"
                       : i % 2 ? "<content bold=\"true\" startOffset=\"0\" length=\"4\"/>"
                               : "<content startOffset=\"0\" length=\"4\"/>";
        }
        xml += "</paragraph>";
    }
    xml += "</elements></template>";
    const UdfBelgesi belge = UdfBelgesi::coz(zipla({{u"content.xml"_s, xml}}));
    const QByteArray pdf = udfPdfBaytlari(belge, u"x"_s);
    const int sayfalar = sayfaSayisi(pdf);
    EXPECT_GE(sayfalar, 100);
    EXPECT_LE(udfEnAzSayfa(belge), sayfalar);
    EXPECT_TRUE(sayfaMetni(pdf, sayfalar).contains(u"SONUNCU"_s));
    EXPECT_TRUE(sayfaMetni(pdf, 1).contains(u"söz söz"_s));
}

// The fewest pages the reader reckons with are never more than the PDF has, and not far fewer
// for ordinary text, so that what the reader lets through the export writes.
TEST(UdfPdf, TheFewestPagesReckonedAreNeverMoreThanThePdfHas)
{
    UdfWriter y;
    const auto paragraflar = [&y](int n, const QString &nitelikler) {
        QString els;
        for (int i = 0; i < n; ++i)
            els += u"<paragraph %1><content startOffset=\"0\" length=\"4\"/></paragraph>"_s.arg(nitelikler);
        return UdfBelgesi::coz(zipla({{u"content.xml"_s,
            (u"<template><content>satr</content><elements>"_s + els + u"</elements></template>"_s).toUtf8()}}));
    };
    struct Case {
        const char *ad;
        UdfBelgesi belge;
        bool yakin; // ordinary lines: the reckoning is within a tenth of the pages
    };
    const Case durumlar[] = {
        {"the petition", dilekce(false, 150), false},
        {"one-line paragraphs", paragraflar(3000, QString()), true},
        {"one-line paragraphs in small type", paragraflar(3000, u"size=\"6\""_s), true},
        {"lines higher than a page", paragraflar(12, u"size=\"1000\""_s), false},
        {"space above taken back", paragraflar(600, u"SpaceAbove=\"-8\""_s), false},
        {"page breaks", UdfBelgesi::coz(y.udf(y.paragraf({u"A"_s}) + u"<page-break/>"_s.repeated(30))), true},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const int sayfalar = sayfaSayisi(udfPdfBaytlari(d.belge, u"x"_s));
        const qint64 enAz = udfEnAzSayfa(d.belge);
        EXPECT_LE(enAz, sayfalar);
        if (d.yakin) {
            EXPECT_GE(enAz * 10, sayfalar * 9) << enAz << " of " << sayfalar;
        }
    }
}

namespace {

// The peak resident memory since the last reset, in MB.
qint64 tepeBellekMb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const auto m = QRegularExpression(u"VmHWM:\\s+(\\d+) kB"_s).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() / 1024 : -1;
}

void tepeBellegiSifirla()
{
    QFile f(u"/proc/self/clear_refs"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("5");
}

} // namespace

TEST(UdfPdf, MemoryStaysFlatWithThePageCount)
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed memory back to catch late uses: the high-water mark then
    // grows with everything ever allocated, which is what this measures.
    GTEST_SKIP() << "the resident peak means nothing under AddressSanitizer";
#endif
    // Warm-up: fonts and the writer's one-time state.
    udfPdfBaytlari(dilekce(false, 4), u"x"_s);
    tepeBellegiSifirla();
    const qint64 once = tepeBellekMb();
    const QByteArray kisa = udfPdfBaytlari(dilekce(false, 8), u"x"_s);
    const qint64 kisaTepe = tepeBellekMb();
    tepeBellegiSifirla();
    const QByteArray uzun = udfPdfBaytlari(dilekce(false, 1600), u"x"_s);
    const qint64 uzunTepe = tepeBellekMb();
    ASSERT_GT(once, 0);
    ASSERT_GE(sayfaSayisi(uzun), 150);
    ASSERT_LE(sayfaSayisi(kisa), 3);
    // The output itself grows; everything laid out must not.
    EXPECT_LE(uzunTepe - kisaTepe, 30 + uzun.size() / (1024 * 1024) * 2)
        << "before " << once << " MB, short " << kisaTepe << " MB, long " << uzunTepe << " MB";
}

TEST(UdfPdf, AsynchronousRunOnAWorker)
{
    const QByteArray pdf = runTask(udfPdfUret(dilekce(false, 2), u"x"_s));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(poppler(u"pdftotext"_s, pdf).contains(u"SONSATIR"_s));

    EXPECT_THROW(runTask(udfPdfUret(tekParagraf(20'001, u"a"_s), u"x"_s)), UdfPdfError);
}

} // namespace

namespace {

// The program left while exports are being typeset, several at once so that the workers are
// busy when the application object goes: each gets out cleanly, its export on the font workers.
TEST(UdfPdf, LeavingTheProgramDuringAnExportEndsCleanly)
{
    std::vector<std::unique_ptr<QProcess>> programlar;
    for (int i = 0; i < 4; ++i) {
        auto &p = programlar.emplace_back(std::make_unique<QProcess>());
        p->start(QString::fromUtf8(UDF_PDF_EXIT_PROBE), {});
        ASSERT_TRUE(p->waitForStarted(-1));
    }
    for (const auto &p : programlar) {
        ASSERT_TRUE(p->waitForFinished(-1));
        const QByteArray cikti = p->readAllStandardOutput();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << p->readAllStandardError().toStdString();
        EXPECT_EQ(p->exitCode(), 0) << cikti.toStdString();
        EXPECT_EQ(cikti.trimmed(), "disari");
    }
}

// A word without end, over runs of changing faces: laid out at a cost that grows with its
// length, not with its square, and its text in the PDF is the word, nothing added.
TEST(UdfPdf, AnEndlessWordIsLaidOutInLinearTimeAndKeepsItsText)
{
    udfPdfBaytlari(tekParagraf(200, u"ab"_s), u"x"_s); // warm-up: fonts and the writer's one-time state
    FontWorkersHeld yerinde; // laid out on this thread, whose time is measured
    ThreadCpuTimer t;
    udfPdfBaytlari(tekParagraf(4'000, u"ab"_s), u"x"_s);
    const qint64 kisaMs = std::max<qint64>(t.elapsedMs(), 1);
    t.restart();
    const QByteArray uzun = udfPdfBaytlari(tekParagraf(16'000, u"ab"_s), u"x"_s);
    const qint64 uzunMs = t.elapsedMs();
    // Four times the word: four times the work when linear, sixteen when quadratic.
    EXPECT_LE(uzunMs, 9 * kisaMs) << kisaMs << " ms, then " << uzunMs << " ms";

    QString metin = poppler(u"pdftotext"_s, uzun);
    EXPECT_FALSE(metin.contains(QChar(0x200B)));
    metin.remove(u'\n').remove(u'\f');
    EXPECT_EQ(metin, QString(u"ab"_s).repeated(16'000));
    EXPECT_GE(sayfaSayisi(uzun), 2);
}

} // namespace

namespace {

std::shared_ptr<UdfMetin> metin(const QString &m, std::function<void(UdfMetin &)> bicim = {})
{
    auto r = std::make_shared<UdfMetin>();
    r->metin = m;
    if (bicim)
        bicim(*r);
    return r;
}

std::shared_ptr<UdfParagraf> paragraf(QList<UdfParcaPtr> parcalar, UdfHiza hiza = UdfHiza::iki)
{
    auto p = std::make_shared<UdfParagraf>();
    p->parcalar = std::move(parcalar);
    p->hiza = hiza;
    p->altBosluk = 4;
    return p;
}

// The petition with header, footer, list, table and picture, longer than the pages in flight
// between the threads, and among its pages: other scripts (Arabic right to left), glyphs no face
// has, underlined, coloured and shaded runs, a tab, a page break and a larger picture.
UdfBelgesi karisikDilekce()
{
    UdfBelgesi b = dilekce(false, 150);
    auto resim = std::make_shared<UdfResim>();
    resim->veri = png(300, 160);
    resim->genislik = 150;
    resim->yukseklik = 80;
    const QList<UdfBlokPtr> ekler = {
        paragraf({metin(u"Ελληνικό κείμενο της αναφοράς και Русский текст заявления, "_s),
                  metin(u"altı çizili kırmızı "_s, [](UdfMetin &m) { m.altiCizili = true; m.renk = 0xFFC00000; }),
                  metin(u"gölgeli kalın"_s, [](UdfMetin &m) { m.zemin = 0xFFFFFF00; m.kalin = true; }),
                  metin(u" ve eğik 14 punto."_s, [](UdfMetin &m) { m.italik = true; m.boyut = 14; })}),
        paragraf({metin(u"نص عربي في العريضة من اليمين إلى اليسار"_s)}, UdfHiza::sag),
        paragraf({metin(u"Eksik işaretler: \u2318 \U0010FFFD \u4E2D son."_s), UdfSekme::ornek(),
                  metin(u"sekmeden sonra"_s)}),
        // faces with no bold or italic of their own, made bold and slanted
        paragraf({metin(u"Kalın eğik: \u2318 \U0010FFFD نص عربي Ελληνικό"_s, [](UdfMetin &m) { m.kalin = m.italik = true; })}),
        UdfSayfaSonu::ornek(),
        paragraf({metin(u"Resimden önce "_s), resim, metin(u" resimden sonra."_s)}),
    };
    for (int i = 0; i < 3; ++i)
        for (const auto &e : ekler)
            b.govde.insert(b.govde.size() / 2 + i * 9, e);
    return b;
}

QByteArray tarihsiz(QByteArray pdf)
{
    static const QRegularExpression tarih(u"/CreationDate \\(D:[^)]*\\)"_s);
    return QString::fromLatin1(pdf).replace(tarih, u"/CreationDate ()"_s).toLatin1();
}

} // namespace

// The layout runs on a font worker while the writer's thread draws the pages before it, with
// faces it opens itself; the PDF is the very one laid out on the writer's own thread, failures
// included.
TEST(UdfPdf, TheLayoutOnAFontWorkerGivesTheSamePdfAsOnTheWritersThread)
{
    UdfBelgesi uzunSatirli = karisikDilekce();
    {
        auto tablo = std::make_shared<UdfTablo>();
        tablo->sutunlar = {100};
        UdfSatir satir;
        UdfHucre hucre;
        for (int i = 0; i < 90; ++i)
            hucre.bloklar.append(paragraf({metin(u"HücreSatırı%1"_s.arg(i))}));
        satir.hucreler.append(hucre);
        tablo->satirlar.append(satir);
        uzunSatirli.govde.insert(uzunSatirli.govde.size() - 3, tablo);
    }
    UdfBelgesi sinirsiz = karisikDilekce();
    sinirsiz.govde.insert(sinirsiz.govde.size() - 3,
                          tekParagraf(udf_sinirlar::paragraftakiParca + 1, u"a"_s).govde.first());

    // Its faces made bold and slanted send the mixed petition through Qt's engine; the petition in
    // Tinos alone is written by the export's own writer.
    const QStringList karisikMetin = {u"Ελληνικό"_s, u"Русский"_s, u"عربي"_s, u"kalın ve eğik"_s, u"sekmeden sonra"_s,
                                      u"SONSATIR"_s, u"ALTBİLGİ"_s};
    struct Case {
        const char *ad;
        UdfBelgesi belge;
        QString hata; // the failure both ways, or none
        QStringList metin;
    };
    const Case durumlar[] = {
        {"the petition", karisikDilekce(), {}, karisikMetin},
        {"the petition in Tinos alone", dilekce(false, 150), {}, {u"DİLEKÇE"_s, u"Yayılan"_s, u"SONSATIR"_s, u"ALTBİLGİ"_s}},
        {"a row taller than a page, set again in plain mode", uzunSatirli, {}, karisikMetin},
        {"a paragraph beyond the bounds near the end", sinirsiz, udfParagrafCokFazlaParcaMesaji(), {}},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const auto disa = [&d]() -> QByteArray {
            try {
                return tarihsiz(udfPdfBaytlari(d.belge, u"x"_s));
            } catch (const UdfPdfError &e) {
                return "error: " + e.message().toUtf8();
            }
        };
        ASSERT_LT(fontWorkers()->activeThreadCount(), fontWorkers()->maxThreadCount());
        static QStringList uyarilar;
        uyarilar.clear();
        const QtMessageHandler onceki = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            uyarilar << m;
        });
        const QByteArray arkada = disa();
        qInstallMessageHandler(onceki);
        // The writer opened every face the worker laid out with.
        EXPECT_FALSE(uyarilar.join(u'\n').contains(u"yeniden açılamadı"_s)) << uyarilar.join(u'\n').toStdString();
        QByteArray yerinde;
        {
            FontWorkersHeld tutulan;
            ASSERT_EQ(fontWorkers()->activeThreadCount(), fontWorkers()->maxThreadCount());
            yerinde = disa();
        }
        if (!d.hata.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(arkada), u"error: "_s + d.hata);
            EXPECT_EQ(QString::fromUtf8(yerinde), u"error: "_s + d.hata);
            continue;
        }
        EXPECT_TRUE(arkada == yerinde) << arkada.size() << " bytes against " << yerinde.size();
        EXPECT_GE(sayfaSayisi(arkada), 16);
        // Arabic comes back in its presentation forms.
        const QString yazi = poppler(u"pdftotext"_s, arkada).normalized(QString::NormalizationForm_KC);
        for (const QString &parca : d.metin)
            EXPECT_TRUE(yazi.contains(parca)) << parca.toStdString();
    }
}

// Exports at once, each with its own layout worker and faces: each gives the document's PDF.
TEST(UdfPdf, ExportsAtOnceEachGiveTheDocumentsPdf)
{
    // Through Qt's engine, and through the export's own writer.
    for (const UdfBelgesi &b : {karisikDilekce(), dilekce(false, 150)}) {
        const QByteArray tek = tarihsiz(udfPdfBaytlari(b, u"x"_s));
        std::vector<QByteArray> sonuclar(4);
        {
            std::vector<std::jthread> isler;
            for (auto &s : sonuclar)
                isler.emplace_back([&b, &s] { s = tarihsiz(udfPdfBaytlari(b, u"x"_s)); });
        }
        for (const QByteArray &s : sonuclar)
            EXPECT_TRUE(s == tek) << s.size() << " bytes against " << tek.size();
    }
}

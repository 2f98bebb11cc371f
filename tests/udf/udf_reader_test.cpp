/*
 * Builds small UDF files in memory, reads them with UdfBelgesi::coz and compares the resulting
 * model, its plain text or the error message with what is expected. The helpers form a chain:
 * belgeXml puts a pool of text and some elements into one XML document, sarmala zips it as
 * content.xml, and coz parses the result. The tests then pick blocks and parts out of the model
 * with paragraf, metin and tablo, while failing input goes through hataMesaji, which turns the
 * exception into a string. A content run cuts its text from the pool by startOffset and length, so
 * many numbers below are positions in a havuz string. The tests share no mutable state, so they
 * can run in any order.
 */
#include "app/features/udf/reader/udf_belgesi.h"
#include "tests/udf/udf_fixture.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Expected when the file is no zip, has no top-level content.xml, or its XML has no elements node
// directly under the root.
const QString bozuk = u"Bu dosya bir UDF belgesi değil ya da bozuk."_s;
// Expected when content.xml is there but cannot be unpacked or parsed, or when it passes one of
// the general limits in udf_sinirlar. The bounds that have messages of their own are tested
// separately.
const QString okunamadi = u"UDF belgesinin içeriği okunamadı."_s;

QByteArray sarmala(const QByteArray &xml) { return zipla({{u"content.xml"_s, xml}}); }

// Content.xml with a fixed pool and the given elements.
QByteArray belgeXml(const QString &havuz, const QString &elements, const QString &ek = QString())
{
    // The pool goes into a CDATA section, so markup characters in it need no escaping, but a pool
    // containing "]]>" would end the section early. The elements and ek are pasted in as raw XML
    // and must be well formed themselves; ek lands between the content and the elements, where the
    // tests put styles and properties.
    return (u"<template><content><![CDATA["_s + havuz + u"]]></content>"_s + ek + u"<elements>"_s + elements
            + u"</elements></template>"_s)
        .toUtf8();
}

UdfBelgesi coz(const QString &havuz, const QString &elements, const QString &ek = QString())
{
    return UdfBelgesi::coz(sarmala(belgeXml(havuz, elements, ek)));
}

// Gives the message of the UdfHatasi that reading throws, or a fixed marker when reading succeeds,
// so one EXPECT_EQ can check both outcomes. Another type of exception is not caught here and fails
// the test by escaping.
QString hataMesaji(const QByteArray &dosya)
{
    try {
        UdfBelgesi::coz(dosya);
    } catch (const UdfHatasi &e) {
        return e.message();
    }
    return u"(hata yok)"_s;
}

// Checks the kind before the static_cast, which does no check of its own. The result refers into
// the block list, so the document has to stay alive as long as it is used; this is why the tests
// keep it in a named variable. metin and tablo below work the same way.
const UdfParagraf &paragraf(const UdfBloklar &b, qsizetype i)
{
    EXPECT_EQ(b.at(i)->tur(), UdfBlok::Kind::paragraf);
    return static_cast<const UdfParagraf &>(*b.at(i));
}

const UdfMetin &metin(const UdfParagraf &p, qsizetype i)
{
    EXPECT_EQ(p.parcalar.at(i)->tur(), UdfParca::Kind::metin);
    return static_cast<const UdfMetin &>(*p.parcalar.at(i));
}

const UdfTablo &tablo(const UdfBloklar &b, qsizetype i)
{
    EXPECT_EQ(b.at(i)->tur(), UdfBlok::Kind::tablo);
    return static_cast<const UdfTablo &>(*b.at(i));
}

TEST(UdfReader, ContainerFailuresCarryTheirMessages)
{
    const QByteArray gecerli = belgeXml(u"a"_s, u"<paragraph><content startOffset=\"0\" length=\"1\"/></paragraph>"_s);
    // A zip local header has 30 fixed bytes and the name "content.xml" has 11, so index 30 + 11 +
    // 2 = 43 is the third byte of the data, given a header without an extra field. XOR with a
    // nonzero value is sure to change the byte.
    QByteArray bozukCrc = sarmala(gecerli);
    // Flip one byte of the compressed data (right after the local header and its name).
    bozukCrc[30 + 11 + 2] = char(bozukCrc[30 + 11 + 2] ^ 0x55);
    struct Case {
        const char *ad;
        QByteArray dosya;
        QString mesaj;
    };
    // The two messages divide the cases: bozuk for a container or document of the wrong shape,
    // okunamadi for a content.xml that is found but cannot be unpacked or parsed. The name has to
    // match exactly, with neither a folder in front nor a different case.
    const Case durumlar[] = {
        {"not a zip", QByteArray("PK\x03\x04 this is not really a zip"), bozuk},
        {"empty bytes", QByteArray(), bozuk},
        {"no content.xml", zipla({{u"styles.xml"_s, "<a/>"}}), bozuk},
        {"content.xml only in a folder", zipla({{u"x/content.xml"_s, gecerli}}), bozuk},
        {"name differs in case", zipla({{u"Content.xml"_s, gecerli}}), bozuk},
        {"broken XML", sarmala("<template><elements></template>"), okunamadi},
        {"not XML at all", sarmala("hello"), okunamadi},
        {"empty content.xml", sarmala(""), okunamadi},
        {"no elements", sarmala("<template><content>abc</content></template>"), bozuk},
        {"elements not under the root", sarmala("<template><x><elements/></x></template>"), bozuk},
        {"corrupt compressed data", bozukCrc, okunamadi},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        EXPECT_EQ(hataMesaji(d.dosya), d.mesaj);
    }
    // The same XML without the flipped byte reads, which ties the failure of the last case to the
    // corruption and not to the document.
    EXPECT_EQ(UdfBelgesi::coz(sarmala(gecerli)).duzMetin(), u"a"_s);
}

TEST(UdfReader, HostileFilesFailCleanly)
{
    // A zip bomb: far more uncompressed than any document, tiny on disk.
    QByteArray bomba = "<template><content>";
    // The spaces alone fill the byte limit, so the markup around them takes the content past it.
    bomba += QByteArray(udf_sinirlar::icerikBaytlari, ' ');
    bomba += "</content><elements/></template>";
    const QByteArray bombaZip = sarmala(bomba);
    // Shows that the compressed file is small, so a check of the size on disk would not catch it;
    // the limit has to apply to the unpacked bytes.
    EXPECT_LT(bombaZip.size(), 1024 * 1024);

    // Each pass wraps the previous string in one more table, building from the inside out. ic ends
    // up one level deeper than tabloDerinligi allows, izinli exactly at it.
    QString ic = u"<paragraph><content startOffset=\"0\" length=\"1\"/></paragraph>"_s;
    for (int i = 0; i < udf_sinirlar::tabloDerinligi + 1; ++i)
        ic = u"<table><row><cell>"_s + ic + u"</cell></row></table>"_s;
    QString izinli = u"<paragraph/>"_s;
    for (int i = 0; i < udf_sinirlar::tabloDerinligi; ++i)
        izinli = u"<table><row><cell>"_s + izinli + u"</cell></row></table>"_s;

    QByteArray derinXml = "<template><elements>";
    for (int i = 0; i < 100000; ++i)
        derinXml += "<x>";
    derinXml += "</elements></template>";

    // One pool of 1 M characters, cut whole by many runs: the model would hold gigabytes.
    const QString runs = u"<paragraph><content startOffset=\"0\" length=\"1000000\"/></paragraph>"_s.repeated(100);

    struct Case {
        const char *ad;
        QByteArray dosya;
    };
    // The entity case grows tenfold per step: b holds 10 copies of a, f holds 100,000, and the ten
    // uses of f in the content make a million. In the last case the elemanSayisi small elements
    // reach the bound by themselves, and template and elements come on top.
    const Case durumlar[] = {
        {"zip bomb", bombaZip},
        {"huge columnCount", sarmala(belgeXml(u"a"_s, u"<table columnCount=\"100000000\"/>"_s))},
        {"negative columnCount", sarmala(belgeXml(u"a"_s, u"<table columnCount=\"-1\"/>"_s))},
        {"huge colspan", sarmala(belgeXml(u"a"_s, u"<table><row><cell colspan=\"9000000000\"/></row></table>"_s))},
        {"many cells make too many columns",
         sarmala(belgeXml(u"a"_s, u"<table><row>"_s + u"<cell/>"_s.repeated(1025) + u"</row></table>"_s))},
        {"tables nested too deep", sarmala(belgeXml(u"a"_s, ic))},
        {"elements nested too deep", sarmala(derinXml)},
        {"entity expansion", sarmala("<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                                     "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                                     "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                                     "<t><content>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</content><elements/></t>")},
        {"runs multiplying the pool", sarmala(belgeXml(QString(1000000, u'x'), runs))},
        {"more elements than any document",
         sarmala("<template><elements>" + QByteArray("<x/>").repeated(udf_sinirlar::elemanSayisi) + "</elements></template>")},
    };
    // All of these expect the general message, unlike the bounds in the next test, which name what
    // was exceeded.
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        EXPECT_EQ(hataMesaji(d.dosya), okunamadi);
    }
    // Right at the limits still reads.
    EXPECT_NO_THROW(coz(u"a"_s, izinli));
    // The pool size must divide the document's character limit without a remainder. Otherwise the
    // integer division in the repeat count would round down and the document would end below the
    // limit instead of on it.
    const qsizetype havuz = 512 * 1024;
    ASSERT_EQ(udf_sinirlar::metinKarakterleri % havuz, 0);
    // (paragraphs of one run each: a paragraph has a bound of its own, below)
    ASSERT_LE(havuz, udf_sinirlar::paragraftakiKarakter);
    const QString tamSinir = u"<paragraph><content startOffset=\"0\" length=\"%1\"/></paragraph>"_s.arg(havuz).repeated(
        udf_sinirlar::metinKarakterleri / havuz);
    const UdfBelgesi dolu = UdfBelgesi::coz(sarmala(belgeXml(QString(havuz, u'x'), tamSinir)));
    // Adding up the text read back shows that a document at the limit is kept whole, not accepted
    // and then cut. The check after it adds a single character and expects a refusal.
    qsizetype karakter = 0;
    for (qsizetype i = 0; i < dolu.govde.size(); ++i)
        karakter += paragraf(dolu.govde, i).metin().size();
    EXPECT_EQ(karakter, udf_sinirlar::metinKarakterleri);
    EXPECT_EQ(hataMesaji(sarmala(belgeXml(QString(havuz, u'x'), tamSinir + u"<paragraph><content startOffset=\"0\" length=\"1\"/></paragraph>"_s))),
              okunamadi);
    // A declared count of 1024 columns reads, while the row of 1025 cells above is refused: the
    // bound applies to declared columns and to columns that follow from the cells.
    EXPECT_NO_THROW(coz(u"a"_s, u"<table columnCount=\"1024\"/>"_s));
}

// What the reader takes the PDF export writes: a document beyond the export's bounds is refused
// when it is read, with words that say which bound it passes.
TEST(UdfReader, DocumentsBeyondWhatTheExportWritesAreRefusedSayingWhy)
{
    // These texts must match the reader's messages to the letter, including the bounds written out
    // with dots between the thousands. A bound changed in udf_sinirlar has to agree with the
    // number here as well.
    const QString cokParca = u"UDF belgesi çok büyük: metin parçalarının sayısı 500.000 sınırını aşıyor."_s;
    const QString uzunParagraf = u"UDF belgesinde çok uzun bir paragraf var: metin parçalarının sayısı 20.000 sınırını aşıyor."_s;
    const QString cokKarakter = u"UDF belgesinde çok uzun bir paragraf var: karakter sayısı 1.000.000 sınırını aşıyor."_s;
    const QString cokUzun = u"UDF belgesi çok uzun: PDF'inin sayfa sayısı 2.000 sınırını aşıyor."_s;
    // Makes the division below exact, so that full paragraphs add up to the document's bound. With
    // the numbers in the messages, 500,000 / 20,000 gives 25 paragraphs, each at its own bound but
    // not over it; one more tab then breaks the document's bound and no other.
    ASSERT_EQ(udf_sinirlar::parcaSayisi % udf_sinirlar::paragraftakiParca, 0);
    const QByteArray doluParagraf = "<paragraph>" + QByteArray("<tab/>").repeated(udf_sinirlar::paragraftakiParca) + "</paragraph>";
    const QByteArray tamSinir = doluParagraf.repeated(udf_sinirlar::parcaSayisi / udf_sinirlar::paragraftakiParca);
    // Leaves out the content element: tabs, spaces and page breaks need no pool, and a document
    // without one still reads.
    const auto sablon = [](const QByteArray &elements) { return sarmala("<template><elements>" + elements + "</elements></template>"); };
    // one pool of a paragraph's worth of characters, cut by runs of the given lengths
    const auto metinli = [](const QString &paragraflar) {
        return sarmala(belgeXml(QString(udf_sinirlar::paragraftakiKarakter, u'x'), paragraflar));
    };
    // Runs may overlap, so taking the whole pool and then its first character again gives a
    // paragraph one character more than the pool holds.
    const QString tumHavuz = u"<content startOffset=\"0\" length=\"%1\"/>"_s.arg(udf_sinirlar::paragraftakiKarakter);
    const QString birKarakter = u"<content startOffset=\"0\" length=\"1\"/>"_s;
    struct Case {
        const char *ad;
        QByteArray dosya;
        QString mesaj; // empty: it reads
    };
    // Here dosya holds just the elements, which the loop below wraps with sablon. The footer case
    // puts its tab before the body to show that header and footer parts count towards the same
    // total. Page breaks separate pages, so n breaks make n + 1 pages: sayfaSayisi - 1 of them
    // still fit and sayfaSayisi do not.
    const Case durumlar[] = {
        {"the document's runs at the bound", tamSinir, {}},
        {"one run more, in a paragraph of its own", tamSinir + "<paragraph><tab/></paragraph>", cokParca},
        {"one run more, in the footer", "<footer><paragraph><tab/></paragraph></footer>" + tamSinir, cokParca},
        {"a paragraph at its bound", doluParagraf, {}},
        {"a paragraph of one run more",
         "<paragraph>" + QByteArray("<tab/>").repeated(udf_sinirlar::paragraftakiParca + 1) + "</paragraph>", uzunParagraf},
        {"a paragraph in a table cell of one run more",
         "<table columnSpans=\"1\"><row><cell><paragraph>" + QByteArray("<tab/>").repeated(udf_sinirlar::paragraftakiParca + 1)
             + "</paragraph></cell></row></table>",
         uzunParagraf},
        // pages: every page break starts one, and a line higher than a page takes one
        {"page breaks making the most pages", QByteArray("<page-break/>").repeated(udf_sinirlar::sayfaSayisi - 1), {}},
        {"one page break more", QByteArray("<page-break/>").repeated(udf_sinirlar::sayfaSayisi), cokUzun},
        {"lines higher than a page, as many as the most pages",
         QByteArray("<paragraph size=\"1000\"><space/></paragraph>").repeated(udf_sinirlar::sayfaSayisi), {}},
        {"one such line more",
         QByteArray("<paragraph size=\"1000\"><space/></paragraph>").repeated(udf_sinirlar::sayfaSayisi + 1), cokUzun},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        EXPECT_EQ(hataMesaji(sablon(d.dosya)), d.mesaj.isEmpty() ? u"(hata yok)"_s : d.mesaj);
    }
    // These files are already complete zips, so the loop passes them on without sablon. The last
    // case holds as many characters as the refused one but splits them over two paragraphs, which
    // shows that the count starts afresh with each paragraph.
    const Case metinDurumlari[] = {
        {"a paragraph's text at its bound", metinli(u"<paragraph>"_s + tumHavuz + u"</paragraph>"_s), {}},
        {"one character more", metinli(u"<paragraph>"_s + tumHavuz + birKarakter + u"</paragraph>"_s), cokKarakter},
        {"the character more in the next paragraph",
         metinli(u"<paragraph>"_s + tumHavuz + u"</paragraph><paragraph>"_s + birKarakter + u"</paragraph>"_s), {}},
    };
    for (const auto &d : metinDurumlari) {
        SCOPED_TRACE(d.ad);
        EXPECT_EQ(hataMesaji(d.dosya), d.mesaj.isEmpty() ? u"(hata yok)"_s : d.mesaj);
    }
}

TEST(UdfReader, InvalidUtf8IsReplacedNotRejected)
{
    // The literal is split after \xff because a hex escape takes every hex digit that follows, and
    // "b" is one. The bad byte becomes one U+FFFD, so the pool has 3 characters and length 3
    // covers it.
    QByteArray xml = "<template><content>a\xff" "b</content><elements><paragraph>"
                     "<content startOffset=\"0\" length=\"3\"/></paragraph></elements></template>";
    const UdfBelgesi b = UdfBelgesi::coz(sarmala(xml));
    EXPECT_EQ(b.duzMetin(), u"a\uFFFDb"_s);
    // A byte-order mark in front is tolerated.
    EXPECT_EQ(UdfBelgesi::coz(sarmala("\xEF\xBB\xBF" + xml)).duzMetin(), u"a\uFFFDb"_s);
}

// The text of character data sections is taken from the file's bytes rather than from the XML
// reader; what the reader would make of the markup around them must still decide.
TEST(UdfReader, PoolSectionsReadAsTheXmlSaysWhateverSurroundsThem)
{
    // The pool's text from `bas` on; line ends, which runs drop, show in the offsets after them.
    const auto havuzu = [](const QByteArray &havuz, const QByteArray &once = {}, int bas = 0) {
        // The length of 1000 is far past the end of each pool here and is cut there, so the run
        // gives everything from bas on. The text is returned as a copy, since the document goes
        // away with the lambda.
        const UdfBelgesi b = UdfBelgesi::coz(sarmala(once + "<template><content>" + havuz
                                                      + "</content><elements><paragraph><content startOffset=\""
                                                      + QByteArray::number(bas)
                                                      + "\" length=\"1000\"/></paragraph></elements></template>"));
        return metin(paragraf(b.govde, 0), 0).metin;
    };
    struct Case {
        const char *ad;
        QByteArray havuz, once;
        QString beklenen;
        int bas = 0;
    };
    // Offsets count after line ends are normalised. "a\rb\r\r\nc" becomes a, line end, b, line
    // end, line end, c, which puts c at 5; the CR LF pair counts once. In the split case the first
    // section holds "a]]" and the second ">b", and joined they give a text that one section could
    // not contain.
    const Case durumlar[] = {
        {"CR LF as one line end", "<![CDATA[a\r\nb]]>", {}, u"b"_s, 2},
        {"CR alone as a line end", "<![CDATA[a\rb\r\r\nc]]>", {}, u"c"_s, 5},
        {"Turkish, astral and markup characters", "<![CDATA[İşçi ğ 😀 <b> & \"]]>", {}, u"İşçi ğ 😀 <b> & \""_s},
        {"sections and text in turn", "<![CDATA[x]]>y&amp;<![CDATA[z]]>", {}, u"xy&z"_s},
        {"a section's end split over two", "<![CDATA[a]]]]><![CDATA[>b]]>", {}, u"a]]>b"_s},
        {"section markup inside a comment", "<!-- <![CDATA[yok]]> --><![CDATA[var]]>", {}, u"var"_s},
        {"section markup inside an instruction", "<?p <![CDATA[yok]]> ?><![CDATA[var]]>", {}, u"var"_s},
        {"quotes of either kind in attributes", "<x a='\"' b=\"'\"/><![CDATA[var]]>", {}, u"var"_s},
        {"a document type declaration", "<![CDATA[var]]>", "<!DOCTYPE template>", u"var"_s},
        {"an empty section", "<![CDATA[]]>a", {}, u"a"_s},
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.ad);
        EXPECT_EQ(havuzu(d.havuz, d.once, d.bas), d.beklenen);
    }

    // What the XML reader refuses in a section is refused, in the pool or elsewhere.
    const QByteArray bozuklar[] = {
        "<template><content><![CDATA[a\x01" "b]]></content><elements/></template>",
        "<template><content><![CDATA[a\xEF\xBF\xBE]]></content><elements/></template>",
        "<template><content>a</content><elements><x><![CDATA[\x02]]></x></elements></template>",
        "<template><content><![CDATA[a</content><elements/></template>",
    };
    // The four documents hold a control character, the noncharacter U+FFFE, a control character in
    // an element that gives no text, and a section that is not closed.
    for (const QByteArray &xml : bozuklar) {
        SCOPED_TRACE(xml.toStdString());
        EXPECT_EQ(hataMesaji(sarmala(xml)), okunamadi);
    }
}

TEST(UdfReader, OffsetsCountCodeUnitsOrCodePointsByTheRunsReach)
{
    const QString havuz = u"a\U0001F600b"_s; // 3 code points, 4 UTF-16 units
    struct Case {
        const char *ad;
        QString runs;
        QString beklenen;
    };
    // The reach is the largest startOffset + length. Reach 3 equals the number of code points, so
    // length 3 takes the whole pool; as code units it would lose the b. With reach 4, length 2 is
    // "a" plus the first half of the surrogate pair, and offset 3 is "b". The expected text is
    // joined from two literals because "b" would otherwise be read as part of the \xD83D escape.
    const Case durumlar[] = {
        {"runs reach 3: code points", u"<content startOffset=\"0\" length=\"3\"/>"_s, havuz},
        {"runs reach 4: code units",
         u"<content startOffset=\"0\" length=\"2\"/><content startOffset=\"3\" length=\"1\"/>"_s
             + u"<x startOffset=\"0\" length=\"4\"/>"_s,
         u"a\xD83D"_s + u"b"_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const UdfBelgesi b = coz(havuz, u"<paragraph>"_s + d.runs + u"</paragraph>"_s);
        EXPECT_EQ(paragraf(b.govde, 0).metin(), d.beklenen);
    }
    // Two pairs: 4 code points, 6 code units; runs reaching 5 are halfway, and code units win.
    const UdfBelgesi esit = coz(u"a\U0001F600b\U0001F600"_s,
        u"<paragraph><content startOffset=\"0\" length=\"2\"/><x startOffset=\"0\" length=\"5\"/></paragraph>"_s);
    // The content run ends at 2, so the reach of 5 comes from x, an element that makes no text but
    // still counts. 5 is one away from both 4 and 6. The result shows the choice: two code units
    // cut the pair in half, two code points would have kept it whole.
    EXPECT_EQ(paragraf(esit.govde, 0).metin(), u"a\xD83D"_s);
}

TEST(UdfReader, RunOffsetsAndInvisibleCharacters)
{
    const QString havuz = u"ab\r\ncd\u200B\uFFFCef\r\n\u200B"_s; // normalised: "ab\ncd..ef\n."
    struct Case {
        const char *ad;
        QString nitelikler;
        QString beklenen; // "" = no run
    };
    // Positions in the normalised pool: a 0, b 1, line end 2, c 3, d 4, two invisible characters 5
    // and 6, e 7, f 8, line end 9, invisible 10. Its length is 11, so a start of 11 has nothing to
    // read, and 9 with length 2 covers characters that are all dropped. Bad numbers give no run
    // and no error.
    const Case durumlar[] = {
        {"whole pool; CRLF counts once", u"startOffset=\"0\" length=\"11\""_s, u"abcdef"_s},
        {"offset after CRLF", u"startOffset=\"3\" length=\"2\""_s, u"cd"_s},
        {"length 0", u"startOffset=\"0\" length=\"0\""_s, QString()},
        {"negative start", u"startOffset=\"-1\" length=\"2\""_s, QString()},
        {"start at the end", u"startOffset=\"11\" length=\"1\""_s, QString()},
        {"non-numeric", u"startOffset=\"a\" length=\"2\""_s, QString()},
        {"missing length", u"startOffset=\"0\""_s, QString()},
        {"past the end is cut", u"startOffset=\"7\" length=\"900\""_s, u"ef"_s},
        {"only line breaks and invisibles", u"startOffset=\"9\" length=\"2\""_s, QString()},
        {"hex and white space", u"startOffset=\" 0x3 \" length=\"+2\""_s, u"cd"_s},
        {"64-bit overflow", u"startOffset=\"0\" length=\"99999999999999999999\""_s, QString()},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const UdfBelgesi b = coz(havuz, u"<paragraph><content "_s + d.nitelikler + u"/></paragraph>"_s);
        const UdfParagraf &p = paragraf(b.govde, 0);
        // A run without visible text must add no part at all, not a part with an empty string.
        if (d.beklenen.isEmpty()) {
            EXPECT_TRUE(p.parcalar.isEmpty());
        } else {
            ASSERT_EQ(p.parcalar.size(), 1);
            EXPECT_EQ(metin(p, 0).metin, d.beklenen);
        }
    }
}

TEST(UdfReader, RunKindsSizesFamiliesAndFields)
{
    const QString ek = u"<styles><style name=\"default\" size=\"9\" family=\"Dialog\"/>"
                       "<style name=\"hvl-default\" size=\"11\" family=\"Times New Roman\"/></styles>"_s;
    // Positions used below: "Mahkeme" is 0 to 6, the line end is 8, "Esas" is 9 to 12 and
    // "2024/15" is 13 to 19.
    const QString havuz = u"MahkemeA\nEsas2024/15"_s;
    const QString els = u"<paragraph size=\"14\" family=\"Arial\">"
                        "<content startOffset=\"0\" length=\"7\" bold=\"true\" italic=\"true\" underline=\"true\"/>"
                        "<space/><tab/>"
                        "<field default=\"satır&#10;bir\" startOffset=\"0\" length=\"3\"/>"
                        "<field fieldName=\"esas\" startOffset=\"13\" length=\"7\" bold=\"true\" size=\"10\" family=\"\"/>"
                        "<field fieldName=\"bos\"/>"
                        "<field default=\"\" startOffset=\"8\" length=\"1\"/>"
                        "<unknown startOffset=\"0\" length=\"3\"/>"
                        "</paragraph>"
                        "<paragraph><content startOffset=\"0\" length=\"1\" bold=\"TRUE\"/><space/></paragraph>"
                        "<x:paragraph><x:content startOffset=\"9\" length=\"4\"/></x:paragraph>"_s;
    const UdfBelgesi b = coz(havuz, els, ek);
    ASSERT_EQ(b.govde.size(), 3);

    const UdfParagraf &p = paragraf(b.govde, 0);
    // The five parts are the content, the space, the tab, the field with a default and the esas
    // field. The field without text or offsets, the one whose pool text is just a line end and the
    // unknown element add nothing.
    ASSERT_EQ(p.parcalar.size(), 5);
    const UdfMetin &c = metin(p, 0);
    EXPECT_EQ(c.metin, u"Mahkeme"_s);
    EXPECT_TRUE(c.kalin && c.italik && c.altiCizili);
    EXPECT_EQ(c.boyut, 14.0);
    EXPECT_EQ(c.aile, u"Arial"_s);
    EXPECT_EQ(metin(p, 1).metin, u" "_s);
    EXPECT_EQ(metin(p, 1).boyut, 14.0);
    // The paragraph's family reaches the content run but not the space, which takes the size
    // alone.
    EXPECT_FALSE(metin(p, 1).aile.has_value());
    EXPECT_EQ(p.parcalar.at(2), UdfSekme::ornek());
    // A default text is kept as written, line break included.
    EXPECT_EQ(metin(p, 3).metin, u"satır\nbir"_s);
    EXPECT_FALSE(metin(p, 3).kalin);
    // A filled-in field without a default reads its text from the pool like content.
    EXPECT_EQ(metin(p, 4).metin, u"2024/15"_s);
    EXPECT_TRUE(metin(p, 4).kalin);
    EXPECT_EQ(metin(p, 4).boyut, 10.0);
    // An empty family attribute counts as given and hides the paragraph's Arial; a missing one
    // would not.
    EXPECT_EQ(metin(p, 4).aile, u""_s);
    // An empty default falls back to the pool too; its text is only a line break, so dropped.
    EXPECT_EQ(p.metin(), u"Mahkeme \tsatır\nbir2024/15"_s);

    const UdfParagraf &p2 = paragraf(b.govde, 1);
    EXPECT_FALSE(metin(p2, 0).kalin); // flags are exactly "true"
    // Both styles are present and hvl-default wins over default, whose size is 9. The paragraph
    // sets nothing itself, so the run falls through to the style.
    EXPECT_EQ(metin(p2, 0).boyut, 11.0); // the resolver's style
    EXPECT_EQ(metin(p2, 0).aile, u"Times New Roman"_s);
    EXPECT_FALSE(metin(p2, 1).boyut.has_value()); // a space takes only the paragraph's size

    // Prefixed element names dispatch by their local name.
    EXPECT_EQ(paragraf(b.govde, 2).metin(), u"Esas"_s);
}

TEST(UdfReader, StyleFallbacksAndPageSetup)
{
    const QString el = u"<paragraph><content startOffset=\"0\" length=\"1\"/></paragraph>"_s;
    struct Case {
        const char *ad;
        QString ek;
        double boyut;
        std::optional<QString> aile;
    };
    // The size falls back from hvl-default to default and then to 12. The family has no last
    // resort: without one it stays unset, which is different from the empty string that a style
    // can give.
    const Case durumlar[] = {
        {"no styles", QString(), 12, std::nullopt},
        {"only default", u"<styles><style name=\"default\" size=\"9\"/></styles>"_s, 9, std::nullopt},
        {"style without size", u"<styles><style name=\"hvl-default\" family=\"\"/></styles>"_s, 12, u""_s},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.ad);
        const UdfBelgesi b = coz(u"a"_s, el, d.ek);
        EXPECT_EQ(metin(paragraf(b.govde, 0), 0).boyut, d.boyut);
        EXPECT_EQ(metin(paragraf(b.govde, 0), 0).aile, d.aile);
    }

    const UdfBelgesi varsayilan = coz(u"a"_s, el);
    EXPECT_DOUBLE_EQ(varsayilan.sayfa.solKenar, 42.52);
    EXPECT_DOUBLE_EQ(varsayilan.sayfa.sagKenar, 28.35);
    EXPECT_DOUBLE_EQ(varsayilan.sayfa.ustKenar, 14.17);
    EXPECT_DOUBLE_EQ(varsayilan.sayfa.altKenar, 14.17);
    EXPECT_FALSE(varsayilan.sayfa.yatay);

    const UdfBelgesi yatay = coz(u"a"_s, el,
        u"<properties><pageFormat leftMargin=\"10\" rightMargin=\"x\" topMargin=\"40\" bottomMargin=\"inf\" paperOrientation=\"0\"/></properties>"_s);
    EXPECT_DOUBLE_EQ(yatay.sayfa.solKenar, 10);
    EXPECT_DOUBLE_EQ(yatay.sayfa.sagKenar, 28.35);
    EXPECT_DOUBLE_EQ(yatay.sayfa.ustKenar, 40);
    EXPECT_DOUBLE_EQ(yatay.sayfa.altKenar, 14.17);
    EXPECT_TRUE(yatay.sayfa.yatay);
}

TEST(UdfReader, ParagraphAttributes)
{
    const UdfBelgesi b = coz(u"a"_s,
        u"<paragraph Alignment=\"3\" LeftIndent=\"10\" RightIndent=\"5.5\" FirstLineIndent=\"-3\" LineSpacing=\"0.5\" SpaceAbove=\"2\" SpaceBelow=\"4\"/>"
        "<paragraph Alignment=\"1\"/><paragraph Alignment=\"2\"/><paragraph Alignment=\"7\" LeftIndent=\"abc\"/>"_s);
    // Exact comparison works for these doubles because 5.5 and 0.5 have exact binary forms. The
    // negative first-line indent is kept as given.
    const UdfParagraf &p = paragraf(b.govde, 0);
    EXPECT_EQ(p.hiza, UdfHiza::iki);
    EXPECT_EQ(p.solGirinti, 10);
    EXPECT_EQ(p.sagGirinti, 5.5);
    EXPECT_EQ(p.ilkSatirGirintisi, -3);
    EXPECT_EQ(p.satirAraligi, 0.5);
    EXPECT_EQ(p.ustBosluk, 2);
    EXPECT_EQ(p.altBosluk, 4);
    EXPECT_EQ(paragraf(b.govde, 1).hiza, UdfHiza::orta);
    EXPECT_EQ(paragraf(b.govde, 2).hiza, UdfHiza::sag);
    // An alignment outside 1 to 3 becomes left, and an indent that is no number becomes 0.
    EXPECT_EQ(paragraf(b.govde, 3).hiza, UdfHiza::sol);
    EXPECT_EQ(paragraf(b.govde, 3).solGirinti, 0);
}

TEST(UdfReader, Colours)
{
    struct Case {
        const char *deger;
        std::optional<quint32> yazi;
        std::optional<quint32> zemin;
    };
    // Decimal values are read as 32-bit ARGB in two's complement, so -65536 is FFFF0000. An alpha
    // of 0 is raised to FF: 255 is 000000FF and becomes FF0000FF. The result is then dropped where
    // it equals the default, which is black for text and white for a fill, so "0" leaves the text
    // colour unset but gives a black fill.
    const Case durumlar[] = {
        {"-16777216", std::nullopt, 0xFF000000u}, // opaque black: default text colour
        {"-65536", 0xFFFF0000u, 0xFFFF0000u},     // FFFF0000: opaque red
        {"255", 0xFF0000FFu, 0xFF0000FFu},        // alpha 0 means opaque
        {"-1", 0xFFFFFFFFu, std::nullopt},        // white: no fill
        {"16777215", 0xFFFFFFFFu, std::nullopt},
        {"0x8000FF00", 0x8000FF00u, 0x8000FF00u}, // an alpha is kept
        {"0", std::nullopt, 0xFF000000u},
        {"red", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.deger);
        const QString v = QString::fromLatin1(d.deger);
        const UdfBelgesi b = coz(u"a"_s,
            u"<paragraph><content startOffset=\"0\" length=\"1\" foreground=\"%1\" background=\"%1\"/></paragraph>"
            "<table><row><cell fillColor=\"%1\"/></row></table>"_s.arg(v));
        const UdfMetin &m = metin(paragraf(b.govde, 0), 0);
        EXPECT_EQ(m.renk, d.yazi);
        EXPECT_EQ(m.zemin, d.zemin);
        // A cell's fill follows the same rule as the background of a run.
        EXPECT_EQ(tablo(b.govde, 1).satirlar[0].hucreler[0].dolgu, d.zemin);
    }
}

// Lists the marker of each paragraph directly in the body, in order, with "-" where there is none.
// Other blocks are skipped, so an index here counts paragraphs and not blocks.
QStringList isaretler(const QString &elements)
{
    const UdfBelgesi b = coz(u"a"_s, elements);
    QStringList s;
    for (const auto &blok : b.govde)
        if (blok->tur() == UdfBlok::Kind::paragraf)
            s << static_cast<const UdfParagraf &>(*blok).isaret.value_or(u"-"_s);
    return s;
}

TEST(UdfReader, ListMarkersAndCounters)
{
    // Leaves NumberType out altogether when no type is given, which tests the default form, a
    // number with a dot.
    auto numarali = [](const QString &liste, int seviye, const QString &tur = QString()) {
        return u"<paragraph Numbered=\"true\" ListId=\"%1\" ListLevel=\"%2\" %3/>"_s.arg(liste).arg(seviye).arg(
            tur.isEmpty() ? QString() : u"NumberType=\"%1\""_s.arg(tur));
    };
    QString s;
    // Level 1 counts 1, 2 under the second item; the third item at level 0 clears it, so the last
    // paragraph starts again at 1.
    for (int seviye : {0, 0, 1, 1, 0, 1})
        s += numarali(u"7"_s, seviye);
    EXPECT_EQ(isaretler(s), (QStringList{u"1."_s, u"2."_s, u"1."_s, u"2."_s, u"3."_s, u"1."_s}));

    // Another list and plain paragraphs in between do not disturb the count; a new level 0
    // restarts only deeper levels of its own list.
    s = numarali(u"7"_s, 0) + numarali(u"8"_s, 0) + u"<paragraph/>"_s + numarali(u"7"_s, 1) + numarali(u"8"_s, 0)
        + numarali(u"7"_s, 0) + numarali(u"7"_s, 1);
    // List 7 gives 1. at level 0 and 1. at level 1, then 2. at level 0, which restarts its level 1
    // at 1. List 8 counts 1., 2. in between, and its second item does not reset the deeper level
    // of list 7.
    EXPECT_EQ(isaretler(s), (QStringList{u"1."_s, u"1."_s, u"-"_s, u"1."_s, u"2."_s, u"2."_s, u"1."_s}));

    const QString roma = u"NUMBER_TYPE_ROMAN_SMALL_PARENTHESIS"_s;
    EXPECT_EQ(isaretler(numarali(u"1"_s, 0, roma).repeated(3)).last(), u"iii)"_s);
    // The editor writes "PARANTHESE".
    EXPECT_EQ(isaretler(numarali(u"1"_s, 0, u"NUMBER_TYPE_ROMAN_BIG_PARANTHESE"_s).repeated(14)).last(), u"XIV)"_s);
    EXPECT_EQ(isaretler(numarali(u"1"_s, 0, u"NUMBER_TYPE_NUMBER_PARANTHESE"_s)).last(), u"1)"_s);

    // Letters have no zero digit: 26 single letters are followed by aa to az as numbers 27 to 52,
    // and 53 is ba. The indices are one less than the numbers.
    const QStringList harfler = isaretler(numarali(u"1"_s, 0, u"NUMBER_TYPE_CHAR_SMALL_DOT"_s).repeated(53));
    EXPECT_EQ(harfler[0], u"a."_s);
    EXPECT_EQ(harfler[25], u"z."_s);
    EXPECT_EQ(harfler[26], u"aa."_s);
    EXPECT_EQ(harfler[27], u"ab."_s);
    EXPECT_EQ(harfler[51], u"az."_s);
    EXPECT_EQ(harfler[52], u"ba."_s);
    EXPECT_EQ(isaretler(numarali(u"1"_s, 0, u"NUMBER_TYPE_CHAR_BIG"_s).repeated(27)).last(), u"AA."_s);

    // Index 3 is the number 4 and so on. The 1994th item, M + CM + XC + IV, uses the subtractive
    // form for three digits in one marker.
    const QStringList romalar = isaretler(numarali(u"1"_s, 0, u"NUMBER_TYPE_ROMAN_BIG"_s).repeated(1994));
    EXPECT_EQ(romalar[3], u"IV."_s);
    EXPECT_EQ(romalar[8], u"IX."_s);
    EXPECT_EQ(romalar[39], u"XL."_s);
    EXPECT_EQ(romalar[1993], u"MCMXCIV."_s);

    struct BulletCase {
        const char *tur;
        QString isaret;
    };
    // The last entry has an empty type and gets the same round bullet as the ellipse.
    const BulletCase imliler[] = {{"BULLET_TYPE_RECTANGLE", u"■"_s},   {"BULLET_TYPE_ARROW", u"➤"_s},
                            {"BULLET_TYPE_DIAMOND", u"◆"_s},     {"BULLET_TYPE_DIAMOND_2", u"◊"_s},
                            {"BULLET_TYPE_TRIANGLE", u"▲"_s},    {"BULLET_TYPE_RECTANGLE_D", u"□"_s},
                            {"BULLET_TYPE_ELLIPSE", u"•"_s},     {"", u"•"_s}};
    for (const auto &i : imliler) {
        SCOPED_TRACE(i.tur);
        // Bullets leave the counters alone.
        const QStringList m = isaretler(numarali(u"1"_s, 0)
            + u"<paragraph Bulleted=\"true\" Numbered=\"true\" ListId=\"1\" BulletType=\"%1\"/>"_s.arg(QString::fromLatin1(i.tur))
            + numarali(u"1"_s, 0));
        // The middle paragraph is both bulleted and numbered in list 1. The bullet wins, and the
        // next number is 2 and not 3.
        EXPECT_EQ(m, (QStringList{u"1."_s, i.isaret, u"2."_s}));
    }
}

TEST(UdfReader, TablesColumnsSpansAndFillers)
{
    const QString p = u"<paragraph><content startOffset=\"0\" length=\"1\"/></paragraph>"_s;
    const UdfBelgesi b = coz(u"x"_s,
        u"<table columnSpans=\"10, 20\" columnCount=\"3\"><row><cell colspan=\"2\">%1</cell><cell colspan=\"5\">%1</cell></row>"
        "<row><cell>%1</cell></row><foo/><row><cell/><cell/><cell/><cell/></row></table>"
        "<table columnSpans=\"0,-5,abc,2\" columnCount=\"3\"><row><cell colspan=\"0\"/><cell colspan=\"-3\"/><cell/></row></table>"
        "<table/>"
        "<table columnSpans=\"1,2\" columnCount=\"2\"><row><cell border=\"borderNone\"/><cell borderSpec=\"0\"/></row></table>"
        "<table border=\"borderNone\"><row><cell/><cell/></row></table>"
        "<table border=\"borderNone\"><row><cell/><cell borderSpec=\"4\"/></row></table>"_s.arg(p));
    ASSERT_EQ(b.govde.size(), 6);

    const UdfTablo &t = tablo(b.govde, 0);
    // columnSpans gives two widths for three columns, so they are discarded and each column gets
    // the weight 1.
    EXPECT_EQ(t.sutunlar, (QList<double>{1, 1, 1}));
    ASSERT_EQ(t.satirlar.size(), 3);
    // satirDuzeni pairs each cell with the summed width of the columns it covers, not with their
    // number; the two look alike here because each column weighs 1. The second cell asks for 5
    // columns but just one is left. The pointers refer to the table's own cells.
    const auto d0 = t.satirDuzeni(t.satirlar[0]);
    ASSERT_EQ(d0.size(), 2);
    EXPECT_EQ(d0[0].first, &t.satirlar[0].hucreler[0]);
    EXPECT_EQ(d0[0].second, 2);
    EXPECT_EQ(d0[1].first, &t.satirlar[0].hucreler[1]);
    EXPECT_EQ(d0[1].second, 1);
    const auto d1 = t.satirDuzeni(t.satirlar[1]);
    ASSERT_EQ(d1.size(), 2);
    // A null cell stands for the empty rest of a row that ends early, here two columns wide.
    EXPECT_EQ(d1[1].first, nullptr);
    EXPECT_EQ(d1[1].second, 2);
    EXPECT_EQ(t.satirDuzeni(t.satirlar[2]).size(), 3); // the fourth cell has no column
    EXPECT_TRUE(t.kenarli());

    const UdfTablo &t2 = tablo(b.govde, 1);
    // "abc" is dropped from the list, and the three numbers left match columnCount, so they are
    // kept as written, even 0 and -5.
    EXPECT_EQ(t2.sutunlar, (QList<double>{0, -5, 2}));
    // The total is 1 + 1 + 2 = 4, since a width of 0 or less counts as 1.
    EXPECT_DOUBLE_EQ(t2.toplamGenislik(), 4);
    // The model keeps the span as the file gives it; the layout below treats 0 and -3 as one
    // column each. The last cell then gets 2, the width of the third column.
    EXPECT_EQ(t2.satirlar[0].hucreler[0].yayilim, 0);
    EXPECT_EQ(t2.satirlar[0].hucreler[1].yayilim, -3);
    const auto d2 = t2.satirDuzeni(t2.satirlar[0]);
    ASSERT_EQ(d2.size(), 3);
    EXPECT_EQ(d2[0].second, 1);
    EXPECT_EQ(d2[1].second, 1);
    EXPECT_EQ(d2[2].second, 2);

    EXPECT_TRUE(tablo(b.govde, 2).sutunlar.isEmpty());
    // The table says nothing about borders, but each of its cells turns its lines off, one with
    // borderNone and the other with borderSpec 0.
    EXPECT_FALSE(tablo(b.govde, 3).kenarli());
    EXPECT_FALSE(tablo(b.govde, 4).kenarli()); // a borderless table
    EXPECT_TRUE(tablo(b.govde, 5).kenarli());  // ...unless a cell asks for lines
}

TEST(UdfReader, ImagesHeaderFooterAndPlainText)
{
    const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    const QString b64 = QString::fromLatin1(png.toBase64());
    // Positions: Başlık 0, Gövde1 6, Gövde2 12, Alt 18, A1 21, B1 23, C1 25, İç 27.
    const QString havuz = u"BaşlıkGövde1Gövde2AltA1B1C1İç"_s;
    const QString els =
        u"<header><paragraph><content startOffset=\"0\" length=\"6\"/></paragraph><unknown/></header>"
        "<paragraph Numbered=\"true\"><content startOffset=\"6\" length=\"6\"/><tab/>"
        "<image imageData=\"%1\" width=\"30\"/><image imageData=\"!!notbase64\"/><image/></paragraph>"
        "<page-break/>"
        "<paragraph><content startOffset=\"12\" length=\"6\"/></paragraph>"
        "<table><row><cell><paragraph><content startOffset=\"21\" length=\"2\"/></paragraph>"
        "<paragraph><content startOffset=\"23\" length=\"2\"/></paragraph>"
        "<table><row><cell><paragraph><content startOffset=\"27\" length=\"2\"/></paragraph></cell></row></table></cell>"
        "<cell><paragraph><content startOffset=\"25\" length=\"2\"/></paragraph></cell></row></table>"
        "<footer><paragraph><content startOffset=\"18\" length=\"3\"/></paragraph></footer>"
        "<paragraph/><page-break/>"_s.arg(b64.left(10) + u"\n  "_s + b64.mid(10));
    // The image data has a line break and spaces inserted after ten characters, so decoding has to
    // skip white space within it.
    const UdfBelgesi b = coz(havuz, els);
    ASSERT_EQ(b.ustBilgi.size(), 1);
    ASSERT_EQ(b.altBilgi.size(), 1);
    ASSERT_EQ(b.govde.size(), 6);
    const UdfParagraf &p = paragraf(b.govde, 0);
    // Text, tab and the first image. An image with undecodable data and one without data leave no
    // part behind.
    ASSERT_EQ(p.parcalar.size(), 3);
    ASSERT_EQ(p.parcalar[2]->tur(), UdfParca::Kind::resim);
    const auto &r = static_cast<const UdfResim &>(*p.parcalar[2]);
    EXPECT_EQ(r.veri, png);
    EXPECT_EQ(r.genislik, 30);
    // The file gives no height, so this is the default.
    EXPECT_EQ(r.yukseklik, 100);
    EXPECT_EQ(b.govde[1], UdfSayfaSonu::ornek());
    // The header comes first and the footer last, wherever the footer stands in the file. The list
    // marker is written out, an image adds nothing, and each page break or empty paragraph leaves
    // an empty line. A table row is one line: a space between the paragraphs of a cell, a tab
    // between cells. The text of the nested table, İç, is not part of it.
    EXPECT_EQ(b.duzMetin(), u"Başlık\n1. Gövde1\t\n\nGövde2\nA1 B1\tC1\n\n\nAlt"_s);
}

} // namespace

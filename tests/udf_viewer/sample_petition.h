/*
 * Builds a UDF document in memory by appending the markup of each part to one string in reading
 * order, with a generated PNG embedded as base64, and letting the fixture's writer turn that
 * string into bytes. The viewer tests look up its exact words and their order.
 */
#pragma once

// A sample petition for the UDF viewer's tests and its benchmark.

#include "tests/udf/udf_fixture.h"

#include <QBuffer>
#include <QImage>

namespace kovnel::test {

using namespace Qt::StringLiterals;

inline QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return b.data();
}

// The trailing space keeps the sentences apart when the text is repeated.
inline const QString govde =
    u"Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; taraflar arasındaki "
    "sözleşme gereğince ödenmesi gereken bedel süresinde ödenmemiştir. "_s;

// A petition with a header, a footer, a list, a table and an image; `paragraflar` body
// paragraphs of three sentences each.
inline QByteArray dilekce(int paragraflar = 14)
{
    UdfWriter y;
    QString els = u"<header>"_s + y.paragraf({u"ÜSTBİLGİ"_s}, u"Alignment=\"1\""_s) + u"</header>"_s;
    els += y.paragraf({u"DİLEKÇE"_s}, u"Alignment=\"1\" SpaceBelow=\"10\""_s);
    // The count sets the length: the PDF test expects exactly two pages from 14 of these
    // paragraphs, so changing their text or spacing can break it.
    for (int i = 0; i < paragraflar; ++i)
        els += y.paragraf({govde.repeated(3)}, u"Alignment=\"3\" FirstLineIndent=\"28\" SpaceBelow=\"6\""_s);
    for (int i = 0; i < 3; ++i)
        els += y.paragraf({u"Madde %1"_s.arg(i)}, u"Numbered=\"true\" ListId=\"1\" LeftIndent=\"20\""_s);
    QString satirlar;
    for (int i = 0; i < 3; ++i)
        satirlar += u"<row><cell>"_s + y.paragraf({u"Taraf%1"_s.arg(i)}) + u"</cell><cell fillColor=\"-3355444\">"_s
                    + y.paragraf({u"Adres%1"_s.arg(i)}) + u"</cell></row>"_s;
    // Spans of 100 and 300 split the width 1 to 3, so 25 % and 75 %.
    els += u"<table columnCount=\"2\" columnSpans=\"100,300\">"_s + satirlar + u"</table>"_s;
    els += u"<paragraph><image width=\"40\" height=\"20\" imageData=\""_s + QString::fromLatin1(png(40, 20).toBase64())
           + u"\"/></paragraph>"_s;
    // Tests find this paragraph by its whole text, and expect a line break on both sides of it, so
    // it stays one word between the image and the footer.
    els += y.paragraf({u"SONSATIR"_s});
    els += u"<footer>"_s + y.paragraf({u"ALTBİLGİ"_s}, u"Alignment=\"2\""_s) + u"</footer>"_s;
    return y.udf(els);
}

} // namespace kovnel::test

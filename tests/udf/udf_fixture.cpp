/*
 * Builds UDF files in memory: runs of text gather in one pool, paragraphs point into it by offset,
 * and both are wrapped in XML and zipped. Add every run before asking for the XML, which copies
 * the pool as it stands.
 */
#include "tests/udf/udf_fixture.h"

#include <QBuffer>
#include <quazip.h>
#include <quazipfile.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kovnel::test {

QByteArray zipla(const QList<QPair<QString, QByteArray>> &girdiler)
{
    QBuffer tampon;
    tampon.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&tampon);
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("zip create");
        for (const auto &[ad, veri] : girdiler) {
            QuaZipFile f(&zip);
            if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(ad)))
                throw std::runtime_error("zip entry");
            f.write(veri);
            f.close();
        }
        // Closing writes the zip's central directory, so the buffer is read only after this.
        zip.close();
    }
    return tampon.data();
}

QString UdfWriter::parca(const QString &metin)
{
    // Offsets count UTF-16 units: after a first run of 5, a run of 3 gets startOffset 5 and length
    // 3.
    const qsizetype bas = havuz.size();
    havuz += metin;
    return u"startOffset=\"%1\" length=\"%2\""_s.arg(bas).arg(metin.size());
}

QString UdfWriter::paragraf(const QStringList &metinler, const QString &nitelikler)
{
    QString s = u"<paragraph "_s + nitelikler + u'>';
    for (const QString &m : metinler)
        s += u"<content "_s + parca(m) + u"/>"_s;
    return s + u"</paragraph>"_s;
}

QByteArray UdfWriter::xml(const QString &elements) const
{
    QString h = havuz;
    // A ]]> in the text would end the CDATA early; split over two sections it parses back
    // unchanged, so offsets still hold.
    h.replace(u"]]>"_s, u"]]]]><![CDATA[>"_s);
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template format_id=\"1.8\"><content><![CDATA["_s + h
            + u"]]></content>"_s + ek + u"<elements "_s + elementsNitelikleri + u'>' + elements
            + u"</elements></template>"_s)
        .toUtf8();
}

QByteArray UdfWriter::udf(const QString &elements) const
{
    return zipla({{u"content.xml"_s, xml(elements)}});
}

} // namespace kovnel::test

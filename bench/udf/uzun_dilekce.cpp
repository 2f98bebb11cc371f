/*
 * Builds a very large document in memory, a ZIP with one content.xml, and reads the process's peak
 * memory so that work on it can be measured. The document is made on the first call and kept. Make
 * it before tepeyiSifirla and read tepeMB after the work; made later, its own strings would raise
 * the peak.
 */
#include "bench/udf/uzun_dilekce.h"

#include <QBuffer>
#include <QFile>
#include <QString>
#include <quazip.h>
#include <quazipfile.h>

#include <cstdio>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace kovnel::bench {

void tepeyiSifirla()
{
    // Trimmed before the reset, because freed heap pages that are still resident would count in
    // the new mark.
    malloc_trim(0);
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double tepeMB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line like "VmHWM: 204800 kB" loses its six-character label and gives 204800 / 1024 = 200.
    for (const QByteArray &satir : f.readAll().split('\n'))
        if (satir.startsWith("VmHWM:"))
            return satir.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

QByteArray zipla(const QByteArray &xml)
{
    QBuffer tampon;
    tampon.open(QIODevice::ReadWrite);
    QuaZip zip(&tampon);
    zip.open(QuaZip::mdCreate);
    QuaZipFile f(&zip);
    f.open(QIODevice::WriteOnly, QuaZipNewInfo(u"content.xml"_s));
    f.write(xml);
    f.close();
    // Closing writes the ZIP's central directory, so the buffer is a whole archive only after
    // this.
    zip.close();
    return tampon.data();
}

const QByteArray &uzunDilekce()
{
    static const QByteArray u = [] {
        const QString cumle = u"Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; "_s;
        QByteArray muhur(64 * 1024, '\0');
        for (qsizetype i = 0; i < muhur.size(); ++i)
            muhur[i] = char((i * 7919) % 251);
        const QString resim = u"<paragraph Alignment=\"1\"><image width=\"120\" height=\"120\" imageData=\""_s
                              + QString::fromLatin1(muhur.toBase64()) + u"\"/></paragraph>"_s;
        QString havuz;
        QString els;
        const QString stil = u"family=\"Times New Roman\" size=\"12.0\" "_s;
        int sayfa = 0;
        while (true) {
            for (int p = 0; p < 30; ++p) {
                els += u"<paragraph Alignment=\"3\" LeftIndent=\"0.0\" RightIndent=\"0.0\" FirstLineIndent=\"28.35\" "
                       "LineSpacing=\"0.5\" SpaceAbove=\"0.0\" SpaceBelow=\"6.0\" "_s + stil + u">"_s;
                for (int r = 0; r < 8; ++r) {
                    const QString t = r % 4 == 3 ? u"önemli "_s : cumle.mid((r * 13) % 30, 40);
                    // Offsets are UTF-16 positions in havuz, taken before t is appended: the first
                    // five runs start at 0, 40, 80, 120 and 127.
                    els += u"<content "_s + stil + (r % 4 == 3 ? u"bold=\"true\" "_s : QString())
                           + u"foreground=\"-16777216\" startOffset=\"%1\" length=\"%2\" />"_s.arg(havuz.size()).arg(t.size());
                    havuz += t;
                }
                els += u"</paragraph>"_s;
            }
            els += resim;
            ++sayfa;
            // Checked once a page and in UTF-16 units, so the total ends up to a page past the
            // limit, and UTF-8 makes the Turkish letters longer still.
            if (els.size() + havuz.size() > 46 * 1024 * 1024)
                break;
        }
        std::fprintf(stderr, "uzun dilekçe: %d sayfa, %.1f MB XML\n", sayfa, double(els.size() + havuz.size()) / 1048576);
        const QByteArray xml = (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><template><content><![CDATA["_s + havuz
                                + u"]]></content><properties><pageFormat mediaSizeName=\"1\" leftMargin=\"70.875\" "
                                  "rightMargin=\"70.875\" topMargin=\"42.525\" bottomMargin=\"42.525\" paperOrientation=\"1\"/>"
                                  "</properties><elements resolver=\"hvl-default\">"_s
                                + els + u"</elements><styles><style name=\"hvl-default\" family=\"Times New Roman\" size=\"12\"/>"
                                        "</styles></template>"_s)
                                   .toUtf8();
        return zipla(xml);
    }();
    return u;
}

} // namespace kovnel::bench

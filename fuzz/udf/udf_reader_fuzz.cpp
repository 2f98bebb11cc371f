// Input: first byte odd -> the rest is content.xml, stored in a zip here; even -> the rest is
// the whole file. Anything but UdfHatasi escaping, a crash or a sanitizer report is a finding.
#include "app/features/udf/reader/udf_belgesi.h"

#include <QBuffer>
#include <quazip.h>
#include <quazipfile.h>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

static QByteArray zipla(const QByteArray &xml)
{
    QBuffer tampon;
    tampon.open(QIODevice::ReadWrite);
    QuaZip zip(&tampon);
    zip.open(QuaZip::mdCreate);
    QuaZipFile f(&zip);
    f.open(QIODevice::WriteOnly, QuaZipNewInfo(u"content.xml"_s), nullptr, 0, 0 /* stored */);
    f.write(xml);
    f.close();
    zip.close();
    return tampon.data();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArray dosya = (data[0] & 1) ? zipla(rest) : rest;
    try {
        const kovnel::UdfBelgesi b = kovnel::UdfBelgesi::coz(dosya);
        (void)b.duzMetin();
        for (const auto &blok : b.govde)
            if (blok->tur() == kovnel::UdfBlok::Tur::tablo) {
                const auto &t = static_cast<const kovnel::UdfTablo &>(*blok);
                for (const auto &s : t.satirlar)
                    (void)t.satirDuzeni(s);
                (void)t.toplamGenislik();
            }
    } catch (const kovnel::UdfHatasi &) {
    }
    return 0;
}

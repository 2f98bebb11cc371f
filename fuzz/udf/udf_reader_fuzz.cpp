// Input: see udf_input.h. Anything but UdfHatasi escaping, a crash or a sanitizer report is a
// finding.
#include "app/features/udf/reader/udf_belgesi.h"
#include "fuzz/udf/udf_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray dosya = kovnel::fuzz::udfFile(data, size);
    try {
        const kovnel::UdfBelgesi b = kovnel::UdfBelgesi::coz(dosya);
        (void)b.duzMetin();
        for (const auto &blok : b.govde)
            if (blok->tur() == kovnel::UdfBlok::Kind::tablo) {
                const auto &t = static_cast<const kovnel::UdfTablo &>(*blok);
                for (const auto &s : t.satirlar)
                    (void)t.satirDuzeni(s);
                (void)t.toplamGenislik();
            }
    } catch (const kovnel::UdfHatasi &) {
    }
    return 0;
}

// One answer of the court portal as the page hands it over: the first byte picks the status,
// the result code and the content type from small tables (so that every branch of the
// classification is reachable), the rest is the body. The only failures allowed are the
// portal's own errors; whatever comes back as data is walked the way the synchroniser walks it.
#include "app/features/courtsync/portal/uyap_kanallari.h"
#include "app/features/courtsync/portal/uyap_yanit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kovnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int statuses[] = {200, 0, 302, 401, 404, 500, 200, 200};
    static const char *const codes[] = {nullptr, "SUCCESS", "PRTL_GNL_10000-2", "PRTL_GNL_10002",
                                        "PRTL_GNL_1-1x", "BAŞKA", nullptr, nullptr};
    static const char *const types[] = {nullptr, "application/json", "text/html; charset=utf-8", nullptr};
    const uint8_t pick = data[0];
    UyapYaniti yanit;
    yanit.durum = statuses[pick & 7];
    if (const char *rc = codes[(pick >> 3) & 7])
        yanit.rc = QString::fromUtf8(rc);
    if (const char *tur = types[(pick >> 6) & 3])
        yanit.tur = QString::fromUtf8(tur);
    yanit.govde = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    OrderedJson answer;
    try {
        answer = uyap::classifyAnswer(yanit, pick & 0x20);
    } catch (const UyapOturumYok &) {
        return 0;
    } catch (const UyapSiniri &) {
        return 0;
    } catch (const UyapHatasi &e) {
        if (e.message().isEmpty())
            std::abort();
        return 0;
    }
    for (const OrderedJson *row : uyap::satirlar(answer)) {
        if (!row)
            std::abort();
        (void)uyap::anahtar(*row);
        (void)uyap::kapaliMi(*row);
        (void)uyap::metin(*row, {"dosyaNo", "birimAdi", "DOSYA_NO"});
        if (row->is_number())
            (void)uyap::numberText(*row);
    }
    return 0;
}

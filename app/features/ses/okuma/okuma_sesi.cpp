/*
 * Holds the fixed data of the reading voices, the chosen voice and the licence notices for the
 * read-aloud model and libraries. The small accessors all look into one table through bilgi, and
 * the stored name from uyeAdi is what okumaSesiBul turns back into a voice. The choice is read
 * from the session store at construction and written back by sec.
 */
#include "app/features/ses/okuma/okuma_sesi.h"

#include "app/data/api/session_store.h"
#include "app/core/ui/font_notices.h"
#include "app/data/session_providers.h"

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

struct VoiceInfo {
    int motor;
    const char16_t *ad;
    const char16_t *gorunen;
    bool kadin;
    const char16_t *aciklama;
};

const VoiceInfo &bilgi(OkumaSesi s)
{
    // Indexed by the enum value, so the rows must keep the order of OkumaSesi. The first number is
    // the engine's own: elif is row 1 but engine voice 0.
    static const VoiceInfo tablo[] = {
        {1, u"zeynep", u"Zeynep", true, u"Sıcak ve net"},
        {0, u"elif", u"Elif", true, u"Canlı ve enerjik"},
        {2, u"defne", u"Defne", true, u"Kendinden emin"},
        {3, u"murat", u"Murat", false, u"Sakin ve tok"},
        {4, u"can", u"Can", false, u"Canlı ve enerjik"},
        {5, u"emre", u"Emre", false, u"Net ve kendinden emin"},
    };
    return tablo[int(s)];
}

} // namespace

int motorNumarasi(OkumaSesi s) { return bilgi(s).motor; }
QString uyeAdi(OkumaSesi s) { return QString::fromUtf16(bilgi(s).ad); }
QString gorunenAd(OkumaSesi s) { return QString::fromUtf16(bilgi(s).gorunen); }
bool kadinMi(OkumaSesi s) { return bilgi(s).kadin; }
QString aciklama(OkumaSesi s) { return QString::fromUtf16(bilgi(s).aciklama); }
QString ornekCumle(OkumaSesi s) { return u"Merhaba, ben "_s + gorunenAd(s) + u". Metinleriniz bu sesle okunur."_s; }

OkumaSesi okumaSesiBul(const std::optional<QString> &ad)
{
    if (ad)
        for (OkumaSesi s : kOkumaSesleri)
            if (uyeAdi(s) == *ad)
                return s;
    return OkumaSesi::zeynep;
}

// The base is initialised before m_store, so the store is still there to be read when the state is
// set. Without a store the choice starts at zeynep and lasts only as long as this object.
OkumaSesiSecimi::OkumaSesiSecimi(std::shared_ptr<SessionStore> store)
    : Notifier(okumaSesiBul(store ? store->okumaSesi() : std::nullopt)), m_store(std::move(store))
{
}

QCoro::Task<> OkumaSesiSecimi::sec(OkumaSesi ses)
{
    setState(ses);
    // The copy keeps the store alive until the write is done, even if this object goes first.
    auto store = m_store;
    if (store)
        co_await store->setOkumaSesi(uyeAdi(ses));
}

const ControllerProvider<OkumaSesiSecimi> okumaSesiProvider{
    "okumaSesi", [](Ref ref) { return std::make_shared<OkumaSesiSecimi>(ref.read(sessionStoreProvider)); }};

void sesModeliLisansiniKaydet(LicenseRegistry &registry)
{
    registry.addCollector([](const LicenseRegistry::Sink &sink) {
        sink({u"Sesli okuma modeli"_s,
              u"Sesli okuma, aşağıdaki modellerden türetilmiş bir modelle bu bilgisayarda yapılır:\n"
              "  Türkçe ses modeli: bu sürümle birlikte dağıtılmaz (model dosyalarıyla birlikte gelir)\n"
              "  Pocket TTS, Kyutai (https://huggingface.co/kyutai/pocket-tts)\n"
              "Lisans: Creative Commons Attribution 4.0 (https://creativecommons.org/licenses/by/4.0/)\n"
              "\n"
              "Değişiklikler: ONNX biçimine dönüştürüldü, nicemlendi; altı hazır sesin istem gömmeleri eklendi. "
              "Hazır sesler gerçek kişilerin kaydı değildir."_s});
    });
}

void sesKitapligiLisanslariniKaydet(LicenseRegistry &registry)
{
    registry.addCollector([](const LicenseRegistry::Sink &sink) {
        // A false answer from the sink ends the listing, so the second notice is not even read.
        if (!sink({u"sherpa-onnx (sesli okuma motoru)"_s, readAssetText(u"assets/licenses/Apache-2.0.txt"_s)}))
            return;
        sink({u"ONNX Runtime (sesli okuma motoru)"_s, readAssetText(u"assets/licenses/MIT-onnxruntime.txt"_s)});
    });
}

} // namespace kovnel

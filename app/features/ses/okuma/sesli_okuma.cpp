/*
 * Builds the states that a reading passes through, implements the controller that reads nothing,
 * and wires up the one that reads on the device. sesliOkumaProvider collects the model search, the
 * engine start, the sound output, the speech service and the chosen voice into Pieces and hands
 * them to DeviceReadAloud. Most of these are passed as functions, so building the controller does
 * not itself run the model search or start the engine.
 */
#include "app/features/ses/okuma/sesli_okuma.h"

#include "app/features/ses/speech/ses_modeli.h"
#include "app/features/ses/okuma/device_read_aloud.h"

#include <QDebug>

namespace kovnel {

using namespace Qt::StringLiterals;

SesliOkumaDurumu SesBosta() { return {}; }
SesliOkumaDurumu SesHazirlaniyor(const QString &kimlik) { return {SesliOkumaDurumu::Kind::hazirlaniyor, kimlik, {}}; }
SesliOkumaDurumu SesOkuyor(const QString &kimlik) { return {SesliOkumaDurumu::Kind::okuyor, kimlik, {}}; }
SesliOkumaDurumu SesHatasi(const QString &kimlik) { return {SesliOkumaDurumu::Kind::hata, kimlik, kSesliOkumaHatasi}; }

QCoro::Task<> SesliOkuma::dinlet(OkumaSesi ses)
{
    co_await oku(u"ses-"_s + uyeAdi(ses), ornekCumle(ses));
}

QCoro::Task<> SilentSesliOkuma::oku(QString kimlik, QString metin)
{
    Q_UNUSED(metin);
    // Stopping first turns a standing error into idle. A second failure under the same id is then
    // published as error, idle, error; without the idle step the two error states would compare
    // equal and a button would show no new message.
    co_await durdur();
    qWarning().noquote() << u"Sesli okuma başlatılamadı: "_s + u"bu sürümde ses modeli yok"_s;
    yayinla(SesHatasi(kimlik));
}

QCoro::Task<> SilentSesliOkuma::durdur()
{
    if (state().tur != SesliOkumaDurumu::Kind::bosta)
        yayinla(SesBosta());
    co_return;
}

void SilentSesliOkuma::kimligiDurdur(const QString &kimlik)
{
    if (state().kimligi(kimlik) && state().tur != SesliOkumaDurumu::Kind::bosta)
        yayinla(SesBosta());
}

const Provider<SpeechServiceStarter> speechServiceProvider{"speechService",
                                                           [](Ref) { return desktopSpeechService(); }};

const Provider<std::shared_ptr<SesModeli>> sesModeliProvider{
    "sesModeli", [](Ref) { return std::make_shared<SesModeli>(SesModeli::varsayilanYerler()); }};

namespace {

// Takes the pointer by value so that the coroutine's own frame keeps the model alive until the
// search ends, even if the calling lambda is gone by then.
QCoro::Task<QString> modelKlasoru(std::shared_ptr<SesModeli> model)
{
    co_return co_await model->klasor();
}

QCoro::Task<std::shared_ptr<SpeakingEngine>> cihazMotoru(QString klasor)
{
    co_return co_await SesMotoru::baslat(klasor, sherpaMotoru());
}

} // namespace

const ControllerProvider<SesliOkuma> sesliOkumaProvider{
    "sesliOkuma", [](Ref ref) -> std::shared_ptr<SesliOkuma> {
        auto model = ref.read(sesModeliProvider);
        DeviceReadAloud::Pieces p;
        p.modelKlasoru = [model] { return modelKlasoru(model); };
        p.motorBaslat = cihazMotoru;
        p.cikis = qtSesCikisi();
        p.speechService = ref.read(speechServiceProvider);
        // Looks the voice up at each call, so a choice made after the controller was built still
        // counts.
        p.secilenSes = [ref] {
            // Without a session store (a bare container) the default voice reads.
            try {
                return ref.read(okumaSesiProvider)->state();
            } catch (...) {
                return OkumaSesi::zeynep;
            }
        };
        auto okuma = std::make_shared<DeviceReadAloud>(std::move(p));
        // A shared pointer in the dispose callback would itself keep the controller alive; the
        // weak one does nothing if it is already gone.
        std::weak_ptr<DeviceReadAloud> zayif = okuma;
        ref.onDispose([zayif] {
            if (auto o = zayif.lock())
                o->kapatilirken();
        });
        return okuma;
    }};

} // namespace kovnel

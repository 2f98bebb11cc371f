#include "app/features/ses/okuma/sesli_okuma.h"

#include <QDebug>

namespace kovnel {

using namespace Qt::StringLiterals;

SesliOkumaDurumu SesBosta() { return {}; }
SesliOkumaDurumu SesHazirlaniyor(const QString &kimlik) { return {SesliOkumaDurumu::Tur::hazirlaniyor, kimlik, {}}; }
SesliOkumaDurumu SesOkuyor(const QString &kimlik) { return {SesliOkumaDurumu::Tur::okuyor, kimlik, {}}; }
SesliOkumaDurumu SesHatasi(const QString &kimlik) { return {SesliOkumaDurumu::Tur::hata, kimlik, kSesliOkumaHatasi}; }

QCoro::Task<> SessizSesliOkuma::oku(QString kimlik, QString metin)
{
    Q_UNUSED(metin);
    co_await durdur();
    qWarning().noquote() << u"Sesli okuma başlatılamadı: "_s + u"bu sürümde ses modeli yok"_s;
    yayinla(SesHatasi(kimlik));
}

QCoro::Task<> SessizSesliOkuma::durdur()
{
    if (state().tur != SesliOkumaDurumu::Tur::bosta)
        yayinla(SesBosta());
    co_return;
}

void SessizSesliOkuma::kimligiDurdur(const QString &kimlik)
{
    if (state().kimligi(kimlik) && state().tur != SesliOkumaDurumu::Tur::bosta)
        yayinla(SesBosta());
}

const ControllerProvider<SesliOkuma> sesliOkumaProvider{
    "sesliOkuma", [](Ref) -> std::shared_ptr<SesliOkuma> { return std::make_shared<SessizSesliOkuma>(); }};

} // namespace kovnel

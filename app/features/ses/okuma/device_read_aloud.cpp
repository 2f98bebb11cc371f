#include "app/features/ses/okuma/device_read_aloud.h"

#include "app/core/async.h"
#include "app/features/ses/engine/okuma_metni.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QTimer>

namespace kovnel {

using namespace Qt::StringLiterals;

// One engine start shared by every reading that waits for it.
struct DeviceReadAloud::Baslangic {
    FirstOutcome<bool> bitti;
    std::shared_ptr<KonusmaMotoru> motor;
    std::exception_ptr hata;
    bool kapatilsin = false;
};

QCoro::Task<> DeviceReadAloud::baslat(std::shared_ptr<Baslangic> b, Parcalar parcalar, QString klasor)
{
    std::shared_ptr<KonusmaMotoru> motor;
    try {
        auto gorev = parcalar.motorBaslat(klasor);
        motor = co_await std::move(gorev);
    } catch (...) {
        b->hata = std::current_exception();
    }
    if (motor && b->kapatilsin) {
        motor->kapat();
        motor.reset();
        b->hata = std::make_exception_ptr(SesMotoruHatasi(u"Ses motoru kapatıldı"_s));
    }
    b->motor = std::move(motor);
    b->bitti(true);
}

QCoro::Task<std::shared_ptr<KonusmaMotoru>> DeviceReadAloud::motorHazir(QString klasor)
{
    if (!m_baslangic) {
        m_baslangic = std::make_shared<Baslangic>();
        startDetached(baslat(m_baslangic, m, klasor), u"Ses motoru başlatılamadı: "_s);
    }
    auto b = m_baslangic;
    const QFuture<bool> f = b->bitti.future();
    co_await f;
    if (b->hata)
        std::rethrow_exception(b->hata);
    // A copy: g++ 12 moves from a named member in co_return, which would empty the shared start.
    std::shared_ptr<KonusmaMotoru> motor = b->motor;
    co_return motor;
}

void DeviceReadAloud::baslangiciBirak(std::shared_ptr<Baslangic> b)
{
    if (!b || m_baslangic != b)
        return;
    m_baslangic.reset();
    // The dropped worker is closed, not left running with its model loaded.
    if (b->motor) {
        if (m_motor == b->motor)
            m_motor.reset();
        b->motor->kapat();
        b->motor.reset();
    }
}

QCoro::Task<> DeviceReadAloud::oku(QString kimlik, QString metin)
{
    const OkumaSesi ses = m.secilenSes ? m.secilenSes() : OkumaSesi::zeynep;
    co_await okuIc(kimlik, metin, ses);
}

QCoro::Task<> DeviceReadAloud::dinlet(OkumaSesi ses)
{
    co_await okuIc(u"ses-"_s + uyeAdi(ses), ornekCumle(ses), ses);
}

QCoro::Task<> DeviceReadAloud::okuIc(QString kimlik, QString metin, OkumaSesi ses)
{
    auto self = shared_from_this();
    co_await durdur();
    const quint64 nesil = ++m_nesil;
    auto guncel = [this, nesil] { return m_nesil == nesil; };
    yayinla(SesHazirlaniyor(kimlik));

    std::exception_ptr hata;
    std::shared_ptr<Baslangic> kullanilan;
    try {
        const QString klasor = co_await m.modelKlasoru();
        kullanilan = m_baslangic;
        auto motor = co_await motorHazir(klasor);
        kullanilan = m_baslangic;
        m_motor = motor;
        const QList<OkumaCumlesi> cumleler = okumaCumleleri(metin);
        if (!guncel())
            co_return;
        if (cumleler.isEmpty()) {
            yayinla(SesBosta());
            co_return;
        }

        auto calar = std::make_shared<SesCalar>(m.cikis);
        m_calar = calar;
        co_await calar->baslat();
        if (!guncel())
            co_return;
        // A short silence first so that the stream never starts on a cut-off word.
        const std::vector<float> giris(2400, 0.0f);
        calar->ekle(giris);

        for (qsizetype bas = 0; bas < cumleler.size(); bas += kTopluCumle) {
            auto akis = motor->oku(cumleler.mid(bas, kTopluCumle), motorNumarasi(ses));
            for (;;) {
                auto parca = co_await akis->sonraki();
                if (!guncel()) {
                    akis->iptal();
                    co_return;
                }
                if (!parca)
                    break;
                calar->ekle(*parca);
                if (state().tur != SesliOkumaDurumu::Tur::okuyor)
                    yayinla(SesOkuyor(kimlik));
            }
            while (guncel() && m_calar == calar &&
                   double(calar->eklenen()) / SesCalar::kOrnekHizi - double(calar->calinanMs()) / 1000.0 >
                       kOndeSaniye) {
                QTimer bekle;
                bekle.setSingleShot(true);
                bekle.start(m.beklemeAdimi);
                co_await bekle;
            }
            if (!guncel())
                co_return;
        }
        co_await calar->sonunuBekle();
        if (guncel()) {
            // The finished stream is released too, not only dropped.
            m_calar.reset();
            co_await calar->durdur();
            if (guncel())
                yayinla(SesBosta());
        }
        co_return;
    } catch (...) {
        hata = std::current_exception();
    }

    try {
        std::rethrow_exception(hata);
    } catch (const SesMotoruHatasi &e) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı: "_s + e.message();
        baslangiciBirak(kullanilan ? kullanilan : m_baslangic);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı: "_s + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı"_s;
    }
    if (!guncel())
        co_return;
    auto calar = std::exchange(m_calar, nullptr);
    if (calar)
        co_await calar->durdur();
    if (guncel())
        yayinla(SesHatasi(kimlik));
}

QCoro::Task<> DeviceReadAloud::durdur()
{
    auto self = shared_from_this();
    ++m_nesil;
    if (m_motor)
        m_motor->durdur();
    auto calar = std::exchange(m_calar, nullptr);
    if (calar)
        co_await calar->durdur();
    if (state().tur != SesliOkumaDurumu::Tur::bosta)
        yayinla(SesBosta());
}

void DeviceReadAloud::kimligiDurdur(const QString &kimlik)
{
    if (state().kimligi(kimlik) && state().tur != SesliOkumaDurumu::Tur::bosta)
        startDetached(durdur(), u"Sesli okuma durdurulamadı: "_s);
}

void DeviceReadAloud::kapatilirken()
{
    ++m_nesil;
    if (m_motor)
        m_motor->durdur();
    if (auto calar = std::exchange(m_calar, nullptr))
        startDetached(calar->durdur(), u"Sesli okuma durdurulamadı: "_s);
    if (auto b = std::exchange(m_baslangic, nullptr)) {
        if (b->motor)
            b->motor->kapat();
        else
            b->kapatilsin = true;
    }
    m_motor.reset();
}

} // namespace kovnel

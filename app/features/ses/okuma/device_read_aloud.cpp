/*
 * Reads a text aloud, one reading at a time: it gets the model folder, waits for a shared engine
 * start, cuts the text into sentences and feeds the synthesised audio to a player, publishing its
 * state on the way. When the folder lookup fails and a speech service starter is given, the whole
 * text goes to that service instead. A reading takes a number from m_nesil and compares it again
 * after its waits, so a stop or a newer reading retires it without a message between them. Engine
 * and service starts run detached and leave their result in a start object, where later readings
 * find it.
 */
#include "app/features/ses/okuma/device_read_aloud.h"

#include "app/core/async.h"
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/okuma/service_voices.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QTimer>

namespace kovnel {

using namespace Qt::StringLiterals;

// One engine start shared by every reading that waits for it.
struct DeviceReadAloud::EngineStart {
    // Resolved when the start is over, whether it worked or not; motor and hata tell which.
    FirstOutcome<bool> bitti;
    std::shared_ptr<SpeakingEngine> motor;
    std::exception_ptr hata;
    // Set by kapatilirken while the start still runs; baslat then closes the engine as soon as it
    // arrives.
    bool kapatilsin = false;
};

// Static and working on its own copies, so a start can finish after the controller is gone. A
// failure is kept in b->hata, not thrown, so that each waiting reading can rethrow it.
QCoro::Task<> DeviceReadAloud::baslat(std::shared_ptr<EngineStart> b, Pieces parcalar, QString klasor)
{
    std::shared_ptr<SpeakingEngine> motor;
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
    // Stored before bitti resolves, because the waiting readings look at motor and hata as soon as
    // they resume.
    b->motor = std::move(motor);
    b->bitti(true);
}

// The first call creates the start and later ones join it; once it is over, the wait ends at once.
// While a start is kept, the folder passed by a later call is not used.
QCoro::Task<std::shared_ptr<SpeakingEngine>> DeviceReadAloud::motorHazir(QString klasor)
{
    if (!m_baslangic) {
        m_baslangic = std::make_shared<EngineStart>();
        startDetached(baslat(m_baslangic, m, klasor), u"Ses motoru başlatılamadı: "_s);
    }
    // The local copy keeps the start alive if the member is reset during the wait.
    auto b = m_baslangic;
    const QFuture<bool> f = b->bitti.future();
    co_await f;
    if (b->hata)
        std::rethrow_exception(b->hata);
    // A copy: g++ 12 moves from a named member in co_return, which would empty the shared start.
    std::shared_ptr<SpeakingEngine> motor = b->motor;
    co_return motor;
}

// Drops a start only while it is the current one, so a reading that fails late cannot close the
// engine a newer start has brought up.
void DeviceReadAloud::baslangiciBirak(std::shared_ptr<EngineStart> b)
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

// One start of the speech service shared by every reading that waits for it.
struct DeviceReadAloud::ServiceStart {
    FirstOutcome<bool> done;
    // Lets serviceReady recognise a start that is already over without waiting on it.
    bool finished = false;
    std::shared_ptr<SpeechService> service;
    std::exception_ptr error;
};

QCoro::Task<> DeviceReadAloud::startService(std::shared_ptr<ServiceStart> s, SpeechServiceStarter starter)
{
    try {
        auto task = starter();
        s->service = co_await std::move(task);
    } catch (...) {
        s->error = std::current_exception();
    }
    s->finished = true;
    s->done(true);
}

// Looks for the model folder only to learn whether the lookup throws. The weak pointer keeps this
// wait from prolonging the controller's life.
QCoro::Task<> DeviceReadAloud::prepareService(std::weak_ptr<DeviceReadAloud> weak,
                                              std::function<QCoro::Task<QString>()> modelFolder)
{
    bool noModel = false;
    try {
        auto search = modelFolder();
        co_await std::move(search);
    } catch (const std::exception &) {
        noModel = true;
    }
    // Things may have changed during the lookup: the controller may be gone or closed, or a
    // reading may have begun a service start that must not be replaced.
    auto self = weak.lock();
    if (!self || self->m_closed || !noModel || self->m_serviceStart)
        co_return;
    self->m_serviceStart = std::make_shared<ServiceStart>();
    startDetached(startService(self->m_serviceStart, self->m.speechService), u"Konuşma hizmeti başlatılamadı: "_s);
}

void DeviceReadAloud::prepare()
{
    if (m_prepared || m_closed || !m.speechService || !m.modelKlasoru)
        return;
    m_prepared = true;
    startDetached(prepareService(weak_from_this(), m.modelKlasoru), u"Konuşma hizmeti hazırlanamadı: "_s);
}

QCoro::Task<std::shared_ptr<SpeechService>> DeviceReadAloud::serviceReady()
{
    // A start that failed before any reading waited for it (one made ahead) is tried again.
    if (m_serviceStart && m_serviceStart->finished && m_serviceStart->error)
        m_serviceStart.reset();
    if (!m_serviceStart) {
        m_serviceStart = std::make_shared<ServiceStart>();
        startDetached(startService(m_serviceStart, m.speechService), u"Konuşma hizmeti başlatılamadı: "_s);
    }
    auto s = m_serviceStart;
    const QFuture<bool> f = s->done.future();
    co_await f;
    if (s->error) {
        // Not kept: speech-dispatcher may be installed or started before the next reading.
        if (m_serviceStart == s)
            m_serviceStart.reset();
        std::rethrow_exception(s->error);
    }
    std::shared_ptr<SpeechService> service = s->service;
    co_return service;
}

QCoro::Task<> DeviceReadAloud::oku(QString kimlik, QString metin)
{
    const OkumaSesi ses = m.secilenSes ? m.secilenSes() : OkumaSesi::zeynep;
    co_await okuIc(kimlik, metin, ses);
}

QCoro::Task<> DeviceReadAloud::dinlet(OkumaSesi ses)
{
    // The id, such as "ses-elif", is what the voice choice compares to find the row that is
    // sounding.
    co_await okuIc(u"ses-"_s + uyeAdi(ses), ornekCumle(ses), ses);
}

QCoro::Task<> DeviceReadAloud::okuIc(QString kimlik, QString metin, OkumaSesi ses)
{
    auto self = shared_from_this();
    // durdur raises m_nesil too, so the number is taken after it. From 4, durdur makes 5 and this
    // reading gets 6; a later stop makes 7, and guncel() turns false here.
    co_await durdur();
    const quint64 nesil = ++m_nesil;
    auto guncel = [this, nesil] { return m_nesil == nesil; };
    yayinla(SesHazirlaniyor(kimlik));

    // Carried out of the handler because co_await is not allowed inside a catch block; noModel
    // below exists for the same reason.
    std::exception_ptr hata;
    std::shared_ptr<EngineStart> kullanilan;
    try {
        QString klasor;
        bool noModel = false;
        try {
            klasor = co_await m.modelKlasoru();
        } catch (const std::exception &e) {
            if (!m.speechService)
                throw;
            if (!std::exchange(m_serviceNoted, true))
                qInfo().noquote() << u"Ses modeli yok, konuşma hizmeti okuyacak: "_s + QString::fromUtf8(e.what());
            noModel = true;
        }
        if (noModel) {
            co_await serviceReading(kimlik, metin, ses, nesil);
            co_return;
        }
        // Still null when this reading is the first to need the engine; if the start then fails,
        // the handler falls back on m_baslangic. It is read again after the wait to catch the new
        // start.
        kullanilan = m_baslangic;
        auto motor = co_await motorHazir(klasor);
        kullanilan = m_baslangic;
        m_motor = motor;
        const QList<ReadingSentence> cumleler = okumaCumleleri(metin);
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

        // Ten sentences go to the engine as batches of 4, 4 and 2.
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
                // Reading is published with the first audio, not when synthesis is asked for; the
                // check keeps later parts from publishing it again.
                if (state().tur != SesliOkumaDurumu::Kind::okuyor)
                    yayinla(SesOkuyor(kimlik));
            }
            // Seconds supplied minus seconds heard: with 60 s added and 10000 ms played, 50 s lie
            // ahead and the loop waits; at 15000 ms it is 45 s and the next batch starts. A player
            // taken away by durdur ends the wait as well.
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
            // This wait lets another reading begin, hence the second check before idle is
            // published.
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
        // Only an engine error drops the start, so that the next reading loads a new engine; after
        // other failures the loaded one is kept.
        baslangiciBirak(kullanilan ? kullanilan : m_baslangic);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı: "_s + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı"_s;
    }
    // The player and the state now belong to whatever replaced this reading.
    if (!guncel())
        co_return;
    auto calar = std::exchange(m_calar, nullptr);
    if (calar)
        co_await calar->durdur();
    if (guncel())
        yayinla(SesHatasi(kimlik));
}

// Runs under the caller's number instead of taking one, so whatever retires okuIc retires this
// too. Its failures are handled here and do not reach okuIc.
QCoro::Task<> DeviceReadAloud::serviceReading(QString kimlik, QString metin, OkumaSesi ses, quint64 nesil)
{
    auto self = shared_from_this();
    auto guncel = [this, nesil] { return m_nesil == nesil; };
    std::exception_ptr hata;
    std::shared_ptr<SpeechService> used;
    try {
        auto service = co_await serviceReady();
        if (!guncel())
            co_return;
        m_service = service;
        used = service;
        const QList<ReadingSentence> cumleler = okumaCumleleri(metin);
        if (cumleler.isEmpty()) {
            yayinla(SesBosta());
            co_return;
        }
        // The service reads the whole text as one, so it neither pauses nor restarts between
        // sentences; the sentences already end in a full stop.
        QStringList parts;
        for (const ReadingSentence &c : cumleler)
            parts << c.metin;
        auto spoken = service->say(parts.join(u' '), serviceVoice(ses, service->voices()));
        for (;;) {
            // A stop or a newer reading has ended this text and published its own state.
            if (!guncel())
                co_return;
            // Tested before the end, so a text that began and ended between two looks still passes
            // through the reading state.
            if (spoken->begun() && state().tur != SesliOkumaDurumu::Kind::okuyor)
                yayinla(SesOkuyor(kimlik));
            if (spoken->state() == SpokenText::State::ended) {
                yayinla(SesBosta());
                co_return;
            }
            if (spoken->state() == SpokenText::State::failed)
                throw SesMotoruHatasi(spoken->error());
            // The first change only, through a future: resuming once per change, a text that begins
            // and ends at once would resume this frame again after it is gone.
            FirstOutcome<bool> changed;
            // No co_await lies between the checks above and this call, so a change reported on
            // this thread cannot fall in between.
            const int listener = spoken->listen([changed] { changed(true); });
            const QFuture<bool> f = changed.future();
            co_await f;
            spoken->unlisten(listener);
        }
    } catch (...) {
        hata = std::current_exception();
    }
    try {
        std::rethrow_exception(hata);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı: "_s + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << u"Sesli okuma başlatılamadı"_s;
    }
    // A service that failed a text is connected afresh by the next reading.
    if (used && m_service == used) {
        // The start goes along with the service, since serviceReady would otherwise hand out the
        // same service again. A newer service is left alone.
        m_service.reset();
        if (m_serviceStart && m_serviceStart->service == used)
            m_serviceStart.reset();
    }
    if (guncel())
        yayinla(SesHatasi(kimlik));
}

QCoro::Task<> DeviceReadAloud::durdur()
{
    auto self = shared_from_this();
    ++m_nesil;
    if (m_motor)
        m_motor->durdur();
    if (m_service)
        m_service->stop();
    // Taken out of the member before the wait, so a second stop does not stop the same player and
    // a new reading can set its own.
    auto calar = std::exchange(m_calar, nullptr);
    if (calar)
        co_await calar->durdur();
    if (state().tur != SesliOkumaDurumu::Kind::bosta)
        yayinla(SesBosta());
}

void DeviceReadAloud::kimligiDurdur(const QString &kimlik)
{
    if (state().kimligi(kimlik) && state().tur != SesliOkumaDurumu::Kind::bosta)
        startDetached(durdur(), u"Sesli okuma durdurulamadı: "_s);
}

// Raising the number makes a running reading give up when it next resumes; m_closed keeps a
// pending prepareService from connecting.
void DeviceReadAloud::kapatilirken()
{
    m_closed = true;
    ++m_nesil;
    if (m_motor)
        m_motor->durdur();
    if (auto service = std::exchange(m_service, nullptr))
        service->stop();
    m_serviceStart.reset();
    if (auto calar = std::exchange(m_calar, nullptr))
        startDetached(calar->durdur(), u"Sesli okuma durdurulamadı: "_s);
    // A finished start is closed here; for one still running, the flag leaves the closing to
    // baslat.
    if (auto b = std::exchange(m_baslangic, nullptr)) {
        if (b->motor)
            b->motor->kapat();
        else
            b->kapatilsin = true;
    }
    m_motor.reset();
}

} // namespace kovnel

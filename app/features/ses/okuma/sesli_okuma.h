#pragma once

#include "app/core/provider.h"
#include "app/features/ses/speech/speech_service.h"
#include "app/features/ses/okuma/okuma_sesi.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace kovnel {

// What the read-aloud controller is doing, published to every read-aloud button. Every state but
// the idle one carries the id of the reading it concerns.
struct SesliOkumaDurumu {
    enum class Kind { bosta, hazirlaniyor, okuyor, hata };
    Kind tur = Kind::bosta;
    std::optional<QString> kimlik;
    QString mesaj; // only for an error: always "Sesli okuma başlatılamadı."

    bool kimligi(const QString &k) const { return kimlik && *kimlik == k; }
    friend bool operator==(const SesliOkumaDurumu &, const SesliOkumaDurumu &) = default;
};

SesliOkumaDurumu SesBosta();
SesliOkumaDurumu SesHazirlaniyor(const QString &kimlik);
SesliOkumaDurumu SesOkuyor(const QString &kimlik);
SesliOkumaDurumu SesHatasi(const QString &kimlik);

inline const QString kSesliOkumaHatasi = QStringLiteral("Sesli okuma başlatılamadı.");

// The one read-aloud controller: one reading at a time, its state published. The on-device voice
// implements it; screens only see this interface.
class SesliOkuma : public Notifier<SesliOkumaDurumu> {
public:
    ~SesliOkuma() override = default;

    // Reads `metin` under `kimlik`; completes when the reading has ended, failed or was replaced.
    virtual QCoro::Task<> oku(QString kimlik, QString metin) = 0;
    // Stops whatever is being read.
    virtual QCoro::Task<> durdur() = 0;
    // Stops only when the current state carries `kimlik`; does not wait for the stop.
    virtual void kimligiDurdur(const QString &kimlik) = 0;
    // Reads the voice's sample sentence under "ses-" + its name, with that voice.
    virtual QCoro::Task<> dinlet(OkumaSesi ses);
    // A read-aloud button has appeared: get ready so that its first reading can start at once.
    // Reads nothing and publishes no state; later calls change nothing.
    virtual void prepare() {}

protected:
    SesliOkuma() : Notifier(SesBosta()) {}
    void yayinla(SesliOkumaDurumu durum) { setState(std::move(durum)); }
};

// A controller for a build without the on-device voice: every reading ends at once in the error
// state, so a button says that reading could not start instead of pretending to read.
class SilentSesliOkuma final : public SesliOkuma {
public:
    QCoro::Task<> oku(QString kimlik, QString metin) override;
    QCoro::Task<> durdur() override;
    void kimligiDurdur(const QString &kimlik) override;
};

class SesModeli;
// The model folder's search, one per container.
extern const Provider<std::shared_ptr<SesModeli>> sesModeliProvider;

// The desktop speech service that reads when the voice model is absent; tests replace it, as it
// would start the desktop's own speech-dispatcher.
extern const Provider<SpeechServiceStarter> speechServiceProvider;

// Kept for the whole run; its first state is idle. Reads with the on-device voice, or through the
// desktop speech service when the model is absent.
extern const ControllerProvider<SesliOkuma> sesliOkumaProvider;

} // namespace kovnel

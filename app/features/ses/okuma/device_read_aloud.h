#pragma once

#include "app/features/ses/speech/ses_calar.h"
#include "app/features/ses/speech/ses_motoru.h"
#include "app/features/ses/speech/speech_service.h"
#include "app/features/ses/okuma/sesli_okuma.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace kovnel {

// The read-aloud controller on the on-device voice: the model folder, one speech worker for all
// readings, a player per reading, and synthesis kept at most about 45 seconds ahead of what has
// been heard. A generation counter makes an older reading give up at its next step. When the model
// folder cannot be had, the desktop's speech service reads instead, with the same states.
class DeviceReadAloud final : public SesliOkuma, public std::enable_shared_from_this<DeviceReadAloud> {
public:
    struct Pieces {
        std::function<QCoro::Task<QString>()> modelKlasoru;
        std::function<QCoro::Task<std::shared_ptr<SpeakingEngine>>(QString klasor)> motorBaslat;
        AudioOutputFactory cikis;
        std::function<OkumaSesi()> secilenSes;
        // Empty: no fallback, a missing model ends the reading in the error state.
        SpeechServiceStarter speechService;
        std::chrono::milliseconds beklemeAdimi{1000};
    };

    // Unplayed audio beyond which the next batch waits.
    static constexpr double kOndeSaniye = 45.0;
    static constexpr int kTopluCumle = 4;

    explicit DeviceReadAloud(Pieces parcalar) : m(std::move(parcalar)) {}

    QCoro::Task<> oku(QString kimlik, QString metin) override;
    QCoro::Task<> dinlet(OkumaSesi ses) override;
    QCoro::Task<> durdur() override;
    void kimligiDurdur(const QString &kimlik) override;
    // Without the model, connects to the speech service ahead of the first reading: connecting
    // lists every voice of the service, which takes seconds. Called where read-aloud is about to
    // be used (the voice choice), not where a button merely shows.
    void prepare() override;

    // The container closes: stop without waiting, and close the worker once its start is done.
    void kapatilirken();

private:
    struct EngineStart;
    struct ServiceStart;
    QCoro::Task<> okuIc(QString kimlik, QString metin, OkumaSesi ses);
    QCoro::Task<> serviceReading(QString kimlik, QString metin, OkumaSesi ses, quint64 nesil);
    QCoro::Task<std::shared_ptr<SpeechService>> serviceReady();
    static QCoro::Task<> startService(std::shared_ptr<ServiceStart> s, SpeechServiceStarter starter);
    static QCoro::Task<> prepareService(std::weak_ptr<DeviceReadAloud> weak,
                                        std::function<QCoro::Task<QString>()> modelFolder);
    static QCoro::Task<> baslat(std::shared_ptr<EngineStart> b, Pieces parcalar, QString klasor);
    QCoro::Task<std::shared_ptr<SpeakingEngine>> motorHazir(QString klasor);
    void baslangiciBirak(std::shared_ptr<EngineStart> b);

    Pieces m;
    std::shared_ptr<EngineStart> m_baslangic;
    std::shared_ptr<SpeakingEngine> m_motor;
    std::shared_ptr<SesCalar> m_calar;
    std::shared_ptr<ServiceStart> m_serviceStart;
    std::shared_ptr<SpeechService> m_service;
    bool m_serviceNoted = false;
    bool m_prepared = false;
    bool m_closed = false;
    quint64 m_nesil = 0;
};

} // namespace kovnel

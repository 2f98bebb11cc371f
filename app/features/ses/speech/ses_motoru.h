#pragma once

#include "app/features/ses/text/okuma_metni.h"
#include "app/core/thread_end.h"
#include "app/features/ses/speech/tts_engine.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

// One request's audio as it arrives: chunks of mono float samples at 24000 Hz, then the end,
// or an error before the end. UI thread only.
class AudioStream : public QObject {
    Q_OBJECT
public:
    explicit AudioStream(std::function<void()> iptalde = {}) : m_iptalde(std::move(iptalde)) {}

    // The next chunk, or nothing once the request has ended. Throws SesMotoruHatasi when
    // synthesis failed.
    QCoro::Task<std::optional<std::vector<float>>> sonraki();
    // The listener gives up: the engine stops this request when it is still the current one.
    void iptal();

    // Producer side.
    void ekle(std::vector<float> parca);
    void bitir();
    void hataIle(QString mesaj);
    bool kapali() const { return m_bitti; }

private:
    // Resumes a waiting sonraki() from the event loop, never inside the producer's call.
    void uyandir();

    std::coroutine_handle<> m_bekleyen;
    std::deque<std::vector<float>> m_kuyruk;
    bool m_bitti = false;
    std::optional<QString> m_hata;
    std::function<void()> m_iptalde;
};

struct WorkerMessage;

// What the read-aloud controller needs of a started speech engine.
class SpeakingEngine {
public:
    virtual ~SpeakingEngine() = default;
    // Starts a new request for these sentences with the engine voice number (0..5); an older
    // request's stream ends at once.
    virtual std::shared_ptr<AudioStream> oku(QList<ReadingSentence> cumleler, int ses) = 0;
    // Stops the current request at once.
    virtual void durdur() = 0;
    // Stops and lets the worker end; nothing more is read afterwards.
    virtual void kapat() = 0;
};

// The speech worker "ses": owns the engine on its own thread and streams audio back to the UI
// thread. The two sides share only messages and one request word that the worker checks
// before every sentence and on every chunk, so a stop or a newer request ends the old one's
// audio within one chunk.
class SesMotoru final : public QObject, public SpeakingEngine {
    Q_OBJECT
public:
    ~SesMotoru() override;

    // Starts the worker and waits until it has loaded the model in `klasor`; throws
    // SesMotoruHatasi with the worker's text when it could not (the worker has then ended).
    static QCoro::Task<std::shared_ptr<SesMotoru>> baslat(QString klasor, TtsEngineFactory fabrika);

    std::shared_ptr<AudioStream> oku(QList<ReadingSentence> cumleler, int ses) override;
    void durdur() override;
    void kapat() override;

    // After a chunk of a sentence, 0.15 s of silence.
    static constexpr int kCumleArasi = 3600;

    struct Shared;

private:
    SesMotoru();
    void al(const WorkerMessage &m);

    std::shared_ptr<Shared> m_paylasilan;
    LimitedThread m_isci;
    qint64 m_sayac = 0;
    std::optional<std::pair<qint64, std::shared_ptr<AudioStream>>> m_simdiki;
    std::function<void(bool hazir, QString hata)> m_baslangicBitti;
    bool m_kapandi = false;
};

} // namespace kovnel

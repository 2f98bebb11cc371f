/*
 * Plays mono float samples on the default audio device through a QAudioSink that pulls from a
 * growing buffer. baslat() makes both and has to come first; ekle() then appends samples and
 * veriBitti() marks their end. A finished playback, a lost device and kapat() all resolve m_son,
 * so sonunuBekle() wakes in each case and tells a failure apart by m_hata.
 */
#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/features/ses/audio/audio_outputs.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoroFuture>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <cstring>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Bytes per second of one channel of 4-byte floats, the format baslat() sets. The threshold below
// is 8/10 of it, so 800 ms of sound.
constexpr qint64 kBaytHizi = SesCalar::kOrnekHizi * 4;
// After running dry, playback resumes once this much audio lies ahead, so a slow sentence is
// heard as one pause instead of stutter.
constexpr qint64 kYenidenTampon = kBaytHizi * 8 / 10;

// The stream the sink pulls from: appended bytes, read once, released as they are played.
class GrowingBuffer final : public QIODevice {
public:
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return kalan() + QIODevice::bytesAvailable(); }

    void ekle(const char *p, qint64 n) { m_veri.append(p, n); }
    void bitir() { m_bitti = true; }
    bool bitti() const { return m_bitti; }
    qint64 kalan() const { return m_veri.size() - m_okunan; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 kalan_ = kalan();
        // While refilling, the sink gets nothing until the threshold is reached. Once bitir() was
        // called the threshold no longer counts, or a last piece shorter than 800 ms would never
        // be played.
        if (m_dolduruluyor && !m_bitti && kalan_ < kYenidenTampon)
            return 0;
        m_dolduruluyor = false;
        const qint64 n = std::min(max, kalan_);
        if (n > 0) {
            std::memcpy(data, m_veri.constData() + m_okunan, size_t(n));
            m_okunan += n;
            // Played bytes are dropped only past 1 MiB and when they exceed half the buffer. With
            // 1.5 MiB read of 2 MiB, just 0.5 MiB has to move, so the copying stays small beside
            // what was played.
            if (m_okunan > (1 << 20) && m_okunan * 2 > m_veri.size()) {
                m_veri.remove(0, m_okunan);
                m_okunan = 0;
            }
        } else if (!m_bitti) {
            m_dolduruluyor = true;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_veri;
    qint64 m_okunan = 0;
    bool m_bitti = false;
    bool m_dolduruluyor = false;
};

class QtAudioOutput final : public AudioOutput {
public:
    ~QtAudioOutput() override { kapat(); }

    QCoro::Task<> baslat() override
    {
        const QAudioDevice aygit = QMediaDevices::defaultAudioOutput();
        if (aygit.isNull())
            throw AppError(u"Ses çıkış aygıtı yok"_s);
        QAudioFormat bicim;
        bicim.setSampleRate(SesCalar::kOrnekHizi);
        bicim.setChannelCount(1);
        bicim.setSampleFormat(QAudioFormat::Float);
        if (!aygit.isFormatSupported(bicim))
            throw AppError(u"Ses çıkış aygıtı bu biçimi çalamıyor"_s);
        m_tampon = std::make_unique<GrowingBuffer>();
        m_tampon->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(aygit, bicim);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(),
                         [this](QAudio::State s) { durumDegisti(s); });
        m_sink->start(m_tampon.get());
        // A sink that can't open shows it right after start(), so it is checked here, before any
        // samples are accepted.
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            kapat();
            throw AppError(u"Ses çıkışı açılamadı"_s);
        }
        co_return;
    }

    void ekle(std::span<const float> ornekler) override
    {
        if (m_hata)
            throw AppError(*m_hata);
        if (!m_tampon || m_tampon->bitti())
            throw AppError(u"Ses akışı kapalı"_s);
        m_tampon->ekle(reinterpret_cast<const char *>(ornekler.data()), qint64(ornekler.size_bytes()));
    }

    qint64 calinanMs() const override { return m_sink ? m_sink->processedUSecs() / 1000 : 0; }

    void veriBitti() override
    {
        if (m_tampon)
            m_tampon->bitir();
        // The sink may have gone idle before the end was marked. No further state change would
        // come then, so the check is made here too.
        sonaUlastiMi();
    }

    QCoro::Task<> sonunuBekle() override
    {
        const QFuture<bool> f = m_son.future();
        co_await f;
        if (m_hata)
            throw AppError(*m_hata);
    }

    QCoro::Task<> durdur() override
    {
        kapat();
        co_return;
    }

private:
    void durumDegisti(QAudio::State s)
    {
        if (s == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError && !m_hata) {
            // Set before m_son is resolved, because sonunuBekle() reads it on waking.
            m_hata = u"Ses çıkışı kesildi"_s;
            m_son(true);
            return;
        }
        if (s == QAudio::IdleState)
            sonaUlastiMi();
    }

    void sonaUlastiMi()
    {
        // Idle alone isn't the end: the sink also goes idle when the data runs dry between two
        // sentences.
        if (m_tampon && m_tampon->bitti() && m_tampon->kalan() == 0 && m_sink &&
            m_sink->state() == QAudio::IdleState)
            m_son(true);
    }

    void kapat()
    {
        if (m_sink) {
            // Disconnected first, so that the stop below doesn't reach durumDegisti(). The sink
            // goes before the buffer it reads from.
            m_sink->disconnect();
            m_sink->stop();
        }
        m_sink.reset();
        m_tampon.reset();
        m_son(true);
    }

    std::unique_ptr<GrowingBuffer> m_tampon;
    std::unique_ptr<QAudioSink> m_sink;
    std::optional<QString> m_hata;
    FirstOutcome<bool> m_son;
};

} // namespace

AudioOutput *makeQtAudioOutput() { return new QtAudioOutput(); }

} // namespace kovnel

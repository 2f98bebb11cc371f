#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

namespace kovnel {

// One growing stream of mono 24000 Hz float samples on the audio output. UI thread only.
// Every failure (no device, the device gone) throws AppError from the call that meets it.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the stream and starts playing it; audio appended later is heard in order.
    virtual QCoro::Task<> baslat() = 0;
    // Never blocks.
    virtual void ekle(std::span<const float> ornekler) = 0;
    // Milliseconds of this stream the output has played.
    virtual qint64 calinanMs() const = 0;
    // No more audio comes; the end arrives once everything appended has been played.
    virtual void veriBitti() = 0;
    // Completes once when the stream has played to its end after veriBitti() or was stopped.
    virtual QCoro::Task<> sonunuBekle() = 0;
    // Silences the stream at once and releases it; the end wait completes.
    virtual QCoro::Task<> durdur() = 0;
};

using AudioOutputFactory = std::function<std::shared_ptr<AudioOutput>()>;

// The program's output: Qt Multimedia's default audio device, through the audio library
// (audio_library.h), which the first output opened loads; `places` as loadAudioLibrary takes them.
// A library that cannot be loaded fails the output's baslat().
AudioOutputFactory qtSesCikisi(QStringList places = {});

// Plays one reading's synthesised speech while it is still being produced.
class SesCalar {
public:
    static constexpr int kOrnekHizi = 24000;

    explicit SesCalar(AudioOutputFactory fabrika) : m_fabrika(std::move(fabrika)) {}

    QCoro::Task<> baslat();
    // Nothing happens once stopped or for an empty chunk.
    void ekle(std::span<const float> ornekler);
    // Marks the data ended and waits until all of it was heard; at once without a stream.
    QCoro::Task<> sonunuBekle();
    // Silences and releases the stream; a second call does nothing.
    QCoro::Task<> durdur();

    qint64 eklenen() const { return m_eklenen; }
    qint64 calinanMs() const { return m_cikis ? m_cikis->calinanMs() : 0; }
    bool akisVar() const { return bool(m_cikis); }

private:
    AudioOutputFactory m_fabrika;
    std::shared_ptr<AudioOutput> m_cikis;
    qint64 m_eklenen = 0;
};

} // namespace kovnel

#pragma once

#include "app/features/ses/speech/tts_engine.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kovnel {

// One text handed to the desktop's speech service, as the service reports on it. UI thread.
// Header-only, because the service lives in the audio library (see audio_library.h).
class SpokenText {
public:
    enum class State { waiting, speaking, ended, failed };
    using Listener = std::function<void()>;

    State state() const { return m_state; }
    // True once the service has begun to speak it (the first sound), also after it ended.
    bool begun() const { return m_begun; }
    QString error() const { return m_error; }

    // Every change calls each listener; an ended or failed text stays so. Returns the
    // listener's number for unlisten().
    int listen(Listener listener)
    {
        m_listeners.emplace_back(++m_lastListener, std::move(listener));
        return m_lastListener;
    }
    void unlisten(int id)
    {
        std::erase_if(m_listeners, [id](const auto &l) { return l.first == id; });
    }

    // Service side.
    void markSpeaking()
    {
        if (m_state != State::waiting)
            return;
        m_state = State::speaking;
        m_begun = true;
        announce();
    }
    void markEnded()
    {
        if (m_state == State::ended || m_state == State::failed)
            return;
        m_state = State::ended;
        announce();
    }
    void markFailed(QString error)
    {
        if (m_state == State::ended || m_state == State::failed)
            return;
        m_state = State::failed;
        m_error = std::move(error);
        announce();
    }

private:
    void announce()
    {
        const auto listeners = m_listeners; // a listener may stop listening while called
        for (const auto &l : listeners)
            l.second();
    }

    State m_state = State::waiting;
    bool m_begun = false;
    QString m_error;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_lastListener = 0;
};

// The desktop's speech service: it speaks a text itself, through the desktop's audio. Used when
// the on-device voice model is absent. UI thread.
class SpeechService {
public:
    virtual ~SpeechService() = default;

    // The Turkish voices the service offers, by name, in the service's order.
    virtual QStringList voices() const = 0;
    // Speaks `text` with the named voice (one of voices()); a text still under way ends first.
    virtual std::shared_ptr<SpokenText> say(QString text, QString voice) = 0;
    // Ends the text under way at once: its SpokenText ends and nothing more of it is heard.
    virtual void stop() = 0;
};

// Connects to the service; throws SesMotoruHatasi when it cannot be reached or offers no
// Turkish voice.
using SpeechServiceStarter = std::function<QCoro::Task<std::shared_ptr<SpeechService>>()>;

// The desktop service through Qt's text-to-speech module (speech-dispatcher on Linux), in the audio
// library (audio_library.h), which the first start loads; `places` as loadAudioLibrary takes them.
// The connection lives on its own thread: opening it lists every voice of every installed
// synthesiser, which takes seconds.
SpeechServiceStarter desktopSpeechService(QStringList places = {});

} // namespace kovnel

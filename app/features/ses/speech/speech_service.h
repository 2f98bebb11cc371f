#pragma once

#include "app/features/ses/speech/tts_engine.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kovnel {

// One text handed to the desktop's speech service, as the service reports on it. UI thread.
class SpokenText : public QObject {
    Q_OBJECT
public:
    enum class State { waiting, speaking, ended, failed };

    State state() const { return m_state; }
    // True once the service has begun to speak it (the first sound), also after it ended.
    bool begun() const { return m_begun; }
    QString error() const { return m_error; }

    // Service side. Each change is announced by changed(); an ended or failed text stays so.
    void markSpeaking();
    void markEnded();
    void markFailed(QString error);

Q_SIGNALS:
    void changed();

private:
    State m_state = State::waiting;
    bool m_begun = false;
    QString m_error;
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

// The desktop service through Qt's text-to-speech module (speech-dispatcher on Linux). The
// connection lives on its own thread: opening it lists every voice of every installed synthesiser,
// which takes seconds.
SpeechServiceStarter desktopSpeechService();

} // namespace kovnel

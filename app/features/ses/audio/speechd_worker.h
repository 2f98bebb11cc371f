#pragma once

#include "app/features/ses/audio/speech_worker.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>
#include <memory>
#include <optional>

namespace kovnel {

// The speech service's connection, living on its own thread. Qt reports the service's events
// without saying which text they concern, so the worker speaks one text at a time: a new text
// waits until the service has confirmed that the old one was cancelled.
class SpeechdWorker final : public SpeechWorker {
    Q_OBJECT
public:
    // How long the service may take to begin a text, and to confirm a cancel.
    static constexpr int kStartLimitMs = 15000;
    static constexpr int kCancelLimitMs = 2000;

    SpeechdWorker();
    ~SpeechdWorker() override;

    void open() override;
    void say(quint64 id, QString text, QString voice) override;
    void stop() override;

private:
    void sayNow(quint64 id, const QString &text, const QString &voice);
    void stateChanged(QTextToSpeech::State s);
    void cancelled();

    std::unique_ptr<QTextToSpeech> m_tts;
    QHash<QString, QVoice> m_voices;
    QString m_voice;
    quint64 m_current = 0;
    bool m_begun = false;
    bool m_cancelling = false;
    struct Pending {
        quint64 id;
        QString text;
        QString voice;
    };
    std::optional<Pending> m_pending;
    QTimer m_startTimer{this};
    QTimer m_cancelTimer{this};
};

} // namespace kovnel

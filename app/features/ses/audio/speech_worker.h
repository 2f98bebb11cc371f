#pragma once

#include "app/features/ses/speech/speech_service.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kovnel {

// The side of the desktop's speech service that talks to it, on a thread of its own: its calls
// may block for as long as the service takes to answer, or for ever when it never does.
class SpeechWorker : public QObject {
    Q_OBJECT
public:
    enum class Event { speaking, ended, failed };
    Q_ENUM(Event)

    // Connects; answers with opened().
    virtual void open() = 0;
    // Speaks the text `id` with the named voice; a text under way ends first. Reports with event().
    virtual void say(quint64 id, QString text, QString voice) = 0;
    // Ends the text under way.
    virtual void stop() = 0;

Q_SIGNALS:
    void opened(bool ok, QString error, QStringList voices);
    void event(quint64 id, kovnel::SpeechWorker::Event what, QString error);
};

// The service over `worker`, which moves to a thread of its own and is deleted there. When the
// service goes, it waits for that thread at most kThreadEndLimit (app/core/thread_end.h); a worker
// stuck in a call that never returns is left behind with its thread. Throws SesMotoruHatasi when
// the worker cannot open.
QCoro::Task<std::shared_ptr<SpeechService>> startSpeechServiceOn(SpeechWorker *worker);

} // namespace kovnel

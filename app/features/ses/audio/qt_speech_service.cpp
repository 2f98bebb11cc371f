/*
 * Speaks Turkish text through QTextToSpeech on a worker thread and offers it to the UI thread as a
 * SpeechService. Calls reach the worker as queued lambdas; its signals come back with the id of
 * the text they concern. The worker speaks one text at a time and holds at most one more while a
 * cancel is under way. The service tracks only the newest SpokenText and drops events that carry
 * another id. open() has to succeed before anything can be spoken, which startSpeechServiceOn()
 * sees to.
 */
#include "app/core/async.h"
#include "app/core/thread_end.h"
#include "app/features/ses/audio/audio_outputs.h"
#include "app/features/ses/audio/speechd_worker.h"

#include <QCoroFuture>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QThread>

namespace kovnel {

using namespace Qt::StringLiterals;

// ---- the worker's thread --------------------------------------------------------------------

SpeechdWorker::SpeechdWorker()
{
    m_startTimer.setSingleShot(true);
    m_cancelTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, [this] {
        // Taking the id out first makes stateChanged() ignore whatever the stop below still
        // reports for this text.
        const quint64 id = std::exchange(m_current, 0);
        if (id == 0)
            return;
        if (m_tts)
            m_tts->stop();
        Q_EMIT event(id, Event::failed, u"konuşma hizmeti metni okumaya başlamadı"_s);
    });
    // A cancel the service never confirmed must not hold the next text back for ever.
    connect(&m_cancelTimer, &QTimer::timeout, this, &SpeechdWorker::cancelled);
}

SpeechdWorker::~SpeechdWorker()
{
    if (m_tts && m_current != 0)
        m_tts->stop();
}

// Each path emits opened once, since the service's open() waits for it. The failing ones leave
// m_tts null, which say() and stop() take as nothing to speak with.
void SpeechdWorker::open()
{
    if (!QTextToSpeech::availableEngines().contains(u"speechd"_s)) {
        Q_EMIT opened(false, u"Qt'nin speech-dispatcher eklentisi kurulu değil"_s, {});
        return;
    }
    m_tts = std::make_unique<QTextToSpeech>(u"speechd"_s);
    if (m_tts->state() == QTextToSpeech::Error) {
        Q_EMIT opened(false, u"speech-dispatcher'a bağlanılamadı: "_s + m_tts->errorString(), {});
        m_tts.reset();
        return;
    }
    // Without a Turkish voice the engine keeps its previous language: no Turkish, no service.
    m_tts->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    if (m_tts->locale().language() != QLocale::Turkish) {
        Q_EMIT opened(false, u"speech-dispatcher'ın Türkçe sesi yok"_s, {});
        m_tts.reset();
        return;
    }
    QStringList names;
    for (const QVoice &v : m_tts->availableVoices()) {
        // Voices are looked up by name in sayNow(), so of several with the same name only the
        // first is kept and offered.
        if (m_voices.contains(v.name()))
            continue;
        m_voices.insert(v.name(), v);
        names << v.name();
    }
    if (names.isEmpty()) {
        Q_EMIT opened(false, u"speech-dispatcher'ın Türkçe sesi yok"_s, {});
        m_tts.reset();
        return;
    }
    m_voice = m_tts->voice().name();
    // Queued, so that a state change is handled after the call that caused it has returned. stop()
    // sets m_cancelling only after m_tts->stop(); a Ready delivered inside that call would be
    // missed.
    connect(m_tts.get(), &QTextToSpeech::stateChanged, this, &SpeechdWorker::stateChanged, Qt::QueuedConnection);
    Q_EMIT opened(true, {}, names);
}

void SpeechdWorker::say(quint64 id, QString text, QString voice)
{
    if (!m_tts)
        return;
    // m_current also covers a text handed to the engine that hasn't begun, when the engine's state
    // doesn't yet show it.
    const bool busy = m_current != 0 || m_cancelling || m_tts->state() == QTextToSpeech::Speaking ||
                      m_tts->state() == QTextToSpeech::Paused;
    if (!busy) {
        sayNow(id, text, voice);
        return;
    }
    stop();
    // Stored after stop(), which clears m_pending. If text 1 is being spoken and 2 and then 3
    // arrive before the cancel is confirmed, 3 replaces 2 and is spoken next. Without a cancel to
    // wait for, the new text starts at once.
    m_pending = Pending{id, std::move(text), std::move(voice)};
    if (!m_cancelling)
        cancelled();
}

void SpeechdWorker::sayNow(quint64 id, const QString &text, const QString &voice)
{
    // An unknown voice name leaves the current voice in place.
    if (voice != m_voice && m_voices.contains(voice)) {
        m_tts->setVoice(m_voices.value(voice));
        m_voice = voice;
    }
    m_current = id;
    m_begun = false;
    // Bounds the wait for the first Speaking; without it a text the engine silently ignores would
    // never get an event.
    m_startTimer.start(kStartLimitMs);
    m_tts->say(text);
}

void SpeechdWorker::stop()
{
    m_pending.reset();
    m_current = 0;
    m_startTimer.stop();
    if (!m_tts)
        return;
    // Only a text that was heard reports its cancel; the next one waits for that report.
    const bool heard = m_tts->state() == QTextToSpeech::Speaking || m_tts->state() == QTextToSpeech::Paused;
    m_tts->stop();
    // A second stop during a cancel doesn't restart the timer, so repeated calls can't stretch the
    // wait.
    if (heard && !m_cancelling) {
        m_cancelling = true;
        m_cancelTimer.start(kCancelLimitMs);
    }
}

void SpeechdWorker::cancelled()
{
    m_cancelling = false;
    m_cancelTimer.stop();
    if (auto p = std::exchange(m_pending, std::nullopt))
        sayNow(p->id, p->text, p->voice);
}

void SpeechdWorker::stateChanged(QTextToSpeech::State s)
{
    // Until the cancel is confirmed, states belong to the old text and only Ready counts.
    if (m_cancelling) {
        if (s == QTextToSpeech::Ready)
            cancelled();
        return;
    }
    if (m_current == 0)
        return;
    switch (s) {
    case QTextToSpeech::Speaking:
        // Speaking can come again after a pause, but is reported once per text.
        if (!m_begun) {
            m_begun = true;
            m_startTimer.stop();
            Q_EMIT event(m_current, Event::speaking, {});
        }
        return;
    case QTextToSpeech::Ready:
        // A Ready before this text was heard isn't its end. Taking the id out gives each text at
        // most one closing event.
        if (m_begun)
            Q_EMIT event(std::exchange(m_current, 0), Event::ended, {});
        return;
    case QTextToSpeech::Error: {
        m_startTimer.stop();
        const QString text = m_tts->errorString();
        Q_EMIT event(std::exchange(m_current, 0), Event::failed,
                   text.isEmpty() ? u"konuşma hizmeti hata bildirdi"_s : text);
        return;
    }
    case QTextToSpeech::Paused:
        return;
    }
}

// ---- the UI thread --------------------------------------------------------------------------

namespace {

class DesktopSpeechService final : public QObject, public SpeechService {
public:
    explicit DesktopSpeechService(SpeechWorker *worker) : m_thread(new QThread), m_worker(worker)
    {
        m_thread->setObjectName(u"ses"_s);
        m_worker->moveToThread(m_thread);
        connect(m_worker, &SpeechWorker::event, this, &DesktopSpeechService::onEvent);
        m_thread->start();
    }
    ~DesktopSpeechService() override
    {
        // A service that stopped answering holds the worker inside its call: the quit goes on
        // without it rather than wait for an answer that may never come.
        if (endWorkerThreadWithin(m_thread, m_worker, kThreadEndLimit))
            delete m_thread;
        else
            qWarning().noquote() << u"Konuşma hizmeti yanıt vermiyor; bağlantısı kapatılmadan bırakıldı."_s;
    }

    QCoro::Task<bool> open()
    {
        FirstOutcome<bool> done;
        // Connected before the call is queued, so the answer can't be missed. The error and voices
        // are stored before done(), because the waiting coroutine's caller reads them next.
        auto conn = connect(m_worker, &SpeechWorker::opened, this,
                            [this, done](bool ok, QString error, QStringList voices) {
                                m_error = std::move(error);
                                m_voices = std::move(voices);
                                done(ok);
                            });
        SpeechWorker *w = m_worker;
        QMetaObject::invokeMethod(w, [w] { w->open(); }, Qt::QueuedConnection);
        const QFuture<bool> f = done.future();
        co_await f;
        disconnect(conn);
        co_return f.result();
    }
    QString openError() const { return m_error; }

    QStringList voices() const override { return m_voices; }

    std::shared_ptr<SpokenText> say(QString text, QString voice) override
    {
        // The previous text ends for its holder right away, without waiting for the worker, which
        // sends no event for a text it replaces.
        if (auto old = std::exchange(m_spoken, nullptr))
            old->markEnded();
        // Ids start at 1, because the worker uses 0 for no current text.
        const quint64 id = ++m_counter;
        m_spoken = std::make_shared<SpokenText>();
        m_spokenId = id;
        SpeechWorker *w = m_worker;
        QMetaObject::invokeMethod(
            w, [w, id, text, voice] { w->say(id, text, voice); }, Qt::QueuedConnection);
        return m_spoken;
    }

    void stop() override
    {
        if (auto old = std::exchange(m_spoken, nullptr))
            old->markEnded();
        SpeechWorker *w = m_worker;
        QMetaObject::invokeMethod(w, [w] { w->stop(); }, Qt::QueuedConnection);
    }

private:
    void onEvent(quint64 id, SpeechWorker::Event what, QString error)
    {
        // An event may already be queued when a newer text takes over: an end for text 4 arriving
        // after say() made 5 must not end 5.
        if (!m_spoken || id != m_spokenId)
            return;
        auto spoken = m_spoken;
        switch (what) {
        case SpeechWorker::Event::speaking:
            spoken->markSpeaking();
            return;
        case SpeechWorker::Event::ended:
            // Cleared before marking, so that a say() made in response to the end would not have
            // its new text wiped. The local copy keeps the object alive.
            m_spoken.reset();
            spoken->markEnded();
            return;
        case SpeechWorker::Event::failed:
            m_spoken.reset();
            spoken->markFailed(error);
            return;
        }
    }

    // Never owned by a member: a thread left behind must outlive the service.
    QThread *m_thread;
    SpeechWorker *m_worker;
    QStringList m_voices;
    QString m_error;
    quint64 m_counter = 0;
    quint64 m_spokenId = 0;
    std::shared_ptr<SpokenText> m_spoken;
};

} // namespace

QCoro::Task<std::shared_ptr<SpeechService>> startSpeechServiceOn(SpeechWorker *worker)
{
    auto service = std::make_shared<DesktopSpeechService>(worker);
    const bool ok = co_await service->open();
    // On failure this coroutine holds the only reference, so the throw also destroys the service
    // and ends its thread.
    if (!ok)
        throw SesMotoruHatasi(service->openError());
    std::shared_ptr<SpeechService> s = service;
    co_return s;
}

QCoro::Task<std::shared_ptr<SpeechService>> startDesktopSpeechService()
{
    return startSpeechServiceOn(new SpeechdWorker());
}

} // namespace kovnel

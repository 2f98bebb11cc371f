// The desktop speech service on its way out, over a worker whose service stops answering: a
// quit must not wait for an answer that never comes.
#include "app/features/ses/audio/speech_worker.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/hang_guard.h"
#include "tests/support/run_task.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A service that answers everything until it is asked to stop, and then never again: the worker's
// stop() waits inside the call for a reply, as speech-dispatcher's client does.
struct SilentService {
    QSemaphore stopping;
    QSemaphore answerAtLast;
    std::atomic<bool> workerDeleted{false};
    QPointer<QThread> thread;
};

class SilentOnStopWorker final : public SpeechWorker {
public:
    explicit SilentOnStopWorker(std::shared_ptr<SilentService> s) : m_s(std::move(s)) {}
    ~SilentOnStopWorker() override { m_s->workerDeleted = true; }

    void open() override { Q_EMIT opened(true, {}, {u"Turkish"_s}); }
    void say(quint64 id, QString, QString) override { Q_EMIT event(id, Event::speaking, {}); }
    void stop() override
    {
        m_s->thread = QThread::currentThread();
        m_s->stopping.release();
        m_s->answerAtLast.acquire();
    }

private:
    std::shared_ptr<SilentService> m_s;
};

} // namespace

TEST(DesktopSpeechService, AServiceThatNeverAnswersAStopDoesNotHoldTheQuit)
{
    auto silent = std::make_shared<SilentService>();
    std::shared_ptr<SpeechService> service = runTask(startSpeechServiceOn(new SilentOnStopWorker(silent)));
    ASSERT_EQ(service->voices(), QStringList{u"Turkish"_s});
    const auto spoken = service->say(u"Duruşma yarın saat onda."_s, u"Turkish"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken->state() == SpokenText::State::speaking; }, 60000));
    // "Atla" while it speaks: the stop goes to the service, which never replies.
    service->stop();
    EXPECT_EQ(spoken->state(), SpokenText::State::ended) << "the reading ends for the program at once";
    silent->stopping.acquire();

    {
        HangGuard guard("the speech service's destructor over a worker stuck in stop()");
        service.reset();
    }
    EXPECT_FALSE(silent->workerDeleted) << "the worker is inside its call: left behind, not freed under it";
    ASSERT_FALSE(silent->thread.isNull()) << "and so is its thread";

    // Should the service answer after all, the worker and then its thread go.
    silent->answerAtLast.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent->workerDeleted.load() && silent->thread.isNull(); }, 60000));
}

// The desktop speech service for real: a private speech-dispatcher with the Turkish espeak-ng voice,
// its audio sent to a null output.
#include "app/core/app_error.h"
#include "app/features/ses/okuma/device_read_aloud.h"
#include "app/features/ses/okuma/service_voices.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/hang_guard.h"
#include "tests/support/private_speechd.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<QString> noModel()
{
    throw AppError(u"assets/ses/manifest.json okunamadı"_s);
    co_return QString();
}

QCoro::Task<std::shared_ptr<SpeakingEngine>> noEngine(QString)
{
    throw SesMotoruHatasi(u"model yok"_s);
    co_return std::shared_ptr<SpeakingEngine>();
}

// Whether a thread of this process has the name (the speech service's thread is "ses").
bool threadNamed(const QByteArray &name)
{
    for (const QFileInfo &task : QDir(u"/proc/self/task"_s).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return true;
    }
    return false;
}

// The real service, kept where the test can see what it offers.
QCoro::Task<std::shared_ptr<SpeechService>> startKept(std::shared_ptr<SpeechService> *kept)
{
    auto start = desktopSpeechService();
    auto task = start();
    *kept = co_await std::move(task);
    std::shared_ptr<SpeechService> s = *kept;
    co_return s;
}

} // namespace

TEST(SpeechDispatcher, ReadsATwoSentenceTextAloudWithTheTurkishVoice)
{
    PrivateSpeechd server;
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "speech-dispatcher could not start, so the desktop service is not tested: "
                     << why.toStdString();

    DeviceReadAloud::Pieces p;
    p.modelKlasoru = noModel;
    p.motorBaslat = noEngine;
    p.cikis = [] () -> std::shared_ptr<AudioOutput> {
        ADD_FAILURE() << "the service plays the audio itself";
        return nullptr;
    };
    p.secilenSes = [] { return OkumaSesi::murat; };
    std::shared_ptr<SpeechService> service;
    p.speechService = [&service] { return startKept(&service); };
    auto okuma = std::make_shared<DeviceReadAloud>(std::move(p));
    QList<SesliOkumaDurumu> states;
    okuma->setChangeHook([&] { states.append(okuma->state()); });

    const QString text = u"Duruşma yarın saat onda. Dosyayı yanınıza alın."_s;
    const auto before = server.log().count(u"Sending"_s);
    // The first reading also connects, and the service lists every voice it has: seconds.
    runTask(okuma->oku(u"ai-1"_s, text), std::chrono::seconds(60));

    ASSERT_EQ(states.size(), 3) << "last: " << int(okuma->state().tur);
    EXPECT_EQ(states[0], SesHazirlaniyor(u"ai-1"_s));
    EXPECT_EQ(states[1], SesOkuyor(u"ai-1"_s)) << "the service reported that speech began";
    EXPECT_EQ(states[2], SesBosta()) << "and that it ended";
    // Only Turkish voices are offered, and the men's voice reads with a male variant.
    ASSERT_TRUE(service);
    ASSERT_FALSE(service->voices().isEmpty());
    for (const QString &v : service->voices())
        EXPECT_TRUE(v.startsWith(u"Turkish"_s)) << v.toStdString();
    EXPECT_EQ(serviceVoice(OkumaSesi::murat, service->voices()), u"Turkish+male1"_s);
    // Speech really was synthesised and sent to the audio output.
    const QString log = server.log();
    EXPECT_GT(log.count(u"Sending"_s), before) << log.right(2000).toStdString();

    // The connection is kept: a voice sample is read at once with its own voice.
    states.clear();
    runTask(okuma->dinlet(OkumaSesi::elif), std::chrono::seconds(30));
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[1], SesOkuyor(u"ses-elif"_s));
    EXPECT_EQ(states[2], SesBosta());
}

// "Atla" while the service speaks, and the server stops answering: the stop waits inside the
// speech client for a reply that does not come. Quitting then must not wait with it.
TEST(SpeechDispatcher, AServerThatStopsAnsweringDoesNotHoldTheQuit)
{
    PrivateSpeechd server;
    const QString why = server.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "speech-dispatcher could not start, so the desktop service is not tested: "
                     << why.toStdString();

    auto start = desktopSpeechService();
    std::shared_ptr<SpeechService> service = runTask(start(), std::chrono::seconds(60));
    ASSERT_FALSE(service->voices().isEmpty());
    QString text;
    for (int i = 0; i < 40; ++i)
        text += u"Duruşma yarın saat onda, dosyayı yanınıza alın. "_s;
    const auto spoken = service->say(text, service->voices().front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken->state() == SpokenText::State::speaking; }, 60000));

    server.freeze();
    service->stop();
    {
        HangGuard guard("the speech service's destructor while speech-dispatcher does not answer");
        service.reset();
    }
    // Once the server answers, the connection left behind closes on its thread, which ends.
    server.thaw();
    EXPECT_TRUE(QTest::qWaitFor([] { return !threadNamed("ses"); }, 60000));
}

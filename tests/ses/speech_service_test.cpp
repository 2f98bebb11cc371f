/*
 * Puts a DeviceReadAloud over a fake speech service and compares the states it reports with the
 * ones expected. The controller gets its model folder, engine, output, voice and service through
 * closures into one fixture. By default the folder search throws, and the readings then go to the
 * service. A test starts a reading with begin(), plays the service's part by marking the
 * SpokenText it was handed as speaking, ended or failed, and runs the reading's task to its end.
 * The last test needs no fixture: it checks how reading voices map to the names a service offers.
 */
#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/okuma/device_read_aloud.h"
#include "app/features/ses/okuma/service_voices.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/run_task.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The desktop service as the controller sees it; the test reports what the service would.
class FakeService final : public SpeechService {
public:
    // The spoken pointer is the very object that say() returned, so marking it from a test is what
    // the waiting reading sees.
    struct Said {
        QString text;
        QString voice;
        std::shared_ptr<SpokenText> spoken;
    };
    QStringList voices() const override { return offered; }
    std::shared_ptr<SpokenText> say(QString text, QString voice) override
    {
        // A new text ends the one before it, so no more than the last entry of said is still open.
        // The earlier entries stay as history for the tests to inspect.
        if (!said.isEmpty())
            said.last().spoken->markEnded();
        said.append({text, voice, std::make_shared<SpokenText>()});
        return said.last().spoken;
    }
    void stop() override
    {
        // Counted apart from the ending below, because say() ends a text too: the counter is what
        // tells an explicit stop from a replaced text.
        ++stops;
        if (!said.isEmpty())
            said.last().spoken->markEnded();
    }

    // The numbered variants let a test tell from the name alone which voice was picked, for
    // instance male2 for can and female2 for elif.
    QStringList offered{u"Turkish"_s, u"Turkish+female1"_s, u"Turkish+female2"_s, u"Turkish+female3"_s,
                        u"Turkish+male1"_s, u"Turkish+male2"_s, u"Turkish+male3"_s};
    QList<Said> said;
    int stops = 0;
};

// A sink that must never be used: the service plays the audio itself.
class NoOutput final : public AudioOutput {
public:
    // The coroutines here finish at once, so a wrong use of the sink shows up in the outputs
    // counter and not as a test that hangs.
    QCoro::Task<> baslat() override { co_return; }
    void ekle(std::span<const float>) override {}
    qint64 calinanMs() const override { return 0; }
    void veriBitti() override {}
    QCoro::Task<> sonunuBekle() override { co_return; }
    QCoro::Task<> durdur() override { co_return; }
};

// The closures read the fixture's members when they are called, not when SetUp() builds them. A
// test can therefore change chosen, serviceFails or modelPresent after SetUp() and the next call
// sees the new value.
class ServiceReading : public ::testing::Test {
protected:
    using T = SesliOkumaDurumu::Kind;

    // The table tests also call this by hand between cases, so it has to bring back a fresh
    // controller and zeroed counters. It leaves modelPresent, serviceFails, modelGate and the two
    // model search counters alone; a test that changes those per case sets them itself.
    void SetUp() override
    {
        // Without this a fake left from the previous case, with one text already in said, would
        // satisfy the wait in begin() before the new reading had reached a service.
        service.reset();
        states.clear();
        engineStarts = outputs = serviceStarts = 0;
        DeviceReadAloud::Pieces p;
        p.modelKlasoru = [this] { return modelFolder(); };
        p.motorBaslat = [this](QString) { return startEngine(); };
        p.cikis = [this] {
            ++outputs;
            return std::make_shared<NoOutput>();
        };
        p.secilenSes = [this] { return chosen; };
        p.speechService = [this] { return startService(); };
        okuma = std::make_shared<DeviceReadAloud>(std::move(p));
        // The state is copied at each change, so one that lasts a moment is still on record when
        // the test looks after the reading has ended.
        okuma->setChangeHook([this] { states.append(okuma->state()); });
    }

    QCoro::Task<QString> modelFolder()
    {
        // Counted before the gate, while modelSearchesEnded is counted after it: with the gate
        // closed the two read 1 and 0, which is a search under way.
        ++modelSearches;
        if (modelGate) {
            // The value the gate delivers is not used; what matters is that it has been settled.
            const QFuture<bool> f = modelGate->future();
            co_await f;
        }
        // Stands before the throw so that a search that finds no model counts as ended too. Three
        // of the four cases that wait for this counter have no model.
        ++modelSearchesEnded;
        if (!modelPresent)
            throw AppError(u"assets/ses/manifest.json okunamadı"_s);
        co_return u"/tmp/ses"_s;
    }

    QCoro::Task<std::shared_ptr<SpeakingEngine>> startEngine()
    {
        ++engineStarts;
        // The co_return below is not reached, but it makes the function a coroutine, so the error
        // comes out where the task is awaited and not from the call itself.
        throw SesMotoruHatasi(u"model yok"_s);
        co_return std::shared_ptr<SpeakingEngine>();
    }

    QCoro::Task<std::shared_ptr<SpeechService>> startService()
    {
        // Attempts are counted, not successes: a start that fails and one that works give 2.
        ++serviceStarts;
        if (serviceFails)
            throw SesMotoruHatasi(u"speech-dispatcher'a bağlanılamadı"_s);
        // A new object for each connection, so a test can tell a reconnect from a reused service
        // by comparing pointers.
        service = std::make_shared<FakeService>();
        std::shared_ptr<SpeechService> s = service; // g++ 12 would move from the member
        co_return s;
    }

    // Starts a reading and waits until the service has been handed its text.
    QCoro::Task<> begin(const QString &id, const QString &text, qsizetype saysBefore = 0)
    {
        // This is not a coroutine: it starts the reading, turns the event loop for up to five
        // seconds and hands back the task still running. saysBefore is the number of texts the
        // service already has; with 1, the wait goes on until a second one arrives. A timeout
        // records a failure but still returns the task.
        auto task = okuma->oku(id, text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return service && service->said.size() > saysBefore; }, 5000));
        return task;
    }

    // Drops the id and the message, which the tests check separately where they matter.
    QList<T> kinds() const
    {
        QList<T> k;
        for (const auto &s : states)
            k << s.tur;
        return k;
    }

    std::shared_ptr<DeviceReadAloud> okuma;
    std::shared_ptr<FakeService> service;
    QList<SesliOkumaDurumu> states;
    OkumaSesi chosen = OkumaSesi::zeynep;
    int engineStarts = 0, outputs = 0, serviceStarts = 0, modelSearches = 0, modelSearchesEnded = 0;
    bool serviceFails = false;
    // False makes modelFolder() throw, which is the road to the speech service that most tests
    // here take.
    bool modelPresent = false;
    // Set: the model search ends only when the test settles it.
    std::optional<FirstOutcome<bool>> modelGate;
};

// The full stops in "10.30" and "md." do not end a sentence, so the split has to give two
// sentences and not four.
const QString kTwoSentences = u"Duruşma 12 Mart'ta saat 10.30'da. Müvekkile TBK md. 49 hatırlatılacak."_s;

} // namespace

TEST_F(ServiceReading, StatesFollowTheServiceFromPreparingToTheEnd)
{
    // The combined step marks both without a turn of the event loop in between, whereas speaking
    // waits until the controller shows it.
    enum class Step { speaking, ended, failed, stop, speakingAndEnded };
    struct Case {
        const char *name;
        QList<Step> steps;
        QList<T> expected;
    };
    const QList<Case> cases = {
        {"heard to the end", {Step::speaking, Step::ended}, {T::hazirlaniyor, T::okuyor, T::bosta}},
        {"stopped while preparing", {Step::stop}, {T::hazirlaniyor, T::bosta}},
        {"stopped while reading", {Step::speaking, Step::stop}, {T::hazirlaniyor, T::okuyor, T::bosta}},
        {"fails before a sound", {Step::failed}, {T::hazirlaniyor, T::hata}},
        {"fails while reading", {Step::speaking, Step::failed}, {T::hazirlaniyor, T::okuyor, T::hata}},
        // A service that reports the end without its beginning still ends the reading.
        {"ends unheard", {Step::ended}, {T::hazirlaniyor, T::bosta}},
        // Both reports arrive before the reading looks again.
        {"begins and ends at once", {Step::speakingAndEnded}, {T::hazirlaniyor, T::okuyor, T::bosta}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own controller and service, so counters such as stops start from
        // zero.
        SetUp();
        states.clear();
        auto task = begin(u"ai-7"_s, kTwoSentences);
        ASSERT_EQ(service->said.size(), 1);
        auto spoken = service->said[0].spoken;
        for (Step s : c.steps) {
            switch (s) {
            case Step::speaking:
                spoken->markSpeaking();
                // Waiting here makes sure the next step meets a reading that has already seen the
                // speech begin.
                ASSERT_TRUE(QTest::qWaitFor([&] { return okuma->state() == SesOkuyor(u"ai-7"_s); }, 5000));
                break;
            case Step::ended:
                spoken->markEnded();
                break;
            case Step::speakingAndEnded:
                spoken->markSpeaking();
                spoken->markEnded();
                break;
            case Step::failed:
                spoken->markFailed(u"ses çıkışı yok"_s);
                break;
            case Step::stop:
                // The stop goes in through the controller, and the count of 1 shows that it was
                // passed on to the service once.
                runTask(okuma->durdur());
                EXPECT_EQ(service->stops, 1);
                break;
            }
        }
        // The last state is due by the time the task finishes, so the list is compared after this
        // and not before.
        runTask(std::move(task));
        EXPECT_EQ(kinds(), c.expected);
        for (const auto &st : states) {
            if (st.tur != T::bosta) {
                EXPECT_EQ(st.kimlik, u"ai-7"_s);
            }
        }
        // The user sees a fixed message; the service's own reason, "ses çıkışı yok", does not
        // appear in it.
        if (c.expected.last() == T::hata) {
            EXPECT_EQ(states.last().mesaj, u"Sesli okuma başlatılamadı."_s);
        }
        // Late reports of an ended reading change nothing.
        const auto before = states.size();
        spoken->markSpeaking();
        spoken->markEnded();
        // Gives anything the late marks may have queued a chance to run before the states are
        // counted again.
        QCoreApplication::processEvents();
        EXPECT_EQ(states.size(), before);
        EXPECT_EQ(engineStarts, 0) << "without the model the engine is never started";
        EXPECT_EQ(outputs, 0) << "the service plays the audio itself";
    }
}

TEST_F(ServiceReading, TheServiceGetsThePreparedSentencesAndTheChosenVoice)
{
    // Set after SetUp() has built the controller, so this also shows that the voice is looked up
    // for the reading and not fixed at construction.
    chosen = OkumaSesi::can;
    auto task = begin(u"ogretici-3"_s, kTwoSentences);
    QStringList sentences;
    for (const ReadingSentence &c : okumaCumleleri(kTwoSentences))
        sentences << c.metin;
    ASSERT_EQ(sentences.size(), 2);
    // Both sentences reach the service as one text, joined by a single space, in one say().
    EXPECT_EQ(service->said[0].text, sentences.join(u' '));
    // The reading-text chain ran: numbers are words.
    EXPECT_TRUE(service->said[0].text.contains(u"kırk dokuz"_s)) << service->said[0].text.toStdString();
    EXPECT_FALSE(service->said[0].text.contains(QRegularExpression(u"\\d"_s))) << service->said[0].text.toStdString();
    // can is the second of the men's voices, after murat, hence male2.
    EXPECT_EQ(service->said[0].voice, u"Turkish+male2"_s);
    service->said[0].spoken->markEnded();
    runTask(std::move(task));

    // A sample is read with its own voice, not the chosen one.
    auto sample = okuma->dinlet(OkumaSesi::elif);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->said.size() == 2; }, 5000));
    EXPECT_EQ(service->said[1].voice, u"Turkish+female2"_s);
    EXPECT_TRUE(service->said[1].text.contains(u"elif"_s, Qt::CaseInsensitive)) << service->said[1].text.toStdString();
    // The sample has an id of its own, and it is still preparing because the fake has not yet
    // reported speech.
    EXPECT_EQ(okuma->state(), SesHazirlaniyor(u"ses-elif"_s));
    service->said[1].spoken->markEnded();
    runTask(std::move(sample));
    EXPECT_EQ(serviceStarts, 1) << "one connection serves every reading";
}

TEST_F(ServiceReading, ASecondPressRestartsAndTheFirstButtonTurnsBackAtOnce)
{
    auto first = begin(u"ai-1"_s, kTwoSentences);
    service->said[0].spoken->markSpeaking();
    ASSERT_TRUE(QTest::qWaitFor([&] { return okuma->state() == SesOkuyor(u"ai-1"_s); }, 5000));
    // Drops the first reading's states, so that index 0 below is the first change caused by the
    // second press.
    states.clear();

    auto second = begin(u"ai-2"_s, kTwoSentences, 1);
    ASSERT_EQ(service->said.size(), 2);
    EXPECT_EQ(service->said[0].spoken->state(), SpokenText::State::ended) << "the old text was stopped";
    // The fake ends the old text on say() as well, so the ended state alone would not prove that
    // stop() was called.
    EXPECT_GE(service->stops, 1);
    ASSERT_GE(states.size(), 2);
    EXPECT_EQ(states[0], SesBosta());
    EXPECT_EQ(states[1], SesHazirlaniyor(u"ai-2"_s));
    // The overtaken reading has to finish as well, not just fall silent.
    runTask(std::move(first));

    service->said[1].spoken->markSpeaking();
    ASSERT_TRUE(QTest::qWaitFor([&] { return okuma->state() == SesOkuyor(u"ai-2"_s); }, 5000));
    service->said[1].spoken->markEnded();
    runTask(std::move(second));
    EXPECT_EQ(okuma->state(), SesBosta());
}

TEST_F(ServiceReading, AServiceThatCannotStartIsTriedAgainByTheNextReading)
{
    serviceFails = true;
    // begin() is not used here: a start that throws leaves service empty, and its wait would run
    // out.
    runTask(okuma->oku(u"ai-1"_s, kTwoSentences));
    EXPECT_EQ(kinds(), (QList<T>{T::hazirlaniyor, T::hata}));
    EXPECT_EQ(okuma->state(), SesHatasi(u"ai-1"_s));

    serviceFails = false;
    auto task = begin(u"ai-1"_s, kTwoSentences);
    EXPECT_EQ(serviceStarts, 2);
    service->said[0].spoken->markEnded();
    runTask(std::move(task));
    EXPECT_EQ(okuma->state(), SesBosta());
}

TEST_F(ServiceReading, AFailedTextMakesTheNextReadingConnectAfresh)
{
    auto task = begin(u"ai-1"_s, kTwoSentences);
    // Holding the old fake keeps it alive, so the new one cannot be given the same address and the
    // pointer comparison below means something.
    auto broken = service;
    service->said[0].spoken->markFailed(u"bağlantı koptu"_s);
    runTask(std::move(task));
    EXPECT_EQ(okuma->state(), SesHatasi(u"ai-1"_s));

    auto again = begin(u"ai-1"_s, kTwoSentences);
    EXPECT_EQ(serviceStarts, 2);
    EXPECT_NE(service, broken);
    service->said[0].spoken->markEnded();
    runTask(std::move(again));
}

TEST_F(ServiceReading, ATextWithoutSentencesEndsIdleWithoutSpeaking)
{
    // The text is nothing but marks, so no sentence is left to read. The service is connected all
    // the same, and its empty list shows that say() was not called.
    runTask(okuma->oku(u"ai-1"_s, u"*** — ***"_s));
    EXPECT_EQ(kinds(), (QList<T>{T::hazirlaniyor, T::bosta}));
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->said.isEmpty());
}

TEST_F(ServiceReading, AButtonShownConnectsAheadSoThePressFindsTheServiceReady)
{
    // Both numbers are running totals of starts. 1 and 1 means the press used the connection made
    // ahead; 1 and 2 means the press had to make another.
    struct Case {
        const char *name;
        bool model;
        bool fails;
        bool closeWhileSearching;
        int startsAhead;
        int startsAfterPress; // -1: no press
    };
    const QList<Case> cases = {
        {"no model: one connection ahead, used by the press", false, false, false, 1, 1},
        {"model installed: neither the service nor the engine is started ahead", true, false, false, 0, -1},
        {"service unreachable ahead: the press tries again", false, true, false, 1, 2},
        {"closed while the model is searched: nothing is started", false, false, true, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modelPresent = c.model;
        serviceFails = c.fails;
        // SetUp() does not reset these two, so each case does it here.
        modelSearches = modelSearchesEnded = 0;
        modelGate.reset();
        if (c.closeWhileSearching)
            modelGate.emplace();
        SetUp();

        okuma->prepare();
        // The second call comes straight after the first and must not begin a search of its own;
        // the call further down checks the same once the search is over.
        okuma->prepare();
        EXPECT_EQ(modelSearches, 1) << "every later button finds the controller prepared";
        if (c.closeWhileSearching) {
            // Closing has to come before the gate is settled, so that the search ends in a
            // controller that is already closing.
            okuma->kapatilirken();
            (*modelGate)(true);
        }
        // What follows the search runs on from its end, before the wait sees it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return modelSearchesEnded == 1; }, 5000));
        okuma->prepare();
        EXPECT_EQ(modelSearches, 1);
        EXPECT_EQ(serviceStarts, c.startsAhead);
        EXPECT_EQ(engineStarts, 0);
        EXPECT_TRUE(states.isEmpty()) << "getting ready is not a reading";
        if (c.startsAfterPress < 0)
            continue;

        // Makes the service reachable for the case that failed ahead, so its press is the second
        // start and succeeds.
        serviceFails = false;
        auto task = begin(u"ai-1"_s, kTwoSentences);
        ASSERT_TRUE(service && service->said.size() == 1) << "the press did not reach a service";
        EXPECT_EQ(serviceStarts, c.startsAfterPress);
        service->said[0].spoken->markSpeaking();
        service->said[0].spoken->markEnded();
        runTask(std::move(task));
        EXPECT_EQ(kinds(), (QList<T>{T::hazirlaniyor, T::okuyor, T::bosta}));
    }
}

TEST(ServiceVoices, EachReadingVoiceMapsToAServiceVoice)
{
    // The order is mixed on purpose for the checks: female10 and female2 stand before female1, and
    // male3 before male1. Taking the first match, or reading female10 as female1, would give the
    // wrong voice.
    const QStringList espeak{u"Turkish"_s,         u"Turkish+Adam"_s,    u"Turkish+female_whisper"_s,
                             u"Turkish+female10"_s, u"Turkish+female2"_s, u"Turkish+female1"_s,
                             u"Turkish+female3"_s,  u"Turkish+male3"_s,   u"Turkish+male1"_s,
                             u"Turkish+male2"_s,    u"Turkish+male7"_s};
    struct Case {
        const char *name;
        QStringList voices;
        QList<QString> expected; // zeynep, elif, defne, murat, can, emre
    };
    // Voices repeat when there are too few. With tr+m1, tr and tr+f2, the women have tr+f2 and
    // then tr, so the three get tr+f2, tr, tr+f2; the men get tr+m1, tr, tr+m1. Names that show no
    // gender, as Adam and Linda, are shared out in list order, starting over for the men. An empty
    // list gives an empty name.
    const QList<Case> cases = {
        {"espeak-ng's variants: six different voices",
         espeak,
         {u"Turkish+female1"_s, u"Turkish+female2"_s, u"Turkish+female3"_s, u"Turkish+male1"_s, u"Turkish+male2"_s,
          u"Turkish+male3"_s}},
        {"one voice reads for all",
         {u"Turkish"_s},
         {u"Turkish"_s, u"Turkish"_s, u"Turkish"_s, u"Turkish"_s, u"Turkish"_s, u"Turkish"_s}},
        {"too few of a gender: the plain voice next, the other gender never",
         {u"tr+m1"_s, u"tr"_s, u"tr+f2"_s},
         {u"tr+f2"_s, u"tr"_s, u"tr+f2"_s, u"tr+m1"_s, u"tr"_s, u"tr+m1"_s}},
        {"only named variants",
         {u"Turkish+Adam"_s, u"Turkish+Linda"_s},
         {u"Turkish+Adam"_s, u"Turkish+Linda"_s, u"Turkish+Adam"_s, u"Turkish+Adam"_s, u"Turkish+Linda"_s,
          u"Turkish+Adam"_s}},
        {"none", {}, {u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QString> got;
        for (OkumaSesi s : kOkumaSesleri)
            got << serviceVoice(s, c.voices);
        EXPECT_EQ(got, c.expected);
    }
}

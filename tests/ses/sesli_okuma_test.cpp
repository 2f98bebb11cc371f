/*
 * Runs DeviceReadAloud with its model folder, engine and audio output replaced by fakes, then
 * checks the voice table, the stored choice and the licence notices. A reading looks up the
 * folder, starts or reuses an engine, asks it for sentences in batches and passes the chunks to an
 * output, while a watch on the container collects the states. The fakes are steered by flags, some
 * of which are copied when an engine or request is made, so a test sets them before the reading
 * that needs them. Readings are coroutines on the test's own event loop, and a test that steers
 * one midway keeps its task and runs it to the end.
 */
#include "app/core/async.h"
#include "app/data/api/session_store.h"
#include "app/data/session_providers.h"
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/okuma/device_read_aloud.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An engine that answers each request with one chunk per sentence (or waits for the test).
class FakeSpeakingEngine final : public SpeakingEngine {
public:
    struct Request {
        int cumle;
        int ses;
        std::shared_ptr<AudioStream> akis;
    };
    // Ends the previous request's stream before opening the next, so at most the newest request is
    // still open. With elle set nothing is sent, and the test feeds the stream itself.
    std::shared_ptr<AudioStream> oku(QList<ReadingSentence> cumleler, int ses) override
    {
        if (!istekler.isEmpty())
            istekler.last().akis->bitir();
        // The stream's callback counts into the same number as durdur(), so a test can ask for at
        // least one stop but not for an exact count. It holds a plain pointer, so the engine must
        // be alive when it fires.
        auto akis = std::make_shared<AudioStream>([this] { ++durdurma; });
        istekler.append({int(cumleler.size()), ses, akis});
        if (!elle) {
            const int n = int(cumleler.size());
            const bool hataVer = hataIle;
            const qint64 boy = parcaBoyu;
            // Answers on a later turn of the event loop, once the caller already holds the stream.
            // The flags and the chunk size are copied above, so changing them afterwards does not
            // alter a request under way, and the captured akis keeps the stream alive until then.
            QTimer::singleShot(0, akis.get(), [akis, n, hataVer, boy] {
                for (int i = 0; i < n; ++i)
                    akis->ekle(std::vector<float>(size_t(boy), 0.25f));
                // The error comes after the chunks, so a failing request has delivered its audio
                // first.
                if (hataVer)
                    akis->hataIle(u"bozuk"_s);
                else
                    akis->bitir();
            });
        }
        return akis;
    }
    void durdur() override
    {
        ++durdurma;
        if (!istekler.isEmpty())
            istekler.last().akis->bitir();
    }
    void kapat() override { ++kapatma; }

    QList<Request> istekler;
    bool elle = false;
    bool hataIle = false;
    // 2400 samples are 0.1 s at 24000 Hz.
    qint64 parcaBoyu = 2400;
    int durdurma = 0;
    int kapatma = 0;
};

// A sink whose played time the test sets; the end comes once all was "played" or on stop.
class FakeOutput final : public AudioOutput {
public:
    QCoro::Task<> baslat() override
    {
        // Fails before basladi is set, as a device that never opened.
        if (baslamaHatasi)
            throw AppError(u"aygıt yok"_s);
        basladi = true;
        co_return;
    }
    void ekle(std::span<const float> o) override
    {
        if (eklemeHatasi)
            throw AppError(u"aygıt gitti"_s);
        // Keeps the samples of the first chunk alone, enough to check the silence in front; later
        // chunks leave just their lengths.
        if (eklenenler.isEmpty())
            ilkParca = std::vector<float>(o.begin(), o.end());
        eklenenler.append(qint64(o.size()));
    }
    qint64 calinanMs() const override { return calinan; }
    void veriBitti() override
    {
        bitti = true;
        // With kendiBitir the end comes as soon as the data does, so no test has to wait for real
        // playback.
        if (kendiBitir)
            son(true);
    }
    QCoro::Task<> sonunuBekle() override
    {
        // The future is a named local, so it stays alive in the coroutine's frame for the whole
        // wait.
        const QFuture<bool> f = son.future();
        co_await f;
    }
    QCoro::Task<> durdur() override
    {
        durduruldu = true;
        // A finished reading reaches this after veriBitti() has already given the outcome, so son
        // has to accept a second call.
        son(true);
        co_return;
    }
    qint64 toplam() const
    {
        qint64 t = 0;
        for (qint64 n : eklenenler)
            t += n;
        return t;
    }

    bool baslamaHatasi = false, eklemeHatasi = false, kendiBitir = true;
    bool basladi = false, bitti = false, durduruldu = false;
    QList<qint64> eklenenler;
    std::vector<float> ilkParca;
    qint64 calinan = 0;
    FirstOutcome<bool> son;
};

// Each copy ends in a full stop, so n copies are read as n sentences; the first test checks this
// for nine.
QString cumlelerMetni(int n)
{
    QStringList c;
    for (int i = 0; i < n; ++i)
        c << u"Bu bir deneme cümlesidir."_s;
    return c.join(u' ');
}

class ReadAloudTest : public ::testing::Test {
protected:
    // The pieces call back into the fixture, so a flag or secilen changed in a test takes effect
    // the next time that piece is called.
    void SetUp() override
    {
        DeviceReadAloud::Pieces p;
        // The lambda is not a coroutine itself, it returns the member's task; nothing suspended
        // depends on the lambda's captures.
        p.modelKlasoru = [this]() -> QCoro::Task<QString> { return klasor(); };
        p.motorBaslat = [this](QString k) { return motorBaslat(k); };
        p.cikis = [this] {
            auto c = std::make_shared<FakeOutput>();
            // Outputs are kept in the order they were made, so cikislar[1] belongs to the second
            // reading that got as far as needing one.
            cikislar.append(c);
            return c;
        };
        p.secilenSes = [this] { return secilen; };
        // A short step keeps the tests quick: the 60 ms waits below span about twelve of them.
        p.beklemeAdimi = 5ms;
        okuma = std::make_shared<DeviceReadAloud>(std::move(p));
        container.overrideWith(sesliOkumaProvider, std::static_pointer_cast<SesliOkuma>(okuma));
        container.watch(sesliOkumaProvider, &context, [this](const SesliOkumaDurumu &d) { durumlar.append(d); });
        // Drops whatever was reported on subscribing, so the list starts with the first reading's
        // own states.
        durumlar.clear();
    }

    QCoro::Task<QString> klasor()
    {
        ++klasorAramalari;
        // Holds the reading in its preparing state until the test opens klasorKapisi. The error is
        // checked after the wait, so both flags can be combined.
        if (klasorBekle) {
            const QFuture<bool> f = klasorKapisi.future();
            co_await f;
        }
        if (klasorHatasi)
            throw AppError(u"manifest yok"_s);
        co_return u"/model"_s;
    }
    QCoro::Task<std::shared_ptr<SpeakingEngine>> motorBaslat(QString)
    {
        // Counted before the failure check, so failed starts are included in baslatmalar.
        ++baslatmalar;
        if (baslatmaHatasi)
            throw SesMotoruHatasi(u"yuklenemedi"_s);
        motor = std::make_shared<FakeSpeakingEngine>();
        // Copied once per engine: setting elleMotor later has no effect on one already running.
        motor->elle = elleMotor;
        std::shared_ptr<SpeakingEngine> kopya = motor; // g++ 12 would move from the member
        co_return kopya;
    }

    QList<SesliOkumaDurumu::Kind> turler() const
    {
        QList<SesliOkumaDurumu::Kind> t;
        for (const auto &d : durumlar)
            t << d.tur;
        return t;
    }

    using T = SesliOkumaDurumu::Kind;
    ProviderContainer container;
    QObject context;
    std::shared_ptr<DeviceReadAloud> okuma;
    // The engine started last, null until the first start; hence the "motor &&" in the waits.
    std::shared_ptr<FakeSpeakingEngine> motor;
    QList<std::shared_ptr<FakeOutput>> cikislar;
    QList<SesliOkumaDurumu> durumlar;
    OkumaSesi secilen = OkumaSesi::zeynep;
    int klasorAramalari = 0, baslatmalar = 0;
    bool klasorBekle = false, klasorHatasi = false, baslatmaHatasi = false, elleMotor = false;
    FirstOutcome<bool> klasorKapisi;
};

} // namespace

TEST_F(ReadAloudTest, ReadsInBatchesOfFourAndEndsIdleWithTheStreamReleased)
{
    // The batch sizes below rest on this count, so it is checked first.
    ASSERT_EQ(okumaCumleleri(cumlelerMetni(9)).size(), 9);
    secilen = OkumaSesi::murat;
    runTask(okuma->oku(u"ai-1"_s, cumlelerMetni(9)));
    ASSERT_TRUE(motor) << int(okuma->state().tur) << " " << baslatmalar << " " << durumlar.size();
    QList<int> toplu;
    for (const auto &i : motor->istekler) {
        toplu << i.cumle;
        EXPECT_EQ(i.ses, 3);
    }
    // Nine sentences make 4 + 4 + 1: a last batch may be short, and no empty request follows it.
    EXPECT_EQ(toplu, (QList<int>{4, 4, 1}));
    // Okuyor appears once although there were three requests: moving to the next batch is not a
    // new state.
    EXPECT_EQ(turler(), (QList<T>{T::hazirlaniyor, T::okuyor, T::bosta}));
    EXPECT_EQ(durumlar[1], SesOkuyor(u"ai-1"_s));
    ASSERT_EQ(cikislar.size(), 1);
    const auto &c = *cikislar[0];
    // 0.1 s of silence in front, then the chunks in order.
    EXPECT_EQ(c.eklenenler.first(), 2400);
    EXPECT_TRUE(std::all_of(c.ilkParca.begin(), c.ilkParca.end(), [](float f) { return f == 0.0f; }));
    // 2400 + 21600 = 24000 samples, one second. The silence is added once per reading, not once
    // per batch.
    EXPECT_EQ(c.toplam(), 2400 + 9 * 2400);
    EXPECT_TRUE(c.bitti);
    EXPECT_TRUE(c.durduruldu) << "a finished reading releases its stream";
    // The worker is reused by the next reading.
    runTask(okuma->oku(u"ai-2"_s, cumlelerMetni(1)));
    EXPECT_EQ(baslatmalar, 1);
}

// The first stream is ended by hand, so the amount of unplayed audio is the one thing left that
// can hold back the second request.
TEST_F(ReadAloudTest, NextBatchWaitsWhileMoreThanFortyFiveSecondsAreUnplayed)
{
    elleMotor = true;
    auto gorev = okuma->oku(u"ai-1"_s, cumlelerMetni(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor && !motor->istekler.isEmpty(); }, 15000));
    // 50 s of audio in the first batch, plus the 0.1 s in front: 50.1 s ahead of playback.
    motor->istekler[0].akis->ekle(std::vector<float>(50 * 24000, 0.25f));
    motor->istekler[0].akis->bitir();
    QTest::qWait(60);
    // A negative check: it means something only because the reading had several steps in which it
    // could have asked.
    EXPECT_EQ(motor->istekler.size(), 1) << "holds back while the gap exceeds 45 s";
    cikislar[0]->calinan = 5000; // 45.1 s ahead
    QTest::qWait(60);
    EXPECT_EQ(motor->istekler.size(), 1);
    cikislar[0]->calinan = 5200; // 44.9 s ahead
    EXPECT_TRUE(QTest::qWaitFor([&] { return motor->istekler.size() == 2; }, 15000));
    EXPECT_EQ(motor->istekler[1].cumle, 1);
    // The second request gets no audio and would stay open, so the reading is stopped before its
    // task is awaited.
    runTask(okuma->durdur());
    runTask(std::move(gorev));
    EXPECT_EQ(okuma->state(), SesBosta());
}

TEST_F(ReadAloudTest, ANewReadingSupersedesTheOldOneAtOnce)
{
    elleMotor = true;
    auto a = okuma->oku(u"ai-1"_s, cumlelerMetni(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor && !motor->istekler.isEmpty(); }, 15000));
    motor->istekler[0].akis->ekle(std::vector<float>(100, 0.5f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return okuma->state() == SesOkuyor(u"ai-1"_s); }, 15000));
    // From here the list holds nothing but what the takeover causes.
    durumlar.clear();

    // The task is not awaited, and the checks below run before the event loop turns again. Idle
    // for the old id, preparing for the new one and the stop of the old output must therefore all
    // happen before oku() first suspends.
    auto b = okuma->oku(u"ogretici-2"_s, cumlelerMetni(1));
    // The first reading turns idle before the second one is prepared, and its player stopped.
    ASSERT_GE(durumlar.size(), 2);
    EXPECT_EQ(durumlar[0], SesBosta());
    EXPECT_EQ(durumlar[1], SesHazirlaniyor(u"ogretici-2"_s));
    EXPECT_TRUE(cikislar[0]->durduruldu);
    EXPECT_GE(motor->durdurma, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->istekler.size() == 2; }, 15000));
    // Late audio of the first reading changes nothing.
    motor->istekler[0].akis->ekle(std::vector<float>(100, 0.5f));
    motor->istekler[1].akis->ekle(std::vector<float>(100, 0.5f));
    motor->istekler[1].akis->bitir();
    runTask(std::move(b));
    // The superseded reading's task has to finish too; it must not stay waiting on its old stream.
    runTask(std::move(a));
    EXPECT_EQ(cikislar.size(), 2);
    // 2500 samples: the silence and the new chunk. The late chunk of the first reading would have
    // made it 2600.
    EXPECT_EQ(cikislar[1]->toplam(), 2400 + 100);
    EXPECT_EQ(okuma->state(), SesBosta());
}

TEST_F(ReadAloudTest, StopWhilePreparingLeavesNothingBehind)
{
    klasorBekle = true;
    auto a = okuma->oku(u"ai-1"_s, cumlelerMetni(2));
    EXPECT_EQ(okuma->state(), SesHazirlaniyor(u"ai-1"_s));
    okuma->kimligiDurdur(u"ai-9"_s);
    EXPECT_EQ(okuma->state(), SesHazirlaniyor(u"ai-1"_s)) << "another id's stop changes nothing";
    okuma->kimligiDurdur(u"ai-1"_s);
    // Idle is reached while the folder lookup is still blocked, so a stop does not wait for the
    // preparation to finish.
    EXPECT_TRUE(QTest::qWaitFor([&] { return okuma->state() == SesBosta(); }, 15000));
    // Opening the gate now lets the stopped reading resume. It has to notice that it is no longer
    // current: no output is made and the state stays idle.
    klasorKapisi(true);
    runTask(std::move(a));
    EXPECT_TRUE(cikislar.isEmpty());
    EXPECT_EQ(okuma->state(), SesBosta());
}

TEST_F(ReadAloudTest, FailuresEndInTheErrorStateAndAnEngineFailureStartsAFreshWorker)
{
    klasorHatasi = true;
    runTask(okuma->oku(u"ai-1"_s, cumlelerMetni(1)));
    EXPECT_EQ(okuma->state(), SesHatasi(u"ai-1"_s));
    EXPECT_EQ(okuma->state().mesaj, u"Sesli okuma başlatılamadı."_s);
    // The folder comes before the engine, so a failed lookup starts none.
    EXPECT_EQ(baslatmalar, 0);
    klasorHatasi = false;

    baslatmaHatasi = true;
    runTask(okuma->oku(u"ai-2"_s, cumlelerMetni(1)));
    EXPECT_EQ(okuma->state(), SesHatasi(u"ai-2"_s));
    baslatmaHatasi = false;
    runTask(okuma->oku(u"ai-3"_s, cumlelerMetni(1)));
    // Two starts: the one that failed for ai-2 and the one for ai-3. Keeping the failed result
    // would have left the count at 1 and ai-3 in error.
    EXPECT_EQ(baslatmalar, 2) << "a failed start is not kept";
    EXPECT_EQ(okuma->state(), SesBosta());

    // A synthesis error closes the worker it came from; the next reading starts a new one.
    auto eski = motor;
    // Set on the running engine, which ai-4 reuses; that is why the count goes from 2 to 3 only
    // with ai-5.
    eski->hataIle = true;
    runTask(okuma->oku(u"ai-4"_s, cumlelerMetni(1)));
    EXPECT_EQ(okuma->state(), SesHatasi(u"ai-4"_s));
    EXPECT_EQ(eski->kapatma, 1);
    EXPECT_TRUE(cikislar.last()->durduruldu);
    runTask(okuma->oku(u"ai-5"_s, cumlelerMetni(1)));
    EXPECT_EQ(baslatmalar, 3);
    EXPECT_NE(motor, eski);

    // An audio device that fails (none, or gone mid-reading) ends the reading; the worker stays.
    auto c = std::make_shared<FakeOutput>();
    c->eklemeHatasi = true;
    DeviceReadAloud::Pieces p;
    p.modelKlasoru = [this]() -> QCoro::Task<QString> { return klasor(); };
    p.motorBaslat = [this](QString k) { return motorBaslat(k); };
    p.cikis = [c] { return c; };
    auto ikinci = std::make_shared<DeviceReadAloud>(std::move(p));
    runTask(ikinci->oku(u"ai-6"_s, cumlelerMetni(1)));
    EXPECT_EQ(ikinci->state(), SesHatasi(u"ai-6"_s));
    EXPECT_TRUE(c->durduruldu);
    // Each start replaces motor, so this looks at the engine started last. A device error is not
    // the engine's, and closing it would cost the next reading a fresh load.
    EXPECT_EQ(motor->kapatma, 0);
    c->eklemeHatasi = false;
    // Now the device fails on opening instead of on the first chunk. The output still has
    // durduruldu set from the reading before, so that flag would prove nothing here.
    c->baslamaHatasi = true;
    runTask(ikinci->oku(u"ai-7"_s, cumlelerMetni(1)));
    EXPECT_EQ(ikinci->state(), SesHatasi(u"ai-7"_s));
    EXPECT_EQ(motor->kapatma, 0);
}

// An empty text, bare punctuation and emoji all leave no sentence. The reading still passes
// through preparing but never reports that it reads.
TEST_F(ReadAloudTest, TextsWithNothingToReadGoStraightBackToIdle)
{
    const QString bos[] = {u""_s, u"!!! ... ??? ---"_s, u"😀🎉👍"_s};
    for (const QString &m : bos) {
        SCOPED_TRACE(m.toStdString());
        durumlar.clear();
        runTask(okuma->oku(u"ai-1"_s, m));
        EXPECT_EQ(turler(), (QList<T>{T::hazirlaniyor, T::bosta}));
    }
    EXPECT_TRUE(cikislar.isEmpty()) << "no player for an empty reading";
}

TEST_F(ReadAloudTest, AMegabyteOfTextStartsQuicklyAndStops)
{
    QString metin;
    // The dots in the date and in "m." stand inside a sentence, so the text also gives the
    // splitter work at this size.
    while (metin.size() < 1'000'000)
        metin += u"Davacı vekili 12.03.2024 tarihli dilekçesinde 6100 sayılı HMK m. 107 uyarınca talepte bulundu. "_s;
    elleMotor = true;
    QElapsedTimer t;
    t.start();
    auto a = okuma->oku(u"ai-1"_s, metin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor && !motor->istekler.isEmpty(); }, 30000));
    // The request stays at four sentences however long the text is, and the stop below must not
    // have to work through the rest.
    EXPECT_EQ(motor->istekler[0].cumle, 4);
    runTask(okuma->durdur());
    runTask(std::move(a));
    EXPECT_EQ(okuma->state(), SesBosta());
    // The time is recorded for comparison and not checked; the wait above sets the only limit.
    RecordProperty("megabyte_to_first_request_ms", int(t.elapsed()));
}

TEST_F(ReadAloudTest, SamplesUseTheirOwnVoiceAndDisposalStopsEverything)
{
    // The chosen voice has number 1, so the 3 found below can come only from the voice passed to
    // dinlet().
    secilen = OkumaSesi::zeynep;
    elleMotor = true;
    auto a = okuma->dinlet(OkumaSesi::murat);
    EXPECT_EQ(okuma->state(), SesHazirlaniyor(u"ses-murat"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor && !motor->istekler.isEmpty(); }, 15000));
    EXPECT_EQ(motor->istekler[0].ses, 3);
    EXPECT_EQ(motor->istekler[0].cumle, 2); // "Merhaba, ben Murat." and "Metinleriniz bu sesle okunur."

    // The output is stopped and the engine closed by the time this call returns, as the checks run
    // without another turn of the event loop. The open request ends too, or the task below would
    // never finish.
    okuma->kapatilirken();
    EXPECT_TRUE(cikislar[0]->durduruldu);
    EXPECT_EQ(motor->kapatma, 1);
    runTask(std::move(a));
}

// The numbers select the engine's speaker and the names are what is stored, so changing either
// would alter what a saved choice sounds like or make it unknown.
TEST(OkumaSesi, VoicesTheirNumbersAndTheStoredChoice)
{
    struct Case {
        OkumaSesi ses;
        int motor;
        const char16_t *ad;
        bool kadin;
    };
    const Case cases[] = {{OkumaSesi::zeynep, 1, u"zeynep", true}, {OkumaSesi::elif, 0, u"elif", true},
                          {OkumaSesi::defne, 2, u"defne", true},   {OkumaSesi::murat, 3, u"murat", false},
                          {OkumaSesi::can, 4, u"can", false},      {OkumaSesi::emre, 5, u"emre", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.ad).toStdString());
        EXPECT_EQ(motorNumarasi(c.ses), c.motor);
        EXPECT_EQ(uyeAdi(c.ses), QString::fromUtf16(c.ad));
        EXPECT_EQ(kadinMi(c.ses), c.kadin);
        // The stored name has to lead back to the same voice, so uyeAdi() and okumaSesiBul() must
        // change together.
        EXPECT_EQ(okumaSesiBul(QString::fromUtf16(c.ad)), c.ses);
    }
    EXPECT_EQ(ornekCumle(OkumaSesi::elif), u"Merhaba, ben Elif. Metinleriniz bu sesle okunur."_s);
    // Lookup is exact: "Elif" is unknown though "elif" exists. No value, an unknown name and an
    // empty one fall back to zeynep in the same way.
    for (const auto &bad : {std::optional<QString>{}, std::optional<QString>(u"Elif"_s),
                            std::optional<QString>(u"ayse"_s), std::optional<QString>(u""_s)})
        EXPECT_EQ(okumaSesiBul(bad), OkumaSesi::zeynep);

    auto prefs = std::make_shared<MemoryPreferenceStore>();
    ProviderContainer c;
    c.overrideWith(sessionStoreProvider,
                   std::make_shared<SessionStore>(std::make_shared<MemorySecretStore>(), prefs));
    EXPECT_EQ(c.read(okumaSesiProvider)->state(), OkumaSesi::zeynep);
    runTask(c.read(okumaSesiProvider)->sec(OkumaSesi::murat));
    EXPECT_EQ(c.read(okumaSesiProvider)->state(), OkumaSesi::murat);
    EXPECT_EQ(prefs->string(u"okuma_sesi"_s), u"murat"_s);

    // A new container over the same preferences stands for the next start of the program: the
    // choice must come from the store, not from the first container's memory.
    ProviderContainer sonraki;
    sonraki.overrideWith(sessionStoreProvider,
                         std::make_shared<SessionStore>(std::make_shared<MemorySecretStore>(), prefs));
    EXPECT_EQ(sonraki.read(okumaSesiProvider)->state(), OkumaSesi::murat);
}

TEST(OkumaSesi, LicenceNoticesAreRegistered)
{
    LicenseRegistry reg;
    sesModeliLisansiniKaydet(reg);
    sesKitapligiLisanslariniKaydet(reg);
    const auto entries = reg.entries();
    // One notice for the model and two for the libraries, in the order of the calls; the checks
    // below go by position.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].packageName, u"Sesli okuma modeli"_s);
    EXPECT_TRUE(entries[0].text.startsWith(u"Sesli okuma, aşağıdaki modellerden"_s));
    EXPECT_TRUE(entries[0].text.contains(u"\n\nDeğişiklikler: ONNX biçimine dönüştürüldü"_s));
    EXPECT_TRUE(entries[1].text.contains(u"Apache License"_s));
    EXPECT_TRUE(entries[2].text.contains(u"MIT License"_s));
}

#include "app/features/ses/speech/ses_motoru.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/hang_guard.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kModel = QStringLiteral(KOVNEL_STANDIN_MODEL_DIR);
const QString kLib = QStringLiteral(KOVNEL_SPEECH_LIB);

struct Received {
    std::vector<std::vector<float>> parcalar;
    std::optional<QString> hata;
};

QCoro::Task<Received> topla(std::shared_ptr<AudioStream> akis)
{
    Received a;
    try {
        while (auto p = co_await akis->sonraki())
            a.parcalar.push_back(std::move(*p));
    } catch (const SesMotoruHatasi &e) {
        a.hata = e.message();
    }
    co_return a;
}

bool sessiz(const std::vector<float> &p)
{
    return p.size() == size_t(SesMotoru::kCumleArasi) &&
           std::all_of(p.begin(), p.end(), [](float f) { return f == 0.0f; });
}

// Pitch from upward zero crossings.
double perde(const std::vector<float> &p)
{
    int gecis = 0;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i - 1] < 0 && p[i] >= 0)
            ++gecis;
    return gecis * 24000.0 / double(p.size());
}

QList<ReadingSentence> cumleler(std::initializer_list<const char16_t *> metinler, int bitis = 3)
{
    QList<ReadingSentence> out;
    for (const char16_t *m : metinler)
        out.append({bitis, QString::fromUtf16(m)});
    return out;
}

std::shared_ptr<SesMotoru> gercekMotor(const QString &klasor = kModel)
{
    return runTask(SesMotoru::baslat(klasor, sherpaMotoru(kLib)), 30s);
}

// A scripted engine: `parcaSayisi` chunks of 480 samples per sentence, each holding the voice
// number; "HATA" fails; every chunk takes `gecikme`.
struct FakeTtsEngine : TtsEngine {
    struct Tally {
        std::atomic<int> uretilen{0};
        std::atomic<int> reddedilen{0};
    };
    std::shared_ptr<Tally> kayit;
    int parcaSayisi;
    std::chrono::milliseconds gecikme;

    std::vector<int> kodla(const QString &c) const override
    {
        if (c == u"HATA"_s)
            throw SesMotoruHatasi(u"bozuk cümle"_s);
        return std::vector<int>(size_t(c.size()), 1);
    }
    void uret(const std::vector<int> &, int ses, int, const ChunkSink &parca) override
    {
        for (int i = 0; i < parcaSayisi; ++i) {
            std::this_thread::sleep_for(gecikme);
            const std::vector<float> p(480, float(ses));
            if (!parca(p.data(), int(p.size()))) {
                ++kayit->reddedilen;
                return;
            }
            ++kayit->uretilen;
        }
    }
};

TtsEngineFactory sahteFabrika(std::shared_ptr<FakeTtsEngine::Tally> kayit, int parcaSayisi,
                              std::chrono::milliseconds gecikme = 0ms)
{
    return [=](const QString &) -> std::unique_ptr<TtsEngine> {
        auto e = std::make_unique<FakeTtsEngine>();
        e->kayit = kayit;
        e->parcaSayisi = parcaSayisi;
        e->gecikme = gecikme;
        return e;
    };
}

} // namespace

TEST(SesMotoru, RealEngineReadsSentencesInOrderWithSilenceBetween)
{
    auto motor = gercekMotor();
    const Received a = runTask(topla(motor->oku(cumleler({u"Bu bir deneme.", u"Merhaba dünya.", u"Ve son."}), 1)));
    ASSERT_FALSE(a.hata) << a.hata->toStdString();
    // Every sentence ends with one chunk of 0.15 s of silence; the audio before it is a tone.
    std::vector<size_t> sessizler;
    for (size_t i = 0; i < a.parcalar.size(); ++i)
        if (sessiz(a.parcalar[i]))
            sessizler.push_back(i);
    ASSERT_EQ(sessizler.size(), 3u);
    EXPECT_EQ(sessizler.back(), a.parcalar.size() - 1);
    EXPECT_GT(sessizler[0], 0u);
    EXPECT_GT(sessizler[1], sessizler[0] + 1);
    EXPECT_GT(sessizler[2], sessizler[1] + 1);
    // The stand-in model sounds voice number V at 120 + 25 (V + 1) Hz at 24000 Hz.
    EXPECT_NEAR(perde(a.parcalar[0]), 170.0, 3.0);

    const Received ses5 = runTask(topla(motor->oku(cumleler({u"Bu bir deneme."}), 5)));
    EXPECT_NEAR(perde(ses5.parcalar[0]), 270.0, 3.0);
}

TEST(SesMotoru, FramesAfterTheEndOfSpeechReachTheEngine)
{
    auto motor = gercekMotor();
    auto uzunluk = [&](int bitis) {
        const Received a = runTask(topla(motor->oku(cumleler({u"Merhaba dünya."}, bitis), 0)));
        size_t n = 0;
        for (const auto &p : a.parcalar)
            n += p.size();
        return n;
    };
    // Two model frames of 1920 samples more.
    EXPECT_EQ(uzunluk(5) - uzunluk(3), 3840u);
}

TEST(SesMotoru, EmptyListAndBlankSentenceEndWithoutSpeech)
{
    auto motor = gercekMotor();
    EXPECT_TRUE(runTask(topla(motor->oku({}, 1))).parcalar.empty());
    const Received bos = runTask(topla(motor->oku(cumleler({u"   "}), 1)));
    ASSERT_EQ(bos.parcalar.size(), 1u);
    EXPECT_TRUE(sessiz(bos.parcalar[0]));
}

TEST(SesMotoru, LoadFailuresAreReportedAndTheWorkerEnds)
{
    QTemporaryDir tmp;
    auto kopya = [&](const QString &ad) {
        const QString d = tmp.path() + u'/' + ad;
        QDir().mkpath(d);
        for (const QString &f : QDir(kModel).entryList(QDir::Files))
            QFile::copy(kModel + u'/' + f, d + u'/' + f);
        return d;
    };
    auto yaz = [](const QString &yol, const QByteArray &veri) {
        QFile f(yol);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(veri);
    };
    const QString eksik = kopya(u"eksik"_s);
    QFile::remove(eksik + u"/token_scores.json"_s);
    const QString kesik = kopya(u"kesik"_s);
    {
        QFile f(kModel + u"/lm_main.int8.onnx"_s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        yaz(kesik + u"/lm_main.int8.onnx"_s, f.read(f.size() / 2));
    }
    const QString tokenizer = kopya(u"tokenizer"_s);
    yaz(tokenizer + u"/tokenizer.json"_s, R"({"a": 1})");
    const QString tokenizerYok = kopya(u"tokenizer-yok"_s);
    QFile::remove(tokenizerYok + u"/tokenizer.json"_s);

    struct Case {
        const char *name;
        QString klasor;
        QString kutuphane;
    };
    const Case cases[] = {
        {"missing file", eksik, kLib},
        {"truncated model", kesik, kLib},
        {"tokenizer of the wrong shape", tokenizer, kLib},
        {"no tokenizer", tokenizerYok, kLib},
        {"no such folder", tmp.path() + u"/yok"_s, kLib},
        {"library of another version", kModel, QStringLiteral(KOVNEL_WRONG_SPEECH_LIB)},
        {"no library", kModel, tmp.path() + u"/libsherpa-onnx-c-api.so"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            runTask(SesMotoru::baslat(c.klasor, sherpaMotoru(c.kutuphane)), 30s);
            ADD_FAILURE() << "loaded";
        } catch (const SesMotoruHatasi &e) {
            EXPECT_FALSE(e.message().isEmpty());
            if (c.kutuphane != kLib && QFileInfo::exists(c.kutuphane)) {
                EXPECT_TRUE(e.message().contains(u"2.0.3"_s)) << e.message().toStdString();
            }
        }
    }
    // The process is intact: the good folder still loads.
    EXPECT_NO_THROW(gercekMotor());
}

TEST(SesMotoru, NewerRequestOrStopEndsTheOldOneWithinAChunk)
{
    auto kayit = std::make_shared<FakeTtsEngine::Tally>();
    auto motor = runTask(SesMotoru::baslat(u"x"_s, sahteFabrika(kayit, 200, 5ms)));

    auto eski = motor->oku(cumleler({u"uzun", u"uzun"}), 0);
    auto ilk = runTask(eski->sonraki());
    ASSERT_TRUE(ilk);
    auto yeni = motor->oku(cumleler({u"kısa"}), 4);
    // The old stream is closed at once and gets nothing of the new request.
    EXPECT_TRUE(eski->kapali());
    const Received eskidenKalan = runTask(topla(eski));
    for (const auto &p : eskidenKalan.parcalar)
        EXPECT_EQ(p.front(), 0.0f);
    // The old sentence had a second of chunks left: it stopped at its next chunk (its chunk was
    // refused, once), its second sentence never started, and the new request's audio came next.
    auto ilkYeni = runTask(yeni->sonraki());
    ASSERT_TRUE(ilkYeni);
    EXPECT_EQ(ilkYeni->front(), 4.0f);
    const Received y = runTask(topla(yeni));
    EXPECT_EQ(kayit->reddedilen.load(), 1);
    EXPECT_LT(kayit->uretilen.load(), 200 + 200);
    EXPECT_EQ(y.parcalar.size(), 200u);

    // A stop during a sentence: no trailing silence, and the stream ends.
    auto durdurulan = motor->oku(cumleler({u"uzun"}), 2);
    ASSERT_TRUE(runTask(durdurulan->sonraki()));
    motor->durdur();
    const Received d = runTask(topla(durdurulan));
    EXPECT_TRUE(std::none_of(d.parcalar.begin(), d.parcalar.end(), sessiz));
    EXPECT_TRUE(waitUntil([&] { return kayit->reddedilen.load() == 2; }));

    // Cancelling the listener stops the worker the same way.
    auto iptalEdilen = motor->oku(cumleler({u"uzun"}), 2);
    ASSERT_TRUE(runTask(iptalEdilen->sonraki()));
    iptalEdilen->iptal();
    EXPECT_TRUE(waitUntil([&] { return kayit->reddedilen.load() == 3; }));
}

TEST(SesMotoru, SynthesisErrorEndsTheRequestAndTheWorkerGoesOn)
{
    auto kayit = std::make_shared<FakeTtsEngine::Tally>();
    auto motor = runTask(SesMotoru::baslat(u"x"_s, sahteFabrika(kayit, 2)));
    const Received a = runTask(topla(motor->oku(cumleler({u"iyi", u"HATA", u"sonra"}), 1)));
    ASSERT_TRUE(a.hata);
    EXPECT_EQ(*a.hata, u"bozuk cümle"_s);
    EXPECT_EQ(a.parcalar.size(), 3u) << "the first sentence and its silence arrived";
    const Received b = runTask(topla(motor->oku(cumleler({u"yine"}), 1)));
    EXPECT_FALSE(b.hata);
    EXPECT_EQ(b.parcalar.size(), 3u);
}

TEST(SesMotoru, ClosingEndsTheWorker)
{
    auto kayit = std::make_shared<FakeTtsEngine::Tally>();
    auto motor = runTask(SesMotoru::baslat(u"x"_s, sahteFabrika(kayit, 1000, 2ms)));
    auto akis = motor->oku(cumleler({u"uzun"}), 1);
    ASSERT_TRUE(runTask(akis->sonraki()));
    motor->kapat();
    EXPECT_TRUE(akis->kapali());
    // A request on a closed engine fails instead of waiting for ever.
    EXPECT_TRUE(runTask(topla(motor->oku(cumleler({u"yine"}), 1))).hata);
    motor.reset(); // joins the worker
    // which had stopped at a chunk, not at the end of its two seconds of them
    EXPECT_LT(kayit->uretilen.load(), 1000);
}

namespace {

// An engine stuck inside synthesis: the call ignores the request to stop and does not return
// until the test lets it.
struct StuckEngine {
    QSemaphore inside;
    QSemaphore letGo;
    std::atomic<bool> freed{false};
};

struct StuckTtsEngine : TtsEngine {
    std::shared_ptr<StuckEngine> s;
    ~StuckTtsEngine() override { s->freed = true; }
    std::vector<int> kodla(const QString &c) const override { return std::vector<int>(size_t(c.size()), 1); }
    void uret(const std::vector<int> &, int, int, const ChunkSink &) override
    {
        s->inside.release();
        s->letGo.acquire();
    }
};

} // namespace

// The program's way out destroys the engine: it must not wait for a call that never returns.
TEST(SesMotoru, AnEngineStuckInACallDoesNotHoldItsOwnersEnd)
{
    auto stuck = std::make_shared<StuckEngine>();
    const TtsEngineFactory fabrika = [stuck](const QString &) -> std::unique_ptr<TtsEngine> {
        auto e = std::make_unique<StuckTtsEngine>();
        e->s = stuck;
        return e;
    };
    auto motor = runTask(SesMotoru::baslat(u"x"_s, fabrika));
    auto akis = motor->oku(cumleler({u"uzun bir cümle"}), 1);
    stuck->inside.acquire();
    {
        HangGuard guard("SesMotoru's destructor over an engine stuck in a call");
        motor.reset();
    }
    EXPECT_TRUE(akis->kapali()) << "the request ended for the program";
    EXPECT_FALSE(stuck->freed) << "the engine is inside its call: left to its thread, not freed under it";
    // Should the call return after all, the worker ends and frees the engine on its own thread.
    stuck->letGo.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stuck->freed.load(); }, 60000));
}

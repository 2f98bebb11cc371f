/*
 * Speaks through the sherpa-onnx C library, loaded at run time. sherpaMotoru() returns a factory
 * that finds and binds the library, then builds an engine on the files of a model folder. For a
 * sentence, kodla() produces token ids and uret() hands them to the library as characters, while
 * the library calls back with samples that go straight to the caller's sink. Failures leave as
 * exceptions, and one thrown by the sink is carried around the library's frames.
 */
#include "app/features/ses/speech/bpe_tokenizer.h"
#include "app/features/ses/speech/sherpa_onnx_c.h"
#include "app/features/ses/speech/tts_engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <mutex>
#include <dlfcn.h>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kKutuphaneAdi = "libsherpa-onnx-c-api.so";

// The bound library. dlclose is never called: the runtime it loads keeps global state that
// does not survive being unloaded and loaded again within one process.
struct SherpaLibrary {
    sherpa::CreateFn create = nullptr;
    sherpa::DestroyFn destroy = nullptr;
    sherpa::GenerateFn generate = nullptr;
    sherpa::DestroyAudioFn destroyAudio = nullptr;
};

SherpaLibrary bagla(const QString &yol)
{
    if (!QFileInfo::exists(yol))
        throw SesMotoruHatasi(u"Ses kitaplığı bulunamadı: "_s + yol);
    // RTLD_NOW resolves the library's functions here, so one that cannot be found fails this call
    // with a dlerror() text instead of ending the process during speech. RTLD_LOCAL keeps its
    // symbols from serving libraries loaded later.
    void *h = dlopen(QFile::encodeName(yol).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        throw SesMotoruHatasi(u"Ses kitaplığı yüklenemedi: "_s + QString::fromLocal8Bit(dlerror()));
    auto sembol = [h](const char *ad) {
        void *p = dlsym(h, ad);
        if (!p)
            throw SesMotoruHatasi(u"Ses kitaplığında "_s + QString::fromLatin1(ad) + u" yok"_s);
        return p;
    };
    auto surum = reinterpret_cast<sherpa::VersionFn>(sembol("SherpaOnnxGetVersionStr"));
    const char *s = surum();
    // Compared before any function that takes a struct is called, since the declared layouts hold
    // for this one version only.
    if (!s || std::strcmp(s, sherpa::kSurum) != 0)
        throw SesMotoruHatasi(u"Ses kitaplığının sürümü "_s + QString::fromUtf8(s ? s : "?") + u", beklenen "_s +
                              QString::fromLatin1(sherpa::kSurum));
    SherpaLibrary k;
    k.create = reinterpret_cast<sherpa::CreateFn>(sembol("SherpaOnnxCreateOfflineTts"));
    k.destroy = reinterpret_cast<sherpa::DestroyFn>(sembol("SherpaOnnxDestroyOfflineTts"));
    k.generate = reinterpret_cast<sherpa::GenerateFn>(sembol("SherpaOnnxOfflineTtsGenerateWithConfig"));
    k.destroyAudio = reinterpret_cast<sherpa::DestroyAudioFn>(sembol("SherpaOnnxDestroyOfflineTtsGeneratedAudio"));
    return k;
}

QString hataMetni(const std::exception &e) { return QString::fromUtf8(e.what()); }

class SherpaTtsEngine final : public TtsEngine {
public:
    SherpaTtsEngine(const SherpaLibrary &k, const QString &klasor) : m_k(k)
    {
        auto yol = [&](const char *ad) { return QFile::encodeName(klasor + u'/' + QLatin1StringView(ad)); };
        // Named locals, because the config holds bare pointers into these arrays and they must
        // live until create() returns.
        const QByteArray lmFlow = yol("lm_flow.int8.onnx"), lmMain = yol("lm_main.int8.onnx"),
                         encoder = yol("voices.onnx"), decoder = yol("decoder.int8.onnx"),
                         conditioner = yol("text_conditioner.onnx"), vocab = yol("vocab.json"),
                         scores = yol("token_scores.json");
        sherpa::TtsConfig c;
        // Clears the sections of the other model kinds as well, so their paths are null and only
        // pocket names model files.
        std::memset(&c, 0, sizeof c);
        // Positional, so the order must follow PocketConfig; the first seven are all strings and
        // the compiler would not notice a swap. voices.onnx goes into the encoder slot.
        c.model.pocket = {lmFlow.constData(),      lmMain.constData(), encoder.constData(),
                          decoder.constData(),     conditioner.constData(), vocab.constData(),
                          scores.constData(),      50};
        c.model.num_threads = 2;
        c.model.debug = 0;
        c.model.provider = "cpu";
        c.rule_fsts = "";
        c.rule_fars = "";
        c.max_num_sentences = 1;
        c.silence_scale = 0.2f;
        try {
            m_tts = m_k.create(&c);
        } catch (const std::exception &e) {
            throw SesMotoruHatasi(u"Ses modeli yüklenemedi: "_s + hataMetni(e));
        } catch (...) {
            throw SesMotoruHatasi(u"Ses modeli yüklenemedi"_s);
        }
        if (!m_tts)
            throw SesMotoruHatasi(u"Ses modeli yüklenemedi: "_s + klasor);

        QFile f(klasor + u"/tokenizer.json"_s);
        if (!f.open(QIODevice::ReadOnly)) {
            // The destructor does not run when a constructor throws, so the handle is released by
            // hand here and below.
            m_k.destroy(m_tts);
            throw SesMotoruHatasi(u"tokenizer.json okunamadı: "_s + f.errorString());
        }
        try {
            m_tokenizer = std::make_unique<BpeTokenizer>(BpeTokenizer::json(f.readAll()));
        } catch (const std::exception &e) {
            m_k.destroy(m_tts);
            throw SesMotoruHatasi(hataMetni(e));
        }
    }

    ~SherpaTtsEngine() override
    {
        // An exception leaving a destructor would end the process.
        try {
            m_k.destroy(m_tts);
        } catch (...) {
        }
    }

    std::vector<int> kodla(const QString &cumle) const override
    {
        const QList<int> ids = m_tokenizer->kodla(cumle);
        return {ids.begin(), ids.end()};
    }

    void uret(const std::vector<int> &ids, int ses, int bitisSonrasi, const ChunkSink &parca) override
    {
        // The engine gets the ids themselves, one private-use code point each.
        QString metin;
        metin.reserve(qsizetype(ids.size()));
        // Id 5 becomes U+E005. The private-use block ends at U+F8FF, so ids must lie in 0..6399 to
        // stay inside it.
        for (int id : ids)
            metin += QChar(char16_t(0xE000 + id));
        const QByteArray utf8 = metin.toUtf8();
        // The voice number travels as the length of a silent reference clip: voice 0 gives 1920
        // samples, voice 2 gives 5760. sid stays 0 whatever the voice.
        const std::vector<float> referans(size_t(ses + 1) * 1920, 0.0f);
        // The numbers are sent as JSON strings; with bitisSonrasi 3 the middle entry reads
        // "frames_after_eos":"3".
        const QByteArray ek = "{\"temperature\":\"0.3\",\"frames_after_eos\":\"" + QByteArray::number(bitisSonrasi) +
                              "\",\"max_frames\":\"600\"}";
        sherpa::GenerationConfig g;
        std::memset(&g, 0, sizeof g);
        g.silence_scale = 0.2f;
        g.speed = 1.0f;
        g.sid = 0;
        // g only borrows referans and ek, so both must outlive the generate() call.
        g.reference_audio = referans.data();
        g.reference_audio_len = int32_t(referans.size());
        g.reference_sample_rate = 24000;
        g.reference_text = "";
        g.num_steps = 1;
        g.extra = ek.constData();

        struct CallContext {
            const ChunkSink *parca;
            std::exception_ptr hata;
        } baglam{&parca, {}};
        // Captures nothing, as a plain C function pointer requires; its state comes in through
        // arg. A false from the sink becomes 0, which asks the library to stop.
        auto geriCagri = [](const float *samples, int32_t n, float, void *arg) -> int32_t {
            auto *b = static_cast<CallContext *>(arg);
            try {
                return (*b->parca)(samples, n) ? 1 : 0;
            } catch (...) {
                // Nothing may unwind through the library's frames.
                b->hata = std::current_exception();
                return 0;
            }
        };
        const sherpa::GeneratedAudio *ses_ = nullptr;
        try {
            ses_ = m_k.generate(m_tts, utf8.constData(), &g, geriCagri, &baglam);
        } catch (const std::exception &e) {
            throw SesMotoruHatasi(u"Seslendirilemedi: "_s + hataMetni(e));
        } catch (...) {
            throw SesMotoruHatasi(u"Seslendirilemedi"_s);
        }
        // The callback has already delivered the samples, so the returned audio is freed unread,
        // and before the rethrow, which would otherwise leak it.
        if (ses_)
            m_k.destroyAudio(ses_);
        if (baglam.hata)
            std::rethrow_exception(baglam.hata);
    }

private:
    // A copy, so the engine does not depend on the factory's table, whose entries may move when
    // another path is added.
    SherpaLibrary m_k;
    const sherpa::Tts *m_tts = nullptr;
    std::unique_ptr<BpeTokenizer> m_tokenizer;
};

} // namespace

QString varsayilanSesKutuphanesi()
{
    const QString yaninda = QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(kKutuphaneAdi);
    if (QFileInfo::exists(yaninda))
        return yaninda;
    const QString lib = QCoreApplication::applicationDirPath() + u"/../lib/kovnel/"_s + QLatin1StringView(kKutuphaneAdi);
    if (QFileInfo::exists(lib))
        return lib;
    // Returned without a check; bagla() reports the path if no file is there.
    return QStringLiteral(KOVNEL_BUILD_SPEECH_LIB_DIR) + u'/' + QLatin1StringView(kKutuphaneAdi);
}

TtsEngineFactory sherpaMotoru(QString kutuphane)
{
    return [kutuphane](const QString &klasor) -> std::unique_ptr<TtsEngine> {
        const QString yol = kutuphane.isEmpty() ? varsayilanSesKutuphanesi() : kutuphane;
        // Binding is done once per library path; a second engine reuses it.
        static std::mutex kilit;
        // Static, so factories made by separate sherpaMotoru() calls share it.
        static QHash<QString, SherpaLibrary> bagli;
        SherpaLibrary k;
        {
            // Held through bagla(), so two threads cannot bind the same path at once, and released
            // before the model is loaded.
            std::lock_guard lock(kilit);
            auto it = bagli.constFind(yol);
            // When bagla() throws, nothing is inserted and the next call tries again.
            if (it == bagli.constEnd())
                it = bagli.insert(yol, bagla(yol));
            k = *it;
        }
        return std::make_unique<SherpaTtsEngine>(k, klasor);
    };
}

} // namespace kovnel

#pragma once

#include "app/core/app_error.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kovnel {

// The speech engine's exception: the engine could not be loaded, or synthesis failed.
class SesMotoruHatasi : public AppError {
public:
    using AppError::AppError;
};

// One loaded text-to-speech engine with its tokenizer, used only on the speech worker's thread.
class TtsEngine {
public:
    virtual ~TtsEngine() = default;

    // Called with successive chunks of mono float samples at 24000 Hz; false asks to stop.
    using ChunkSink = std::function<bool(const float *samples, int count)>;

    // Synthesises one sentence. `ids` are the tokenizer's ids of the sentence; `ses` is the
    // engine voice number (0..5). Throws SesMotoruHatasi when synthesis fails.
    virtual void uret(const std::vector<int> &ids, int ses, int bitisSonrasi, const ChunkSink &parca) = 0;
    // The sentence's ids; throws when the engine has no tokenizer.
    virtual std::vector<int> kodla(const QString &cumle) const = 0;
};

// Loads an engine for a model folder on the calling (worker) thread; throws SesMotoruHatasi
// with a readable text when it cannot.
using TtsEngineFactory = std::function<std::unique_ptr<TtsEngine>(const QString &klasor)>;

// The engine of the C library pinned by the set-up script, bound with dlopen. `kutuphane` is the
// path of its .so; empty: beside the program, then the build tree's copy.
TtsEngineFactory sherpaMotoru(QString kutuphane = {});

// Where the library is looked for when no path is given.
QString varsayilanSesKutuphanesi();

} // namespace kovnel

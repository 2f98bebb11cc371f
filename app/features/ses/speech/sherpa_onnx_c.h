#pragma once

// Our own declarations of the few parts of the speech engine's C interface that the worker
// uses, for exactly the library version below. The library ships no header, and its struct
// layouts change between versions, so a library of any other version is refused at load.

#include <cstddef>
#include <cstdint>

namespace kovnel::sherpa {

inline constexpr const char *kSurum = "1.13.8";

struct VitsConfig {
    const char *model, *lexicon, *tokens, *data_dir;
    float noise_scale, noise_scale_w, length_scale;
    const char *dict_dir;
};
struct MatchaConfig {
    const char *acoustic_model, *vocoder, *lexicon, *tokens, *data_dir;
    float noise_scale, length_scale;
    const char *dict_dir;
};
struct KokoroConfig {
    const char *model, *voices, *tokens, *data_dir;
    float length_scale;
    const char *dict_dir, *lexicon, *lang;
};
struct KittenConfig {
    const char *model, *voices, *tokens, *data_dir;
    float length_scale;
};
struct ZipvoiceConfig {
    const char *tokens, *encoder, *decoder, *vocoder, *data_dir, *lexicon;
    float feat_scale, t_shift, target_rms, guidance_scale;
};
struct PocketConfig {
    const char *lm_flow, *lm_main, *encoder, *decoder, *text_conditioner, *vocab_json, *token_scores_json;
    int32_t voice_embedding_cache_capacity;
};
struct SupertonicConfig {
    const char *a, *b, *c, *d, *e, *f, *g;
};
struct ModelConfig {
    VitsConfig vits;
    int32_t num_threads;
    int32_t debug;
    const char *provider;
    MatchaConfig matcha;
    KokoroConfig kokoro;
    KittenConfig kitten;
    ZipvoiceConfig zipvoice;
    PocketConfig pocket;
    SupertonicConfig supertonic;
};
struct TtsConfig {
    ModelConfig model;
    const char *rule_fsts;
    int32_t max_num_sentences;
    const char *rule_fars;
    float silence_scale;
};
struct GenerationConfig {
    float silence_scale;
    float speed;
    int32_t sid;
    const float *reference_audio;
    int32_t reference_audio_len;
    int32_t reference_sample_rate;
    const char *reference_text;
    int32_t num_steps;
    const char *extra;
};
struct GeneratedAudio {
    const float *samples;
    int32_t n;
    int32_t sample_rate;
};
struct Tts; // opaque

// The layout the library expects (x86-64); a mistake here crashes inside the library.
static_assert(offsetof(ModelConfig, num_threads) == 0x38);
static_assert(offsetof(ModelConfig, provider) == 0x40);
static_assert(offsetof(ModelConfig, matcha) == 0x48);
static_assert(offsetof(ModelConfig, kokoro) == 0x80);
static_assert(offsetof(ModelConfig, kitten) == 0xc0);
static_assert(offsetof(ModelConfig, zipvoice) == 0xe8);
static_assert(offsetof(ModelConfig, pocket) == 0x128);
static_assert(offsetof(ModelConfig, pocket) + offsetof(PocketConfig, voice_embedding_cache_capacity) == 0x160);
static_assert(offsetof(ModelConfig, supertonic) == 0x168);
static_assert(offsetof(TtsConfig, rule_fsts) == 0x1a0);
static_assert(offsetof(TtsConfig, max_num_sentences) == 0x1a8);
static_assert(offsetof(TtsConfig, rule_fars) == 0x1b0);
static_assert(offsetof(TtsConfig, silence_scale) == 0x1b8);
static_assert(sizeof(TtsConfig) == 448);
static_assert(offsetof(GenerationConfig, reference_audio) == 0x10);
static_assert(offsetof(GenerationConfig, reference_text) == 0x20);
static_assert(offsetof(GenerationConfig, num_steps) == 0x28);
static_assert(offsetof(GenerationConfig, extra) == 0x30);
static_assert(sizeof(GenerationConfig) == 0x38);

// Returns 1 to go on, 0 to stop after this chunk.
using ChunkCallback = int32_t (*)(const float *samples, int32_t n, float progress, void *arg);

using CreateFn = const Tts *(*)(const TtsConfig *);
using DestroyFn = void (*)(const Tts *);
using GenerateFn = const GeneratedAudio *(*)(const Tts *, const char *text, const GenerationConfig *,
                                             ChunkCallback, void *arg);
using DestroyAudioFn = void (*)(const GeneratedAudio *);
using VersionFn = const char *(*)();

} // namespace kovnel::sherpa

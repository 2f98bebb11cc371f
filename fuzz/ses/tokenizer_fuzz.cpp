// The voice model's tokenizer: the bytes before the first NUL are the text of "tokenizer.json",
// the rest one sentence (UTF-8). Only AppError may come out of reading the vocabulary; every id
// of a sentence must be one the vocabulary has (or 0), and no more ids than the sentence has
// code points plus its word marks.
#include "app/core/app_error.h"
#include "app/features/ses/speech/bpe_tokenizer.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace kovnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *begin = reinterpret_cast<const char *>(data);
    const auto *nul = static_cast<const char *>(std::memchr(begin, 0, size));
    if (!nul)
        return 0;
    const QByteArray vocabulary(begin, qsizetype(nul - begin));
    // A reading sentence is short: the speech worker hands over one sentence at a time.
    const qsizetype sentenceBytes = std::min<qsizetype>(qsizetype(size) - qsizetype(nul - begin) - 1, 2048);
    const QString sentence = QString::fromUtf8(nul + 1, sentenceBytes);

    std::optional<BpeTokenizer> tokenizer;
    try {
        tokenizer = BpeTokenizer::json(vocabulary);
    } catch (const AppError &) {
        return 0;
    }
    qsizetype pieces = 0;
    try {
        pieces = qsizetype(nlohmann::json::parse(vocabulary.constData(), vocabulary.constData() + vocabulary.size()).size());
    } catch (...) {
        std::abort(); // the tokenizer read what the parser refuses
    }
    const QList<int> ids = tokenizer->kodla(sentence);
    const qsizetype limit = sentence.toUcs4().size() * 2 + 1;
    if (ids.size() > limit)
        std::abort();
    for (int id : ids)
        if (id < 0 || id >= std::max<qsizetype>(pieces, 1))
            std::abort();
    return 0;
}

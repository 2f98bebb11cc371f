// The AI answer renderer: an answer's Markdown (up to 4 KB, UTF-8) rendered whole and revealed
// piece by piece, with citations over it when the first byte asks for them. Nothing may crash
// or read freed memory; the block bounds must be increasing offsets inside the text.
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/atiflar.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kovnel;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: run from the exit handlers, its destructor reaches Qt's thread storage
    // after that is gone.
    static auto *app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const std::vector<qsizetype> bounds = markdownBlokSinirlari(text);
    qsizetype previous = 0;
    for (qsizetype b : bounds) {
        if (b <= previous || b >= text.size())
            std::abort();
        previous = b;
    }
    const std::vector<qsizetype> words = kelimeSonlari(text);
    previous = 0;
    for (qsizetype w : words) {
        if (w <= previous || w > text.size())
            std::abort();
        previous = w;
    }

    std::vector<AiAtif> atiflar;
    if (mode & 1)
        for (qsizetype at = 0; at + 4 <= text.size(); at += 7 + (mode >> 4))
            atiflar.push_back(AiAtif{at, 4, 6098, QString::number(at)});

    static ProviderContainer *container = new ProviderContainer;
    AiMarkdown whole(*container, text, atiflar);
    whole.resize(600, 400);
    (void)whole.heightForWidth(600);
    if (mode & 2) {
        AiMarkdown growing(*container, QString(), {});
        // The reveal's steps: word ends, a few at a time, then the whole text.
        const size_t step = 1 + (mode >> 2) % 5;
        for (size_t i = 0; i < words.size(); i += step)
            growing.showPrefix(text, words[i], atiflar);
        growing.showPrefix(text, text.size(), atiflar);
        (void)growing.heightForWidth(320);
    }
    return 0;
}

// The citation parser: an answer's text with citation spans (offsets, lengths, law numbers and
// article names all taken from the input) turned into Markdown links, and the "mevzuat:"
// addresses read back. An article address must give back the law and the article it was made
// from; a linked text keeps every character of the answer.
#include "app/features/ai/atiflar.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kovnel;

namespace {

QString textOf(FuzzedDataProvider &in, size_t maxBytes)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxBytes);
    // Half of the time raw UTF-16 units, so that lone surrogates come in too.
    if (!bytes.empty() && (bytes[0] & 1)) {
        QString s;
        for (size_t i = 1; i + 1 < bytes.size(); i += 2)
            s += QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        return s;
    }
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString text = textOf(in, 2048);
    std::vector<AiAtif> atiflar(in.ConsumeIntegralInRange<size_t>(0, 8));
    for (AiAtif &a : atiflar) {
        a.baslangic = in.ConsumeBool() ? in.ConsumeIntegral<qint64>() : in.ConsumeIntegralInRange<qint64>(0, text.size());
        a.uzunluk = in.ConsumeBool() ? in.ConsumeIntegral<qint64>() : in.ConsumeIntegralInRange<qint64>(0, 40);
        a.kanunNo = in.ConsumeIntegral<qint64>();
        a.madde = textOf(in, 24);
    }

    const QString linked = atiflariBagla(text, atiflar);
    if (atiflar.empty() && linked != text)
        fault("changed without citations", linked);
    if (linked.size() < text.size())
        fault("lost characters", linked);

    for (const AiAtif &a : atiflar) {
        const QString address = mevzuatAdresi(a.kanunNo, a.madde);
        const std::optional<LegislationLink> back = mevzuatBaglantisi(address);
        const bool readable = a.kanunNo >= 0 && a.madde.isValidUtf16();
        if (readable && (!back || back->kanunNo != a.kanunNo || back->madde != a.madde))
            fault("address does not read back", address);
        if (!readable && back && a.kanunNo < 0)
            fault("a negative law number read back", address);
    }
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString target = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
    if (const auto any = mevzuatBaglantisi(target))
        if (any->kanunNo < 0)
            fault("negative law number", target);
    (void)uriBileseniCoz(target);
    (void)webAdresiMi(target);
    return 0;
}

// The reading-text chain over arbitrary text. The first byte chooses how the rest is read:
// as UTF-8, or as raw UTF-16 code units so that lone surrogates and NUL reach the chain too.
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/text/turkce_normal.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

using namespace kovnel;

namespace {

// The alphabet check works on single UTF-16 code units, which is enough because each character in
// the list fits in one. Either half of a surrogate pair is therefore refused.
bool sesAlfabesinde(QChar c)
{
    static const QString izinli = QStringLiteral(
        " !\"',-.:;?[]ABCDEFGHIJKLMNOPRSTUVYZabcdefghijklmnoprstuvyzÂÇÎÖÛÜĞİŞâçîöûüğış\u2581");
    return izinli.contains(c);
}

// Prints the offending text before trapping, so the log shows what the chain produced; the trap
// then ends the process and the fuzzer keeps the input.
[[noreturn]] void bozuk(const char *neden, const QString &metin)
{
    std::fprintf(stderr, "%s: %s\n", neden, metin.toUtf8().constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *veri, size_t boyut)
{
    if (boyut == 0)
        return 0;
    QString metin;
    if (veri[0] & 1) {
        metin = QString::fromUtf8(reinterpret_cast<const char *>(veri + 1), qsizetype(boyut - 1));
    } else {
        // Each pair of bytes is one code unit, low byte first, and an odd last byte is dropped:
        // boyut 6 gives birim 2, read from veri[1] to veri[4].
        const size_t birim = (boyut - 1) / 2;
        metin.resize(qsizetype(birim));
        for (size_t i = 0; i < birim; ++i)
            metin[qsizetype(i)] = QChar(char16_t(veri[1 + 2 * i] | (veri[2 + 2 * i] << 8)));
    }

    // No result of these six calls is checked, so they can only fail by crashing, hanging or
    // throwing.
    turkceNormallestir(metin);
    hukukMetniniAc(metin);
    markdowndanDuzMetne(metin);
    cumlelereBol(metin);
    ilkKelimeyiKoru(metin);
    sonNoktalama(metin);

    const QString alfabe = alfabeyeUydur(metin);
    for (const QChar c : alfabe) {
        if (!sesAlfabesinde(c))
            bozuk("alfabe disi karakter", alfabe);
    }
    // An empty list of sentences passes.
    for (const ReadingSentence &c : okumaCumleleri(metin)) {
        if (c.metin.isEmpty() || (c.bitisSonrasi != 3 && c.bitisSonrasi != 5))
            bozuk("bos ya da yanlis cumle", c.metin);
        for (const QChar ch : c.metin) {
            if (!sesAlfabesinde(ch))
                bozuk("alfabe disi karakter", c.metin);
        }
    }
    return 0;
}

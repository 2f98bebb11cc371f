// The Turkish reading-text chain on 100 KB of legal text (an assistant's answer in Markdown
// made of realistic paragraphs). Budget: under 100 ms for the whole chain.
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/text/turkce_normal.h"

#include <benchmark/benchmark.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Built on the first call and kept in a function-local static, so both benchmarks read the same
// text and building it never falls inside a timed loop.
const QString &hukukiMetin()
{
    static const QString metin = [] {
        const QStringList paragraflar = {
            uR"(## Değerlendirme

Müvekkil **Ahmet Yılmaz**, 15/03/2024 tarihli iş sözleşmesinin feshi üzerine TBK'nın 417. maddesi ve 4857 s. İş Kanunu'nun 18. maddesi uyarınca dava açmak istemektedir. Yargıtay 9. HD, 2023/145 E., 2024/12 K. sayılı kararında benzer bir olayda işçinin lehine karar vermiştir.
)"_s,
            uR"(- Kıdem tazminatı: ₺125.000 ve yıllık %9 faiz
- Arabuluculuk: HUAK md. 3/2 gereği zorunludur; süre 3-6 hafta.
- İlgili içtihat: [YİBK 2019/4](https://ornek.gov.tr/karar) ve AYM'nin 2018/12 sayılı kararı.
)"_s,
            uR"(| Dosya | Mahkeme | Duruşma |
|---|---|---|
| 2023/88 | İstanbul 3. Asliye Ticaret | 12.05.2024 09:30 |
| 2024/17 E. | Ankara 5. İş Mahkemesi | 03.06.2024 14:00 |
)"_s,
            uR"(> KVKK'ya aykırılık halinde Kurul, 6698 s. K. m. 18/1 uyarınca idari para cezası uygular; TCK'nın 135. ve 136. maddeleri saklıdır.

Duruşma 12.05.2024 günü saat 09:30'da yapılacaktır; Av. A. Yılmaz hazır bulunacaktır. Karar — kesin. Tel: 0212 555 12 34.
)"_s,
            uR"(1. Dilekçe hazırlanacak ve HMK m. 119/1 kontrol edilecek.
2) Tebligat K. ve İİK'nın 89. maddesi gereği haciz ihbarnamesi gönderilecek; CMR ve SGK bildirimleri yapılacak.
3. Bilirkişi ücreti 2.500 TL, keşif gideri $300, yol 120 km/sa hızla 2,5 saat.
)"_s,
        };
        QString s;
        // Counts on past the end of the list; the remainder picks the paragraph, so with five of
        // them i = 5 starts again at the first. The newline added after each leaves a blank line,
        // which keeps one Markdown block from running into the next.
        qsizetype i = 0;
        // Measured in UTF-8 bytes, not QString units, as letters like ş take two bytes. The check
        // comes before each append, so the text ends on a whole paragraph, at or just over 102400
        // bytes.
        while (s.toUtf8().size() < 100 * 1024)
            s += paragraflar[i++ % paragraflar.size()] + u'\n';
        return s;
    }();
    return metin;
}

void TamZincir(benchmark::State &state)
{
    const QString &metin = hukukiMetin();
    okumaCumleleri(metin); // patterns are compiled once, on first use
    for (auto _ : state)
        benchmark::DoNotOptimize(okumaCumleleri(metin));
    // Reached after the timed loop, so this conversion costs the result nothing.
    state.SetBytesProcessed(state.iterations() * metin.toUtf8().size());
}
BENCHMARK(TamZincir)->Unit(benchmark::kMillisecond);

// Times one step per run, chosen by the argument. The earlier steps run once before the loop, so
// that each step is timed on its predecessor's real output: argument 2 times turkceNormallestir on
// what hukukMetniniAc returned.
void Adimlar(benchmark::State &state)
{
    const QString &metin = hukukiMetin();
    const QString duz = markdowndanDuzMetne(metin);
    const QString acik = hukukMetniniAc(duz);
    const QString normal = turkceNormallestir(acik);
    const QString alfabe = alfabeyeUydur(normal);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(markdowndanDuzMetne(metin)); break;
        case 1: benchmark::DoNotOptimize(hukukMetniniAc(duz)); break;
        case 2: benchmark::DoNotOptimize(turkceNormallestir(acik)); break;
        case 3: benchmark::DoNotOptimize(alfabeyeUydur(normal)); break;
        default: benchmark::DoNotOptimize(cumlelereBol(alfabe)); break;
        }
    }
    // In the order of the cases above, the default being 4.
    static const char *const adlar[] = {"markdown", "hukuk", "normallestir", "alfabe", "cumleler"};
    state.SetLabel(adlar[state.range(0)]);
}
// Both ends are included, giving five runs. A larger argument would still reach the default case
// but index past the labels, so extend range, cases and labels together.
BENCHMARK(Adimlar)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

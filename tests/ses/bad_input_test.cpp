// Any text at all must come back as text, quickly: the chain runs on the user-interface thread.
#include "app/features/ses/text/okuma_metni.h"
#include "app/features/ses/text/turkce_normal.h"

#include "tests/ses/qstring_yazdir.h"
#include "tests/support/thread_cpu_time.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// CPU time of this thread, so that a loaded machine (parallel tests, other builds) does not
// count. Generous for a debug build; a pattern that re-scans a long run from every position
// takes minutes on these sizes, not seconds.
constexpr qint64 kSinirMs = 10000;

// One test row: ad only labels the trace of a failing check, metin is the text handed to the
// steps.
struct Input { const char *ad; QString metin; };

// Appends whole copies of parca until the length is at least uzunluk, so the result can overshoot
// by up to one unit less than a copy: "1,2" for 200,000 gives 66,667 copies, 200,001 units. parca
// must not be empty, or the loop would never end.
QString tekrar(const QString &parca, qsizetype uzunluk)
{
    QString s;
    // Room for the overshoot of the last copy, so that the appends do not reallocate.
    s.reserve(uzunluk + parca.size());
    while (s.size() < uzunluk)
        s += parca;
    return s;
}

// Mostly long runs of one short pattern, about n UTF-16 units each. A different character after
// the run, as in "a", spaces, "b", lets a pattern swallow the whole run and then fail at its end,
// which is where backtracking gets expensive.
std::vector<Input> kotuGirdiler()
{
    constexpr qsizetype n = 200'000;
    QString karisik;
    // The fixed seed gives the same mixed text on every run, so a failure can be repeated.
    QRandomGenerator rastgele(12);
    // The literal carries its length, so the embedded U+0000 does not cut it short. The emoji is
    // two UTF-16 units, and picking unit by unit can leave either half alone in the mixed text.
    const QString harfler = u"aAıİ0123456789 .,;:!?-–—/\\|*_#~+%‰$₺€()[]{}<>\"'’«»…½²√∞=≥\n\t\r\u200F\u202E\u0000👍"_s;
    for (qsizetype i = 0; i < n; ++i)
        karisik += harfler.at(rastgele.bounded(int(harfler.size())));
    QString yalnizVekil;
    // Even turns add a low surrogate, odd turns a high one. The "a" after each keeps a high one
    // from meeting the next low one, so no valid pair ever forms.
    for (int i = 0; i < 1000; ++i)
        yalnizVekil += QChar(char16_t(i % 2 ? 0xD83D : 0xDC4D)) + u"a"_s;
    return {
        {"bos", QString()},
        {"rakamlar", tekrar(u"1234567890"_s, n)},
        {"harfe degen rakamlar", u"a"_s + tekrar(u"1234567890"_s, n) + u"b"_s},
        {"noktalı rakamlar", tekrar(u"1.234"_s, n)},
        {"virgüllü rakamlar", tekrar(u"1,2"_s, n)},
        {"rakam ve bosluk", tekrar(u"1 "_s, n)},
        {"bosluklar", u"a"_s + tekrar(u" "_s, n) + u"b"_s},
        {"satir sonlari", u"a"_s + tekrar(u"\n"_s, n) + u"b"_s},
        {"karisik bosluk", tekrar(u" \t\u00A0\u3000\n"_s, n) + u"x"_s},
        {"noktalama", tekrar(u".,;:!?-"_s, n)},
        {"uc nokta", tekrar(u"."_s, n)},
        {"koseli parantez", tekrar(u"["_s, n)},
        {"baglanti baslari", tekrar(u"[a]("_s, n)},
        {"yildizlar", tekrar(u"*"_s, n)},
        {"yildiz acik", tekrar(u"***a**"_s, n)},
        {"alt cizgi", tekrar(u"__a"_s, n)},
        {"tablo tireleri", u"|"_s + tekrar(u"-"_s, n) + u"x"_s},
        {"ters tirnak", tekrar(u"`"_s, n)},
        {"uzun kelime", tekrar(u"ş"_s, n) + u"'"_s},
        {"kesmeler", tekrar(u"a'"_s, n)},
        {"büyük harfler", tekrar(u"ABÇDEFĞ"_s, n)},
        {"roma", tekrar(u"XIV. "_s, n)},
        {"telefon benzeri", u"+1"_s + tekrar(u" ("_s, n)},
        {"alan kodu", u"(0212)5"_s + tekrar(u" -"_s, n)},
        {"saat benzeri", tekrar(u"12:3"_s, n)},
        {"oran", tekrar(u"1:2 "_s, n) + u"oran"_s},
        {"tarih benzeri", tekrar(u"1.1.19"_s, n)},
        {"sağdan sola", tekrar(u"\u200F\u202Bمرحبا 12 "_s, n)},
        {"nul", tekrar(QString(QChar(0)) + u"1a. "_s, n)},
        {"yalniz vekiller", yalnizVekil},
        {"karisik", karisik},
        {"sayili", tekrar(u"1 s"_s, n)},
        {"sira adlari", tekrar(u"1. "_s, n)},
        {"ampersand bosluk", tekrar(u" "_s, n) + u"&"_s + tekrar(u" "_s, n)},
        {"tire bosluk", tekrar(u" "_s, n) + u"—"_s},
        {"emoji", tekrar(u"👍🏽‍"_s, n)},
    };
}

TEST(KotuGirdi, EveryPublicStepReturnsTextInTime)
{
    // Each step gets the raw text, not the result of the step before, so each has to cope with it
    // alone. The time limit covers all the calls for one input together.
    for (const Input &g : kotuGirdiler()) {
        SCOPED_TRACE(g.ad);
        ThreadCpuTimer saat;
        const QString h = hukukMetniniAc(g.metin);
        const QString n = turkceNormallestir(g.metin);
        const QString m = markdowndanDuzMetne(g.metin);
        const QString a = alfabeyeUydur(g.metin);
        const QStringList c = cumlelereBol(g.metin);
        const QList<ReadingSentence> o = okumaCumleleri(g.metin);
        const QStringList u = ses::uzunuBol(g.metin);
        // The results of this call and the next are not checked; they only have to return, and
        // their time counts.
        ilkKelimeyiKoru(g.metin);
        sonNoktalama(g.metin);
        // Read before the checks below, so that walking through every character is not charged to
        // the steps.
        const qint64 gecen = saat.elapsedMs();
        EXPECT_LT(gecen, kSinirMs);
        for (const auto &cumle : o) {
            ASSERT_FALSE(cumle.metin.isEmpty());
            for (const QChar ch : cumle.metin) {
                // Only the voice alphabet reaches the voice: no digit, no control character, no surrogate.
                ASSERT_FALSE(ch.isDigit() || ch.isSurrogate() || ch.category() == QChar::Other_Control)
                    << g.ad << " " << int(ch.unicode());
            }
        }
        // Empty text must give empty results, while uzunuBol must return at least one piece for
        // any other input, even one of only dots or brackets.
        if (g.metin.isEmpty()) {
            EXPECT_TRUE(h.isEmpty() && n.isEmpty() && m.isEmpty() && a.isEmpty() && c.isEmpty() && o.isEmpty());
        } else {
            EXPECT_FALSE(u.isEmpty());
        }
    }
}

// Checks that long ordinary text is read in time and that repeating a paragraph does not change
// how it is split.
TEST(KotuGirdi, OneMegabyteOfLegalText)
{
    const QString paragraf = u"Yargıtay 3. HD, 2023/145 E., 2024/12 K. sayılı kararında TBK'nın 49. maddesi ve "
                             u"HMK m. 119/1 uyarınca ₺1.250 ve %9 faiz ile 15/03/2024 tarihinde saat 09:30'da karar "
                             u"verilmiştir. Av. A. Yılmaz, CMR hükümlerine göre 5 kg/m² ve 90 km/sa hesapladı.\n"_s;
    const QString metin = tekrar(paragraf, 1'000'000);
    ThreadCpuTimer saat;
    const auto cumleler = okumaCumleleri(metin);
    EXPECT_LT(saat.elapsedMs(), 4 * kSinirMs);
    // Exact, because tekrar adds only whole copies; the assertion below confirms it before the
    // count is relied on.
    const qsizetype tekrarSayisi = metin.size() / paragraf.size();
    ASSERT_EQ(metin.size(), tekrarSayisi * paragraf.size());
    // The paragraph ends in a line break, so each copy must give as many sentences as it does
    // alone. A sentence joined across two copies, or lost, would break the product.
    EXPECT_EQ(cumleler.size(), tekrarSayisi * okumaCumleleri(paragraf).size());
}

} // namespace

/*
 * Writes recorded pages as a PDF 1.4 file in memory. Each page's steps become operators in icerik,
 * which is then compressed and appended to cikti as an object, while yerler keeps each object's
 * offset for the cross-reference table. Object numbers can be reserved long before the object is
 * written, so pages may refer to things that follow later. Pictures and alpha states are written
 * once and shared by the pages; fonts only collect their used glyphs and are written in bitir().
 * All ciz() calls therefore come before the single bitir(), which hands the output away. Input the
 * writer does not handle raises PdfDesteksiz.
 */
#include "app/features/udf/pdf/pdf_yazici.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QPaintDevice>
#include <QtEndian>

#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace kovnel::udfpdf {

namespace {

// A4 in points.
constexpr double a4Kisa = 595.275590551181;
// 297 mm / 25.4 * 72; the short side is 210 mm by the same sum.
constexpr double a4Uzun = 841.8897637795275;
// The page contents are ~27 KB of operators a page. zlib's level 3 (its fastest kind of search)
// makes them a quarter larger than the default level 6 at a fifth of its time: on the 651-page
// petition 1.68 MB against 1.36 MB, 68 ms against 352 ms.
constexpr int sikistirmaDuzeyi = 3;
// Where a glyph may sit off the position the previous glyph's advance gives it before the text
// is moved: a thousandth of a device unit, far below anything a viewer draws.
constexpr double kaymaPayi = 1.0 / 1024;

// Reports something in the document that this writer does not handle, as opposed to UdfPdfError,
// which is thrown when writing itself fails. Since it does not return, callers need no branch
// after it.
[[noreturn]] void desteksiz(const char *neden)
{
    throw PdfDesteksiz(u"PDF kendi yazıcısıyla yazılamadı: "_s + QString::fromUtf8(neden));
}

// ---- numbers and names as PDF writes them -------------------------------------------------------

// A page's content as it is written: plain appends, with no shared data to check on each.
struct Icerik {
    std::string s;
    Icerik &operator+=(const char *t)
    {
        s.append(t);
        return *this;
    }
    Icerik &operator+=(char c)
    {
        s.push_back(c);
        return *this;
    }
    Icerik &operator+=(const QByteArray &b)
    {
        s.append(b.constData(), size_t(b.size()));
        return *this;
    }
    // Has the same form as QByteArray's append(), so the number templates below can write to a
    // page's content and to the output file alike.
    void append(const char *t, qsizetype n) { s.append(t, size_t(n)); }
};

// Indexed by the number of decimals, which must therefore lie between 0 and 6.
constexpr long long onlar[] = {1, 10, 100, 1000, 10'000, 100'000, 1'000'000};

// A number rounded to at most `basamak` (0 to 6) decimals, without trailing zeros, then a space.
// Qt's engine writes what is no finite number (or beyond what it takes) as 0; so does this.
template <typename B>
void sayi(B &b, double v, int basamak = 6)
{
    if (!std::isfinite(v) || std::abs(v) > 4e9)
        v = 0;
    // Scaling to an integer first means rounding happens once, for whole part and fraction
    // together. With six decimals -1.25 becomes -1250000, which splits into 1 and 250000 and is
    // written "-1.25 ". The limit of 4e9 above keeps the product far inside the range of long
    // long.
    const long long m = std::llround(v * double(onlar[basamak]));
    char t[40];
    char *p = t;
    // The sign comes from the rounded number, so a tiny negative value that rounds to zero is
    // written "0 " and not "-0 ".
    if (m < 0)
        *p++ = '-';
    const unsigned long long a = m < 0 ? 0ULL - (unsigned long long)m : (unsigned long long)m;
    p = std::to_chars(p, t + 24, a / (unsigned long long)onlar[basamak]).ptr; // at most 20 digits
    unsigned long long kesir = a % (unsigned long long)onlar[basamak];
    // The digits are filled in from the right so that leading zeros survive: 0.05 gives a fraction
    // of 50000, stored as "050000" and cut to "05". The cutting loop must end, because at least
    // one digit is not zero.
    if (kesir) {
        char k[6];
        for (int i = basamak - 1; i >= 0; --i, kesir /= 10)
            k[i] = char('0' + kesir % 10);
        int n = basamak;
        while (k[n - 1] == '0')
            --n;
        *p++ = '.';
        for (int i = 0; i < n; ++i)
            *p++ = k[i];
    }
    *p++ = ' ';
    b.append(t, p - t);
}

// A number as Qt's engine writes it: nine digits in all, cut rather than rounded, with the zeros.
// Where a scaled picture's samples fall in a render turns on the last of them.
template <typename B>
void qtSayisi(B &b, double v)
{
    if (!std::isfinite(v) || std::abs(v) > 4294967295.0) {
        b.append("0 ", 2);
        return;
    }
    char t[40];
    char *p = t;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    double tam = 0;
    const double kesir = std::modf(v, &tam);
    unsigned long long butun = (unsigned long long)tam;
    long long k = (long long)(kesir * 1e9);
    // The multiplication can round a fraction just below 1 up to a full 1e9, which is then carried
    // into the whole part.
    if (k == 1'000'000'000) {
        ++butun;
        k = 0;
    }
    char *bas = p;
    p = std::to_chars(p, t + 24, butun).ptr;
    // the first fraction digit's place value; each digit of the whole part takes one from the fraction
    long long bolen = 100'000'000;
    // 12.5 starts with k = 500000000. Its two whole digits bring bolen down to 1000000 and k to
    // 5000000, so seven decimals follow and "12.5000000 " has nine digits in all. A whole part of
    // 0 takes none, leaving nine decimals. With nine or more whole digits k reaches 0 and no
    // fraction is written.
    for (const char *c = bas; butun && c < p; ++c) {
        bolen /= 10;
        k /= 10;
    }
    if (k) {
        *p++ = '.';
        for (; bolen; bolen /= 10)
            *p++ = char('0' + k / bolen % 10);
    }
    *p++ = ' ';
    b.append(t, p - t);
}

// The value a reader takes from what sayi() writes.
double yuvarla(double v, int basamak)
{
    return double(std::llround(v * double(onlar[basamak]))) / double(onlar[basamak]);
}

// Unlike sayi() it adds no space, so the caller has to write a separator where one is needed.
template <typename B>
void tamsayi(B &b, qint64 v)
{
    char t[24];
    b.append(t, std::to_chars(t, t + sizeof t, v).ptr - t);
}

// Writes the low 16 bits only. Characters beyond U+FFFF have to be split into surrogates before
// they come here.
template <typename B>
void onaltilik4(B &b, unsigned v)
{
    static constexpr char h[] = "0123456789ABCDEF";
    const char t[4] = {h[(v >> 12) & 15], h[(v >> 8) & 15], h[(v >> 4) & 15], h[v & 15]};
    b.append(t, 4);
}

// A text string: UTF-16BE after a byte order mark, as hexadecimal.
QByteArray metinDizgisi(const QString &s)
{
    // QString already holds UTF-16, so surrogate pairs pass through unit by unit. "Aş" becomes
    // <FEFF0041015F>.
    QByteArray b = "<FEFF";
    for (const QChar c : s)
        onaltilik4(b, c.unicode());
    return b + '>';
}

// ---- TrueType tables ------------------------------------------------------------------------------

quint16 u16(const QByteArray &t, qsizetype i)
{
    // Reading past the end gives 0 instead of failing, so a missing or shortened table behaves
    // like one full of zeros. Callers rely on this and test only the sizes that matter to them.
    return i + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + i) : 0;
}
qint16 s16(const QByteArray &t, qsizetype i) { return qint16(u16(t, i)); }
quint32 u32(const QByteArray &t, qsizetype i)
{
    return i + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + i) : 0;
}

// The lowest character the font's own character map gives each glyph, for copying text out
// of the PDF (Qt's engine writes its reverse map alike).
std::unordered_map<quint32, char32_t> tersHarita(const QByteArray &cmap)
{
    std::unordered_map<quint32, char32_t> ters;
    // Glyph 0 stands for a missing character and gets no entry. Where several characters share a
    // glyph the lowest wins: if the space U+0020 and the no-break space U+00A0 have the same one,
    // copied text gets U+0020.
    const auto koy = [&ters](quint32 g, char32_t c) {
        if (g == 0)
            return;
        auto [it, yeni] = ters.emplace(g, c);
        if (!yeni && c < it->second)
            it->second = c;
    };
    // The subtable of the widest reach: Unicode full repertoire first, then the BMP.
    qsizetype secilen = -1;
    int oncelik = 0;
    const int n = u16(cmap, 2);
    // Each record takes 8 bytes: platform, encoding and a 32-bit offset to the subtable. The
    // comparison is strict, so the first of several equally ranked subtables is kept.
    for (int i = 0; i < n; ++i) {
        const int platform = u16(cmap, 4 + i * 8), kodlama = u16(cmap, 6 + i * 8);
        const qsizetype ofset = u32(cmap, 8 + i * 8);
        const int bicim = u16(cmap, ofset);
        int o = 0;
        if (bicim == 12 && (platform == 3 || platform == 0))
            o = 3;
        else if (bicim == 4 && ((platform == 3 && kodlama == 1) || platform == 0))
            o = 2;
        if (o > oncelik) {
            oncelik = o;
            secilen = ofset;
        }
    }
    // Without a usable subtable the map stays empty. The text is still drawn, since the content
    // addresses glyphs directly, but it has no characters for copying.
    if (secilen < 0)
        return ters;
    if (u16(cmap, secilen) == 4) {
        // Format 4 keeps four parallel arrays with one entry per segment: last characters, first
        // characters, deltas and range offsets. The extra 2 skips the padding word after the first
        // array.
        const int bolum = u16(cmap, secilen + 6) / 2;
        const qsizetype sonlar = secilen + 14, baslar = sonlar + 2 * bolum + 2, farklar = baslar + 2 * bolum,
                        kaymalar = farklar + 2 * bolum;
        for (int i = 0; i < bolum; ++i) {
            const char32_t bas = u16(cmap, baslar + 2 * i), son = u16(cmap, sonlar + 2 * i);
            const quint16 fark = u16(cmap, farklar + 2 * i), kayma = u16(cmap, kaymalar + 2 * i);
            // The counter is wider than 16 bits, so it cannot wrap round at the top of the range.
            // 0xFFFF is left out because it only marks the closing segment.
            for (char32_t c = bas; c <= son && c != 0xFFFF; ++c) {
                quint32 g;
                if (kayma == 0) {
                    // The delta works modulo 65536, and the cast does the wrapping. A delta of -29
                    // is stored as 65507; for character 65 the sum 65572 wraps to glyph 36.
                    g = quint16(c + fark);
                } else {
                    // The offset counts in bytes from its own place in the array, so that place is
                    // part of the sum. A 0 found there means no glyph and must not have the delta
                    // added.
                    g = u16(cmap, kaymalar + 2 * i + kayma + 2 * (c - bas));
                    if (g != 0)
                        g = quint16(g + fark);
                }
                koy(g, c);
            }
        }
    } else {
        const quint32 gruplar = u32(cmap, secilen + 12);
        // Groups take 12 bytes each. The second condition stops at the table's end when the stated
        // count is larger than what is there.
        for (quint32 i = 0; i < gruplar && secilen + 16 + qsizetype(i) * 12 + 12 <= cmap.size(); ++i) {
            const qsizetype o = secilen + 16 + qsizetype(i) * 12;
            // Cutting the end at the last Unicode character keeps a damaged group from running
            // through billions of values.
            const char32_t bas = u32(cmap, o), son = std::min<char32_t>(u32(cmap, o + 4), 0x10FFFF);
            const quint32 ilk = u32(cmap, o + 8);
            for (char32_t c = bas; c <= son; ++c)
                koy(ilk + (c - bas), c);
        }
    }
    return ters;
}

// The face's PostScript name (name id 6), as a PDF name may hold it.
QByteArray psAdi(const QByteArray &name, const QString &yedek)
{
    QString ad;
    // Records of 12 bytes start at offset 6, and their strings lie in a common area whose start is
    // given at offset 4. The search ends with the first record of name id 6 that yields any text;
    // strings reaching past the table are passed over.
    const int n = u16(name, 2);
    const qsizetype depo = u16(name, 4);
    for (int i = 0; i < n && ad.isEmpty(); ++i) {
        const qsizetype k = 6 + i * 12;
        if (u16(name, k + 6) != 6)
            continue;
        const int platform = u16(name, k), uz = u16(name, k + 8);
        const qsizetype o = depo + u16(name, k + 10);
        if (o + uz > name.size())
            continue;
        if (platform == 3 || platform == 0) {
            for (int j = 0; j + 1 < uz; j += 2)
                ad += QChar(u16(name, o + j));
        } else if (platform == 1) {
            ad = QString::fromLatin1(name.constData() + o, uz);
        }
    }
    if (ad.isEmpty())
        ad = yedek;
    // Spaces, slashes and the like would end a PDF name or need escaping, so only ASCII letters,
    // digits, '-' and '_' are kept. "My Font-Bold" becomes "MyFont-Bold".
    QByteArray b;
    for (const QChar c : ad)
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_'))
            b += char(c.unicode());
    return b.isEmpty() ? QByteArrayLiteral("Yazi") : b;
}

// A subset of the face holding the given glyphs under their own numbers (so that the glyph ids
// in the content need no mapping), without hinting, which the viewers draw without anyway.
QByteArray altKume(const QRawFont &yuz, const std::vector<quint32> &glifler)
{
    // The character map is left out because the content refers to glyphs by number and the
    // characters for copying go into the PDF's own map. HarfBuzz needs a whole font file to work
    // from, so one is first put together from these tables.
    static constexpr const char *tablolar[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "OS/2", "post"};
    hb_face_t *kurucu = hb_face_builder_create();
    for (const char *ad : tablolar) {
        const QByteArray t = yuz.fontTable(ad);
        if (t.isEmpty())
            continue;
        // The blob has to own a copy, since t ends with this pass of the loop while the builder
        // keeps using the data. The builder holds its own reference, so ours is dropped at once;
        // the calls below follow the same pattern.
        hb_blob_t *b = hb_blob_create(t.constData(), unsigned(t.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(kurucu, HB_TAG(ad[0], ad[1], ad[2], ad[3]), b);
        hb_blob_destroy(b);
    }
    hb_blob_t *dosya = hb_face_reference_blob(kurucu);
    hb_face_destroy(kurucu);
    hb_face_t *kaynak = hb_face_create(dosya, 0);
    hb_blob_destroy(dosya);

    hb_subset_input_t *girdi = hb_subset_input_create_or_fail();
    if (!girdi) {
        hb_face_destroy(kaynak);
        desteksiz("alt küme kurulamadı");
    }
    // The set belongs to the input object and is released together with it.
    hb_set_t *kume = hb_subset_input_glyph_set(girdi);
    for (const quint32 g : glifler)
        hb_set_add(kume, g);
    // Keeping the glyph numbers is what allows the identity mapping written for the fonts later.
    // The last flag keeps the outline of glyph 0, which would otherwise be emptied.
    hb_subset_input_set_flags(girdi, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING
                                         | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_face_t *alt = hb_subset_or_fail(kaynak, girdi);
    // Input and source are released before the result is tested, so the exception below leaves
    // nothing behind.
    hb_subset_input_destroy(girdi);
    hb_face_destroy(kaynak);
    if (!alt)
        desteksiz("alt küme çıkarılamadı");
    hb_blob_t *sonuc = hb_face_reference_blob(alt);
    hb_face_destroy(alt);
    unsigned uzunluk = 0;
    const char *veri = hb_blob_get_data(sonuc, &uzunluk);
    // The bytes are copied, because the data pointer is valid only as long as the blob.
    QByteArray b(veri, qsizetype(uzunluk));
    hb_blob_destroy(sonuc);
    if (b.isEmpty())
        desteksiz("alt küme boş");
    return b;
}

// ---- the writer ---------------------------------------------------------------------------------------

// One font file, shared by the sizes it is drawn at.
struct YuzDosyasi {
    QRawFont yuz;
    QByteArray ad;                 // PostScript name
    // As long as the font's glyph count; set in genislikler() and read when the subset is made.
    std::vector<char> kullanilan;  // by glyph id
    // Reserved at the font's first use and written only in bitir(), once the used glyphs are
    // known.
    int tanim = 0, dosya = 0, unicode = 0; // objects: descriptor, font file, ToUnicode
};

// A face at one size: its glyphs' widths are its advances at that size as the layout has them,
// so that text without kerning or justification needs no positions besides its glyphs.
struct YaziTipi {
    // Points into a node of the map dosyalar. Nodes of a std::map do not move, so the pointer
    // survives later insertions.
    YuzDosyasi *dosya = nullptr;
    double boy = 0;
    int nesne = 0, cid = 0, ad = 0;
    std::vector<double> genislik; // 1/1000 of the size, by glyph id; NaN when not asked yet
};

// The defaults are the line state a PDF page begins with. A pen that matches them needs no
// operators at all.
struct CizgiDurumu {
    double kalinlik = 1;
    int uc = 0, birlesim = 0;
    double gonye = 10;
    QByteArray kesik = "[] 0";
    friend bool operator==(const CizgiDurumu &, const CizgiDurumu &) = default;
};

} // namespace

// All state of one output file: the bytes written so far, the resources shared by its pages, and
// the content and graphics state of the page in progress. The zlib stream is set up once and reset
// for each use.
struct PdfYazici::Ic {
    Ic(QPaintDevice &olcu, bool yatay, const QString &baslik_)
        : yuzler(olcu), genislik(yatay ? a4Uzun : a4Kisa), yukseklik(yatay ? a4Kisa : a4Uzun),
          baslik(baslik_)
    {
        if (deflateInit(&z, sikistirmaDuzeyi) != Z_OK)
            throw UdfPdfError(u"PDF yazılamadı."_s);
        cikti.reserve(1 << 20);
        cikti += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        // These get the numbers 1, 2 and 3. They are reserved at the start because each page names
        // its parent before that object exists.
        katalog = nesneAyir();
        sayfaKoku = nesneAyir();
        bilgi = nesneAyir();
    }
    ~Ic() { deflateEnd(&z); }

    YuzAcici yuzler;
    const double genislik, yukseklik;
    const QString baslik;
    z_stream z{};
    QByteArray cikti;
    std::vector<qint64> yerler{0}; // object offsets by number; 0 is the free list's head
    int katalog = 0, sayfaKoku = 0, bilgi = 0;
    std::vector<int> sayfalar;

    std::map<std::tuple<QString, QString, QByteArray>, YuzDosyasi> dosyalar;
    std::vector<YuzDosyasi *> dosyaSirasi;
    // Keyed by the address y.get() gives. The Yuz is stored next to it, so the key does not
    // outlast its handle.
    std::map<const YuzKimligi *, std::pair<Yuz, YaziTipi>> tipler;
    // Order of first use. The map is sorted by address, which can differ from run to run, so
    // walking it would make the order of objects vary.
    std::vector<YaziTipi *> tipSirasi;
    std::map<std::pair<int, int>, int> saydamliklar; // (fill, stroke alpha) -> object
    std::map<std::tuple<qint64, int, int, int, int>, int> resimler; // (picture, part) -> object
    int resimSayisi = 0;

    // the page being written
    Icerik icerik;
    std::map<int, int> sayfaYazilari, sayfaSaydamliklari, sayfaResimleri; // name index -> object
    // Empty means no colour has been set on this page, so the first one is written whatever it is.
    std::optional<QColor> dolgu, cizgiRengi;
    std::pair<int, int> saydamlik{255, 255};
    CizgiDurumu cizgi;

    // Hands out the next number; -1 marks it as reserved. bitir() refuses to finish if one is
    // still unwritten.
    int nesneAyir()
    {
        yerler.push_back(-1);
        return int(yerler.size() - 1);
    }
    // The offset has to be taken right before the object's first byte. Output is strictly
    // sequential, so an object must be finished before another begins; whatever it refers to can
    // be written earlier or later.
    void nesneBasla(int n)
    {
        yerler[size_t(n)] = cikti.size();
        tamsayi(cikti, n);
        cikti += " 0 obj\n";
    }

    // A stream object, compressed; `ek` goes into its dictionary.
    void akis(int n, QByteArrayView veri, const QByteArray &ek = {})
    {
        deflateReset(&z);
        QByteArray sikismis;
        // deflateBound() gives room for the worst case, so a single call must reach the end of the
        // stream, and any other result counts as a failure. The const_cast only satisfies zlib's
        // interface, which does not alter its input.
        sikismis.resize(qsizetype(deflateBound(&z, uLong(veri.size()))));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(veri.constData()));
        z.avail_in = uInt(veri.size());
        z.next_out = reinterpret_cast<Bytef *>(sikismis.data());
        z.avail_out = uInt(sikismis.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            throw UdfPdfError(u"PDF yazılamadı."_s);
        sikismis.truncate(qsizetype(z.total_out));
        hamAkis(n, sikismis, " /Filter /FlateDecode" + ek);
    }

    // A stream object written as it is given, already encoded as `ek` says.
    void hamAkis(int n, QByteArrayView veri, const QByteArray &ek)
    {
        nesneBasla(n);
        cikti += "<< /Length ";
        tamsayi(cikti, veri.size());
        cikti += ek;
        cikti += " >>\nstream\n";
        cikti += veri;
        cikti += "\nendstream\nendobj\n";
    }

    // ---- state ----

    void renk(const QColor &c, bool cizgiIcin)
    {
        std::optional<QColor> &simdiki = cizgiIcin ? cizgiRengi : dolgu;
        const QColor r = c.toRgb();
        // rgb() leaves the alpha out on purpose, because transparency is set separately through
        // saydamlikKoy(). Two colours differing only in alpha need no new colour operator.
        if (simdiki && simdiki->rgb() == r.rgb())
            return;
        simdiki = r;
        sayi(icerik, r.redF());
        sayi(icerik, r.greenF());
        sayi(icerik, r.blueF());
        icerik += cizgiIcin ? "RG\n" : "rg\n";
    }

    // Constant alpha for fills and strokes, in 255ths as Qt's engine rounds it.
    QByteArray saydamlikAdi(std::pair<int, int> a)
    {
        auto it = saydamliklar.find(a);
        // A new state is written to the file at once, even in the middle of a page; that works
        // because the page's own operators collect in icerik. For (128, 255) the object holds "/ca
        // 0.501961 /CA 1 ", sayi() supplying the spaces.
        if (it == saydamliklar.end()) {
            const int n = nesneAyir();
            nesneBasla(n);
            cikti += "<< /Type /ExtGState /ca ";
            sayi(cikti, a.first / 255.0);
            cikti += "/CA ";
            sayi(cikti, a.second / 255.0);
            cikti += ">>\nendobj\n";
            it = saydamliklar.emplace(a, n).first;
        }
        // The object number also serves as the name, so names cannot clash and the same state has
        // the same name on each page.
        sayfaSaydamliklari.emplace(it->second, it->second);
        QByteArray ad = "/G";
        tamsayi(ad, it->second);
        return ad;
    }

    void saydamlikKoy(std::pair<int, int> a)
    {
        if (a == saydamlik)
            return;
        saydamlik = a;
        icerik += saydamlikAdi(a);
        icerik += " gs\n";
    }

    // Colour alpha and painter opacity multiply: alpha 128 at opacity 0.5 gives 64.
    static int alfa(const QColor &c, double opaklik) { return qRound(c.alpha() * opaklik); }

    // A solid brush, or none for a fill that draws nothing.
    static bool dolguVar(const QBrush &b)
    {
        if (b.style() == Qt::NoBrush)
            return false;
        if (b.style() != Qt::SolidPattern)
            desteksiz("düz renk olmayan fırça");
        return b.color().alpha() != 0;
    }

    // Qt's engine strokes a solid opaque pen without painter opacity natively; any other it turns
    // into outlines of its own.
    static bool kalemVar(const Durum &d)
    {
        if (d.kalem.style() == Qt::NoPen)
            return false;
        if (d.kalem.brush().style() != Qt::SolidPattern || !d.kalem.brush().isOpaque() || d.saydamlik != 1.0)
            desteksiz("yarı saydam ya da düz renk olmayan kalem");
        return true;
    }

    void kalemKoy(const QPen &k)
    {
        // The wanted state is put together first, and then only its differences from the page's
        // current state are written. A document with many equal lines thus sets its pen once a
        // page.
        CizgiDurumu c;
        c.kalinlik = k.widthF();
        c.uc = k.capStyle() == Qt::SquareCap ? 2 : k.capStyle() == Qt::RoundCap ? 1 : 0;
        c.birlesim = k.joinStyle() == Qt::BevelJoin ? 2 : k.joinStyle() == Qt::RoundJoin ? 1 : 0;
        if (c.birlesim == 0)
            c.gonye = std::max(1.0, k.miterLimit());
        // Qt gives dashes in multiples of the pen width, PDF in absolute lengths. A pen of width 2
        // with the pattern 4, 2 gives "[8 4 ] 0". A width close to 0 counts as 1 here, and the
        // lower bound keeps each length above zero after rounding.
        if (k.style() != Qt::SolidLine) {
            const double w = k.widthF() < 0.001 ? 1 : k.widthF();
            c.kesik = "[";
            for (const double d : k.dashPattern())
                sayi(c.kesik, std::max(d * w, 0.0001));
            c.kesik += "] ";
            sayi(c.kesik, k.dashOffset() * w);
            c.kesik.chop(1);
        }
        renk(k.color(), true);
        if (c.kalinlik != cizgi.kalinlik) {
            sayi(icerik, c.kalinlik);
            icerik += "w\n";
        }
        if (c.uc != cizgi.uc) {
            tamsayi(icerik, c.uc);
            icerik += " J\n";
        }
        if (c.birlesim != cizgi.birlesim) {
            tamsayi(icerik, c.birlesim);
            icerik += " j\n";
        }
        if (c.birlesim == 0 && c.gonye != cizgi.gonye) {
            sayi(icerik, c.gonye);
            icerik += "M\n";
        } else {
            // If no limit was written, the old one is still in force in the file. Taking it over
            // keeps cizgi equal to what a reader has, also for joins where the limit plays no
            // part.
            c.gonye = cizgi.gonye;
        }
        if (c.kesik != cizgi.kesik) {
            icerik += c.kesik;
            icerik += " d\n";
        }
        cizgi = c;
    }

    // The step's world transform: a translation goes into the coordinates, anything else into a
    // matrix of its own around the step (true: the caller closes it with Q).
    struct Konum {
        QTransform esas; // what the coordinates still need
        double dx = 0, dy = 0;
        bool kapat = false;
    };
    Konum konum(const QTransform &t, bool noktalarDonusur)
    {
        if (t.type() >= QTransform::TxProject)
            desteksiz("perspektif dönüşüm");
        Konum k;
        // The points are mapped here and no matrix is written, because a matrix would scale the
        // line width too.
        if (noktalarDonusur) {
            k.esas = t;
            return k;
        }
        if (t.type() <= QTransform::TxTranslate) {
            k.dx = t.dx();
            k.dy = t.dy();
            return k;
        }
        // Colour, alpha and pen have to be set before this point. Q brings back the state saved by
        // q, so anything set in between would be lost in the file while the members still took it
        // as current.
        icerik += "q ";
        for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
            sayi(icerik, v);
        icerik += "cm\n";
        k.kapat = true;
        return k;
    }
    void nokta(const Konum &k, QPointF p)
    {
        // Only one of the two parts has an effect for a given Konum: either the points are mapped,
        // or they are shifted by dx and dy.
        if (k.esas.type() != QTransform::TxNone)
            p = k.esas.map(p);
        sayi(icerik, p.x() + k.dx);
        sayi(icerik, p.y() + k.dy);
    }

    // ---- steps ----

    // Rectangles, lines and paths: filled with the brush, stroked with the pen.
    void sekil(const Adim &a)
    {
        const Durum &d = a.durum;
        const bool cizer = kalemVar(d);
        // A line encloses no area, so its brush is ignored. With neither stroke nor fill the step
        // writes nothing, not even a colour.
        const bool doldurur = a.tur != Adim::Tur::cizgi && dolguVar(d.firca);
        if (!cizer && !doldurur)
            return;
        if (doldurur)
            renk(d.firca.color(), false);
        // Qt's engine sets a constant alpha only for a translucent brush or painter opacity.
        const bool opak = (!doldurur || d.firca.isOpaque()) && d.saydamlik == 1.0;
        saydamlikKoy(opak ? std::pair(255, 255)
                          : std::pair(alfa(d.firca.color(), d.saydamlik), alfa(d.kalem.color(), d.saydamlik)));
        if (cizer)
            kalemKoy(d.kalem);
        // A cosmetic pen keeps its width whatever the transform: the points are mapped instead.
        const Konum k = konum(d.donusum, cizer && d.kalem.isCosmetic());
        // True for the nonzero winding rule. Only a path can ask for the even-odd rule, which the
        // operators with a star stand for.
        const bool tekKural = a.tur != Adim::Tur::yol || a.yol.fillRule() == Qt::WindingFill;
        switch (a.tur) {
        case Adim::Tur::dortgen:
            // The operator "re" can only describe a rectangle along the axes. When the points are
            // mapped themselves it may come out turned or skewed, so it is written as a path.
            if (k.esas.type() == QTransform::TxNone) {
                nokta(k, a.dortgen.topLeft());
                sayi(icerik, a.dortgen.width());
                sayi(icerik, a.dortgen.height());
                icerik += "re\n";
            } else {
                QPainterPath yol;
                yol.addRect(a.dortgen);
                yolYaz(k, yol);
            }
            break;
        case Adim::Tur::cizgi: {
            QPainterPath yol(a.cizgi.p1());
            yol.lineTo(a.cizgi.p2());
            yolYaz(k, yol);
            break;
        }
        default:
            yolYaz(k, a.yol);
            break;
        }
        icerik += cizer ? (doldurur ? (tekKural ? "B\n" : "B*\n") : "S\n") : (tekKural ? "f\n" : "f*\n");
        if (k.kapat)
            icerik += "Q\n";
    }

    // A subpath is closed where it ends on its start, as Qt's engine closes it.
    void yolYaz(const Konum &k, const QPainterPath &yol)
    {
        int bas = -1;
        // Called with the last element of the subpath that just ended: at each new start and once
        // after the loop. bas is tested first, so index -1 is not looked up at the first element
        // or for an empty path. The comparison is exact.
        const auto kapaliysa = [&](int son) {
            if (bas >= 0 && yol.elementAt(bas).x == yol.elementAt(son).x && yol.elementAt(bas).y == yol.elementAt(son).y)
                icerik += "h\n";
        };
        for (int i = 0; i < yol.elementCount(); ++i) {
            const QPainterPath::Element &e = yol.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                kapaliysa(i - 1);
                nokta(k, e);
                icerik += "m\n";
                bas = i;
                break;
            case QPainterPath::LineToElement:
                nokta(k, e);
                icerik += "l\n";
                break;
            case QPainterPath::CurveToElement:
                // A curve takes three elements: the first control point here, then the second one
                // and the end point as data elements. The loop skips these two, so a data element
                // that it meets by itself has no curve before it.
                if (i + 2 >= yol.elementCount())
                    desteksiz("bozuk yol");
                nokta(k, e);
                nokta(k, yol.elementAt(i + 1));
                nokta(k, yol.elementAt(i + 2));
                icerik += "c\n";
                i += 2;
                break;
            case QPainterPath::CurveToDataElement:
                desteksiz("bozuk yol");
            }
        }
        kapaliysa(yol.elementCount() - 1);
    }

    void resim(const Adim &a)
    {
        const QRectF &r = a.dortgen, &sr = a.kaynak;
        if (sr.isEmpty() || r.isEmpty() || a.resim.isNull())
            return;
        const int n = resimNesnesi(a.resim, sr.toRect());
        // Maps pixels of the source part onto the target rectangle, then applies the step's
        // transform. A part of 200 by 100 shown at 400 by 50 is scaled by 2 and 0.5.
        const QTransform m = QTransform(r.width() / sr.width(), 0, 0, r.height() / sr.height(), r.x(), r.y())
                             * a.durum.donusum;
        if (m.type() >= QTransform::TxProject)
            desteksiz("perspektif dönüşüm");
        icerik += "q\n";
        const int opak = qRound(255 * a.durum.saydamlik);
        // Set between q and Q, so it ends with the picture. That is why the member saydamlik is
        // left alone here instead of going through saydamlikKoy().
        if (saydamlik != std::pair(opak, opak)) {
            icerik += saydamlikAdi({opak, opak});
            icerik += " gs\n";
        }
        for (const double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
            qtSayisi(icerik, v);
        icerik += "cm\n";
        // PDF draws a picture into a unit square with y pointing up. This second matrix stretches
        // the square to the pixel size and flips it; 200 by 100 pixels give "200 0 0 -100 0 100
        // cm".
        const QSize boy = sr.toRect() != a.resim.rect() ? sr.toRect().size() : a.resim.size();
        tamsayi(icerik, boy.width());
        icerik += " 0 0 ";
        tamsayi(icerik, -boy.height());
        icerik += " 0 ";
        tamsayi(icerik, boy.height());
        icerik += " cm /I";
        tamsayi(icerik, n);
        icerik += " Do\nQ\n";
        sayfaResimleri.emplace(n, n);
    }

    // A picture as Qt's engine writes it, so that a document with scans and photos costs what it did:
    // JPEG at Qt's quality, its alpha beside it as a soft mask, or as a stencil where every pixel is
    // either clear or opaque. Once for all the pages that show it.
    int resimNesnesi(const QImage &kaynak, QRect parca)
    {
        // The part is in the key as well, so two different crops of one picture become two
        // objects, while the same crop on many pages is stored once.
        const auto anahtar = std::make_tuple(kaynak.cacheKey(), parca.x(), parca.y(), parca.width(), parca.height());
        if (const auto it = resimler.find(anahtar); it != resimler.end())
            return it->second;
        QImage img = parca != kaynak.rect() ? kaynak.copy(parca) : kaynak;
        if (img.isNull())
            desteksiz("resim");
        // Qt's engine paints a black and white bitmap as a stencil in the brush.
        if (img.depth() == 1 && img.colorTable() == QList<QRgb>{0xFF000000, 0xFFFFFFFF})
            desteksiz("siyah-beyaz bit eşlem");
        // The samples Qt's engine encodes: the JPEG of the same image is then the same bytes.
        if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
            img.convertTo(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        QByteArray ek = " /Type /XObject /Subtype /Image /Width ";
        tamsayi(ek, w);
        ek += " /Height ";
        tamsayi(ek, h);
        const QByteArray boyut = ek;
        ek += " /BitsPerComponent 8 /ColorSpace /DeviceRGB";

        if (img.format() == QImage::Format_ARGB32) {
            QByteArray alfa(qsizetype(w) * h, Qt::Uninitialized);
            // Three outcomes follow from one pass over the alpha values. All 255 needs no mask;
            // only 0 and 255 gives one bit per pixel; anything in between needs the full 8 bits.
            bool yarim = false, saydam = false;
            char *a = alfa.data();
            for (int y = 0; y < h; ++y) {
                const QRgb *s = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    const int d = qAlpha(s[x]);
                    *a++ = char(d);
                    saydam = saydam || d != 255;
                    yarim = yarim || (d != 0 && d != 255);
                }
            }
            // The mask is numbered and written completely before the picture's own object starts,
            // since the two cannot be nested in the output.
            const int mn = saydam ? nesneAyir() : 0;
            if (yarim) {
                akis(mn, alfa, boyut + " /BitsPerComponent 8 /ColorSpace /DeviceGray");
                ek += " /SMask ";
            } else if (saydam) {
                // Rows are padded to whole bytes, with the highest bit at the left. A width of 10
                // takes 2 bytes a row, and pixel 9 is bit 0x40 of the second byte.
                const qsizetype satir = (w + 7) / 8;
                QByteArray bitler(satir * h, '\0');
                const uchar *d = reinterpret_cast<const uchar *>(alfa.constData());
                uchar *b = reinterpret_cast<uchar *>(bitler.data());
                for (int y = 0; y < h; ++y, b += satir)
                    for (int x = 0; x < w; ++x)
                        if (*d++)
                            b[x >> 3] |= uchar(0x80 >> (x & 7));
                // Bits are set where the picture is opaque. A mask normally paints where its
                // samples are 0, so the Decode array turns the meaning round.
                akis(mn, bitler, boyut + " /ImageMask true /BitsPerComponent 1 /Decode [1 0]");
                ek += " /Mask ";
            }
            if (saydam) {
                tamsayi(ek, mn);
                ek += " 0 R";
            }
        }

        const int n = nesneAyir();
        static const bool jpegVar = QImageWriter::supportedImageFormats().contains("jpeg");
        QByteArray jpeg;
        if (jpegVar) {
            QBuffer b(&jpeg);
            QImageWriter yazan(&b, "jpeg");
            yazan.setQuality(94);
            // A failed write may leave part of a file behind; clearing it leads to the
            // uncompressed samples below.
            if (!yazan.write(img))
                jpeg.clear();
        }
        if (!jpeg.isEmpty()) {
            hamAkis(n, jpeg, ek + " /Filter /DCTDecode");
        } else {
            // Without a JPEG encoder Qt's engine writes the samples themselves.
            QByteArray veri(qsizetype(w) * h * 3, Qt::Uninitialized);
            char *v = veri.data();
            for (int y = 0; y < h; ++y) {
                const QRgb *s = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    *v++ = char(qRed(s[x]));
                    *v++ = char(qGreen(s[x]));
                    *v++ = char(qBlue(s[x]));
                }
            }
            akis(n, veri, ek);
        }
        resimler.emplace(anahtar, n);
        return n;
    }

    YaziTipi &yaziTipi(const Yuz &y)
    {
        // One entry per face and size. The checks further down run only at its first use, and a
        // face that fails them raises the exception each time, because nothing has been stored
        // yet.
        auto it = tipler.find(y.get());
        if (it != tipler.end())
            return it->second.second;
        const QRawFont &f = yuzler.ac(y);
        const QByteArray head = f.fontTable("head"), os2 = f.fontTable("OS/2"), post = f.fontTable("post");
        // A font with another kind of outline lacks glyf and loca. The sizes asked for cover the
        // fields read later, such as the glyph count at offset 4 of maxp.
        if (head.size() < 54 || f.fontTable("glyf").isEmpty() || f.fontTable("loca").isEmpty()
            || f.fontTable("hmtx").isEmpty() || f.fontTable("hhea").isEmpty() || f.fontTable("maxp").size() < 6)
            desteksiz("TrueType ana hatlı olmayan yazı yüzü");
        // The embedding rights from the OS/2 table: value 2 in the low bits forbids embedding,
        // 0x0200 allows bitmaps only. A font without that table reads as 0 and passes.
        const quint16 fsType = u16(os2, 8);
        if ((fsType & 0x000F) == 2 || (fsType & 0x0200))
            desteksiz("gömülmesine izin verilmeyen yazı yüzü");
        // Bold or slant the face has not of its own, which Qt's engine draws made up.
        const quint16 macStyle = u16(head, 44), secim = u16(os2, 62);
        // Fonts do not fill in all these fields alike, so one sign from any of the tables is
        // enough. Only when a bold or slanted face was asked for and none of them confirms it is
        // the look taken as made up.
        const bool kalin = (macStyle & 1) || (secim & 0x20) || u16(os2, 4) >= 600;
        const bool egik = (macStyle & 2) || (secim & 0x201) || u32(post, 4) != 0;
        if ((f.weight() >= QFont::DemiBold && !kalin) || (f.style() != QFont::StyleNormal && !egik))
            desteksiz("kalınlığı ya da eğikliği yapay yazı yüzü");

        // The head table is part of the key, so two files that share family and style names but
        // differ in that table stay apart.
        auto anahtar = std::make_tuple(y->aile, y->stil, head);
        auto dit = dosyalar.find(anahtar);
        if (dit == dosyalar.end()) {
            YuzDosyasi yd;
            yd.yuz = f;
            yd.ad = psAdi(f.fontTable("name"), y->aile + u'-' + y->stil);
            yd.kullanilan.assign(u16(f.fontTable("maxp"), 4), 0);
            yd.tanim = nesneAyir();
            yd.dosya = nesneAyir();
            yd.unicode = nesneAyir();
            dit = dosyalar.emplace(std::move(anahtar), std::move(yd)).first;
            dosyaSirasi.push_back(&dit->second);
        }
        YaziTipi t;
        t.dosya = &dit->second;
        t.boy = f.pixelSize();
        t.nesne = nesneAyir();
        t.cid = nesneAyir();
        t.ad = t.nesne;
        // As long as kullanilan, so the one range check in genislikler() covers both arrays.
        t.genislik.assign(t.dosya->kullanilan.size(), std::nan(""));
        auto &yer = tipler.emplace(y.get(), std::make_pair(y, std::move(t))).first->second.second;
        tipSirasi.push_back(&yer);
        return yer;
    }

    // The widths of glyphs not drawn at this size before, as the layout advanced them.
    void genislikler(YaziTipi &t, const QList<quint32> &glifler, const QRawFont &f)
    {
        QList<quint32> yeni;
        // All glyphs of the step are checked here, which lets yazi() index the widths without a
        // test. It has to be called before the text is written, as an unknown width is NaN and
        // would spoil the running position.
        for (const quint32 g : glifler) {
            if (g >= t.genislik.size())
                desteksiz("yazı yüzünde olmayan glif");
            if (std::isnan(t.genislik[g]) && !yeni.contains(g))
                yeni.append(g);
        }
        if (yeni.isEmpty())
            return;
        const QList<QPointF> ilerleme = f.advancesForGlyphIndexes(yeni, QRawFont::UseDesignMetrics);
        for (qsizetype i = 0; i < yeni.size(); ++i) {
            // An advance of 5.5 at size 10 becomes 550. It is rounded to the decimals it will have
            // in the file, so yazi() counts with the very width a reader gets.
            const double w = i < ilerleme.size() && t.boy > 0 ? ilerleme[i].x() / t.boy * 1000 : 0;
            t.genislik[yeni[i]] = yuvarla(w, 6);
            t.dosya->kullanilan[yeni[i]] = 1;
        }
    }

    // One text object: the glyphs in TJ arrays, moved only where a glyph is not where the
    // previous one's advance puts it; a new baseline takes a new text matrix. Positions are cut
    // to 64ths of a device unit first, as Qt hands glyphs to its engine.
    void yazi(const Adim &a)
    {
        const Durum &d = a.durum;
        if (d.kalem.style() == Qt::NoPen || a.glifler.isEmpty())
            return;
        const QBrush firca = d.kalem.brush();
        if (firca.style() != Qt::SolidPattern)
            desteksiz("düz renk olmayan yazı rengi");
        YaziTipi &t = yaziTipi(a.yuz);
        genislikler(t, a.glifler, yuzler.ac(a.yuz));
        renk(firca.color(), false);
        const bool opak = firca.isOpaque() && d.saydamlik == 1.0;
        saydamlikKoy(opak ? std::pair(255, 255)
                          : std::pair(alfa(firca.color(), d.saydamlik), alfa(d.kalem.color(), d.saydamlik)));
        const Konum k = konum(d.donusum, false);
        sayfaYazilari.emplace(t.ad, t.nesne);

        icerik += "BT /F";
        tamsayi(icerik, t.ad);
        icerik += ' ';
        sayi(icerik, t.boy);
        icerik += "Tf\n";
        // The length of one thousandth of the font size, the unit for both widths and TJ moves.
        const double birim = t.boy / 1000;
        bool acik = false;
        double satirY = 0, x = 0; // the baseline, and where the next glyph goes without a move
        const qsizetype n = std::min(a.glifler.size(), a.yerler.size());
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &p = a.yerler[i];
            // Cut towards zero, not rounded: 10.02 * 64 is 641.28, which leaves 641 / 64 =
            // 10.015625. The translation is added afterwards and not cut.
            const double gx = std::trunc(p.x() * 64) / 64 + k.dx, gy = std::trunc(p.y() * 64) / 64 + k.dy;
            if (!acik || gy != satirY) {
                if (acik)
                    icerik += "> ] TJ\n";
                // The page's matrix turns y downwards, which would also turn the letters over; the
                // -1 sets them upright again.
                icerik += "1 0 0 -1 ";
                sayi(icerik, gx);
                sayi(icerik, gy);
                icerik += "Tm [<";
                acik = true;
                satirY = gy;
                // Starts from the number as written, since that is where a reader puts the glyph.
                x = yuvarla(gx, 6);
            } else if (std::abs(gx - x) > kaymaPayi) {
                // Numbers in a TJ array move against the writing direction. At size 10, with x at
                // 100 and the glyph wanted at 103, the number is -300, which moves it 3 to the
                // right. Subtracting the rounded number, not the exact one, lets the next
                // comparison see what rounding left over, so errors do not add up.
                const double kay = yuvarla((x - gx) / birim, 3);
                icerik += "> ";
                sayi(icerik, kay);
                icerik += '<';
                x -= kay * birim;
            }
            const quint32 g = a.glifler[i];
            onaltilik4(icerik, g);
            x += t.genislik[g] * birim;
        }
        icerik += "> ] TJ\nET\n";
        if (k.kapat)
            icerik += "Q\n";
    }

    void ciz(const Sayfa &s)
    {
        // A new page starts with the default graphics state, and its resource list names only what
        // it uses. Remembered values from the page before would suppress operators this page
        // needs.
        icerik.s.clear();
        sayfaYazilari.clear();
        sayfaSaydamliklari.clear();
        sayfaResimleri.clear();
        dolgu.reset();
        cizgiRengi.reset();
        saydamlik = {255, 255};
        cizgi = {};
        // Device units, y down, onto points; measured from the page's height in whole points as
        // Qt's engine does, so the pages stand where they stood.
        icerik += "0.1 0 0 -0.1 0 ";
        tamsayi(icerik, qRound(yukseklik));
        icerik += " cm\n";
        for (const Adim &a : s.adimlar) {
            switch (a.tur) {
            case Adim::Tur::dortgen:
            case Adim::Tur::cizgi:
            case Adim::Tur::yol: sekil(a); break;
            case Adim::Tur::resim: resim(a); break;
            case Adim::Tur::yazi: yazi(a); break;
            // These steps put nothing on the page.
            case Adim::Tur::yaziYeri: break;
            }
        }
        const int icerikNesnesi = nesneAyir();
        akis(icerikNesnesi, QByteArrayView(icerik.s.data(), qsizetype(icerik.s.size())));

        const int sayfa = nesneAyir();
        sayfalar.push_back(sayfa);
        nesneBasla(sayfa);
        cikti += "<< /Type /Page /Parent ";
        tamsayi(cikti, sayfaKoku);
        cikti += " 0 R /MediaBox [0 0 ";
        cikti += genislik > yukseklik ? "841.8898 595.2756" : "595.2756 841.8898";
        cikti += "] /Contents ";
        tamsayi(cikti, icerikNesnesi);
        cikti += " 0 R /Resources <<";
        // Categories the page does not use are left out. The font objects named here are only
        // written in bitir(), which the reserved numbers make possible.
        const auto kaynaklar = [this](const char *tur, const char *onek, const std::map<int, int> &m) {
            if (m.empty())
                return;
            cikti += tur;
            cikti += " <<";
            for (const auto &[ad, nesne] : m) {
                cikti += onek;
                tamsayi(cikti, ad);
                cikti += ' ';
                tamsayi(cikti, nesne);
                cikti += " 0 R";
            }
            cikti += " >>";
        };
        kaynaklar(" /Font", " /F", sayfaYazilari);
        kaynaklar(" /ExtGState", " /G", sayfaSaydamliklari);
        kaynaklar(" /XObject", " /I", sayfaResimleri);
        cikti += " >> >>\nendobj\n";
    }

    void yazilariYaz()
    {
        for (YuzDosyasi *yd : dosyaSirasi) {
            // Glyph 0 is always included, as the shape for missing characters.
            std::vector<quint32> glifler{0};
            for (size_t g = 1; g < yd->kullanilan.size(); ++g)
                if (yd->kullanilan[g])
                    glifler.push_back(quint32(g));
            // A subset tag from the glyphs it holds, the same for the same document.
            quint32 h = 2166136261u;
            for (const char c : yd->ad)
                h = (h ^ uchar(c)) * 16777619u;
            for (const quint32 g : glifler)
                h = (h ^ g) * 16777619u;
            // Six capital letters taken from the hash as digits to base 26, least significant
            // first. The font's name and its glyphs both go into the hash, so different subsets of
            // one font will normally differ in their tags.
            QByteArray etiket;
            for (int i = 0; i < 6; ++i, h /= 26)
                etiket += char('A' + h % 26);
            // Changes the stored name, so this function may run only once. The loop over the sizes
            // below reads the name with its tag and has to come after this one.
            yd->ad = etiket + '+' + yd->ad;

            const QByteArray alt = altKume(yd->yuz, glifler);
            // The length before compression, which embedded TrueType files must state besides the
            // stream's own length.
            QByteArray uzunluk = " /Length1 ";
            tamsayi(uzunluk, alt.size());
            akis(yd->dosya, alt, uzunluk);

            const QByteArray head = yd->yuz.fontTable("head"), hhea = yd->yuz.fontTable("hhea"),
                             os2 = yd->yuz.fontTable("OS/2"), post = yd->yuz.fontTable("post");
            // Turns font units into thousandths of the size. With 2048 units to the em, an
            // ascender of 1854 becomes about 905.27.
            const double em = u16(head, 18) > 0 ? 1000.0 / u16(head, 18) : 1;
            // A signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
            const double egim = qint32(u32(post, 4)) / 65536.0;
            const double ust = s16(hhea, 4) * em, alt_ = s16(hhea, 6) * em;
            // The capital height exists only from version 2 of the OS/2 table on; otherwise the
            // ascender stands in for it.
            const double bas = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) * em : ust;
            const double agirlik = os2.size() >= 6 ? u16(os2, 4) : 400;
            nesneBasla(yd->tanim);
            cikti += "<< /Type /FontDescriptor /FontName /";
            cikti += yd->ad;
            cikti += " /Flags ";
            // 4 marks a font with its own character set, 1 a fixed pitch, 64 a slant. A slanted
            // font of fixed pitch thus has 69.
            tamsayi(cikti, 4 | (u32(post, 12) ? 1 : 0) | (egim != 0 ? 64 : 0));
            cikti += " /FontBBox [";
            for (const int i : {36, 38, 40, 42})
                sayi(cikti, s16(head, i) * em, 3);
            cikti += "] /ItalicAngle ";
            sayi(cikti, egim, 3);
            cikti += "/Ascent ";
            sayi(cikti, ust, 3);
            cikti += "/Descent ";
            sayi(cikti, alt_, 3);
            cikti += "/CapHeight ";
            sayi(cikti, bas, 3);
            cikti += "/StemV ";
            // TrueType has no stem width, so it is estimated from the weight: 400 gives about 43,
            // 700 about 125.
            sayi(cikti, 10 + 220 * std::pow((agirlik - 50) / 900, 2), 0);
            cikti += "/FontFile2 ";
            tamsayi(cikti, yd->dosya);
            cikti += " 0 R >>\nendobj\n";

            const auto ters = tersHarita(yd->yuz.fontTable("cmap"));
            QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                              "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
            std::vector<std::pair<quint32, char32_t>> eslesmeler;
            // Glyphs no character leads to, such as many ligatures, are left out and so have no
            // text of their own when copied.
            for (const quint32 g : glifler)
                if (const auto it = ters.find(g); it != ters.end())
                    eslesmeler.emplace_back(g, it->second);
            // One block may hold at most 100 entries, so 250 mappings are written as blocks of
            // 100, 100 and 50.
            for (size_t i = 0; i < eslesmeler.size(); i += 100) {
                const size_t son = std::min(eslesmeler.size(), i + 100);
                tamsayi(cmap, qint64(son - i));
                cmap += " beginbfchar\n";
                for (size_t j = i; j < son; ++j) {
                    cmap += '<';
                    onaltilik4(cmap, eslesmeler[j].first);
                    cmap += "> <";
                    const char32_t c = eslesmeler[j].second;
                    // Characters above U+FFFF are written as a surrogate pair: U+1F600 becomes
                    // D83D DE00.
                    if (c > 0xFFFF) {
                        onaltilik4(cmap, 0xD800 + ((c - 0x10000) >> 10));
                        onaltilik4(cmap, 0xDC00 + ((c - 0x10000) & 0x3FF));
                    } else {
                        onaltilik4(cmap, c);
                    }
                    cmap += ">\n";
                }
                cmap += "endbfchar\n";
            }
            cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            akis(yd->unicode, cmap);
        }
        for (YaziTipi *t : tipSirasi) {
            nesneBasla(t->cid);
            cikti += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /";
            cikti += t->dosya->ad;
            cikti += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
            tamsayi(cikti, t->dosya->tanim);
            cikti += " 0 R /CIDToGIDMap /Identity /W [";
            // Neighbouring glyphs with known widths share one array. If 3, 4, 5 and 9 are known,
            // the list has one entry starting at 3 with three widths and one starting at 9 with a
            // single width. Gaps are skipped, as the content does not use those glyphs at this
            // size.
            for (size_t g = 0; g < t->genislik.size();) {
                if (std::isnan(t->genislik[g])) {
                    ++g;
                    continue;
                }
                tamsayi(cikti, qint64(g));
                cikti += " [";
                for (; g < t->genislik.size() && !std::isnan(t->genislik[g]); ++g)
                    sayi(cikti, t->genislik[g]);
                cikti += "] ";
            }
            cikti += "] >>\nendobj\n";
            nesneBasla(t->nesne);
            // The content's two-byte codes pass through unchanged, first as character ids and then
            // as glyph numbers, so what yazi() wrote is the glyph id itself.
            cikti += "<< /Type /Font /Subtype /Type0 /BaseFont /";
            cikti += t->dosya->ad;
            cikti += " /Encoding /Identity-H /DescendantFonts [";
            tamsayi(cikti, t->cid);
            cikti += " 0 R] /ToUnicode ";
            tamsayi(cikti, t->dosya->unicode);
            cikti += " 0 R >>\nendobj\n";
        }
    }

    QByteArray bitir()
    {
        // A document without pages gets one blank page. It has to be drawn before the fonts are
        // written, like any other page.
        if (sayfalar.empty())
            ciz(Sayfa{});
        yazilariYaz();
        nesneBasla(sayfaKoku);
        cikti += "<< /Type /Pages /Count ";
        tamsayi(cikti, qint64(sayfalar.size()));
        cikti += " /Kids [";
        for (const int s : sayfalar) {
            tamsayi(cikti, s);
            cikti += " 0 R ";
        }
        cikti += "] >>\nendobj\n";
        nesneBasla(katalog);
        cikti += "<< /Type /Catalog /Pages ";
        tamsayi(cikti, sayfaKoku);
        cikti += " 0 R >>\nendobj\n";

        const QDateTime simdi = QDateTime::currentDateTime();
        // The offset from UTC in minutes, with the sign written separately: 180 gives +03'00',
        // -210 gives -03'30'.
        const int fark = simdi.offsetFromUtc() / 60;
        QByteArray tarih = simdi.toString(u"yyyyMMddHHmmss"_s).toLatin1();
        tarih += fark < 0 ? '-' : '+';
        tarih += QByteArray::number(std::abs(fark) / 60).rightJustified(2, '0') + '\''
                 + QByteArray::number(std::abs(fark) % 60).rightJustified(2, '0') + '\'';
        nesneBasla(bilgi);
        cikti += "<< /Title " + metinDizgisi(baslik) + " /Creator (Kovnel) /Producer (Kovnel) /CreationDate (D:"
                 + tarih + ") >>\nendobj\n";

        // Taken before the table's first byte, because startxref has to point exactly there.
        const qint64 xref = cikti.size();
        cikti += "xref\n0 ";
        tamsayi(cikti, qint64(yerler.size()));
        // Each entry must be exactly 20 bytes long, which is why a space stands before the line
        // break.
        cikti += "\n0000000000 65535 f \n";
        for (size_t i = 1; i < yerler.size(); ++i) {
            // A number that was reserved but never written would leave a reference to nothing, so
            // the file is given up instead.
            if (yerler[i] < 0)
                throw UdfPdfError(u"PDF yazılamadı."_s);
            cikti += QByteArray::number(yerler[i]).rightJustified(10, '0') + " 00000 n \n";
        }
        cikti += "trailer\n<< /Size ";
        tamsayi(cikti, qint64(yerler.size()));
        cikti += " /Root ";
        tamsayi(cikti, katalog);
        cikti += " 0 R /Info ";
        tamsayi(cikti, bilgi);
        cikti += " 0 R >>\nstartxref\n";
        tamsayi(cikti, xref);
        cikti += "\n%%EOF\n";
        // A member is not moved by a plain return. The move avoids copying the whole file and
        // leaves the writer without its output.
        return std::move(cikti);
    }
};

PdfYazici::PdfYazici(QPaintDevice &olcu, bool yatay, const QString &baslik)
    : d(std::make_unique<Ic>(olcu, yatay, baslik))
{
}

// Defined here because the unique_ptr can only delete Ic where that type is complete.
PdfYazici::~PdfYazici() = default;

void PdfYazici::ciz(const Sayfa &s) { d->ciz(s); }

QByteArray PdfYazici::bitir() { return d->bitir(); }

} // namespace kovnel::udfpdf

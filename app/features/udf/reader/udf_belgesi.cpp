#include "app/features/udf/reader/udf_belgesi.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const QString &bozukDosya()
{
    static const QString s = u"Bu dosya bir UDF belgesi değil ya da bozuk."_s;
    return s;
}

const QString &okunamadi()
{
    static const QString s = u"UDF belgesinin içeriği okunamadı."_s;
    return s;
}

[[noreturn]] void icerikOkunamadi() { throw UdfHatasi(okunamadi()); }

QString sinirMetni(qint64 sinir) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(sinir); }

// ---- reading conventions --------------------------------------------------------------------

// A 64-bit integer: optional sign, decimal digits or "0x" and hex digits, white space around
// ignored. Anything else, or a value outside 64 bits, is "no value".
std::optional<qint64> tamsayiOku(QStringView s)
{
    s = s.trimmed();
    qsizetype i = 0;
    bool eksi = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        eksi = s[i] == u'-';
        ++i;
    }
    int taban = 10;
    if (s.size() - i > 2 && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        taban = 16;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;
    const quint64 sinir = eksi ? quint64(std::numeric_limits<qint64>::max()) + 1
                               : quint64(std::numeric_limits<qint64>::max());
    quint64 deger = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int rakam;
        if (c >= u'0' && c <= u'9')
            rakam = c - u'0';
        else if (taban == 16 && c >= u'a' && c <= u'f')
            rakam = c - u'a' + 10;
        else if (taban == 16 && c >= u'A' && c <= u'F')
            rakam = c - u'A' + 10;
        else
            return std::nullopt;
        if (deger > (sinir - quint64(rakam)) / quint64(taban))
            return std::nullopt;
        deger = deger * quint64(taban) + quint64(rakam);
    }
    if (eksi)
        return deger == sinir ? std::numeric_limits<qint64>::min() : -qint64(deger);
    return qint64(deger);
}

// A decimal floating-point number. Infinities and NaN count as unreadable: no length, size or
// width of a document can use them.
std::optional<double> sayiOku(QStringView s)
{
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The file's colours are signed 32-bit ARGB values in which an alpha of 0 means opaque.
std::optional<quint32> argbOku(QStringView s)
{
    const auto v = tamsayiOku(s);
    if (!v)
        return std::nullopt;
    quint32 c = quint32(quint64(*v) & 0xFFFFFFFFu);
    if ((c >> 24) == 0)
        c = (c & 0xFFFFFFu) | 0xFF000000u;
    return c;
}

// ---- a compact element tree -----------------------------------------------------------------

// The whole element tree in a few flat arrays: an element costs a couple of dozen bytes, and
// only the attributes the parser asks for are kept, their values in one shared text. A file of
// millions of small elements then costs megabytes rather than gigabytes before it is refused.
class Tree {
public:
    struct Node {
        qint32 ilkCocuk = -1;
        qint32 sonCocuk = -1;
        qint32 sonraki = -1;
        quint32 ilkNitelik = 0;
        quint16 nitelikSayisi = 0;
        quint16 ad = 0;
    };
    struct Attribute {
        quint32 bas; // in degerler, which the content limit keeps far below 4 G
        quint32 uz;
        quint16 ad;
    };

    std::vector<Node> dugumler; // [0] is the document element
    std::vector<Attribute> nitelikler;
    QString degerler;
    std::vector<QString> adlar;  // interned element and attribute names, as written
    QString havuz;               // the text below the document element's first "content" child

    quint16 adKimligi(QStringView ad)
    {
        if (const std::optional<quint16> k = bul(ad))
            return *k;
        // More distinct names than any document uses: a generated file.
        if (adlar.size() >= 0xFFFF)
            icerikOkunamadi();
        const auto kimlik = quint16(adlar.size());
        adlar.push_back(ad.toString());
        m_adlar.insert(adlar.back(), kimlik);
        return kimlik;
    }

    // The id of a name the file uses, or none. A document uses a handful of names: looking
    // through the first ones costs less than a copy of the name to hash.
    std::optional<quint16> bul(QStringView ad) const
    {
        const size_t ilkler = std::min<size_t>(adlar.size(), 32);
        for (size_t i = 0; i < ilkler; ++i)
            if (adlar[i] == ad)
                return quint16(i);
        if (adlar.size() <= ilkler)
            return std::nullopt;
        const auto it = m_adlar.constFind(ad.toString());
        return it == m_adlar.constEnd() ? std::nullopt : std::optional<quint16>(*it);
    }

private:
    QHash<QString, quint16> m_adlar;
};

// A view of one element of the tree; cheap to copy, valid while the tree lives.
class Element {
public:
    Element(const Tree &agac, qint32 i) : m_agac(&agac), m_i(i) {}

    QStringView ad() const { return m_agac->adlar[dugum().ad]; }
    QStringView yerelAd() const
    {
        const QStringView a = ad();
        const qsizetype i = a.lastIndexOf(u':');
        return i < 0 ? a : a.mid(i + 1);
    }

    class Children {
    public:
        class Iterator {
        public:
            Iterator(const Tree *agac, qint32 i) : m_agac(agac), m_i(i) {}
            Element operator*() const { return Element(*m_agac, m_i); }
            Iterator &operator++()
            {
                m_i = m_agac->dugumler[size_t(m_i)].sonraki;
                return *this;
            }
            bool operator!=(const Iterator &o) const { return m_i != o.m_i; }

        private:
            const Tree *m_agac;
            qint32 m_i;
        };
        Children(const Tree *agac, qint32 ilk) : m_agac(agac), m_ilk(ilk) {}
        Iterator begin() const { return {m_agac, m_ilk}; }
        Iterator end() const { return {m_agac, -1}; }

    private:
        const Tree *m_agac;
        qint32 m_ilk;
    };
    Children cocuklar() const { return {m_agac, dugum().ilkCocuk}; }

    std::optional<Element> cocuk(QStringView ad_) const
    {
        const auto kimlik = m_agac->bul(ad_);
        if (!kimlik)
            return std::nullopt;
        for (const Element c : cocuklar())
            if (c.dugum().ad == *kimlik)
                return c;
        return std::nullopt;
    }

    std::optional<QStringView> nitelik(QStringView ad_) const
    {
        const Tree::Node &d = dugum();
        for (quint32 i = d.ilkNitelik; i < d.ilkNitelik + d.nitelikSayisi; ++i) {
            const Tree::Attribute &n = m_agac->nitelikler[i];
            if (m_agac->adlar[n.ad] == ad_)
                return QStringView(m_agac->degerler).mid(n.bas, n.uz);
        }
        return std::nullopt;
    }

    std::optional<qint64> tamsayi(QStringView ad_) const
    {
        const auto v = nitelik(ad_);
        return v ? tamsayiOku(*v) : std::nullopt;
    }

    std::optional<double> sayi(QStringView ad_) const
    {
        const auto v = nitelik(ad_);
        return v ? sayiOku(*v) : std::nullopt;
    }

    double sayi(QStringView ad_, double varsayilan) const { return sayi(ad_).value_or(varsayilan); }

    bool bayrak(QStringView ad_) const
    {
        const auto v = nitelik(ad_);
        return v && *v == u"true";
    }

private:
    const Tree::Node &dugum() const { return m_agac->dugumler[size_t(m_i)]; }

    const Tree *m_agac;
    qint32 m_i;
};

// The attributes the parser reads; the others are not kept. Sorted, for halving.
constexpr std::array<std::u16string_view, 39> okunanNitelikler{
    u"Alignment", u"BulletType", u"Bulleted", u"FirstLineIndent", u"LeftIndent", u"LineSpacing", u"ListId",
    u"ListLevel", u"NumberType", u"Numbered", u"RightIndent", u"SpaceAbove", u"SpaceBelow", u"background",
    u"bold", u"border", u"borderSpec", u"bottomMargin", u"colspan", u"columnCount", u"columnSpans", u"default",
    u"family", u"fillColor", u"foreground", u"height", u"imageData", u"italic", u"leftMargin", u"length",
    u"name", u"paperOrientation", u"resolver", u"rightMargin", u"size", u"startOffset", u"topMargin",
    u"underline", u"width"};
static_assert(std::ranges::is_sorted(okunanNitelikler));

bool okunanNitelik(QStringView ad)
{
    return std::ranges::binary_search(okunanNitelikler, std::u16string_view(ad.utf16(), size_t(ad.size())));
}

// The character data sections of content.xml, taken out before the XML reader sees the text.
// The reader copies such a section into its buffer a character at a time, and the editor keeps
// the whole text of a document in one: most of the time spent reading a long petition went there.
// Each section's content goes to the reader as a short marker (a private-use character and the
// section's number) and its text is decoded from the file's bytes directly.
struct Bolumler {
    QByteArray isaretli;                                   // the XML with a marker in each section
    std::vector<std::pair<qsizetype, qsizetype>> yerler;   // each section's content in the file
};

constexpr char16_t bolumIsareti = 0xE000;

// Sections are found only where the reader would see markup: comments, processing instructions
// and quoted attribute values are stepped over. A document type declaration (or anything unusual)
// leaves the text to the reader as it is; whether every marker came back as a section of its own,
// in order, is checked after reading, so a scan that misjudged the markup costs time, not text.
std::optional<Bolumler> bolumleriAyir(const QByteArray &xml)
{
    const char *const bas0 = xml.constData();
    const char *const son0 = bas0 + xml.size();
    const auto bul = [son0](const char *p, std::string_view aranan) -> const char * {
        const std::string_view kalan(p, size_t(son0 - p));
        const size_t i = kalan.find(aranan);
        return i == std::string_view::npos ? nullptr : p + i;
    };
    const auto basliyor = [son0](const char *p, std::string_view s) {
        return size_t(son0 - p) >= s.size() && std::string_view(p, s.size()) == s;
    };
    Bolumler b;
    const char *p = bas0, *kopyalanan = bas0;
    for (;;) {
        const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(son0 - p)));
        if (!lt)
            break;
        if (basliyor(lt, "<![CDATA[")) {
            const char *bas = lt + 9;
            const char *son = bul(bas, "]]>");
            // The editor writes one section; a file of countless small ones gains nothing here.
            if (!son || b.yerler.size() >= 1000)
                return std::nullopt;
            if (b.isaretli.isEmpty())
                b.isaretli.reserve(xml.size());
            b.isaretli.append(kopyalanan, bas - kopyalanan);
            b.isaretli += (QString(QChar(bolumIsareti)) + QString::number(b.yerler.size())).toUtf8();
            b.yerler.emplace_back(bas - bas0, son - bas);
            kopyalanan = son;
            p = son + 3;
        } else if (basliyor(lt, "<!--")) {
            const char *son = bul(lt + 4, "-->");
            if (!son)
                return std::nullopt;
            p = son + 3;
        } else if (basliyor(lt, "<?")) {
            const char *son = bul(lt + 2, "?>");
            if (!son)
                return std::nullopt;
            p = son + 2;
        } else if (basliyor(lt, "<!")) {
            return std::nullopt;
        } else {
            const char *j = lt + 1;
            for (; j < son0 && *j != '>'; ++j) {
                if (*j == '"' || *j == '\'') {
                    j = static_cast<const char *>(std::memchr(j + 1, *j, size_t(son0 - j - 1)));
                    if (!j)
                        return std::nullopt;
                } else if (*j == '<') {
                    return std::nullopt;
                }
            }
            if (j >= son0)
                return std::nullopt;
            p = j + 1;
        }
    }
    if (b.yerler.empty())
        return std::nullopt;
    b.isaretli.append(kopyalanan, son0 - kopyalanan);
    return b;
}

// A section's text, with the characters the reader refuses in a section refused alike. Its line
// ends are made "\n" with the rest of the pool's.
QString bolumMetni(QByteArrayView baytlar)
{
    for (qsizetype j = 0; j < baytlar.size(); ++j) {
        const auto c = uchar(baytlar[j]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            icerikOkunamadi();
        if (c == 0xEF && j + 2 < baytlar.size() && uchar(baytlar[j + 1]) == 0xBF && (uchar(baytlar[j + 2]) & 0xFE) == 0xBE)
            icerikOkunamadi();
    }
    return QString::fromUtf8(baytlar);
}

// Thrown when the reader did not see the markers as the scan placed them.
struct BolumlerUymadi {};

template<typename Metin>
std::unique_ptr<Tree> xmlOku(const Metin &metin, const QByteArray *bolumKaynagi = nullptr,
                             const std::vector<std::pair<qsizetype, qsizetype>> *bolumler = nullptr)
{
    auto agac = std::make_unique<Tree>();
    size_t siradakiBolum = 0;
    // Fed a megabyte at a time: given the whole text at once, the reader keeps a decoded copy of
    // all of it besides.
    QXmlStreamReader xml;
    constexpr qsizetype dilim = 1024 * 1024;
    qsizetype verilen = 0;
    const auto besle = [&] {
        xml.addData(metin.mid(verilen, dilim));
        verilen += dilim;
    };
    besle();
    // Prefixes are matched by name, never resolved: a file with an undeclared prefix still reads.
    xml.setNamespaceProcessing(false);
    std::vector<qint32> yigin;
    bool havuzBulundu = false;
    size_t havuzDerinligi = 0; // stack depth of the pool element while inside it, else 0
    for (;;) {
        const QXmlStreamReader::TokenType tur = xml.readNext();
        if (tur == QXmlStreamReader::Invalid && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
            && verilen < metin.size()) {
            besle();
            continue;
        }
        if (tur == QXmlStreamReader::Invalid || tur == QXmlStreamReader::EndDocument)
            break;
        switch (tur) {
        case QXmlStreamReader::StartElement: {
            if (yigin.size() >= size_t(udf_sinirlar::xmlDerinligi))
                icerikOkunamadi();
            if (agac->dugumler.size() >= size_t(udf_sinirlar::elemanSayisi))
                icerikOkunamadi();
            Tree::Node d;
            d.ad = agac->adKimligi(xml.qualifiedName());
            d.ilkNitelik = quint32(agac->nitelikler.size());
            const QXmlStreamAttributes nitelikler = xml.attributes();
            for (const QXmlStreamAttribute &n : nitelikler) {
                if (!okunanNitelik(n.qualifiedName()))
                    continue;
                const QStringView deger = n.value();
                agac->nitelikler.push_back(
                    {quint32(agac->degerler.size()), quint32(deger.size()), agac->adKimligi(n.qualifiedName())});
                agac->degerler += deger;
                ++d.nitelikSayisi;
            }
            const auto i = qint32(agac->dugumler.size());
            agac->dugumler.push_back(d);
            if (!yigin.empty()) {
                if (yigin.size() == 1 && !havuzBulundu && agac->adlar[d.ad] == u"content") {
                    havuzBulundu = true;
                    havuzDerinligi = 2;
                }
                Tree::Node &ebeveyn = agac->dugumler[size_t(yigin.back())];
                if (ebeveyn.sonCocuk < 0)
                    ebeveyn.ilkCocuk = i;
                else
                    agac->dugumler[size_t(ebeveyn.sonCocuk)].sonraki = i;
                ebeveyn.sonCocuk = i;
            }
            yigin.push_back(i);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (havuzDerinligi && yigin.size() == havuzDerinligi)
                havuzDerinligi = 0;
            if (!yigin.empty())
                yigin.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (bolumler && xml.isCDATA()) {
                const QStringView t = xml.text();
                if (siradakiBolum >= bolumler->size() || !t.startsWith(QChar(bolumIsareti))
                    || t.sliced(1) != QString::number(siradakiBolum))
                    throw BolumlerUymadi();
                const auto &[bas, uz] = (*bolumler)[siradakiBolum];
                QString bolum = bolumMetni(QByteArrayView(*bolumKaynagi).sliced(bas, uz));
                if (havuzDerinligi) {
                    if (agac->havuz.isEmpty())
                        agac->havuz = std::move(bolum);
                    else
                        agac->havuz += bolum;
                }
                ++siradakiBolum;
            } else if (havuzDerinligi) {
                agac->havuz += xml.text();
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError() || agac->dugumler.empty())
        icerikOkunamadi();
    if (bolumler && siradakiBolum != bolumler->size())
        throw BolumlerUymadi();
    return agac;
}

// ---- the parser --------------------------------------------------------------------------------

class Cozumleyici {
public:
    explicit Cozumleyici(const Tree &agac) : m_agac(agac) {}

    UdfBelgesi coz(Element elements)
    {
        havuzuKur(elements);
        varsayilanlar(elements);
        UdfBelgesi belge;
        belge.sayfa = m_sayfa;
        for (const Element c : elements.cocuklar()) {
            const QStringView ad = c.yerelAd();
            if (ad == u"header") {
                for (const Element b : c.cocuklar())
                    if (auto blok = this->blok(b, 0))
                        belge.ustBilgi.append(std::move(blok));
            } else if (ad == u"footer") {
                for (const Element b : c.cocuklar())
                    if (auto blok = this->blok(b, 0))
                        belge.altBilgi.append(std::move(blok));
            } else if (ad == u"page-break") {
                belge.govde.append(UdfSayfaSonu::ornek());
            } else if (auto blok = this->blok(c, 0)) {
                belge.govde.append(std::move(blok));
            }
        }
        return belge;
    }

private:
    // ---- pool ----
    void havuzuKur(Element elements)
    {
        QString t = m_agac.havuz;
        if (t.contains(u'\r')) {
            t.replace(u"\r\n"_s, u"\n"_s);
            t.replace(u'\r', u'\n');
        }
        // Read through a view: indexing the text itself would copy it, shared as it is with the tree.
        const QStringView v(t);
        qsizetype ciftler = 0;
        for (qsizetype i = 0; i + 1 < t.size(); ++i)
            if (v[i].isHighSurrogate() && v[i + 1].isLowSurrogate()) {
                ++ciftler;
                ++i;
            }
        if (ciftler > 0) {
            const long double birimler = t.size();
            const long double noktalar = t.size() - ciftler;
            const long double m = enBuyukUc(elements);
            if (std::fabs(m - noktalar) < std::fabs(m - birimler)) {
                m_noktalar.reserve(size_t(noktalar));
                for (qsizetype i = 0; i < t.size(); ++i) {
                    if (i + 1 < t.size() && v[i].isHighSurrogate() && v[i + 1].isLowSurrogate()) {
                        m_noktalar.push_back(QChar::surrogateToUcs4(v[i], v[i + 1]));
                        ++i;
                    } else {
                        m_noktalar.push_back(v[i].unicode());
                    }
                }
                m_noktaKipi = true;
                return;
            }
        }
        m_havuz = std::move(t);
    }

    // Largest startOffset + length below `e`, 0 when no element carries both as integers.
    static long double enBuyukUc(Element e)
    {
        long double m = 0;
        std::vector<Element> yigin{e};
        while (!yigin.empty()) {
            const Element x = yigin.back();
            yigin.pop_back();
            for (const Element c : x.cocuklar()) {
                const auto bas = c.tamsayi(u"startOffset");
                const auto uz = c.tamsayi(u"length");
                if (bas && uz)
                    m = std::max(m, (long double)*bas + (long double)*uz);
                yigin.push_back(c);
            }
        }
        return m;
    }

    qint64 havuzBoyu() const { return m_noktaKipi ? qint64(m_noktalar.size()) : qint64(m_havuz.size()); }

    // The pool text a run points to, or nothing when its offsets are unusable.
    std::optional<QString> kes(Element e) const
    {
        const auto bas = e.tamsayi(u"startOffset");
        const auto uz = e.tamsayi(u"length");
        const qint64 boy = havuzBoyu();
        if (!bas || !uz || *bas < 0 || *uz <= 0 || *bas >= boy)
            return std::nullopt;
        const qint64 son = *uz > boy - *bas ? boy : *bas + *uz;
        if (m_noktaKipi)
            return QString::fromUcs4(m_noktalar.data() + *bas, son - *bas);
        return m_havuz.mid(*bas, son - *bas);
    }

    // One shared text per family name: a document names a handful, on every run.
    QString aileAdi(QStringView ad)
    {
        for (const QString &a : m_aileler)
            if (a == ad)
                return a;
        if (m_aileler.size() < 64)
            m_aileler.push_back(ad.toString());
        return ad.toString();
    }

    void butce(qsizetype uzunluk)
    {
        m_metinKarakterleri += uzunluk;
        if (m_metinKarakterleri > udf_sinirlar::metinKarakterleri)
            icerikOkunamadi();
    }

    // ---- styles and page ----
    void varsayilanlar(Element elements)
    {
        const Element kok(m_agac, 0);
        const QString istenen = elements.nitelik(u"resolver").value_or(u"hvl-default").toString();
        if (const std::optional<Element> styles = kok.cocuk(u"styles")) {
            std::optional<Element> secilen;
            for (const QStringView ad : {QStringView(istenen), QStringView(u"default")}) {
                for (const Element s : styles->cocuklar())
                    if (s.ad() == u"style" && s.nitelik(u"name") == ad) {
                        secilen = s;
                        break;
                    }
                if (secilen)
                    break;
            }
            if (secilen) {
                m_boyut = secilen->sayi(u"size", 12);
                if (const auto f = secilen->nitelik(u"family"))
                    m_aile = f->toString();
            }
        }
        m_sayfa = UdfSayfa::varsayilan();
        if (const std::optional<Element> props = kok.cocuk(u"properties"))
            if (const std::optional<Element> pf = props->cocuk(u"pageFormat")) {
                m_sayfa.solKenar = pf->sayi(u"leftMargin", 42.52);
                m_sayfa.sagKenar = pf->sayi(u"rightMargin", 28.35);
                m_sayfa.ustKenar = pf->sayi(u"topMargin", 14.17);
                m_sayfa.altKenar = pf->sayi(u"bottomMargin", 14.17);
                m_sayfa.yatay = pf->nitelik(u"paperOrientation") == u"0";
            }
    }

    // ---- blocks ----
    UdfBlokPtr blok(Element e, int tabloDerinligi)
    {
        const QStringView ad = e.yerelAd();
        if (ad == u"paragraph")
            return paragraf(e);
        if (ad == u"table")
            return tablo(e, tabloDerinligi + 1);
        if (ad == u"page-break")
            return UdfSayfaSonu::ornek();
        return nullptr;
    }

    std::shared_ptr<UdfParagraf> paragraf(Element e)
    {
        auto p = std::make_shared<UdfParagraf>();
        const std::optional<double> pBoyut = e.sayi(u"size");
        std::optional<QString> pAile;
        if (const auto f = e.nitelik(u"family"))
            pAile = aileAdi(*f);

        qint64 karakter = 0;
        for (const Element c : e.cocuklar())
            if (auto parca = this->parca(c, pBoyut, pAile)) {
                if (++m_parcaSayisi > udf_sinirlar::parcaSayisi)
                    throw UdfHatasi(udfCokFazlaParcaMesaji());
                if (p->parcalar.size() >= udf_sinirlar::paragraftakiParca)
                    throw UdfHatasi(udfParagrafCokFazlaParcaMesaji());
                if (parca->tur() == UdfParca::Kind::metin) {
                    karakter += static_cast<const UdfMetin &>(*parca).metin.size();
                    if (karakter > udf_sinirlar::paragraftakiKarakter)
                        throw UdfHatasi(udfParagrafCokUzunMesaji());
                }
                p->parcalar.append(std::move(parca));
            }

        const auto hiza = e.nitelik(u"Alignment");
        p->hiza = hiza == u"1" ? UdfHiza::orta : hiza == u"2" ? UdfHiza::sag : hiza == u"3" ? UdfHiza::iki : UdfHiza::sol;
        p->solGirinti = e.sayi(u"LeftIndent", 0);
        p->sagGirinti = e.sayi(u"RightIndent", 0);
        p->ilkSatirGirintisi = e.sayi(u"FirstLineIndent", 0);
        p->satirAraligi = e.sayi(u"LineSpacing", 0);
        p->ustBosluk = e.sayi(u"SpaceAbove", 0);
        p->altBosluk = e.sayi(u"SpaceBelow", 0);
        p->isaret = isaret(e);
        if (p->isaret)
            butce(p->isaret->size());
        return p;
    }

    UdfParcaPtr parca(Element e, std::optional<double> pBoyut, const std::optional<QString> &pAile)
    {
        const QStringView ad = e.yerelAd();
        if (ad == u"content")
            return icerikParcasi(e, pBoyut, pAile);
        if (ad == u"space") {
            auto m = std::make_shared<UdfMetin>();
            m->metin = u" "_s;
            m->boyut = pBoyut;
            return m;
        }
        if (ad == u"tab")
            return UdfSekme::ornek();
        if (ad == u"image")
            return resim(e);
        if (ad == u"field") {
            const auto varsayilan = e.nitelik(u"default");
            if (varsayilan && !varsayilan->isEmpty()) {
                auto m = std::make_shared<UdfMetin>();
                m->metin = varsayilan->toString();
                m->boyut = pBoyut;
                butce(m->metin.size());
                return m;
            }
            // Form fields filled in by the editor keep their text in the pool, like content runs.
            return icerikParcasi(e, pBoyut, pAile);
        }
        return nullptr;
    }

    UdfParcaPtr icerikParcasi(Element e, std::optional<double> pBoyut, const std::optional<QString> &pAile)
    {
        std::optional<QString> kesit = kes(e);
        if (!kesit)
            return nullptr;
        QString t = std::move(*kesit);
        t.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return u == 0x200B || u == 0xFFFC || u == u'\r' || u == u'\n';
        });
        if (t.isEmpty())
            return nullptr;
        butce(t.size());
        auto m = std::make_shared<UdfMetin>();
        m->metin = std::move(t);
        m->kalin = e.bayrak(u"bold");
        m->italik = e.bayrak(u"italic");
        m->altiCizili = e.bayrak(u"underline");
        m->boyut = e.sayi(u"size");
        if (!m->boyut)
            m->boyut = pBoyut ? *pBoyut : m_boyut;
        if (const auto f = e.nitelik(u"family"))
            m->aile = aileAdi(*f);
        else if (pAile)
            m->aile = pAile;
        else
            m->aile = m_aile;
        if (const auto fg = e.nitelik(u"foreground"))
            if (const auto c = argbOku(*fg); c && (*c & 0xFFFFFFu) != 0)
                m->renk = c;
        if (const auto bg = e.nitelik(u"background"))
            m->zemin = dolguRengi(*bg);
        return m;
    }

    static std::optional<quint32> dolguRengi(QStringView s)
    {
        const auto c = argbOku(s);
        if (!c || (*c & 0xFFFFFFu) == 0xFFFFFFu)
            return std::nullopt;
        return c;
    }

    static UdfParcaPtr resim(Element e)
    {
        const auto veri = e.nitelik(u"imageData");
        if (!veri || veri->isEmpty())
            return nullptr;
        QByteArray ascii;
        ascii.reserve(veri->size());
        for (const QChar c : *veri) {
            if (c.isSpace())
                continue;
            if (c.unicode() > 0x7F)
                return nullptr; // not Base64
            ascii.append(char(c.unicode()));
        }
        auto sonuc = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
        if (!sonuc)
            return nullptr;
        auto r = std::make_shared<UdfResim>();
        r->veri = std::move(*sonuc);
        r->genislik = e.sayi(u"width", 100);
        r->yukseklik = e.sayi(u"height", 100);
        return r;
    }

    // ---- list markers ----
    std::optional<QString> isaret(Element e)
    {
        if (e.bayrak(u"Bulleted")) {
            const auto tur = e.nitelik(u"BulletType");
            if (tur == u"BULLET_TYPE_RECTANGLE")
                return u"■"_s;
            if (tur == u"BULLET_TYPE_ARROW")
                return u"➤"_s;
            if (tur == u"BULLET_TYPE_DIAMOND")
                return u"◆"_s;
            if (tur == u"BULLET_TYPE_DIAMOND_2")
                return u"◊"_s;
            if (tur == u"BULLET_TYPE_TRIANGLE")
                return u"▲"_s;
            if (tur == u"BULLET_TYPE_RECTANGLE_D")
                return u"□"_s;
            return u"•"_s;
        }
        if (!e.bayrak(u"Numbered"))
            return std::nullopt;

        const QString liste = e.nitelik(u"ListId").value_or(QStringView()).toString();
        const qint64 seviye = e.tamsayi(u"ListLevel").value_or(0);
        std::map<qint64, qint64> &seviyeler = m_sayaclar[liste];
        const qint64 n = ++seviyeler[seviye];
        // Deeper levels of the same list start again at 1.
        seviyeler.erase(seviyeler.upper_bound(seviye), seviyeler.end());

        const QString tur = e.nitelik(u"NumberType").value_or(u"NUMBER_TYPE_NUMBER_DOT").toString();
        QString yazi;
        if (tur.startsWith(u"NUMBER_TYPE_CHAR_SMALL"))
            yazi = harf(n);
        else if (tur.startsWith(u"NUMBER_TYPE_CHAR_BIG"))
            yazi = harf(n).toUpper();
        else if (tur.startsWith(u"NUMBER_TYPE_ROMAN_SMALL"))
            yazi = roma(n).toLower();
        else if (tur.startsWith(u"NUMBER_TYPE_ROMAN_BIG"))
            yazi = roma(n);
        else
            yazi = QString::number(n);
        // Files from the editor spell it "PARANTHESE".
        const bool parantez = tur.endsWith(u"PARENTHESIS") || tur.endsWith(u"PARANTHESE");
        return yazi + (parantez ? u')' : u'.');
    }

    static QString harf(qint64 n)
    {
        QString s;
        while (n > 0) {
            s.prepend(QChar(u'a' + char16_t((n - 1) % 26)));
            n = (n - 1) / 26;
        }
        return s;
    }

    static QString roma(qint64 n)
    {
        static const std::pair<int, const char16_t *> degerler[] = {
            {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
            {40, u"XL"}, {10, u"X"}, {9, u"IX"}, {5, u"V"}, {4, u"IV"}, {1, u"I"}};
        QString s;
        for (const auto &[deger, yazi] : degerler)
            while (n >= deger) {
                s += QStringView(yazi);
                n -= deger;
            }
        return s;
    }

    // ---- tables ----
    std::shared_ptr<UdfTablo> tablo(Element e, int derinlik)
    {
        if (derinlik > udf_sinirlar::tabloDerinligi)
            icerikOkunamadi();
        auto t = std::make_shared<UdfTablo>();
        QList<double> genislikler;
        if (const auto spans = e.nitelik(u"columnSpans"))
            for (const QStringView parca : spans->split(u','))
                if (const auto d = sayiOku(parca))
                    genislikler.append(*d);

        // A table marked borderless draws no lines unless a cell asks for them.
        const int varsayilanKenar = e.nitelik(u"border") == u"borderNone" ? 0 : 15;
        qint64 enGenisSatir = 0;
        for (const Element r : e.cocuklar()) {
            if (r.ad() != u"row")
                continue;
            UdfSatir satir;
            qint64 toplam = 0;
            for (const Element c : r.cocuklar()) {
                if (c.ad() != u"cell")
                    continue;
                UdfHucre h;
                for (const Element b : c.cocuklar())
                    if (auto blok = this->blok(b, derinlik))
                        h.bloklar.append(std::move(blok));
                const qint64 yayilim = c.tamsayi(u"colspan").value_or(1);
                if (yayilim > udf_sinirlar::sutunSayisi || yayilim < -udf_sinirlar::sutunSayisi)
                    icerikOkunamadi();
                h.yayilim = int(yayilim);
                toplam += yayilim;
                if (const auto f = c.nitelik(u"fillColor"))
                    h.dolgu = dolguRengi(*f);
                if (c.nitelik(u"border") == u"borderNone") {
                    h.kenarlik = 0;
                } else {
                    const auto kenarlikDegeri = c.tamsayi(u"borderSpec");
                    h.kenarlik = kenarlikDegeri ? (*kenarlikDegeri == 0 ? 0 : int(std::clamp<qint64>(*kenarlikDegeri, INT_MIN, INT_MAX)))
                                      : varsayilanKenar;
                }
                satir.hucreler.append(std::move(h));
            }
            enGenisSatir = std::max(enGenisSatir, toplam);
            t->satirlar.append(std::move(satir));
        }

        const auto sayi = e.tamsayi(u"columnCount");
        const qint64 sutun = sayi ? *sayi : enGenisSatir;
        if (sutun < 0 || sutun > udf_sinirlar::sutunSayisi)
            icerikOkunamadi();
        if (sutun != genislikler.size())
            t->sutunlar = QList<double>(sutun, 1.0);
        else
            t->sutunlar = std::move(genislikler);
        return t;
    }

    const Tree &m_agac;
    QString m_havuz;                 // UTF-16 pool
    std::vector<char32_t> m_noktalar; // code-point pool
    bool m_noktaKipi = false;
    double m_boyut = 12;
    std::optional<QString> m_aile;
    UdfSayfa m_sayfa;
    QHash<QString, std::map<qint64, qint64>> m_sayaclar; // each list's counters by level
    qint64 m_metinKarakterleri = 0;
    qint64 m_parcaSayisi = 0;
    std::vector<QString> m_aileler;
};

// The bytes of content.xml, at most the content limit.
QByteArray icerikBaytlari(const QByteArray &baytlar)
{
    QBuffer tampon;
    tampon.setData(baytlar);
    QuaZip zip(&tampon);
    if (!zip.open(QuaZip::mdUnzip))
        throw UdfHatasi(bozukDosya());
    if (!zip.setCurrentFile(u"content.xml"_s, QuaZip::csSensitive))
        throw UdfHatasi(bozukDosya());
    QuaZipFile dosya(&zip);
    if (!dosya.open(QIODevice::ReadOnly))
        icerikOkunamadi();
    // Read by hand with a ceiling: the sizes in the archive's directory are the file's own claim,
    // so the claim only sizes the buffer, within the ceiling.
    QByteArray icerik;
    icerik.reserve(qsizetype(std::clamp<qint64>(dosya.usize(), 0, udf_sinirlar::icerikBaytlari)));
    char parca[64 * 1024];
    for (;;) {
        const qint64 n = dosya.read(parca, sizeof parca);
        if (n < 0)
            icerikOkunamadi();
        if (n == 0)
            break;
        if (icerik.size() + n > udf_sinirlar::icerikBaytlari)
            icerikOkunamadi();
        icerik.append(parca, n);
    }
    dosya.close();
    if (dosya.getZipError() != UNZ_OK)
        icerikOkunamadi(); // CRC mismatch and the like
    return icerik;
}

// Whether the XML declaration names an encoding other than UTF-8.
bool baskaKodlamaAdi(const QByteArray &xml)
{
    if (!xml.startsWith("<?xml"))
        return false;
    const qsizetype son = xml.indexOf("?>");
    if (son < 0 || son > 512)
        return false;
    const QByteArray bildirim = xml.left(son).toLower();
    const qsizetype e = bildirim.indexOf("encoding");
    if (e < 0)
        return false;
    const QByteArray deger = bildirim.mid(e + 8).replace('=', ' ').replace('"', ' ').replace('\'', ' ').trimmed();
    return !deger.startsWith("utf-8") && !deger.startsWith("utf8");
}

// The tree of content.xml. The text is always read as UTF-8, bytes that are not UTF-8 replaced
// and a byte-order mark dropped. Valid UTF-8 (every file the editor writes) goes to the XML
// reader as it is: a text copy of a file near the content limit would cost 100 MB more.
std::unique_ptr<Tree> icerikAgaci(const QByteArray &baytlar)
{
    QByteArray icerik = icerikBaytlari(baytlar);
    if (QByteArrayView(icerik).isValidUtf8() && !baskaKodlamaAdi(icerik)) {
        if (icerik.startsWith("\xEF\xBB\xBF"))
            icerik.remove(0, 3);
        if (const std::optional<Bolumler> b = bolumleriAyir(icerik)) {
            try {
                return xmlOku(b->isaretli, &icerik, &b->yerler);
            } catch (const BolumlerUymadi &) {
            }
        }
        return xmlOku(icerik);
    }
    QString metin = QString::fromUtf8(icerik);
    icerik.clear();
    icerik.squeeze();
    if (metin.startsWith(QChar(0xFEFF)))
        metin.remove(0, 1);
    return xmlOku(metin);
}

} // namespace

// ---- public ----------------------------------------------------------------------------------------

const UdfSayfa &UdfSayfa::varsayilan()
{
    static const UdfSayfa s;
    return s;
}

const std::shared_ptr<const UdfSekme> &UdfSekme::ornek()
{
    static const std::shared_ptr<const UdfSekme> s = std::make_shared<const UdfSekme>();
    return s;
}

const std::shared_ptr<const UdfSayfaSonu> &UdfSayfaSonu::ornek()
{
    static const std::shared_ptr<const UdfSayfaSonu> s = std::make_shared<const UdfSayfaSonu>();
    return s;
}

void udfYiginEsikleri()
{
#ifdef __GLIBC__
    static std::once_flag bir;
    std::call_once(bir, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

UdfBelgesi UdfBelgesi::coz(const QByteArray &baytlar)
{
    udfYiginEsikleri();
    // The file's text is let go as soon as the tree holds what is needed of it.
    const std::unique_ptr<Tree> agac = icerikAgaci(baytlar);
    const std::optional<Element> elements = Element(*agac, 0).cocuk(u"elements");
    if (!elements)
        throw UdfHatasi(bozukDosya());
    Cozumleyici c(*agac);
    UdfBelgesi belge = c.coz(*elements);
    if (udfEnAzSayfa(belge) > udf_sinirlar::sayfaSayisi)
        throw UdfHatasi(udfCokUzunMesaji());
    return belge;
}

qint64 udfEnAzSayfa(const UdfBelgesi &belge)
{
    // The most text a page of the PDF holds: A4 upright less the least top and bottom margins.
    constexpr double yaziYuksekligi = 841.8897637795275 - 2 * 28.35;
    qint64 sonlar = 0;
    double yukseklik = 0;
    const auto negatif = [](double v) { return std::isfinite(v) ? std::min(v, 0.0) : 0.0; };
    for (const auto &b : belge.govde) {
        if (b->tur() == UdfBlok::Kind::sayfaSonu) {
            ++sonlar;
        } else if (b->tur() == UdfBlok::Kind::paragraf) {
            const auto &p = static_cast<const UdfParagraf &>(*b);
            double a = 12;
            for (const auto &r : p.parcalar)
                if (r->tur() == UdfParca::Kind::metin)
                    if (const auto &m = static_cast<const UdfMetin &>(*r); m.boyut) {
                        a = *m.boyut;
                        break;
                    }
            // Sizes are set between 1 and 1000 points; a line of Tinos is 1.107 times as high as
            // its size, and a line higher than a page takes one page.
            a = std::isfinite(a) ? std::clamp(a, 1.0, 1000.0) : 12.0;
            yukseklik += std::min(1.1 * a, yaziYuksekligi) + negatif(p.ustBosluk) + negatif(p.altBosluk);
        }
    }
    const qint64 dolan = yukseklik > 0 ? qint64(std::ceil(yukseklik / yaziYuksekligi)) : 1;
    return std::max(sonlar + 1, dolan);
}

QString UdfParagraf::metin() const
{
    QString s;
    if (isaret)
        s = *isaret + u' ';
    for (const auto &p : parcalar) {
        switch (p->tur()) {
        case UdfParca::Kind::metin:
            s += static_cast<const UdfMetin &>(*p).metin;
            break;
        case UdfParca::Kind::sekme:
            s += u'\t';
            break;
        case UdfParca::Kind::resim:
            break;
        }
    }
    return s;
}

namespace {

double etkinGenislik(double w) { return w > 0 ? w : 1.0; }

QString hucreMetni(const UdfHucre &h)
{
    QStringList parcalar;
    for (const auto &b : h.bloklar)
        if (b->tur() == UdfBlok::Kind::paragraf)
            parcalar.append(static_cast<const UdfParagraf &>(*b).metin());
    return parcalar.join(u' ');
}

void bloklariYaz(const UdfBloklar &bloklar, QString &s)
{
    for (const auto &b : bloklar) {
        switch (b->tur()) {
        case UdfBlok::Kind::paragraf:
            s += static_cast<const UdfParagraf &>(*b).metin();
            s += u'\n';
            break;
        case UdfBlok::Kind::tablo:
            for (const auto &satir : static_cast<const UdfTablo &>(*b).satirlar) {
                QStringList hucreler;
                for (const auto &h : satir.hucreler)
                    hucreler.append(hucreMetni(h));
                s += hucreler.join(u'\t');
                s += u'\n';
            }
            break;
        case UdfBlok::Kind::sayfaSonu:
            s += u'\n';
            break;
        }
    }
}

} // namespace

QString UdfBelgesi::duzMetin() const
{
    QString s;
    bloklariYaz(ustBilgi, s);
    bloklariYaz(govde, s);
    bloklariYaz(altBilgi, s);
    qsizetype son = s.size();
    while (son > 0 && s[son - 1].isSpace())
        --son;
    s.truncate(son);
    return s;
}

double UdfTablo::toplamGenislik() const
{
    double t = 0;
    for (double w : sutunlar)
        t += etkinGenislik(w);
    return t;
}

bool UdfTablo::kenarli() const
{
    for (const auto &r : satirlar)
        for (const auto &h : r.hucreler)
            if (h.kenarlik != 0)
                return true;
    return false;
}

QList<std::pair<const UdfHucre *, double>> UdfTablo::satirDuzeni(const UdfSatir &satir) const
{
    QList<std::pair<const UdfHucre *, double>> sonuc;
    const qsizetype n = sutunlar.size();
    qsizetype imlec = 0;
    for (const UdfHucre &h : satir.hucreler) {
        if (imlec >= n)
            break;
        const qsizetype son = std::min<qsizetype>(imlec + std::max(h.yayilim, 1), n);
        double w = 0;
        for (qsizetype i = imlec; i < son; ++i)
            w += etkinGenislik(sutunlar[i]);
        sonuc.append({&h, w});
        imlec = son;
    }
    if (imlec < n) {
        double w = 0;
        for (qsizetype i = imlec; i < n; ++i)
            w += etkinGenislik(sutunlar[i]);
        sonuc.append({nullptr, w});
    }
    return sonuc;
}

QString udfCokFazlaParcaMesaji()
{
    return u"UDF belgesi çok büyük: metin parçalarının sayısı "_s + sinirMetni(udf_sinirlar::parcaSayisi)
           + u" sınırını aşıyor."_s;
}

QString udfParagrafCokFazlaParcaMesaji()
{
    return u"UDF belgesinde çok uzun bir paragraf var: metin parçalarının sayısı "_s
           + sinirMetni(udf_sinirlar::paragraftakiParca) + u" sınırını aşıyor."_s;
}

QString udfCokUzunMesaji()
{
    return u"UDF belgesi çok uzun: PDF'inin sayfa sayısı "_s + sinirMetni(udf_sinirlar::sayfaSayisi)
           + u" sınırını aşıyor."_s;
}

QString udfParagrafCokUzunMesaji()
{
    return u"UDF belgesinde çok uzun bir paragraf var: karakter sayısı "_s
           + sinirMetni(udf_sinirlar::paragraftakiKarakter) + u" sınırını aşıyor."_s;
}

} // namespace kovnel

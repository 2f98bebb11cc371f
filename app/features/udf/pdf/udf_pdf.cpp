#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/pdf/pdf_yazici.h"
#include "app/features/udf/pdf/udf_sayfa.h"

#include "app/core/font_workers.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QRawFont>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <optional>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

using namespace Qt::StringLiterals;

// Named here so that a program linking the typesetter from a static library keeps the faces
// (nothing else refers to their object file). Resource initialisers live outside any namespace.
static void udfTinosKaynaklari() { Q_INIT_RESOURCE(udf_tinos); }

// Qt's reference resolution for lengths inside text formats (96 here, 72 on macOS).
Q_GUI_EXPORT int qt_defaultDpiY();

namespace kovnel {

namespace {

using namespace udfpdf;

constexpr double a4Genislik = 595.275590551181;
constexpr double a4Yukseklik = 841.8897637795275;
constexpr double enAzDikeyKenar = 28.35;
constexpr int cozunurluk = 720;                 // device units per inch: 10 per point
constexpr double k = cozunurluk / 72.0;         // points -> device units
constexpr double enBuyukYaziBoyu = 1000;        // points; beyond this a size is not typeset
// Decoded pictures stay in memory until the PDF is written: one A4 scan at 300 dpi is about
// 9 M pixels. Pictures beyond these bounds are left out like undecodable ones.
constexpr qint64 enBuyukResimPikseli = 25'000'000;
constexpr qint64 toplamResimPikseli = 100'000'000;
// A document beyond the reader's bounds (udf_sinirlar) is refused at once: a paragraph is laid
// out whole before it is paged, and many paragraphs each just under their bounds would keep the
// export busy for minutes at gigabytes. The reader refuses such files already; a document built
// some other way is told the same.
// Margins that leave less than this for text (points) are not the author's intent.
constexpr double enAzYaziAlani = 72;

// A document beyond the typesetter's bounds; the plain attempt would be refused the same way.
class ContentLimit : public UdfPdfError {
public:
    explicit ContentLimit(const QString &message) : UdfPdfError(message) {}
};

// QPdfWriter writes the page box in whole points (595 x 842); the page is A4 exactly. The box
// of every page is written again with the exact size, and the cross-reference table moved
// along. A file not laid out as expected is returned as it is.
QByteArray sayfaKutusunuYaz(QByteArray pdf, bool yatay)
{
    const QByteArray yeni = yatay ? QByteArrayLiteral("/MediaBox [0 0 841.8898 595.2756]")
                                  : QByteArrayLiteral("/MediaBox [0 0 595.2756 841.8898]");
    const qsizetype sonXref = pdf.lastIndexOf("startxref\n");
    if (sonXref < 0)
        return pdf;
    bool ok = false;
    const qsizetype xref = pdf.mid(sonXref + 10, pdf.indexOf('\n', sonXref + 10) - sonXref - 10).toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= sonXref || !QByteArrayView(pdf).sliced(xref).startsWith("xref\n0 "))
        return pdf;
    const qsizetype sayiSonu = pdf.indexOf('\n', xref + 7);
    const qsizetype girdiSayisi = pdf.mid(xref + 7, sayiSonu - xref - 7).toLongLong(&ok);
    const qsizetype girdiler = sayiSonu + 1;
    if (!ok || girdiSayisi <= 0 || girdiler + girdiSayisi * 20 > sonXref)
        return pdf;

    // Where the boxes are, and how far each later byte moves.
    std::vector<std::pair<qsizetype, qsizetype>> kutular; // position, length
    const QByteArrayView bas("/MediaBox [0 0 ");
    for (qsizetype i = pdf.indexOf(bas); i >= 0 && i < xref; i = pdf.indexOf(bas, i + bas.size())) {
        qsizetype son = i + bas.size();
        const auto sayida = [&pdf](qsizetype j) {
            const char c = pdf.at(j);
            return std::isdigit(uchar(c)) || c == '.' || c == ' ';
        };
        while (son < xref && son - i < 48 && sayida(son))
            ++son;
        if (son < xref && pdf.at(son) == ']')
            kutular.emplace_back(i, son + 1 - i);
    }
    if (kutular.empty())
        return pdf;
    const auto kayma = [&kutular, &yeni](qsizetype ofset) {
        qsizetype d = 0;
        for (const auto &[yer, uz] : kutular)
            if (yer < ofset)
                d += yeni.size() - uz;
        return d;
    };

    QByteArray sonuc;
    sonuc.reserve(pdf.size() + qsizetype(kutular.size()) * 16);
    qsizetype imlec = 0;
    for (const auto &[yer, uz] : kutular) {
        sonuc += QByteArrayView(pdf).sliced(imlec, yer - imlec);
        sonuc += yeni;
        imlec = yer + uz;
    }
    sonuc += QByteArrayView(pdf).sliced(imlec, girdiler - imlec);
    for (qsizetype i = 0; i < girdiSayisi; ++i) {
        QByteArray girdi = pdf.mid(girdiler + i * 20, 20);
        if (girdi.size() != 20 || girdi.at(17) != 'n') {
            sonuc += girdi;
            continue;
        }
        const qsizetype eski = girdi.left(10).toLongLong(&ok);
        if (!ok)
            return pdf;
        sonuc += QByteArray::number(eski + kayma(eski)).rightJustified(10, '0');
        sonuc += girdi.mid(10);
    }
    sonuc += QByteArrayView(pdf).sliced(girdiler + girdiSayisi * 20, sonXref - girdiler - girdiSayisi * 20);
    sonuc += "startxref\n" + QByteArray::number(xref + kayma(xref)) + "\n%%EOF\n";
    return sonuc;
}

// The runs of blocks, those in table cells included.
qsizetype parcaSayisi(const UdfBloklar &bloklar)
{
    qsizetype n = 0;
    for (const auto &b : bloklar) {
        if (b->tur() == UdfBlok::Kind::paragraf)
            n += static_cast<const UdfParagraf &>(*b).parcalar.size();
        else if (b->tur() == UdfBlok::Kind::tablo)
            for (const UdfSatir &satir : static_cast<const UdfTablo &>(*b).satirlar)
                for (const UdfHucre &h : satir.hucreler)
                    n += parcaSayisi(h.bloklar);
    }
    return n;
}

[[noreturn]] void sigmiyor()
{
    throw UdfPdfError(u"Bir tablo satırı ya da resim sayfaya sığmıyor."_s);
}

// A paragraph is one block of its text document; the characters that would end the block
// inside a run become a line break, or go when they are no characters at all. Otherwise the
// text after them would be laid out in blocks that are never drawn.
QString blokIcinde(const QString &metin)
{
    const auto bolerMi = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
    };
    if (std::none_of(metin.begin(), metin.end(), bolerMi))
        return metin;
    QString s;
    s.reserve(metin.size());
    for (qsizetype i = 0; i < metin.size(); ++i) {
        const QChar c = metin[i];
        if (!bolerMi(c))
            s += c;
        else if (c.unicode() == u'\r' && i + 1 < metin.size() && metin[i + 1] == u'\n')
            continue; // one break for a CR LF pair
        else if (c.unicode() != 0xFDD0 && c.unicode() != 0xFDD1)
            s += QChar(QChar::LineSeparator);
    }
    return s;
}

// A break opportunity (an invisible zero-width space) in every stretch of this many characters
// without one. Each line of an endless word is laid out by looking for the word's end, so a
// paragraph of one costs the square of its length; the space draws nothing and copies as nothing.
constexpr int kirilmazSinir = 200;

// The text with those break opportunities; `kirilmadan` counts the characters since the last
// one across the runs of a paragraph.
QString kirilabilir(const QString &metin, int &kirilmadan)
{
    // Nearly every text breaks well within the bound: it goes on as it is, without a copy.
    int sayac = kirilmadan;
    bool sigar = true;
    for (const QChar ch : metin) {
        if (ch.isSpace() || ch == u'-') {
            sayac = 0;
        } else if (++sayac > kirilmazSinir) {
            sigar = false;
            break;
        }
    }
    if (sigar) {
        kirilmadan = sayac;
        return metin;
    }
    QString sonuc;
    sonuc.reserve(metin.size() + metin.size() / kirilmazSinir + 1);
    for (const QChar ch : metin) {
        if (ch.isSpace() || ch == u'-') {
            kirilmadan = 0;
        } else if (++kirilmadan > kirilmazSinir) {
            sonuc.append(QChar(0x200B));
            kirilmadan = 1;
        }
        sonuc.append(ch);
    }
    return sonuc;
}

QMutex tinosKilidi;
QString tinosAilesi; // set once all four faces loaded

double boyutSinirla(double pt) { return std::clamp(pt, 1.0, enBuyukYaziBoyu); }

Qt::Alignment hizalama(UdfHiza h)
{
    switch (h) {
    case UdfHiza::sol: break;
    case UdfHiza::orta: return Qt::AlignHCenter;
    case UdfHiza::sag: return Qt::AlignRight | Qt::AlignAbsolute;
    case UdfHiza::iki: return Qt::AlignJustify;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// A length as a text document keeps it: in 64ths of a device unit.
double sabit(double v) { return std::round(v * 64) / 64; }

// ---- pages as data ------------------------------------------------------------------------------
// The pages are laid out and painted onto a recorder; the writer then paints what was recorded
// onto the PDF. The text goes over as glyphs and positions with the face they come from, so the
// thread that writes needs no layout of its own, and the one that lays out may be another: font
// engines belong to the thread that made them, and the writer draws with faces it opens itself.

// Keeps what is painted as steps with the painter's state at each. Nothing of the text's layout
// goes into a step: pens, brushes, paths and pictures are values, the text is glyphs and a face
// named by YuzKimligi.
class Kaydedici : public QPaintEngine {
public:
    explicit Kaydedici(bool yerinde) : QPaintEngine(QPaintEngine::AllFeatures), m_yerinde(yerinde) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &s) override
    {
        const auto f = s.state();
        if (f & DirtyPen)
            m_durum.kalem = s.pen();
        if (f & DirtyBrush)
            m_durum.firca = s.brush();
        if (f & DirtyTransform)
            m_durum.donusum = s.transform();
        if (f & DirtyBrushOrigin)
            m_durum.fircaBasi = s.brushOrigin();
        if (f & DirtyHints)
            m_durum.ipuclari = s.renderHints();
        if (f & DirtyOpacity)
            m_durum.saydamlik = s.opacity();
        if (f & (DirtyClipEnabled | DirtyClipPath | DirtyClipRegion) && s.isClipEnabled())
            m_desteksiz = true;
        if (f & DirtyCompositionMode && s.compositionMode() != QPainter::CompositionMode_SourceOver)
            m_desteksiz = true;
    }

    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    void drawRects(const QRectF *r, int n) override
    {
        for (int i = 0; i < n; ++i)
            ekle(Adim::Tur::dortgen).dortgen = r[i];
    }
    void drawLines(const QLineF *l, int n) override
    {
        for (int i = 0; i < n; ++i)
            ekle(Adim::Tur::cizgi).cizgi = l[i];
    }
    void drawPath(const QPainterPath &yol) override { ekle(Adim::Tur::yol).yol = yol; }
    void drawPolygon(const QPointF *noktalar, int n, PolygonDrawMode kip) override
    {
        QPainterPath yol;
        yol.setFillRule(kip == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        yol.addPolygon(QPolygonF(QList<QPointF>(noktalar, noktalar + n)));
        if (kip != PolylineMode)
            yol.closeSubpath();
        Adim &a = ekle(Adim::Tur::yol);
        a.yol = yol;
        if (kip == PolylineMode)
            a.durum.firca = Qt::NoBrush;
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        Adim &a = ekle(Adim::Tur::resim);
        a.dortgen = r;
        a.resim = pm.toImage();
        a.kaynak = sr;
    }
    void drawImage(const QRectF &r, const QImage &img, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        Adim &a = ekle(Adim::Tur::resim);
        a.dortgen = r;
        a.resim = img;
        a.kaynak = sr;
    }
    // Text drawn by a line leaves a mark where it went; yaziyiKoy() puts the line's glyphs there.
    void drawTextItem(const QPointF &, const QTextItem &) override { ekle(Adim::Tur::yaziYeri); }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { m_desteksiz = true; }

    size_t adimSayisi() const { return m_sayfa.adimlar.size(); }

    // The state the painter begins with, which it tells the engine only once it changes.
    void baslangic(const QPainter &p)
    {
        m_durum = durumu(p);
    }

    // The glyphs of a line drawn since step `bas`, in place of the marks its text left: with the
    // painter's state at the last mark, backgrounds below them and decorations above, and each
    // range of the text in its own colour (the line's own pen where the range has none).
    void yaziyiKoy(size_t bas, const QTextLine &satir, QPointF konum, const QList<QTextLayout::FormatRange> &araliklar,
                   const QPen &kalem)
    {
        auto &adimlar = m_sayfa.adimlar;
        std::optional<size_t> yer;
        Durum durum;
        size_t j = bas;
        for (size_t i = bas; i < adimlar.size(); ++i) {
            if (adimlar[i].tur == Adim::Tur::yaziYeri) {
                yer = j;
                durum = adimlar[i].durum;
                continue;
            }
            if (i != j)
                adimlar[j] = std::move(adimlar[i]);
            ++j;
        }
        adimlar.resize(j);
        std::vector<Adim> yazilar = glifler(satir, konum, araliklar, kalem, durum);
        if (yazilar.empty())
            return;
        if (!yer) {
            m_desteksiz = true; // glyphs the line did not draw
            return;
        }
        adimlar.insert(adimlar.begin() + qsizetype(*yer), std::make_move_iterator(yazilar.begin()),
                       std::make_move_iterator(yazilar.end()));
    }

    // A line with nothing drawn below or above its text: its glyphs alone, without drawing it,
    // in the painter's state as drawing it would have found it. Glyphs that follow glyphs of the
    // same face in the same state go on in that step: the writer then draws the lines of a
    // paragraph as one run rather than one a line, and the PDF opens one text object for them.
    void yaziyiEkle(const QTextLine &satir, QPointF konum, const QList<QTextLayout::FormatRange> &araliklar,
                    const QPainter &p)
    {
        auto &adimlar = m_sayfa.adimlar;
        for (Adim &a : glifler(satir, konum, araliklar, p.pen(), durumu(p))) {
            if (!adimlar.empty() && surer(adimlar.back(), a)) {
                adimlar.back().glifler += a.glifler;
                adimlar.back().yerler += a.yerler;
            } else {
                adimlar.push_back(std::move(a));
            }
        }
    }

    static Durum durumu(const QPainter &p)
    {
        return {p.pen(), p.brush(), p.worldTransform(), p.brushOrigin(), p.renderHints(), p.opacity()};
    }

    // The ranges of a line's text, or the whole line when there are none.
    template <typename F>
    static void satirAraliklari(const QTextLine &satir, const QList<QTextLayout::FormatRange> &araliklar, F &&f)
    {
        const int satirBasi = satir.textStart(), satirSonu = satir.textStart() + satir.textLength();
        if (araliklar.isEmpty()) {
            f(satirBasi, satirSonu, static_cast<const QTextCharFormat *>(nullptr));
            return;
        }
        // The ranges follow each other through the text: those of this line alone, found by
        // halving, or a paragraph of many runs would cost the square of their number.
        auto r = std::partition_point(araliklar.begin(), araliklar.end(),
                                      [satirBasi](const auto &a) { return a.start + a.length <= satirBasi; });
        for (; r != araliklar.end() && r->start < satirSonu; ++r)
            f(std::max(r->start, satirBasi), std::min(r->start + r->length, satirSonu), &r->format);
    }

private:
    static bool surer(const Adim &onceki, const Adim &a)
    {
        const Durum &x = onceki.durum, &y = a.durum;
        return onceki.tur == Adim::Tur::yazi && a.tur == Adim::Tur::yazi && onceki.yuz == a.yuz
               && x.kalem == y.kalem && x.firca == y.firca && x.donusum == y.donusum && x.fircaBasi == y.fircaBasi
               && x.ipuclari == y.ipuclari && x.saydamlik == y.saydamlik;
    }

    std::vector<Adim> glifler(const QTextLine &satir, QPointF konum, const QList<QTextLayout::FormatRange> &araliklar,
                              const QPen &kalem, const Durum &durum)
    {
        std::vector<Adim> yazilar;
        satirAraliklari(satir, araliklar, [&](int bas_, int son_, const QTextCharFormat *bicim) {
            if (son_ <= bas_)
                return;
            const QBrush on = bicim ? bicim->foreground() : QBrush();
            const QPen rengi = on.style() == Qt::NoBrush ? kalem : QPen(on, 0);
            const QList<QGlyphRun> kosular = satir.glyphRuns(bas_, son_ - bas_);
            for (const QGlyphRun &kosu : kosular) {
                if (kosu.glyphIndexes().isEmpty())
                    continue;
                Adim a{Adim::Tur::yazi, durum, {}, {}, {}, {}, {}, yuz(kosu.rawFont()), kosu.glyphIndexes(), kosu.positions()};
                a.durum.kalem = rengi;
                if (!konum.isNull())
                    for (QPointF &p : a.yerler)
                        p += konum;
                yazilar.push_back(std::move(a));
            }
        });
        return yazilar;
    }

public:
    // The steps recorded so far; a mark of text nothing took the place of, or a step the writer
    // would not paint alike, fails the export rather than leave out what it stands for.
    Sayfa sayfayiAl()
    {
        for (const Adim &a : m_sayfa.adimlar)
            if (a.tur == Adim::Tur::yaziYeri)
                m_desteksiz = true;
        if (m_desteksiz)
            throw UdfPdfError(u"PDF sayfası çizilemedi."_s);
        return std::exchange(m_sayfa, {});
    }

private:
    Adim &ekle(Adim::Tur tur)
    {
        m_sayfa.adimlar.push_back(Adim{tur, m_durum, {}, {}, {}, {}, {}, {}, {}, {}});
        return m_sayfa.adimlar.back();
    }

    Yuz yuz(const QRawFont &f)
    {
        auto it = m_yuzler.find(f);
        if (it == m_yuzler.end()) {
            auto y = std::make_shared<YuzKimligi>();
            y->aile = f.familyName();
            y->stil = f.styleName();
            y->piksel = f.pixelSize();
            y->agirlik = f.weight();
            y->bicem = f.style();
            y->bas = f.fontTable("head");
            if (m_yerinde)
                y->yerel = f;
            it = m_yuzler.insert(f, std::move(y));
        }
        return it.value();
    }

    Durum m_durum;
    Sayfa m_sayfa;
    QHash<QRawFont, Yuz> m_yuzler;
    bool m_desteksiz = false;
    const bool m_yerinde;
};

// A device with the measures of the one the text is laid out for, painted onto a recorder.
class KayitAygiti : public QPaintDevice {
public:
    // yerinde: painted on the writer's thread, whose faces these are.
    KayitAygiti(const QPaintDevice *olcu, bool yerinde) : m_olcu(olcu), m_kaydedici(yerinde) {}
    ~KayitAygiti() override { Q_ASSERT(!paintingActive()); }

    QPaintEngine *paintEngine() const override { return &m_kaydedici; }
    Kaydedici &kaydedici() { return m_kaydedici; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_olcu->width();
        case PdmHeight: return m_olcu->height();
        case PdmWidthMM: return m_olcu->widthMM();
        case PdmHeightMM: return m_olcu->heightMM();
        case PdmNumColors: return m_olcu->colorCount();
        case PdmDepth: return m_olcu->depth();
        case PdmDpiX: return m_olcu->logicalDpiX();
        case PdmDpiY: return m_olcu->logicalDpiY();
        case PdmPhysicalDpiX: return m_olcu->physicalDpiX();
        case PdmPhysicalDpiY: return m_olcu->physicalDpiY();
        case PdmDevicePixelRatio: return int(m_olcu->devicePixelRatio());
        case PdmDevicePixelRatioScaled: return int(m_olcu->devicePixelRatio() * devicePixelRatioFScale());
        }
        return QPaintDevice::metric(m);
    }

private:
    const QPaintDevice *m_olcu;
    mutable Kaydedici m_kaydedici;
};

// Paints the recorded pages onto Qt's PDF engine: the way a document is written when the PDF
// writer of its own cannot write one of its steps exactly as Qt draws it.
class Yazici {
public:
    Yazici(QPdfWriter &yazici, QPainter &ressam) : m_yazici(yazici), m_ressam(ressam), m_yuzler(yazici) {}

    void ciz(const Sayfa &s)
    {
        if (m_sayfa++ > 0 && !m_yazici.newPage())
            throw UdfPdfError(u"PDF sayfası eklenemedi."_s);
        for (const Adim &a : s.adimlar) {
            durum(a.durum);
            switch (a.tur) {
            case Adim::Tur::dortgen: m_ressam.drawRect(a.dortgen); break;
            case Adim::Tur::cizgi: m_ressam.drawLine(a.cizgi); break;
            case Adim::Tur::yol: m_ressam.drawPath(a.yol); break;
            case Adim::Tur::resim: m_ressam.drawImage(a.dortgen, a.resim, a.kaynak); break;
            case Adim::Tur::yazi: {
                QGlyphRun kosu;
                kosu.setRawFont(m_yuzler.ac(a.yuz));
                kosu.setGlyphIndexes(a.glifler);
                kosu.setPositions(a.yerler);
                m_ressam.drawGlyphRun(QPointF(), kosu);
                break;
            }
            case Adim::Tur::yaziYeri: break;
            }
        }
    }

private:
    void durum(const Durum &d)
    {
        m_ressam.setPen(d.kalem);
        m_ressam.setBrush(d.firca);
        if (m_ressam.worldTransform() != d.donusum)
            m_ressam.setWorldTransform(d.donusum);
        if (m_ressam.brushOrigin() != d.fircaBasi)
            m_ressam.setBrushOrigin(d.fircaBasi);
        if (m_ressam.renderHints() != d.ipuclari) {
            m_ressam.setRenderHints(m_ressam.renderHints(), false);
            m_ressam.setRenderHints(d.ipuclari, true);
        }
        if (m_ressam.opacity() != d.saydamlik)
            m_ressam.setOpacity(d.saydamlik);
    }

    QPdfWriter &m_yazici;
    QPainter &m_ressam;
    YuzAcici m_yuzler;
    int m_sayfa = 0;
};

// ---- laid-out elements -------------------------------------------------------------------------
// Every length below is in device units (k per point).

struct Item {
    virtual ~Item() = default;
    virtual double yukseklik() const = 0;
    virtual void ciz(QPainter &p, double x, double y) const = 0;
    virtual bool sayfaSonu() const { return false; }
    virtual bool bolunebilir() const { return false; }
};
using Items = std::vector<std::unique_ptr<Item>>;

double toplamYukseklik(const Items &ogeler)
{
    double h = 0;
    for (const auto &o : ogeler)
        h += o->yukseklik();
    return h;
}

void yiginCiz(const Items &ogeler, QPainter &p, double x, double y)
{
    for (const auto &o : ogeler) {
        o->ciz(p, x, y);
        y += o->yukseklik();
    }
}

struct PageBreakItem : Item {
    double yukseklik() const override { return 0; }
    void ciz(QPainter &, double, double) const override {}
    bool sayfaSonu() const override { return true; }
};

struct SpaceItem : Item {
    explicit SpaceItem(double h_) : h(h_) {}
    double h;
    double yukseklik() const override { return h; }
    void ciz(QPainter &, double, double) const override {}
};

struct ParagraphItem : Item {
    double ust = 0, alt = 0;   // space above and below
    double metinX = 0;         // left edge of the text, from the block's left edge
    double bosYukseklik = 0;   // height of a paragraph without text
    std::unique_ptr<QTextDocument> belge;    // a paragraph with pictures
    std::unique_ptr<QTextLayout> yalinDuzen; // or text alone
    std::vector<double> satirUstleri; // top of each line in document coordinates
    double belgeYuksekligi = 0;
    // hanging marker, laid out on one line
    std::unique_ptr<QTextLayout> isaret;
    double isaretX = 0;

    QTextLayout *duzen() const { return yalinDuzen ? yalinDuzen.get() : belge ? belge->begin().layout() : nullptr; }
    bool bolunebilir() const override { return duzen() != nullptr; }
    double yukseklik() const override { return ust + (duzen() ? belgeYuksekligi : bosYukseklik) + alt; }
    int satirSayisi() const { return int(satirUstleri.size()); }
    double satirUstu(int i) const { return i < satirSayisi() ? satirUstleri[size_t(i)] : belgeYuksekligi; }

    // Its first line's top at y, as the text would be drawn from that point with its baseline
    // an ascent below (and no translation, whose rounding would move it).
    void isaretCiz(QPainter &p, double x, double y) const
    {
        if (!isaret)
            return;
        p.setPen(Qt::black);
        satirCiz(p, *isaret, 0, isaret->formats(), QPointF(x + isaretX, y), true);
    }

    // Draws lines [ilk, son) with the top of line `ilk` at y. Line by line rather than through
    // the document layout, which also draws lines that only touch a clip rectangle.
    void satirlariCiz(QPainter &p, double x, double y, int ilk, int son) const
    {
        QTextLayout *duzen = this->duzen();
        if (!duzen)
            return;
        p.save();
        p.translate(x + metinX, y - satirUstu(ilk));
        p.setPen(Qt::black);
        const QList<QTextLayout::FormatRange> araliklar = belge ? belge->begin().textFormats() : duzen->formats();
        for (int i = ilk; i < son; ++i)
            satirCiz(p, *duzen, i, araliklar, duzen->position(), !belge);
        p.restore();
    }

    // yalniz: a layout of text alone (no objects), whose lines are drawn as their glyphs unless
    // a range of the line has a background or a line through, under or over it.
    static void satirCiz(QPainter &p, const QTextLayout &duzen, int i,
                         const QList<QTextLayout::FormatRange> &araliklar, QPointF konum, bool yalniz)
    {
        auto &kayit = *static_cast<Kaydedici *>(p.paintEngine());
        const QTextLine satir = duzen.lineAt(i);
        if (yalniz)
            Kaydedici::satirAraliklari(satir, araliklar, [&yalniz](int, int, const QTextCharFormat *f) {
                if (f && (f->background().style() != Qt::NoBrush || f->underlineStyle() != QTextCharFormat::NoUnderline
                          || f->fontOverline() || f->fontStrikeOut()))
                    yalniz = false;
            });
        if (yalniz) {
            kayit.yaziyiEkle(satir, konum, araliklar, p);
            return;
        }
        const size_t bas = kayit.adimSayisi();
        const QPen kalem = p.pen();
        satir.draw(&p, konum);
        kayit.yaziyiKoy(bas, satir, konum, araliklar, kalem);
    }

    void ciz(QPainter &p, double x, double y) const override
    {
        isaretCiz(p, x, y + ust);
        satirlariCiz(p, x, y + ust, 0, satirSayisi());
    }
};

struct CellBox {
    double x = 0, genislik = 0;
    std::optional<QColor> dolgu;
    Items icerik;
};

struct LineItem : Item {
    double h = 0;
    double genislik = 0;
    bool kenarli = false;
    bool ilkSatir = false;
    std::vector<CellBox> hucreler;

    double yukseklik() const override { return h; }
    void ciz(QPainter &p, double x, double y) const override
    {
        for (const auto &c : hucreler) {
            if (c.dolgu) {
                // Below the previous row's bottom line, which the fill would otherwise half cover.
                const double ustCizgi = kenarli && !ilkSatir ? 0.25 * k : 0;
                p.fillRect(QRectF(x + c.x, y + ustCizgi, c.genislik, h - ustCizgi), *c.dolgu);
            }
            yiginCiz(c.icerik, p, x + c.x + 5.4 * k, y + 2 * k);
        }
        if (!kenarli)
            return;
        p.save();
        QPen kalem(Qt::black);
        kalem.setWidthF(0.5 * k);
        p.setPen(kalem);
        p.drawLine(QPointF(x, y + h), QPointF(x + genislik, y + h));
        if (ilkSatir)
            p.drawLine(QPointF(x, y), QPointF(x + genislik, y));
        p.drawLine(QPointF(x, y), QPointF(x, y + h));
        for (const auto &c : hucreler)
            p.drawLine(QPointF(x + c.x + c.genislik, y), QPointF(x + c.x + c.genislik, y + h));
        p.restore();
    }
};

// ---- the typesetter -----------------------------------------------------------------------------

using ItemSink = std::function<void(std::unique_ptr<Item>)>;

class Dizgi {
public:
    // metinYuksekligi: the page's height for text in points, without header and footer.
    Dizgi(bool sade_, double metinYuksekligi, QPaintDevice *aygit_, QString aile_)
        : sade(sade_), resimSiniri(0.8 * metinYuksekligi), m_hucreSiniri(metinYuksekligi * k), m_aygit(aygit_),
          m_aile(std::move(aile_)), m_bicimOlcegi(double(aygit_->logicalDpiY()) / qt_defaultDpiY())
    {
    }

    const bool sade;
    const double resimSiniri; // points

    // x in points.
    Items bloklar(const UdfBloklar &bloklar_, double x)
    {
        Items sonuc;
        sirayla(bloklar_, x, [&sonuc](std::unique_ptr<Item> o) { sonuc.push_back(std::move(o)); });
        return sonuc;
    }

    // Lays out one element at a time and hands it on, so that only what the page being written
    // needs is held; top-level tables go row by row, and in plain mode cell by cell.
    void sirayla(const UdfBloklar &bloklar_, double x, const ItemSink &ver)
    {
        for (const auto &b : bloklar_) {
            switch (b->tur()) {
            case UdfBlok::Kind::paragraf:
                ver(paragraf(static_cast<const UdfParagraf &>(*b), x));
                break;
            case UdfBlok::Kind::tablo:
                if (sade) {
                    for (const auto &satir : static_cast<const UdfTablo &>(*b).satirlar)
                        for (const auto &h : satir.hucreler)
                            sirayla(h.bloklar, x, ver);
                } else {
                    tablo(static_cast<const UdfTablo &>(*b), x, ver);
                }
                break;
            case UdfBlok::Kind::sayfaSonu:
                ver(std::make_unique<PageBreakItem>());
                break;
            }
        }
    }

private:
    // A cell's content; taller than a page means the row can never be placed, which is known
    // before the rest of a long cell is laid out.
    void hucreIcerigi(const UdfBloklar &bloklar_, double x, Items &sonuc)
    {
        double h = 0;
        sirayla(bloklar_, x, [&](std::unique_ptr<Item> o) {
            h += o->yukseklik();
            if (h > m_hucreSiniri)
                sigmiyor();
            sonuc.push_back(std::move(o));
        });
    }

    QFont yazi(double pt, bool kalin = false, bool italik = false) const
    {
        QFont f(m_aile);
        f.setPointSizeF(boyutSinirla(pt));
        f.setBold(kalin);
        f.setItalic(italik);
        return f;
    }

    // A document uses a handful of sizes and faces: their formats are made once.
    const QTextCharFormat &yaziBicimi(double pt, bool kalin = false, bool italik = false)
    {
        const auto anahtar = std::make_tuple(pt, kalin, italik);
        auto it = m_yaziBicimleri.find(anahtar);
        if (it == m_yaziBicimleri.end()) {
            QTextCharFormat cf;
            cf.setFont(yazi(pt, kalin, italik));
            it = m_yaziBicimleri.emplace(anahtar, std::move(cf)).first;
        }
        return it->second;
    }

    QTextCharFormat parcaBicimi(const UdfMetin &t, double a)
    {
        QTextCharFormat cf = yaziBicimi(t.boyut.value_or(a), t.kalin, t.italik);
        cf.setFontUnderline(t.altiCizili);
        if (t.renk)
            cf.setForeground(QColor::fromRgba(*t.renk));
        if (t.zemin)
            cf.setBackground(QColor::fromRgba(*t.zemin));
        return cf;
    }

    std::unique_ptr<Item> paragraf(const UdfParagraf &p, double x)
    {
        if (p.parcalar.size() > udf_sinirlar::paragraftakiParca)
            throw ContentLimit(udfParagrafCokFazlaParcaMesaji());
        qsizetype karakter = 0;
        for (const auto &r : p.parcalar)
            if (r->tur() == UdfParca::Kind::metin)
                karakter += static_cast<const UdfMetin &>(*r).metin.size();
        if (karakter > udf_sinirlar::paragraftakiKarakter)
            throw ContentLimit(udfParagrafCokUzunMesaji());

        double a = 12;
        for (const auto &r : p.parcalar)
            if (r->tur() == UdfParca::Kind::metin)
                if (const auto &m = static_cast<const UdfMetin &>(*r); m.boyut) {
                    a = *m.boyut;
                    break;
                }
        a = boyutSinirla(a);
        const double d = std::max(x - p.solGirinti - p.sagGirinti, 40.0);
        const bool asili = p.isaret && !sade;
        const double m = asili ? std::max(0.5 * double(p.isaret->size()) + 0.5, 1.5) * a : 0;
        const double L = asili ? std::max(p.solGirinti, m) : p.solGirinti;

        auto oge = std::make_unique<ParagraphItem>();
        oge->ust = p.ustBosluk * k;
        oge->alt = p.altBosluk * k;
        oge->metinX = L * k;
        if (asili) {
            oge->isaret = std::make_unique<QTextLayout>(*p.isaret, yazi(a), m_aygit);
            QTextOption secenek;
            secenek.setTextDirection(Qt::LeftToRight);
            secenek.setWrapMode(QTextOption::NoWrap);
            oge->isaret->setTextOption(secenek);
            oge->isaret->setCacheEnabled(true);
            oge->isaret->beginLayout();
            oge->isaret->createLine();
            oge->isaret->endLayout();
            oge->isaretX = (L - m) * k;
        }

        const bool girinti = p.ilkSatirGirintisi > 0;
        const bool sadeIsaret = sade && p.isaret;
        if (!girinti && !sadeIsaret && p.parcalar.isEmpty() && !asili) {
            oge->bosYukseklik = 1.15 * a * k;
            return oge;
        }

        const bool resimli = !sade && std::any_of(p.parcalar.begin(), p.parcalar.end(), [](const auto &r) {
                                 return r->tur() == UdfParca::Kind::resim;
                             });
        // A document per paragraph costs more than laying its text out: it is made only for
        // pictures (and the rare tab character or right-to-left paragraph).
        if (!resimli && yalinDizgi(p, x, a, L, *oge))
            return oge;

        // The text goes in as one edit before the layout exists: otherwise every insertion lays
        // the paragraph out again (the cursor asks for its line after each one), which makes a
        // paragraph of many runs quadratic.
        auto belge = std::make_unique<QTextDocument>();
        belge->setUndoRedoEnabled(false);
        belge->setDocumentMargin(0);
        belge->setDefaultFont(yazi(a));
        QTextCursor imlec(belge.get());
        imlec.beginEditBlock();
        QTextBlockFormat bf;
        bf.setAlignment(hizalama(p.hiza));
        if (girinti)
            bf.setTextIndent(p.ilkSatirGirintisi * k); // device units, unlike the line height
        if (p.satirAraligi > 0 && std::isfinite(p.satirAraligi))
            bf.setLineHeight(std::min(p.satirAraligi, 100.0) * a * k / m_bicimOlcegi,
                             QTextBlockFormat::LineDistanceHeight);
        imlec.setBlockFormat(bf);

        const QTextCharFormat &duz = yaziBicimi(a);
        int kirilmadan = 0;
        if (sadeIsaret)
            imlec.insertText(kirilabilir(blokIcinde(*p.isaret) + u' ', kirilmadan), duz);
        for (const auto &r : p.parcalar) {
            switch (r->tur()) {
            case UdfParca::Kind::metin: {
                const auto &t = static_cast<const UdfMetin &>(*r);
                imlec.insertText(kirilabilir(blokIcinde(t.metin), kirilmadan), parcaBicimi(t, a));
                break;
            }
            case UdfParca::Kind::sekme:
                imlec.insertText(u"    "_s, duz);
                kirilmadan = 0;
                break;
            case UdfParca::Kind::resim:
                if (!sade)
                    resim(static_cast<const UdfResim &>(*r), d, *belge, imlec);
                break;
            }
        }

        imlec.endEditBlock();
        // A document lays itself out as soon as its layout exists, at the screen's resolution and
        // without a width; a null page size holds that back until the device and width are set,
        // so the paragraph is shaped once. The shaped lines are kept for drawing.
        belge->setPageSize(QSizeF(0, 0));
        belge->documentLayout()->setPaintDevice(m_aygit);
        belge->begin().layout()->setCacheEnabled(true);
        belge->setTextWidth(std::max(x - L - p.sagGirinti, 1.0) * k);
        QTextLayout *duzen = belge->begin().layout();
        for (int i = 0; i < duzen->lineCount(); ++i)
            oge->satirUstleri.push_back(duzen->lineAt(i).y());
        oge->belgeYuksekligi = belge->size().height();
        oge->belge = std::move(belge);
        return oge;
    }

    // A paragraph of text alone on a bare QTextLayout, line for line as a one-block text document
    // lays it out (the same breaks, positions and heights); false when the text needs the
    // document's tab stops or its right-to-left handling.
    bool yalinDizgi(const UdfParagraf &p, double x, double a, double L, ParagraphItem &oge)
    {
        QString metin;
        QList<QTextLayout::FormatRange> araliklar;
        int kirilmadan = 0;
        const auto ekle = [&](const QString &ham, const QTextCharFormat &f) {
            const QString t = kirilabilir(ham, kirilmadan);
            if (t.isEmpty())
                return;
            // Neighbours of the same format are one piece of text, as in a document: shaped
            // together, with the kerning between them.
            if (!araliklar.isEmpty() && araliklar.last().format == f)
                araliklar.last().length += int(t.size());
            else
                araliklar.append({int(metin.size()), int(t.size()), f});
            metin += t;
        };
        const QTextCharFormat &duz = yaziBicimi(a);
        if (sade && p.isaret)
            ekle(blokIcinde(*p.isaret) + u' ', duz);
        for (const auto &r : p.parcalar) {
            if (r->tur() == UdfParca::Kind::metin) {
                const auto &t = static_cast<const UdfMetin &>(*r);
                ekle(blokIcinde(t.metin), parcaBicimi(t, a));
            } else if (r->tur() == UdfParca::Kind::sekme) {
                ekle(u"    "_s, duz);
            }
        }
        if (metin.contains(u'\t') || metin.isRightToLeft())
            return false;

        auto duzen = std::make_unique<QTextLayout>(metin, yazi(a), m_aygit);
        QTextOption secenek(hizalama(p.hiza));
        secenek.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        secenek.setTextDirection(Qt::LeftToRight);
        duzen->setTextOption(secenek);
        duzen->setFormats(araliklar);
        duzen->setCacheEnabled(true);
        const double genislik = std::max(x - L - p.sagGirinti, 1.0) * k;
        const double girinti = p.ilkSatirGirintisi > 0 ? sabit(p.ilkSatirGirintisi * k) : 0;
        // Through the format's unit and back, as the document computes it, to the last bit.
        const double aralik = p.satirAraligi > 0 && std::isfinite(p.satirAraligi)
                                  ? std::min(p.satirAraligi, 100.0) * a * k / m_bicimOlcegi * m_bicimOlcegi
                                  : 0;
        double y = 0;
        duzen->beginLayout();
        for (bool ilk = true;; ilk = false) {
            QTextLine satir = duzen->createLine();
            if (!satir.isValid())
                break;
            satir.setLeadingIncluded(true);
            const double g = ilk ? girinti : 0;
            const double yer = genislik - g;
            satir.setLineWidth(yer);
            // A word wider than the line: as a text document does, the line is broken anywhere
            // once, and word wrapping alone goes on from there.
            if (const double dogal = satir.naturalTextWidth(); sabit(dogal) > yer) {
                secenek.setWrapMode(QTextOption::WrapAnywhere);
                duzen->setTextOption(secenek);
                satir.setLineWidth(std::max(dogal, yer));
                secenek.setWrapMode(QTextOption::WordWrap);
                duzen->setTextOption(secenek);
            }
            satir.setPosition(QPointF(g, y));
            oge.satirUstleri.push_back(satir.y());
            y += sabit(std::ceil(satir.ascent() + satir.descent() + satir.leading()) + aralik);
        }
        duzen->endLayout();
        oge.belgeYuksekligi = y;
        oge.yalinDuzen = std::move(duzen);
        return true;
    }

    void resim(const UdfResim &r, double d, QTextDocument &belge, QTextCursor &imlec)
    {
        if (!(r.genislik > 0) || !(r.yukseklik > 0))
            return;
        double f = 1;
        if (r.genislik > d)
            f = std::min(f, d / r.genislik);
        if (r.yukseklik > resimSiniri)
            f = std::min(f, resimSiniri / r.yukseklik);
        const double bw = r.genislik * f, bh = r.yukseklik * f;

        QBuffer tampon;
        tampon.setData(r.veri);
        QImageReader okuyucu(&tampon);
        const QSize boy = okuyucu.size();
        const qint64 piksel = boy.isValid() ? qint64(boy.width()) * boy.height() : 0;
        if (piksel <= 0 || piksel > enBuyukResimPikseli || m_resimPikselleri + piksel > toplamResimPikseli)
            return;
        m_resimPikselleri += piksel;
        QImage img = okuyucu.read();
        if (img.isNull())
            return;
        // Fitted inside the box with its own proportions.
        const QSizeF sig = QSizeF(img.size()).scaled(QSizeF(bw, bh), Qt::KeepAspectRatio);
        const QUrl ad(u"resim:"_s + QString::number(++m_resimSayaci));
        belge.addResource(QTextDocument::ImageResource, ad, img);
        QTextImageFormat bicim;
        bicim.setName(ad.toString());
        bicim.setWidth(sig.width() * k / m_bicimOlcegi);
        bicim.setHeight(sig.height() * k / m_bicimOlcegi);
        imlec.insertImage(bicim);
    }

    void tablo(const UdfTablo &t, double x, const ItemSink &ver)
    {
        if (t.sutunlar.isEmpty())
            return;
        double toplam = t.toplamGenislik();
        const bool kenarli = t.kenarli();
        ver(std::make_unique<SpaceItem>(2 * k));
        bool ilk = true;
        for (const auto &satir : t.satirlar) {
            const auto duzen = t.satirDuzeni(satir);
            auto oge = std::make_unique<LineItem>();
            oge->genislik = x * k;
            oge->kenarli = kenarli;
            oge->ilkSatir = ilk;
            ilk = false;
            double imlec = 0;
            for (const auto &[hucre, pay] : duzen) {
                const double oran = std::isfinite(toplam) && toplam > 0 && std::isfinite(pay)
                                        ? pay / toplam
                                        : 1.0 / double(duzen.size());
                const double sw = x * oran;
                CellBox kutu;
                kutu.x = imlec * k;
                kutu.genislik = sw * k;
                if (hucre) {
                    if (hucre->dolgu)
                        kutu.dolgu = QColor::fromRgba(*hucre->dolgu);
                    hucreIcerigi(hucre->bloklar, std::max(sw - 10.8, 20.0), kutu.icerik);
                }
                oge->h = std::max(oge->h, toplamYukseklik(kutu.icerik) + 4 * k);
                oge->hucreler.push_back(std::move(kutu));
                imlec += sw;
            }
            ver(std::move(oge));
        }
        ver(std::make_unique<SpaceItem>(2 * k));
    }

    const double m_hucreSiniri; // device units
    QPaintDevice *m_aygit;
    QString m_aile;
    std::map<std::tuple<double, bool, bool>, QTextCharFormat> m_yaziBicimleri;
    double m_bicimOlcegi; // text-format lengths -> device units
    int m_resimSayaci = 0;
    qint64 m_resimPikselleri = 0;
};

// ---- pages ------------------------------------------------------------------------------------------

class Paginator {
public:
    Paginator(KayitAygiti &aygit, QPainter &ressam, const std::function<void(Sayfa)> &ver, double sol, double ust,
              double yukseklik, const Items &ustBilgi, const Items &altBilgi, double altBilgiY, bool sade)
        : m_aygit(aygit), m_ressam(ressam), m_ver(ver), m_sol(sol), m_ust(ust), m_yukseklik(yukseklik),
          m_ustBilgi(ustBilgi), m_altBilgi(altBilgi), m_altBilgiY(altBilgiY), m_sade(sade)
    {
    }

    void baslat() { yeniSayfa(true); }
    void bitir() { m_ver(m_aygit.kaydedici().sayfayiAl()); }

    void yerlestir(const Item &o)
    {
        if (o.sayfaSonu())
            yeniSayfa(false);
        else if (o.bolunebilir())
            paragrafYerlestir(static_cast<const ParagraphItem &>(o));
        else
            kutuYerlestir(o);
    }

private:
    void yeniSayfa(bool ilk)
    {
        if (!ilk) {
            // Far beyond any court document; keeps a file of nothing but page breaks from
            // running for hours.
            if (++m_sayfa >= udf_sinirlar::sayfaSayisi)
                throw ContentLimit(udfCokUzunMesaji());
            m_ver(m_aygit.kaydedici().sayfayiAl());
        }
        yiginCiz(m_ustBilgi, m_ressam, m_sol, m_ust - toplamYukseklik(m_ustBilgi));
        yiginCiz(m_altBilgi, m_ressam, m_sol, m_altBilgiY);
        m_y = 0;
    }

    double kalan() const { return m_yukseklik - m_y; }

    void kutuYerlestir(const Item &o)
    {
        const double h = o.yukseklik();
        if (h > kalan() && m_y > 0)
            yeniSayfa(false);
        if (h > m_yukseklik && !m_sade)
            sigmiyor();
        o.ciz(m_ressam, m_sol, m_ust + m_y);
        m_y = std::min(m_y + h, m_yukseklik);
    }

    void paragrafYerlestir(const ParagraphItem &p)
    {
        const int n = p.satirSayisi();
        const double ilkSatir = n > 0 ? p.satirUstu(1) - p.satirUstu(0) : 0;
        if (p.ust + ilkSatir > kalan() && m_y > 0)
            yeniSayfa(false);
        m_y = std::min(m_y + p.ust, m_yukseklik);
        p.isaretCiz(m_ressam, m_sol, m_ust + m_y);
        int i = 0;
        while (i < n) {
            // As many lines as fit here.
            int j = i;
            while (j < n && p.satirUstu(j + 1) - p.satirUstu(i) <= kalan())
                ++j;
            if (j == i) {
                if (m_y > 0) {
                    yeniSayfa(false);
                    continue;
                }
                if (!m_sade)
                    sigmiyor();
                j = i + 1; // a line taller than the page: drawn cut rather than never
            }
            p.satirlariCiz(m_ressam, m_sol, m_ust + m_y, i, j);
            m_y = std::min(m_y + p.satirUstu(j) - p.satirUstu(i), m_yukseklik);
            i = j;
            if (i < n)
                yeniSayfa(false);
        }
        m_y = std::min(m_y + p.alt, m_yukseklik);
    }

    KayitAygiti &m_aygit;
    QPainter &m_ressam;
    const std::function<void(Sayfa)> &m_ver;
    double m_sol, m_ust, m_yukseklik;
    const Items &m_ustBilgi;
    const Items &m_altBilgi;
    double m_altBilgiY;
    bool m_sade;
    double m_y = 0;
    int m_sayfa = 0;
};

double guvenli(double v, double varsayilan) { return std::isfinite(v) && v >= 0 ? v : varsayilan; }

struct SayfaOlculeri {
    double sol, ust, alt, sayfaY, X; // points
    bool yatay;
};

void ayarla(QPdfWriter &yazici, bool yatay)
{
    yazici.setResolution(cozunurluk);
    yazici.setPageLayout(QPageLayout(QPageSize(QSizeF(a4Genislik, a4Yukseklik), QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     yatay ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

// Lays the document out for `olcu` (only measured, never painted) and hands its pages over one by
// one. Each element is drawn and dropped before the next is laid out: memory stays flat however
// many pages the document has.
void dizVeSayfala(const UdfBelgesi &belge, bool sade, const QString &aile, const SayfaOlculeri &o, QPaintDevice *olcu,
                  bool yerinde, const std::function<void(Sayfa)> &ver)
{
    Dizgi dizgi(sade, o.sayfaY - o.ust - o.alt, olcu, aile);
    const Items ustBilgi = dizgi.bloklar(belge.ustBilgi, o.X);
    const Items altBilgi = dizgi.bloklar(belge.altBilgi, o.X);

    const double ustH = toplamYukseklik(ustBilgi), altH = toplamYukseklik(altBilgi);
    const double govdeUst = o.ust * k + ustH;
    const double govdeH = (o.sayfaY - o.alt) * k - altH - govdeUst;
    if (govdeH < 10 * k)
        throw UdfPdfError(u"Üst ve alt bilgi sayfaya sığmıyor."_s);

    KayitAygiti aygit(olcu, yerinde);
    QPainter ressam;
    if (!ressam.begin(&aygit))
        throw UdfPdfError(u"PDF yazılamadı."_s);
    aygit.kaydedici().baslangic(ressam);
    Paginator sayfalar(aygit, ressam, ver, o.sol * k, govdeUst, govdeH, ustBilgi, altBilgi,
                       (o.sayfaY - o.alt) * k - altH, sade);
    sayfalar.baslat();
    dizgi.sirayla(belge.govde, o.X, [&sayfalar](std::unique_ptr<Item> i) { sayfalar.yerlestir(*i); });
    sayfalar.bitir();
}

// Pages from the layout worker to the writer, a few at a time.
class Boru {
public:
    struct Durduruldu {};

    void koy(Sayfa s)
    {
        std::unique_lock kilit(m_kilit);
        m_kosul.wait(kilit, [this] { return m_sayfalar.size() < sinir || m_durdur; });
        if (m_durdur)
            throw Durduruldu();
        m_sayfalar.push_back(std::move(s));
        m_kosul.notify_all();
    }

    // The next page, or none when the layout ended; its failure comes after the pages before it.
    std::optional<Sayfa> al()
    {
        std::unique_lock kilit(m_kilit);
        m_kosul.wait(kilit, [this] { return !m_sayfalar.empty() || m_bitti; });
        if (!m_sayfalar.empty()) {
            Sayfa s = std::move(m_sayfalar.front());
            m_sayfalar.pop_front();
            m_kosul.notify_all();
            return s;
        }
        if (m_hata)
            std::rethrow_exception(m_hata);
        return std::nullopt;
    }

    void bitir(std::exception_ptr hata)
    {
        std::lock_guard kilit(m_kilit);
        m_hata = std::move(hata);
        m_bitti = true;
        m_kosul.notify_all();
    }

    // The writer stops the layout and waits until the worker has let go of the document.
    void durdurVeBekle()
    {
        std::unique_lock kilit(m_kilit);
        m_durdur = true;
        m_kosul.notify_all();
        m_kosul.wait(kilit, [this] { return m_bitti; });
    }

private:
    static constexpr size_t sinir = 8;
    std::mutex m_kilit;
    std::condition_variable m_kosul;
    std::deque<Sayfa> m_sayfalar;
    bool m_bitti = false, m_durdur = false;
    std::exception_ptr m_hata;
};

// The layout on a font worker while this thread writes the pages before it; false when every
// font worker is busy.
bool arkadaDiz(const UdfBelgesi &belge, bool sade, const QString &aile, const SayfaOlculeri &o,
               const std::function<void(const Sayfa &)> &yaz)
{
    auto boru = std::make_shared<Boru>();
    const bool basladi = fontWorkers()->tryStart([boru, &belge, sade, aile, o] {
        std::exception_ptr hata;
        try {
            QBuffer bos;
            QPdfWriter olcu(&bos);
            ayarla(olcu, o.yatay);
            dizVeSayfala(belge, sade, aile, o, &olcu, false, [&boru](Sayfa s) { boru->koy(std::move(s)); });
        } catch (const Boru::Durduruldu &) {
        } catch (...) {
            hata = std::current_exception();
        }
        boru->bitir(std::move(hata));
    });
    if (!basladi)
        return false;
    struct Bekle {
        Boru &b;
        ~Bekle() { b.durdurVeBekle(); }
    } bekle{*boru};
    while (std::optional<Sayfa> sayfa = boru->al())
        yaz(*sayfa);
    return true;
}

// The document written through Qt's PDF engine, the steps replayed onto a painter.
QByteArray qtIleYaz(const QString &baslik, const SayfaOlculeri &o,
                    const std::function<void(QPdfWriter &, const std::function<void(const Sayfa &)> &)> &diz)
{
    QBuffer cikti;
    cikti.open(QIODevice::WriteOnly);
    QPdfWriter yazici(&cikti);
    ayarla(yazici, o.yatay);
    yazici.setTitle(baslik);
    yazici.setCreator(u"Kovnel"_s);
    QPainter ressam;
    if (!ressam.begin(&yazici))
        throw UdfPdfError(u"PDF yazılamadı."_s);
    try {
        Yazici yaz(yazici, ressam);
        diz(yazici, [&yaz](const Sayfa &sayfa) { yaz.ciz(sayfa); });
    } catch (...) {
        ressam.end();
        throw;
    }
    if (!ressam.end())
        throw UdfPdfError(u"PDF yazılamadı."_s);
    return sayfaKutusunuYaz(cikti.data(), o.yatay);
}

} // namespace

namespace udfpdf {

YuzBulunamadi::YuzBulunamadi() : UdfPdfError(u"PDF için yazı tipi bulunamadı."_s) {}

const QRawFont &YuzAcici::ac(const Yuz &y)
{
    auto it = m_yuzler.find(y.get());
    if (it != m_yuzler.end())
        return it->second.second;
    QFont f;
    f.setFamilies({y->aile});
    f.setStyleName(y->stil);
    f.setWeight(QFont::Weight(y->agirlik));
    f.setStyle(y->bicem);
    if (y->piksel == std::floor(y->piksel) && y->piksel >= 1 && y->piksel < 1e6)
        f.setPixelSize(int(y->piksel));
    else
        f.setPointSizeF(y->piksel * 72 / m_olcu.logicalDpiY());
    QRawFont r = QRawFont::fromFont(QFont(f, &m_olcu));
    if (r.isValid() && r.pixelSize() != y->piksel)
        r.setPixelSize(y->piksel);
    if (!r.isValid() || r.familyName() != y->aile || r.styleName() != y->stil || r.pixelSize() != y->piksel
        || r.weight() != y->agirlik || r.style() != y->bicem || r.fontTable("head") != y->bas) {
        if (!y->yerel.isValid())
            throw YuzBulunamadi();
        r = y->yerel;
    }
    return m_yuzler.emplace(y.get(), std::make_pair(y, std::move(r))).first->second.second;
}

} // namespace udfpdf

QString udfTinosYukle()
{
    QMutexLocker kilit(&tinosKilidi);
    if (!tinosAilesi.isEmpty())
        return tinosAilesi;
    udfTinosKaynaklari();
    QString aile;
    for (const char16_t *yuz : {u"Regular", u"Bold", u"Italic", u"BoldItalic"}) {
        const QString ad = u":/assets/fonts/Tinos-"_s + QStringView(yuz) + u".ttf"_s;
        QFile dosya(ad);
        if (!dosya.open(QIODevice::ReadOnly))
            throw UdfPdfError(u"Yazı tipi yüklenemedi: "_s + ad);
        const int id = QFontDatabase::addApplicationFontFromData(dosya.readAll());
        const QStringList aileler = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (aileler.isEmpty())
            throw UdfPdfError(u"Yazı tipi yüklenemedi: "_s + ad);
        aile = aileler.first();
    }
    tinosAilesi = aile;
    return aile;
}

QByteArray udfPdfYaz(const UdfBelgesi &belge, const QString &baslik, bool sade)
{
    udfYiginEsikleri();
    if (parcaSayisi(belge.ustBilgi) + parcaSayisi(belge.govde) + parcaSayisi(belge.altBilgi) > udf_sinirlar::parcaSayisi)
        throw ContentLimit(udfCokFazlaParcaMesaji());
    if (udfEnAzSayfa(belge) > udf_sinirlar::sayfaSayisi)
        throw ContentLimit(udfCokUzunMesaji());
    const QString aile = udfTinosYukle();
    const UdfSayfa &s = belge.sayfa;
    const UdfSayfa &v = UdfSayfa::varsayilan();
    const double sayfaG = s.yatay ? a4Yukseklik : a4Genislik;
    const double sayfaY = s.yatay ? a4Genislik : a4Yukseklik;
    // Margins that are no numbers or leave no room for text are taken as a broken page setup:
    // the document is still worth printing with the usual margins.
    double sol = guvenli(s.solKenar, v.solKenar), sag = guvenli(s.sagKenar, v.sagKenar);
    if (!(sayfaG - sol - sag >= enAzYaziAlani)) {
        sol = v.solKenar;
        sag = v.sagKenar;
    }
    double ust = std::max(guvenli(s.ustKenar, v.ustKenar), enAzDikeyKenar);
    double alt = std::max(guvenli(s.altKenar, v.altKenar), enAzDikeyKenar);
    if (!(sayfaY - ust - alt >= enAzYaziAlani)) {
        ust = std::max(v.ustKenar, enAzDikeyKenar);
        alt = std::max(v.altKenar, enAzDikeyKenar);
    }
    const SayfaOlculeri o{sol, ust, alt, sayfaY, sayfaG - sol - sag, s.yatay};

    // The pages laid out on a font worker while this thread writes them, or here when every
    // worker is busy; `olcu` measures the text when it is laid out here.
    const auto diz = [&](bool arkada, QPaintDevice &olcu, const std::function<void(const Sayfa &)> &yaz) {
        if (!arkada || !arkadaDiz(belge, sade, aile, o, yaz))
            dizVeSayfala(belge, sade, aile, o, &olcu, true, [&yaz](Sayfa sayfa) { yaz(sayfa); });
    };

    // A face the writer cannot open again as it was laid out with: the attempt is made again with
    // the layout on the writer's thread, where the faces are its own. A step our own writer
    // cannot write as Qt draws it: the document is written through Qt's PDF engine instead.
    bool qtIle = false;
    for (bool arkada = true;;) {
        try {
            if (!qtIle) {
                QBuffer bos;
                QPdfWriter olcu(&bos);
                ayarla(olcu, o.yatay);
                PdfYazici yaz(olcu, o.yatay, baslik);
                diz(arkada, olcu, [&yaz](const Sayfa &sayfa) { yaz.ciz(sayfa); });
                return yaz.bitir();
            }
            return qtIleYaz(baslik, o, [&](QPdfWriter &yazici, const std::function<void(const Sayfa &)> &yaz) {
                diz(arkada, yazici, yaz);
            });
        } catch (const YuzBulunamadi &) {
            if (!arkada)
                throw;
            qWarning().noquote() << u"UDF PDF'i için bir yazı yüzü yeniden açılamadı, dizgi yazan iş parçacığında yapılıyor."_s;
            arkada = false;
        } catch (const PdfDesteksiz &e) {
            if (qtIle)
                throw;
            qWarning().noquote() << e.message() + u"; Qt'nin PDF yazıcısıyla yazılıyor."_s;
            qtIle = true;
        }
    }
}

QByteArray udfPdfBaytlari(const UdfBelgesi &belge, const QString &baslik)
{
    udfTinosYukle();
    try {
        return udfPdfYaz(belge, baslik, false);
    } catch (const ContentLimit &) {
        throw;
    } catch (...) {
        qWarning().noquote() << u"UDF biçimli PDF olmadı, sade yazılıyor: "_s + describeException(std::current_exception());
    }
    return udfPdfYaz(belge, baslik, true);
}

QCoro::Task<QByteArray> udfPdfUret(UdfBelgesi belge, QString baslik)
{
    udfTinosYukle(); // font registration stays on the caller's thread
    struct Result {
        QByteArray baytlar;
        std::exception_ptr hata;
    };
    // The worker hands its failure back as it is, not wrapped by QtConcurrent.
    // The future is made in its own statement: g++ 12 destroys a lambda temporary inside a
    // co_await expression twice.
    // On the font workers, which the application waits for on its way out.
    QFuture<Result> is = QtConcurrent::run(fontWorkers(), [belge, baslik] {
        Result s;
        try {
            s.baytlar = udfPdfBaytlari(belge, baslik);
        } catch (...) {
            s.hata = std::current_exception();
        }
        return s;
    });
    Result sonuc = co_await is;
    if (sonuc.hata)
        std::rethrow_exception(sonuc.hata);
    co_return std::move(sonuc.baytlar);
}

} // namespace kovnel

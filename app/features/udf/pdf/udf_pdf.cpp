#include "app/features/udf/pdf/udf_pdf.h"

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
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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
// Far beyond any court document; keeps a file of nothing but page breaks from running for hours.
constexpr int enFazlaSayfa = 2000;
// A paragraph is laid out whole before it is paged. Court documents stay far below these; a
// file beyond them is refused instead of keeping the export busy for minutes at gigabytes.
constexpr qsizetype enFazlaParca = 20'000;
constexpr qsizetype enFazlaKarakter = 1'000'000;
// The same for the whole document: many paragraphs each just under the bounds above would
// otherwise keep the export busy for minutes.
constexpr qsizetype enFazlaToplamParca = 200'000;
// Margins that leave less than this for text (points) are not the author's intent.
constexpr double enAzYaziAlani = 72;

// A document beyond the typesetter's bounds; the plain attempt would be refused the same way.
class ContentLimit : public UdfPdfError {
public:
    ContentLimit() : UdfPdfError(u"UDF belgesinin içeriği okunamadı."_s) {}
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
    // hanging marker
    QString isaret;
    QFont isaretYazisi;
    double isaretX = 0;

    QTextLayout *duzen() const { return yalinDuzen ? yalinDuzen.get() : belge ? belge->begin().layout() : nullptr; }
    bool bolunebilir() const override { return duzen() != nullptr; }
    double yukseklik() const override { return ust + (duzen() ? belgeYuksekligi : bosYukseklik) + alt; }
    int satirSayisi() const { return int(satirUstleri.size()); }
    double satirUstu(int i) const { return i < satirSayisi() ? satirUstleri[size_t(i)] : belgeYuksekligi; }

    void isaretCiz(QPainter &p, double x, double y) const
    {
        if (isaret.isEmpty())
            return;
        p.setFont(isaretYazisi);
        p.setPen(Qt::black);
        const QFontMetricsF fm(isaretYazisi, p.device());
        p.drawText(QPointF(x + isaretX, y + fm.ascent()), isaret);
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
        for (int i = ilk; i < son; ++i)
            duzen->lineAt(i).draw(&p, duzen->position());
        p.restore();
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
        if (p.parcalar.size() > enFazlaParca)
            throw ContentLimit();
        qsizetype karakter = 0;
        for (const auto &r : p.parcalar)
            if (r->tur() == UdfParca::Kind::metin)
                karakter += static_cast<const UdfMetin &>(*r).metin.size();
        if (karakter > enFazlaKarakter)
            throw ContentLimit();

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
            oge->isaret = *p.isaret;
            oge->isaretYazisi = yazi(a);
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
    Paginator(QPdfWriter &yazici, QPainter &ressam, double sol, double ust, double yukseklik,
                const Items &ustBilgi, const Items &altBilgi, double altBilgiY, bool sade)
        : m_yazici(yazici), m_ressam(ressam), m_sol(sol), m_ust(ust), m_yukseklik(yukseklik),
          m_ustBilgi(ustBilgi), m_altBilgi(altBilgi), m_altBilgiY(altBilgiY), m_sade(sade)
    {
    }

    void baslat() { yeniSayfa(true); }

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
            if (++m_sayfa >= enFazlaSayfa)
                throw UdfPdfError(u"Belge PDF için çok uzun."_s);
            if (!m_yazici.newPage())
                throw UdfPdfError(u"PDF sayfası eklenemedi."_s);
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

    QPdfWriter &m_yazici;
    QPainter &m_ressam;
    double m_sol, m_ust, m_yukseklik;
    const Items &m_ustBilgi;
    const Items &m_altBilgi;
    double m_altBilgiY;
    bool m_sade;
    double m_y = 0;
    int m_sayfa = 0;
};

double guvenli(double v, double varsayilan) { return std::isfinite(v) && v >= 0 ? v : varsayilan; }

// For every page it compresses, Qt's PDF writer takes a read buffer of 16 MB and zlib's state of
// a quarter of a megabyte, and frees both at the page's end. With glibc's thresholds the heap
// then grows by 16 MB and is trimmed back once a page (the first pages map and unmap it), and
// what the page writes faults in anew: about a fifth of the writing thread's time went to the
// kernel. The thresholds are set once to the most glibc's own adjustment reaches after such a
// free (a mapping threshold of 32 MB, a heap's free top kept up to 64 MB), so that the memory
// stays in the heap between pages. Trimming the heap at the end of an export instead would walk
// every free block of the process: hundreds of milliseconds with a large document read.
void yiginEsikleri()
{
#ifdef __GLIBC__
    static std::once_flag bir;
    std::call_once(bir, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

} // namespace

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
    yiginEsikleri();
    if (parcaSayisi(belge.ustBilgi) + parcaSayisi(belge.govde) + parcaSayisi(belge.altBilgi) > enFazlaToplamParca)
        throw ContentLimit();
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
    const double X = sayfaG - sol - sag;

    QBuffer cikti;
    cikti.open(QIODevice::WriteOnly);
    QPdfWriter yazici(&cikti);
    yazici.setResolution(cozunurluk);
    yazici.setTitle(baslik);
    yazici.setCreator(u"Kovnel"_s);
    yazici.setPageLayout(QPageLayout(QPageSize(QSizeF(a4Genislik, a4Yukseklik), QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     s.yatay ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));

    Dizgi dizgi(sade, sayfaY - ust - alt, &yazici, aile);
    const Items ustBilgi = dizgi.bloklar(belge.ustBilgi, X);
    const Items altBilgi = dizgi.bloklar(belge.altBilgi, X);

    const double ustH = toplamYukseklik(ustBilgi), altH = toplamYukseklik(altBilgi);
    const double govdeUst = ust * k + ustH;
    const double govdeH = (sayfaY - alt) * k - altH - govdeUst;
    if (govdeH < 10 * k)
        throw UdfPdfError(u"Üst ve alt bilgi sayfaya sığmıyor."_s);

    QPainter ressam;
    if (!ressam.begin(&yazici))
        throw UdfPdfError(u"PDF yazılamadı."_s);
    try {
        Paginator sayfalar(yazici, ressam, sol * k, govdeUst, govdeH, ustBilgi, altBilgi,
                             (sayfaY - alt) * k - altH, sade);
        sayfalar.baslat();
        // Each element is drawn and dropped before the next is laid out: memory stays flat
        // however many pages the document has.
        dizgi.sirayla(belge.govde, X, [&sayfalar](std::unique_ptr<Item> o) { sayfalar.yerlestir(*o); });
    } catch (...) {
        ressam.end();
        throw;
    }
    if (!ressam.end())
        throw UdfPdfError(u"PDF yazılamadı."_s);
    return sayfaKutusunuYaz(cikti.data(), s.yatay);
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

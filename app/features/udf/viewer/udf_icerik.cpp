#include "app/features/udf/viewer/udf_icerik.h"

#include <QBrush>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const QColor kSiyah(0, 0, 0);
const QColor kKenarlik = QColor::fromRgba(0xFF55595F);

void pikselBoyu(QTextCharFormat &f, int px)
{
    f.setProperty(QTextFormat::FontPixelSize, px);
}

QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

// The pictures of one document: each distinct file decoded once, no larger than it is drawn,
// within the document's budget.
struct PictureStore {
    UdfResimSiniri sinir;
    struct Kayit {
        QString ad;
        QSize kaynak;
    };
    QHash<QByteArray, std::optional<Kayit>> bilinen;
    qint64 kaynakPiksel = 0;
    qint64 bayt = 0;
};

// Writes blocks one under the other into a frame or a cell. The first block of a container
// reuses the empty block that every frame starts with; later ones open a new block.
class BlockWriter {
public:
    BlockWriter(QTextDocument *doc, double olcek, PictureStore &resimler)
        : m_doc(doc), m_s(olcek), m_resimler(resimler)
    {
    }

    void bloklar(QTextCursor &c, const UdfBloklar &bloklar, double w)
    {
        for (const UdfBlokPtr &b : bloklar) {
            switch (b->tur()) {
            case UdfBlok::Kind::paragraf:
                paragraf(c, static_cast<const UdfParagraf &>(*b), w);
                break;
            case UdfBlok::Kind::tablo:
                tablo(c, static_cast<const UdfTablo &>(*b), w);
                break;
            case UdfBlok::Kind::sayfaSonu:
                cizgi(c, 10 * m_s);
                break;
            }
        }
    }

    // A thin rule with `bosluk` of space above and below.
    void cizgi(QTextCursor &c, double bosluk)
    {
        QTextBlockFormat bf;
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        bf.setTopMargin(bosluk);
        bf.setBottomMargin(bosluk);
        bf.setBackground(QColor::fromRgba(0xFFD5D8DE));
        QTextCharFormat cf;
        pikselBoyu(cf, 1);
        bf.setLineHeight(1, QTextBlockFormat::FixedHeight);
        blokAc(c, bf, cf);
    }

    // The empty block a table leaves behind it, when nothing followed, takes no room.
    void kapat(QTextCursor &c)
    {
        if (!m_bekleyen)
            return;
        QTextBlockFormat bf;
        bf.setLineHeight(0, QTextBlockFormat::FixedHeight);
        QTextCharFormat cf;
        pikselBoyu(cf, 1);
        c.setBlockFormat(bf);
        c.setBlockCharFormat(cf);
        c.setCharFormat(cf);
        m_bekleyen = false;
    }

    void yeniKap() { m_bekleyen = true; }

private:
    void blokAc(QTextCursor &c, const QTextBlockFormat &bf, const QTextCharFormat &cf)
    {
        if (m_bekleyen) {
            QTextBlockFormat f = bf;
            if (m_sonTablo && f.topMargin() > 0) {
                // Qt lays the block right after a table out without its top margin; the
                // table's bottom margin carries that space instead.
                QTextTableFormat tf = m_sonTablo->format();
                tf.setBottomMargin(tf.bottomMargin() + f.topMargin());
                m_sonTablo->setFormat(tf);
                f.setTopMargin(0);
            }
            c.setBlockFormat(f);
            c.setBlockCharFormat(cf);
            c.setCharFormat(cf);
            m_bekleyen = false;
        } else {
            c.insertBlock(bf, cf);
        }
        m_sonTablo = nullptr;
    }

    QTextCharFormat paragrafBicimi(double a) const
    {
        QTextCharFormat cf;
        cf.setFontFamilies({u"Tinos"_s});
        pikselBoyu(cf, std::max(1, qRound(a * m_s)));
        cf.setForeground(kSiyah);
        return cf;
    }

    void paragraf(QTextCursor &c, const UdfParagraf &p, double w)
    {
        double a = 12;
        for (const UdfParcaPtr &r : p.parcalar) {
            if (r->tur() == UdfParca::Kind::metin) {
                if (const auto &m = static_cast<const UdfMetin &>(*r); m.boyut) {
                    a = *m.boyut;
                    break;
                }
            }
        }
        const QTextCharFormat temel = paragrafBicimi(a);
        QTextBlockFormat bf;
        bf.setTopMargin(p.ustBosluk * m_s);
        bf.setBottomMargin(p.altBosluk * m_s);
        bf.setRightMargin(p.sagGirinti * m_s);

        if (p.parcalar.isEmpty() && !p.isaret) {
            bf.setLineHeight(1.2 * a * m_s, QTextBlockFormat::FixedHeight);
            blokAc(c, bf, temel);
            return;
        }
        bf.setLineHeight((p.satirAraligi + 1.2) * a * m_s, QTextBlockFormat::MinimumHeight);
        switch (p.hiza) {
        case UdfHiza::sol: bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
        case UdfHiza::orta: bf.setAlignment(Qt::AlignHCenter); break;
        case UdfHiza::sag: bf.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
        case UdfHiza::iki: bf.setAlignment(Qt::AlignJustify); break;
        }
        if (p.ilkSatirGirintisi > 0)
            bf.setTextIndent(p.ilkSatirGirintisi * m_s);
        const double genislikSiniri = std::max(w - (p.solGirinti + p.sagGirinti) * m_s, 40.0);

        if (!p.isaret) {
            bf.setLeftMargin(p.solGirinti * m_s);
            blokAc(c, bf, temel);
            parcalar(c, p, a, genislikSiniri);
            return;
        }

        // The marker sits in its own column, top-aligned beside the text, which starts at the
        // left indent or just after the marker when the indent is narrower.
        const QString isaret = *p.isaret;
        const double m = std::max(0.5 * double(isaret.size()) + 0.5, 1.5) * a;
        const double L = std::max(p.solGirinti, m);
        QTextBlockFormat kap;
        kap.setLineHeight(0, QTextBlockFormat::FixedHeight);
        QTextCharFormat kucuk;
        pikselBoyu(kucuk, 1);
        blokAc(c, kap, kucuk);
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        tf.setCellPadding(0);
        tf.setCellSpacing(0);
        tf.setMargin(0);
        tf.setLeftMargin((L - m) * m_s);
        tf.setRightMargin(p.sagGirinti * m_s);
        tf.setTopMargin(p.ustBosluk * m_s);
        tf.setBottomMargin(p.altBosluk * m_s);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, m * m_s),
                                      QTextLength(QTextLength::VariableLength, 0)});
        QTextTable *t = c.insertTable(1, 2, tf);
        QTextBlockFormat ic = bf;
        ic.setTopMargin(0);
        ic.setBottomMargin(0);
        ic.setRightMargin(0);
        ic.setLeftMargin(0);
        QTextCursor ic1 = t->cellAt(0, 0).firstCursorPosition();
        QTextBlockFormat isaretBicimi = ic;
        isaretBicimi.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        isaretBicimi.setTextIndent(0);
        ic1.setBlockFormat(isaretBicimi);
        ic1.setBlockCharFormat(temel);
        ic1.insertText(isaret, temel);
        QTextCursor ic2 = t->cellAt(0, 1).firstCursorPosition();
        ic2.setBlockFormat(ic);
        ic2.setBlockCharFormat(temel);
        parcalar(ic2, p, a, genislikSiniri);
        c = QTextCursor(m_doc);
        c.setPosition(t->lastPosition() + 1);
        m_bekleyen = true;
        m_sonTablo = t;
    }

    // A run's text as the sheet holds it: line breaks inside the paragraph, and a break
    // opportunity (an invisible zero-width space) in every stretch of `kirilmazSinir`
    // characters without one. The layout looks for the end of a word from the start of every
    // line, so a line of one endless word costs as much as the whole word, and a paragraph of
    // it the square of its length.
    QString kirilabilir(const QString &metin)
    {
        QString sonuc;
        sonuc.reserve(metin.size() + metin.size() / kirilmazSinir + 1);
        for (const QChar ch : metin) {
            if (ch.isSpace() || ch == u'-') {
                m_kirilmadan = 0;
            } else if (++m_kirilmadan > kirilmazSinir) {
                sonuc.append(QChar(0x200B));
                m_kirilmadan = 1;
            }
            sonuc.append(ch == u'\n' ? QChar(QChar::LineSeparator) : ch);
        }
        return sonuc;
    }

    void parcalar(QTextCursor &c, const UdfParagraf &p, double a, double genislikSiniri)
    {
        const QTextCharFormat temel = paragrafBicimi(a);
        m_kirilmadan = 0;
        for (const UdfParcaPtr &r : p.parcalar) {
            switch (r->tur()) {
            case UdfParca::Kind::metin: {
                const auto &m = static_cast<const UdfMetin &>(*r);
                QTextCharFormat cf = temel;
                cf.setFontFamilies({udfAile(m.aile)});
                pikselBoyu(cf, std::max(1, qRound(m.boyut.value_or(a) * m_s)));
                cf.setFontWeight(m.kalin ? QFont::Bold : QFont::Normal);
                cf.setFontItalic(m.italik);
                cf.setFontUnderline(m.altiCizili);
                cf.setForeground(m.renk ? argb(*m.renk) : kSiyah);
                if (m.zemin)
                    cf.setBackground(argb(*m.zemin));
                c.insertText(kirilabilir(m.metin), cf);
                break;
            }
            case UdfParca::Kind::sekme:
                c.insertText(u"    "_s, temel);
                m_kirilmadan = 0;
                break;
            case UdfParca::Kind::resim:
                resim(c, static_cast<const UdfResim &>(*r), genislikSiniri);
                m_kirilmadan = 0;
                break;
            }
        }
    }

    void resim(QTextCursor &c, const UdfResim &r, double genislikSiniri)
    {
        const double dogal = r.genislik * m_s;
        const double gosterilen = std::min(genislikSiniri, dogal);
        const double oran = r.genislik > 0 ? gosterilen / dogal : 1;
        const double yukseklik = r.yukseklik * m_s * oran;
        if (gosterilen <= 0 || yukseklik <= 0)
            return;
        const std::optional<PictureStore::Kayit> kayit = resimKaydi(r.veri, QSizeF(gosterilen, yukseklik));
        if (!kayit)
            return;
        const QSizeF boyut = QSizeF(kayit->kaynak).scaled(QSizeF(gosterilen, yukseklik), Qt::KeepAspectRatio);
        QTextImageFormat f;
        f.setName(kayit->ad);
        f.setWidth(boyut.width());
        f.setHeight(boyut.height());
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        c.insertImage(f);
    }

    // The picture of these bytes as a resource of the document, decoded the first time they
    // come; nothing for bytes that do not decode or once the budget is spent.
    std::optional<PictureStore::Kayit> resimKaydi(const QByteArray &veri, QSizeF kutu)
    {
        if (const auto it = m_resimler.bilinen.constFind(veri); it != m_resimler.bilinen.cend())
            return *it;
        std::optional<PictureStore::Kayit> &kayit = m_resimler.bilinen[veri];
        QBuffer tampon;
        tampon.setData(veri);
        tampon.open(QIODevice::ReadOnly);
        QImageReader okuyucu(&tampon);
        okuyucu.setAllocationLimit(int(m_resimler.sinir.resimBasinaMB));
        const QSize kaynak = okuyucu.size();
        if (kaynak.isEmpty())
            return kayit;
        const qint64 piksel = qint64(kaynak.width()) * kaynak.height();
        if (m_resimler.kaynakPiksel + piksel > m_resimler.sinir.kaynakPiksel)
            return kayit;
        m_resimler.kaynakPiksel += piksel;
        // At most half again as large as its place on the sheet, enough for the larger scales.
        const QSize hedef = QSizeF(kaynak).scaled(kutu * 1.5, Qt::KeepAspectRatio).toSize();
        if (hedef.width() < kaynak.width() && !hedef.isEmpty())
            okuyucu.setScaledSize(hedef);
        const QImage img = okuyucu.read();
        if (img.isNull() || m_resimler.bayt + img.sizeInBytes() > m_resimler.sinir.bayt)
            return kayit;
        m_resimler.bayt += img.sizeInBytes();
        const QString ad = u"udf-resim:"_s + QString::number(m_resimler.bilinen.size());
        m_doc->addResource(QTextDocument::ImageResource, QUrl(ad), img);
        kayit = PictureStore::Kayit{ad, kaynak};
        return kayit;
    }

    void tablo(QTextCursor &c, const UdfTablo &t, double w)
    {
        if (t.sutunlar.isEmpty())
            return;
        const double toplam = t.toplamGenislik();
        const bool kenarli = t.kenarli();
        // Every row keeps its own pairs, but all rows go into one grid whose columns are cut at
        // every pair edge of every row, a pair spanning the columns it covers. Rows then sit
        // right on one another (separate one-row tables would each need a block between them,
        // a visible gap), and the columns of all rows still line up.
        QList<QList<std::pair<const UdfHucre *, double>>> duzenler;
        std::vector<double> kenarlar{0.0};
        for (const UdfSatir &satir : t.satirlar) {
            auto duzen = t.satirDuzeni(satir);
            if (duzen.isEmpty())
                continue;
            double x = 0;
            for (const auto &[hucre, pay] : duzen)
                kenarlar.push_back(x += pay);
            duzenler.append(std::move(duzen));
        }
        if (duzenler.isEmpty())
            return;
        std::sort(kenarlar.begin(), kenarlar.end());
        const double payi = std::max(toplam, 1e-9) * 1e-9;
        kenarlar.erase(std::unique(kenarlar.begin(), kenarlar.end(),
                                   [payi](double x, double y) { return std::abs(x - y) <= payi; }),
                       kenarlar.end());
        const auto sutunu = [&kenarlar](double x) {
            const auto it = std::lower_bound(kenarlar.begin(), kenarlar.end(), x - 1e-9 * std::max(1.0, std::abs(x)));
            return int(std::min<std::ptrdiff_t>(it - kenarlar.begin(), std::ptrdiff_t(kenarlar.size()) - 1));
        };
        const int sutunSayisi = std::max(1, int(kenarlar.size()) - 1);

        QTextBlockFormat kap;
        kap.setLineHeight(0, QTextBlockFormat::FixedHeight);
        QTextCharFormat kucuk;
        pikselBoyu(kucuk, 1);
        blokAc(c, kap, kucuk);
        QTextTableFormat tf;
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        tf.setPadding(0);
        tf.setTopMargin(2 * m_s);
        tf.setBottomMargin(2 * m_s);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        if (kenarli) {
            tf.setBorder(0.6);
            tf.setBorderBrush(kKenarlik);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            tf.setBorderCollapse(true);
        } else {
            tf.setBorder(0);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        QList<QTextLength> sutunlar;
        for (int j = 0; j < sutunSayisi; ++j)
            sutunlar << QTextLength(QTextLength::PercentageLength,
                                    100.0 * (kenarlar[size_t(j) + 1] - kenarlar[size_t(j)]) / toplam);
        tf.setColumnWidthConstraints(sutunlar);
        QTextTable *tablo = c.insertTable(int(duzenler.size()), sutunSayisi, tf);
        for (int i = 0; i < duzenler.size(); ++i) {
            double x = 0;
            for (const auto &[hucre, pay] : duzenler.at(i)) {
                const int ilk = sutunu(x);
                const int son = std::max(ilk + 1, sutunu(x += pay));
                QTextTableCell cell = tablo->cellAt(i, ilk);
                if (hucre) {
                    const double ic = std::max(w * pay / toplam - 10.8 * m_s, 20.0);
                    QTextCursor hc = cell.firstCursorPosition();
                    BlockWriter alt(m_doc, m_s, m_resimler);
                    alt.yeniKap();
                    alt.bloklar(hc, hucre->bloklar, ic);
                    alt.kapat(hc);
                }
                // After the content: the cell's format (its span included) lives on the same
                // character as its first block's character format, which filling the cell replaces.
                if (son - ilk > 1) {
                    tablo->mergeCells(i, ilk, 1, son - ilk);
                    cell = tablo->cellAt(i, ilk);
                }
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setLeftPadding(5.4 * m_s);
                cf.setRightPadding(5.4 * m_s);
                cf.setTopPadding(2 * m_s);
                cf.setBottomPadding(2 * m_s);
                if (kenarli) {
                    // A cell edge without a style of its own is not drawn at all in a collapsed
                    // table (the table's style does not reach it), so every edge gets one.
                    cf.setTopBorder(i == 0 ? 0.6 : 0);
                    cf.setBottomBorder(0.6);
                    cf.setLeftBorder(0.6);
                    cf.setRightBorder(0.6);
                    cf.setBorderBrush(kKenarlik);
                    cf.setTopBorderStyle(i == 0 ? QTextFrameFormat::BorderStyle_Solid
                                                : QTextFrameFormat::BorderStyle_None);
                    cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                }
                if (hucre && hucre->dolgu)
                    cf.setBackground(argb(*hucre->dolgu));
                cell.setFormat(cf);
            }
        }
        c = QTextCursor(m_doc);
        c.setPosition(tablo->lastPosition() + 1);
        m_bekleyen = true;
        m_sonTablo = tablo;
    }

    QTextDocument *m_doc;
    double m_s;
    bool m_bekleyen = false;
    QTextTable *m_sonTablo = nullptr; // the table just before the pending block
    PictureStore &m_resimler;
    static constexpr int kirilmazSinir = 200;
    int m_kirilmadan = 0; // characters since the last break opportunity of the paragraph
};

} // namespace

UdfPageMetrics udfSayfaOlculeri(const UdfSayfa &sayfa, double olcek, double kullanilabilirGenislik)
{
    UdfPageMetrics o;
    o.genislik = std::max(0.0, std::min(kullanilabilirGenislik - 24, olcek * 595.28));
    const double h = std::min(std::max(sayfa.solKenar, sayfa.sagKenar) * olcek, 0.08 * o.genislik);
    o.yatayBosluk = std::clamp(h, 12.0, 64.0);
    return o;
}

QString udfAile(const std::optional<QString> &aile)
{
    static const QStringList sansSerif{u"arial"_s,     u"helvetica"_s, u"dialog"_s, u"sansserif"_s, u"sans-serif"_s,
                                       u"calibri"_s,   u"verdana"_s,   u"tahoma"_s, u"segoe"_s};
    if (aile) {
        const QString kucuk = aile->toLower();
        for (const QString &s : sansSerif)
            if (kucuk.contains(s))
                return u"Manrope"_s;
    }
    return u"Tinos"_s;
}

QTextDocument *udfIcerikDokumani(const UdfBelgesi &belge, double olcek, const UdfPageMetrics &olculer,
                                 QObject *parent, const UdfResimSiniri &resimSiniri)
{
    auto *doc = new QTextDocument(parent);
    doc->setUndoRedoEnabled(false);
    // Unhinted advances: the lines break the same at every scale the sheet is drawn at.
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    QFont varsayilan(u"Tinos"_s);
    varsayilan.setPixelSize(std::max(1, qRound(12 * olcek)));
    doc->setDefaultFont(varsayilan);
    QTextFrameFormat kok = doc->rootFrame()->frameFormat();
    kok.setLeftMargin(olculer.yatayBosluk);
    kok.setRightMargin(olculer.yatayBosluk);
    kok.setTopMargin(UdfPageMetrics::dikeyBosluk);
    kok.setBottomMargin(UdfPageMetrics::dikeyBosluk);
    doc->rootFrame()->setFrameFormat(kok);
    doc->setTextWidth(olculer.genislik);

    const double w = olculer.metinGenisligi();
    QTextCursor c(doc);
    c.beginEditBlock();
    PictureStore resimler{resimSiniri};
    BlockWriter d(doc, olcek, resimler);
    d.yeniKap();
    const double kural = 12 * olcek / 1.33;
    if (!belge.ustBilgi.isEmpty()) {
        d.bloklar(c, belge.ustBilgi, w);
        d.cizgi(c, kural);
    }
    d.bloklar(c, belge.govde, w);
    if (!belge.altBilgi.isEmpty()) {
        d.cizgi(c, kural);
        d.bloklar(c, belge.altBilgi, w);
    }
    d.kapat(c);
    c.endEditBlock();
    return doc;
}

std::unique_ptr<QTextDocument> udfDizilmisDokuman(const UdfBelgesi &belge, double olcek, const UdfPageMetrics &olculer,
                                                  const UdfResimSiniri &resimSiniri)
{
    std::unique_ptr<QTextDocument> doc(udfIcerikDokumani(belge, olcek, olculer, nullptr, resimSiniri));
    // The size of the whole document needs every block laid out.
    (void)doc->size();
    return doc;
}

} // namespace kovnel

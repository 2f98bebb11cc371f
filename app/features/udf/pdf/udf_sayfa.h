#pragma once

// The pages of a UDF export as data: what the layout painted, step by step, for a writer to put
// into the PDF. Shared by the typesetter (udf_pdf.cpp) and the writers.

#include "app/features/udf/pdf/udf_pdf.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QPaintDevice;

namespace kovnel::udfpdf {

// A face as its glyphs were chosen from. `bas` (its 'head' table, with the font's checksum and
// dates) tells two faces of one family and style apart.
struct YuzKimligi {
    QString aile, stil;
    double piksel = 0;
    int agirlik = 0;
    QFont::Style bicem = QFont::StyleNormal;
    QByteArray bas;
    QRawFont yerel; // the face itself, when laid out on the thread that writes
};
using Yuz = std::shared_ptr<const YuzKimligi>;

// The painter's state at a drawing step.
struct Durum {
    QPen kalem;
    QBrush firca;
    QTransform donusum;
    QPointF fircaBasi;
    QPainter::RenderHints ipuclari;
    double saydamlik = 1;
};

struct Adim {
    enum class Tur : std::uint8_t { dortgen, cizgi, yol, resim, yazi, yaziYeri };
    Tur tur;
    Durum durum;
    QRectF dortgen, kaynak; // a rectangle, or where a picture goes and the part of it drawn
    QLineF cizgi;
    QPainterPath yol;
    QImage resim;
    Yuz yuz;
    QList<quint32> glifler;
    QList<QPointF> yerler;
};

struct Sayfa {
    std::vector<Adim> adimlar;
};

// A face the writer's thread could not open again as the glyphs were chosen from.
class YuzBulunamadi : public UdfPdfError {
public:
    YuzBulunamadi();
};

// The faces a writer draws with, opened on its own thread for those the glyphs were chosen from:
// the same family, style, size, weight and slant, and the same 'head' table. On the thread that
// laid the text out, the face itself stands in for one not found so. `olcu` resolves point sizes.
class YuzAcici {
public:
    explicit YuzAcici(QPaintDevice &olcu) : m_olcu(olcu) {}
    const QRawFont &ac(const Yuz &y);

private:
    QPaintDevice &m_olcu;
    std::map<const YuzKimligi *, std::pair<Yuz, QRawFont>> m_yuzler;
};

} // namespace kovnel::udfpdf

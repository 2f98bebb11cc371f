#pragma once

#include "app/features/udf/reader/udf_belgesi.h"

#include <QString>

#include <memory>

class QTextDocument;
class QObject;

namespace kovnel {

// The sheet's measures at a scale for the width the body offers.
struct UdfPageMetrics {
    double genislik = 0;    // the sheet
    double yatayBosluk = 0; // inner margin left and right
    static constexpr double dikeyBosluk = 28;
    double metinGenisligi() const { return genislik - 2 * yatayBosluk; }
};
UdfPageMetrics udfSayfaOlculeri(const UdfSayfa &sayfa, double olcek, double kullanilabilirGenislik);

// The family a run is drawn in: "Manrope" for the sans-serif names office programs write,
// "Tinos" for anything else.
QString udfAile(const std::optional<QString> &aile);

// What the pictures of one document may cost: a file over `resimBasinaMB` decoded is not
// shown, nor any once the distinct files decoded reach `kaynakPiksel` pixels or the pictures
// kept (each at most half again the size it is drawn at) `bayt` bytes. The same file on every
// page is decoded once.
struct UdfResimSiniri {
    qint64 resimBasinaMB = 64;
    qint64 kaynakPiksel = 128LL * 1000 * 1000;
    qint64 bayt = 128LL * 1024 * 1024;
};

// The document laid out at the scale for a text width, as a text document whose root frame
// carries the sheet's inner margins (its text width is the sheet width). Rebuilt from the model
// for every scale; the bytes are never read again.
QTextDocument *udfIcerikDokumani(const UdfBelgesi &belge, double olcek, const UdfPageMetrics &olculer,
                                 QObject *parent, const UdfResimSiniri &resimSiniri = {});
// The same, with its whole layout done: drawing it, at any scale, lays nothing out again.
// Safe on a worker thread.
std::unique_ptr<QTextDocument> udfDizilmisDokuman(const UdfBelgesi &belge, double olcek,
                                                  const UdfPageMetrics &olculer, const UdfResimSiniri &resimSiniri = {});

} // namespace kovnel

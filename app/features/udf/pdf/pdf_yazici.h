#pragma once

#include "app/features/udf/pdf/udf_sayfa.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kovnel::udfpdf {

// A step the PDF writer cannot write the way Qt's PDF engine draws it (a pattern or gradient, a
// translucent pen, a face that is no TrueType outline font or is made bold or slanted, a subset
// that fails...). The document is then written once more through Qt's engine.
class PdfDesteksiz : public UdfPdfError {
public:
    using UdfPdfError::UdfPdfError;
};

// Writes the recorded pages as a PDF of its own: each page's content as it comes, compressed at
// once, so memory stays flat with the page count; the font subsets, the page tree and the
// cross-reference table at the end. The pages draw what Qt's PDF engine draws from the same
// steps, glyph for glyph at the same positions, in far fewer operators.
// `olcu` resolves the faces' point sizes as the layout did; the page is A4, `yatay` for landscape.
class PdfYazici {
public:
    PdfYazici(QPaintDevice &olcu, bool yatay, const QString &baslik);
    ~PdfYazici();
    PdfYazici(const PdfYazici &) = delete;
    PdfYazici &operator=(const PdfYazici &) = delete;

    void ciz(const Sayfa &s);
    QByteArray bitir();

private:
    struct Ic;
    std::unique_ptr<Ic> d;
};

} // namespace kovnel::udfpdf

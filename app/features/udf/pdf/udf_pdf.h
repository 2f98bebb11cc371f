#pragma once

#include "app/core/app_error.h"
#include "app/features/udf/reader/udf_belgesi.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace kovnel {

// A failure of the PDF typesetter (missing font, a page with no room for text).
class UdfPdfError : public AppError {
public:
    using AppError::AppError;
};

// Registers the four Tinos faces compiled into the program (":/assets/fonts/Tinos-*.ttf") with
// the application's font database, once per process, and returns the family name to ask for.
// Throws UdfPdfError when a face cannot be loaded; a later call tries again.
QString udfTinosYukle();

// One typesetting attempt: an A4 PDF of the document, formatted or in plain mode (tables
// flattened into their paragraphs, no images, list markers written in front of the text).
// Throws when the layout cannot be made, e.g. a table row taller than a page.
QByteArray udfPdfYaz(const UdfBelgesi &belge, const QString &baslik, bool sade);

// The whole job, written on the calling thread: fonts, a formatted attempt, and when that fails
// one plain attempt (announced on the console). The text is laid out on a font worker while the
// pages before it are written, or on the calling thread when every font worker is busy. A failure of the plain attempt is thrown; a paragraph
// beyond the typesetter's bounds is refused at once with "UDF belgesinin içeriği okunamadı.".
QByteArray udfPdfBaytlari(const UdfBelgesi &belge, const QString &baslik);

// udfPdfBaytlari on one of the font workers (app/core/font_workers.h), which the application
// waits for on its way out; the fonts are registered on the caller's thread.
QCoro::Task<QByteArray> udfPdfUret(UdfBelgesi belge, QString baslik);

} // namespace kovnel

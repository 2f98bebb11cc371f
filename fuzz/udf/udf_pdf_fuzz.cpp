// The typesetter behind a fuzzed reader: every document the reader accepts is set as a PDF,
// formatted or plain (bit 1 of the first byte). Only UdfPdfError may escape (a layout that
// cannot be made); what comes out must be a whole PDF. Slow inputs are findings too: the runs
// use a time-out of a few seconds per input, so a layout that grows quadratically shows.
#include "app/features/udf/pdf/udf_pdf.h"
#include "fuzz/udf/udf_input.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: run from the exit handlers, its destructor reaches Qt's thread storage
    // after that is gone.
    static auto *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    kovnel::udfTinosYukle();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::optional<kovnel::UdfBelgesi> belge;
    try {
        belge = kovnel::UdfBelgesi::coz(kovnel::fuzz::udfFile(data, size));
    } catch (const kovnel::UdfHatasi &) {
        return 0;
    }
    try {
        const QByteArray pdf = kovnel::udfPdfYaz(*belge, QStringLiteral("Dilekçe"), data[0] & 2);
        if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
            std::abort();
    } catch (const kovnel::UdfPdfError &) {
    }
    return 0;
}

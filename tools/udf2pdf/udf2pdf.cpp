// Turns a .udf into a .pdf and prints the document's plain text, for trying real files by hand.
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/reader/udf_belgesi.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <thread>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "kullanım: udf2pdf girdi.udf çıktı.pdf\n";
        return 2;
    }
    QFile girdi(args[1]);
    if (!girdi.open(QIODevice::ReadOnly)) {
        err << "Dosya okunamadı: " << args[1] << "\n";
        return 1;
    }
    try {
        const kovnel::UdfBelgesi belge = kovnel::UdfBelgesi::coz(girdi.readAll());
        // The text is printed while the PDF is made: that waits for its layout most of the time.
        const std::jthread metin([&belge, &out] {
            out << belge.duzMetin() << "\n";
            out.flush();
        });
        QString baslik = QFileInfo(args[1]).fileName();
        if (baslik.endsWith(u".udf"_s, Qt::CaseInsensitive))
            baslik.chop(4);
        const QByteArray pdf = kovnel::udfPdfBaytlari(belge, (baslik.isEmpty() ? u"belge"_s : baslik) + u".pdf"_s);
        QFile cikti(args[2]);
        if (!cikti.open(QIODevice::WriteOnly) || cikti.write(pdf) != pdf.size()) {
            err << "PDF yazılamadı: " << args[2] << "\n";
            return 1;
        }
    } catch (const kovnel::AppError &e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

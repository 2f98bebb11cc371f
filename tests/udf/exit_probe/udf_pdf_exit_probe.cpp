// Starts a long PDF export and leaves the program while it is being typeset: the application
// object goes with the worker still shaping text. Exits 0 when the program got out cleanly,
// 3 when the export was not running on the font workers when the program left.
#include "app/core/async.h"
#include "app/core/font_workers.h"
#include "app/features/udf/pdf/udf_pdf.h"

#include <QGuiApplication>
#include <QThreadPool>

#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> disaAktar(UdfBelgesi belge)
{
    co_await udfPdfUret(std::move(belge), u"cikis.pdf"_s);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool calisiyordu = false;
    {
        QGuiApplication app(argc, argv);
        // Some hundreds of pages (within the typesetter's bounds): seconds of typesetting.
        auto p = std::make_shared<UdfParagraf>();
        for (int i = 0; i < 400; ++i) {
            auto m = std::make_shared<UdfMetin>();
            m->metin = u"Davacı vekili olarak dava dilekçemizi sunarız; "_s;
            m->kalin = i % 2 == 0;
            p->parcalar.append(m);
        }
        UdfBelgesi belge;
        for (int i = 0; i < 60; ++i)
            belge.govde.append(p);
        startDetached(disaAktar(belge), u"PDF hazırlanamadı: "_s);
        // A pool counts the worker it hands a job to at once.
        calisiyordu = fontWorkers()->activeThreadCount() > 0;
        std::puts(calisiyordu ? "disari" : "havuz disinda");
        std::fflush(stdout);
    }
    return calisiyordu ? 0 : 3;
}

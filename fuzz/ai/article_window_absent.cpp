// The article window belongs to the AI feature's screens, which the renderer's fuzz targets do
// not link: the targets never tap a link, so reaching it is a fault of the harness.
#include "app/features/ai/atiflar.h"

#include <cstdio>

namespace kovnel {

QCoro::Task<> mevzuatMaddesiniGoster(QWidget *, ContainerLink, QString, qint64, QString)
{
    std::fputs("the article window was opened from a fuzz target\n", stderr);
    __builtin_trap();
    co_return;
}

} // namespace kovnel

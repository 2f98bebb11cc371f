#include "app/core/font_workers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kovnel {

QThreadPool *fontWorkers()
{
    // Post routines run before the font database is released.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        qAddPostRoutine([] { fontWorkers()->waitForDone(); });
        return p;
    }();
    return pool;
}

} // namespace kovnel

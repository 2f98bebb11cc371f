#include "app/core/font_workers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kovnel {

QThreadPool *fontWorkers()
{
    // Post routines run before the font database is released.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // A text laid out here keeps the font engines of the thread that shaped it, and those go
        // with the thread: a sheet laid out here and drawn later by the window would then read
        // freed faces once an idle thread had ended. So the threads stay.
        p->setExpiryTimeout(-1);
        qAddPostRoutine([] { fontWorkers()->waitForDone(); });
        return p;
    }();
    return pool;
}

} // namespace kovnel

/*
 * Runs a task nobody awaits inside a wrapper coroutine that logs whatever it throws.
 */
#include "app/core/async.h"

#include "app/core/app_error.h"

#include <QDebug>

namespace kovnel {

namespace {
// Taken by value, both arguments live in the coroutine frame and outlast startDetached's return.
QCoro::Task<> runLogged(QCoro::Task<> task, QString prefix)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qWarning().noquote() << prefix + describeExceptionDetail(std::current_exception());
    }
}
} // namespace

void startDetached(QCoro::Task<> task, QString failurePrefix)
{
    runLogged(std::move(task), std::move(failurePrefix));
}

} // namespace kovnel

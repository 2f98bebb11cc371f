#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

namespace kovnel {

// Starts a task nobody awaits. A discarded QCoro task swallows its exception, so this one
// writes it to the console under the given Turkish prefix instead.
void startDetached(QCoro::Task<> task, QString failurePrefix);

} // namespace kovnel

#pragma once

// The bottom sheets of the calendar pages: a panel pinned to the bottom of the window that the
// page waits for without a nested event loop.

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QVBoxLayout;

namespace kovnel {

// A frameless sheet over the context's window with a drag handle and a title; content goes
// into the returned column.
QDialog *makeCalendarSheet(QWidget *context, const QString &title, const QString &objectName, QVBoxLayout **column);

// Sizes the sheet to its content (at most 640 wide and 80 % of the window high), places it at
// the bottom of the window, opens it window-modal and waits until it closes; QDialog::Rejected
// when it is destroyed first.
QCoro::Task<int> openCalendarSheet(QPointer<QDialog> sheet, QWidget *context);

} // namespace kovnel

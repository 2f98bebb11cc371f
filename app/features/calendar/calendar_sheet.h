#pragma once

// The bottom sheets of the calendar pages: a panel pinned to the bottom of the window that the
// page waits for without a nested event loop.

#include "app/core/ui/sheet.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QVBoxLayout;

namespace kovnel {

// The kit's bottom sheet with a title and a close button; content goes into the returned column.
QDialog *makeCalendarSheet(QWidget *context, const QString &title, const QString &objectName, QVBoxLayout **column);

// Opens the sheet window-modal and waits until it closes; QDialog::Rejected when it is destroyed
// first. A kit sheet is fitted to its content again once it is laid out.
QCoro::Task<int> openCalendarSheet(QPointer<QDialog> sheet, QWidget *context);

// The options of the calendar's sheets (for sheets of their own class).
Sheet::Options calendarSheetOptions();

} // namespace kovnel

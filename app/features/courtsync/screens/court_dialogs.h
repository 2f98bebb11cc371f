#pragma once

// The windows the court screens open over themselves: bottom sheets and centred dialogs,
// awaited without a nested event loop.

#include <QCoroTask>
#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace kovnel {

// A sheet rising from the bottom of the context's window, with a handle; its body layout is
// returned through `body`. Sized with placeCourtSheet once filled.
QDialog *makeCourtSheet(QWidget *context, const QString &objectName, QVBoxLayout **body);
// Gives the sheet the height its content needs, at most the window's, anchored to its bottom.
void placeCourtSheet(QDialog *sheet);
// A centred dialog of the theme with a title (none when empty).
QDialog *makeCourtDialog(QWidget *context, const QString &objectName, const QString &title, QVBoxLayout **body,
                         int width = 460);
// Gives a dialog the height its content needs at the width given (wrapped texts included).
void fitCourtDialog(QDialog *dialog, int width);
// Opens the dialog window-modal and waits until it is finished or destroyed; the result code,
// or QDialog::Rejected when it was destroyed first.
QCoro::Task<int> awaitCourtDialog(QDialog *dialog);

} // namespace kovnel

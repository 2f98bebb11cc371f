#pragma once

// The windows the court screens open over themselves: bottom sheets and centred dialogs,
// awaited with openAndWait.

#include "app/core/ui/sheet.h"

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace kovnel {

// The kit's bottom sheet with a close button; its body layout is returned through `body`.
// Fitted with placeCourtSheet once filled.
QDialog *makeCourtSheet(QWidget *context, const QString &objectName, QVBoxLayout **body);
// Gives the sheet the height its content needs, at most the window's, anchored to its bottom
// (again, after its content changed).
void placeCourtSheet(QDialog *sheet);
// A centred dialog of the theme with a title (none when empty).
QDialog *makeCourtDialog(QWidget *context, const QString &objectName, const QString &title, QVBoxLayout **body,
                         int width = 460);
// Gives a dialog the height its content needs at the width given (wrapped texts included).
void fitCourtDialog(QDialog *dialog, int width);

} // namespace kovnel

/*
 * Builds empty bottom sheets and centred dialogs, hands the caller the layout to fill, and sizes
 * them afterwards. The order matters: make, fill, then place or fit, because the height is taken
 * from the content present at that moment.
 */
#include "app/features/courtsync/screens/court_dialogs.h"

#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/sheet.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

QDialog *makeCourtSheet(QWidget *context, const QString &objectName, QVBoxLayout **body)
{
    Sheet::Options o;
    o.closeButton = true; // the court sheets have no cancel button
    o.border = true;
    o.maxHeightShare = 1.0;
    auto *sheet = new Sheet(context, objectName, o);
    sheet->column()->setContentsMargins(22, 14, 22, 16);
    *body = sheet->column();
    return sheet;
}

void placeCourtSheet(QDialog *sheet)
{
    // Any dialog that is not a Sheet is left untouched.
    if (auto *s = qobject_cast<Sheet *>(sheet))
        s->place();
}

QDialog *makeCourtDialog(QWidget *context, const QString &objectName, const QString &title, QVBoxLayout **body,
                         int width)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    // The default width of 460 can be narrowed to 360, while a width of 300 is itself the minimum.
    dialog->setMinimumWidth(std::min(width, 360));
    dialog->resize(width, dialog->height());
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title, dialog);
        heading->setObjectName(u"courtDialogTitle"_s);
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        AppText::heading.applyTo(heading);
        layout->addWidget(heading);
    }
    *body = layout;
    return dialog;
}

void fitCourtDialog(QDialog *dialog, int width)
{
    dialog->setFixedWidth(width);
    // Brings the layout up to date now, so that widgets just added are counted in the measurement.
    dialog->layout()->activate();
    const int h = dialog->layout()->hasHeightForWidth() ? dialog->layout()->totalHeightForWidth(width)
                                                        : dialog->layout()->totalSizeHint().height();
    // Only the width is fixed; the height is a minimum, so the dialog can still grow.
    dialog->setMinimumHeight(h);
    dialog->resize(width, h);
}

} // namespace kovnel

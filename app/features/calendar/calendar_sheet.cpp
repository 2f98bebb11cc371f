#include "app/features/calendar/calendar_sheet.h"

#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/sheet.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

Sheet::Options calendarSheetOptions()
{
    Sheet::Options o;
    o.closeButton = true; // the calendar's sheets have no cancel button
    o.maxHeightShare = 0.8;
    return o;
}

QDialog *makeCalendarSheet(QWidget *context, const QString &title, const QString &objectName, QVBoxLayout **column)
{
    auto *sheet = new Sheet(context, objectName, calendarSheetOptions());
    QVBoxLayout *layout = sheet->column();
    layout->setContentsMargins(20, 14, 20, 18);
    auto *heading = new QLabel(title, sheet->panel());
    heading->setObjectName(objectName + u".title"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setContentsMargins(0, 0, 40, 0); // clear of the close button
    AppText::heading.applyTo(heading);
    layout->addWidget(heading);
    layout->addSpacing(12);
    *column = layout;
    return sheet;
}

QCoro::Task<int> openCalendarSheet(QPointer<QDialog> sheet, QWidget *)
{
    if (!sheet)
        co_return QDialog::Rejected;
    // Wrapped texts and chips are as tall as the width makes them, which they know only once
    // they are laid out: fitted again after the sheet has opened.
    if (auto *s = qobject_cast<Sheet *>(sheet.data()))
        QTimer::singleShot(0, s, [s] { s->place(); });
    co_return co_await openAndWait(sheet);
}

} // namespace kovnel

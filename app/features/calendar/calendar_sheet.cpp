#include "app/features/calendar/calendar_sheet.h"

#include "app/core/async.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"

#include <QCoroFuture>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

QDialog *makeCalendarSheet(QWidget *context, const QString &title, const QString &objectName, QVBoxLayout **column)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(dialog);
    panel->setObjectName(u"calendar-sheet-panel"_s);
    panel->setStyleSheet(u"QFrame#calendar-sheet-panel { background: %1; border-top-left-radius: 26px;"
                         " border-top-right-radius: 26px; }"_s.arg(cssColor(AppColors::surface)));
    outer->addWidget(panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 10, 20, 18);
    layout->setSpacing(0);
    auto *handle = new QFrame(panel);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(cssColor(AppColors::line)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto *heading = new QLabel(title, panel);
    heading->setObjectName(objectName + u".title"_s);
    heading->setTextFormat(Qt::PlainText);
    AppText::heading.applyTo(heading);
    layout->addWidget(heading);
    layout->addSpacing(12);
    *column = layout;
    return dialog;
}

QCoro::Task<int> openCalendarSheet(QPointer<QDialog> sheet, QWidget *context)
{
    if (!sheet)
        co_return QDialog::Rejected;
    QPointer<QWidget> window = context ? context->window() : nullptr;
    // Wrapped texts and chips are as tall as the width makes them, which they know only once
    // they are laid out: fitted again after the sheet has opened.
    const auto fit = [sheet, window] {
        if (!sheet || !window)
            return;
        const int width = std::min(window->width(), 640);
        sheet->setFixedWidth(width);
        const int natural = sheet->layout() && sheet->layout()->hasHeightForWidth()
                                ? sheet->layout()->totalHeightForWidth(width)
                                : sheet->sizeHint().height();
        const int height = std::min(int(window->height() * 0.8), natural);
        sheet->setFixedHeight(height);
        sheet->move(window->mapToGlobal(QPoint((window->width() - width) / 2, window->height() - height)));
    };
    fit();
    QTimer::singleShot(0, sheet, fit);
    const FirstOutcome<int> settle;
    QFuture<int> future = settle.future();
    QObject::connect(sheet.data(), &QDialog::finished, sheet.data(), settle);
    QObject::connect(sheet.data(), &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    sheet->open();
    co_return co_await future;
}

} // namespace kovnel

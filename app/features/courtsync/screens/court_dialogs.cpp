#include "app/features/courtsync/screens/court_dialogs.h"

#include "app/core/async.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

QDialog *makeCourtSheet(QWidget *context, const QString &objectName, QVBoxLayout **body)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new QDialog(window, Qt::FramelessWindowHint | Qt::Dialog);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(dialog);
    panel->setObjectName(u"courtSheetPanel"_s);
    panel->setStyleSheet(u"QFrame#courtSheetPanel { background: %1; border: 1px solid %2; border-bottom: none;"
                         " border-top-left-radius: 26px; border-top-right-radius: 26px; }"_s
                             .arg(cssColor(AppColors::surface), cssColor(AppColors::line)));
    outer->addWidget(panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(22, 10, 22, 16);
    layout->setSpacing(0);
    auto *handle = new QFrame(panel);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(cssColor(AppColors::line)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    *body = layout;
    return dialog;
}

void placeCourtSheet(QDialog *sheet)
{
    QWidget *window = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    if (!window)
        return;
    const int width = std::min(window->width(), 640);
    sheet->layout()->activate();
    const int needed = sheet->layout()->hasHeightForWidth() ? sheet->layout()->totalHeightForWidth(width)
                                                            : sheet->sizeHint().height();
    const int height = std::clamp(needed, 120, std::max(120, window->height()));
    sheet->resize(width, height);
    sheet->move(window->mapToGlobal(QPoint((window->width() - width) / 2, window->height() - height)));
}

QDialog *makeCourtDialog(QWidget *context, const QString &objectName, const QString &title, QVBoxLayout **body,
                         int width)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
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
    dialog->layout()->activate();
    const int h = dialog->layout()->hasHeightForWidth() ? dialog->layout()->totalHeightForWidth(width)
                                                        : dialog->layout()->totalSizeHint().height();
    dialog->setMinimumHeight(h);
    dialog->resize(width, h);
}

QCoro::Task<int> awaitCourtDialog(QDialog *dialog)
{
    const FirstOutcome<int> settle;
    QFuture<int> future = settle.future();
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await future;
}

} // namespace kovnel

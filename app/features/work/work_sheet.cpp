#include "app/features/work/work_sheet.h"

#include "app/core/async.h"
#include "app/core/ui/dialogs.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

BottomSheet::BottomSheet(QWidget *context, const QString &objectName)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(u"bottomSheetPanel"_s);
    panel->setStyleSheet(u"QFrame#bottomSheetPanel { background: %1; border: 1px solid %2; border-bottom: none;"
                         " border-top-left-radius: 26px; border-top-right-radius: 26px; }"_s
                             .arg(AppColors::surface.resolved().name(), AppColors::line.resolved().name()));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 10, 20, 18);
    column->setSpacing(0);
    auto *handle = new QFrame(panel);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(AppColors::line.resolved().name()));
    kit::markDecorative(handle);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(u"bottomSheetScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

void BottomSheet::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const int width = std::min(window->width(), 640);
    auto *scroll = findChild<QScrollArea *>(u"bottomSheetScroll"_s);
    QWidget *content = scroll ? scroll->widget() : nullptr;
    int wanted = 60;
    if (content) {
        const int inner = width - 40;
        const int h = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
        wanted += std::max(h, content->sizeHint().height());
    }
    const int height = std::min(int(window->height() * 0.85), wanted);
    resize(width, height);
    move(window->mapToGlobal(QPoint((window->width() - width) / 2, window->height() - height)));
}

void BottomSheet::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    place();
}

QCoro::Task<int> waitForDialog(QDialog *dialog)
{
    const FirstOutcome<int> settle;
    QFuture<int> future = settle.future();
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await future;
}

QCoro::Task<std::optional<int>> chooseFromSheet(QWidget *context, QString title, QWidget *header, QList<SheetRow> rows,
                                                QString objectName)
{
    if (DialogSeam *seam = dialogSeam()) {
        delete header;
        for (const SheetRow &r : rows)
            delete r.leading;
        DialogRequest req;
        req.kind = DialogRequest::Kind::sheet;
        req.title = title;
        for (const SheetRow &r : rows)
            req.items << r.label;
        const std::optional<QVariant> answer = seam->answer(req);
        if (!answer)
            co_return std::nullopt;
        const int index = answer->toInt();
        if (index < 0 || index >= rows.size())
            co_return std::nullopt;
        co_return index;
    }
    QPointer<BottomSheet> sheet = new BottomSheet(context, objectName);
    sheet->setWindowTitle(title);
    QVBoxLayout *body = sheet->body();
    if (header) {
        body->addWidget(header);
        body->addSpacing(14);
    } else if (!title.isEmpty()) {
        auto *heading = new KitText(title, AppText::heading);
        heading->setMaxLines(2);
        body->addWidget(heading);
        body->addSpacing(12);
    }
    QList<QWidget *> rowWidgets;
    for (int i = 0; i < rows.size(); ++i) {
        const SheetRow &r = rows.at(i);
        AppRow::Options o;
        o.subtitle = r.subtitle;
        if (r.leading)
            o.leading = r.leading;
        else if (r.icon)
            o.leading = new KitIcon(*r.icon, 22, r.tone ? r.tone->resolved() : AppColors::ink.resolved());
        BottomSheet *raw = sheet.data();
        o.onTap = [raw, i] { raw->done(100 + i); };
        auto *row = new AppRow(r.label, o);
        row->setObjectName(r.objectName.isEmpty() ? u"sheetRow:"_s + QString::number(i) : r.objectName);
        rowWidgets << row;
    }
    body->addWidget(new AppRowGroup(rowWidgets));
    body->addStretch(1);
    if (!rowWidgets.isEmpty())
        rowWidgets.first()->setFocus();
    const int result = co_await waitForDialog(sheet);
    if (sheet)
        sheet->deleteLater();
    if (result >= 100)
        co_return result - 100;
    co_return std::nullopt;
}

} // namespace kovnel

/*
 * Builds the scrolling bottom sheet and runs a choice on it as a coroutine. chooseFromSheet takes
 * over the header and the leading widgets, fills the sheet's body with rows, waits for it to close
 * and turns the result code back into a row index. With a dialog seam installed, no sheet is
 * created.
 */
#include "app/features/work/work_sheet.h"

#include "app/core/async.h"
#include "app/core/ui/dialogs.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

Sheet::Options bottomSheetOptions()
{
    Sheet::Options o;
    o.closeButton = true;
    o.border = true;
    return o;
}

} // namespace

BottomSheet::BottomSheet(QWidget *context, const QString &objectName)
    : Sheet(context, objectName, bottomSheetOptions())
{
    column()->setContentsMargins(20, 14, 20, 18);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    QScrollArea *scroll = scrollFor(content);
    scroll->setObjectName(u"bottomSheetScroll"_s);
    column()->addWidget(scroll, 1);
}

QCoro::Task<std::optional<int>> chooseFromSheet(QWidget *context, QString title, QWidget *header, QList<SheetRow> rows,
                                                QString objectName)
{
    if (DialogSeam *seam = dialogSeam()) {
        // Without a sheet nothing else would take these widgets, so they are deleted here; the
        // labels read below are plain strings and stay valid.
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
        // An index outside the rows counts as a dismissal: with 3 rows, 3 and -1 both give none.
        if (index < 0 || index >= rows.size())
            co_return std::nullopt;
        co_return index;
    }
    // The sheet can be destroyed while the wait below is suspended, so it is held weakly and
    // checked again before deleteLater.
    QPointer<BottomSheet> sheet = new BottomSheet(context, objectName);
    sheet->setWindowTitle(title);
    QVBoxLayout *body = sheet->body();
    // A header replaces the heading; the title then appears only as the window title.
    if (header) {
        body->addWidget(header);
        body->addSpacing(14);
    } else if (!title.isEmpty()) {
        auto *heading = new KitText(title, AppText::heading);
        heading->setMaxLines(2);
        heading->setContentsMargins(0, 0, 40, 0); // clear of the close button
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
        // The offset keeps row 0 apart from the low dialog result codes: row 0 closes with 100,
        // row 3 with 103, which becomes 3 again below. A result under 100 means no choice.
        o.onTap = [raw, i] { raw->done(100 + i); };
        auto *row = new AppRow(r.label, o);
        row->setObjectName(r.objectName.isEmpty() ? u"sheetRow:"_s + QString::number(i) : r.objectName);
        rowWidgets << row;
    }
    body->addWidget(new AppRowGroup(rowWidgets));
    body->addStretch(1);
    if (!rowWidgets.isEmpty())
        rowWidgets.first()->setFocus();
    const int result = co_await openAndWait(sheet);
    if (sheet)
        sheet->deleteLater();
    if (result >= 100)
        co_return result - 100;
    co_return std::nullopt;
}

} // namespace kovnel

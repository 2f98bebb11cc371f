/*
 * Lets the user pick one item from a list that an asynchronous search supplies. Text typed in the
 * sheet's field passes through a debouncer to runSearch, whose answer is sorted the Turkish way
 * and turned into rows, or into a note when it is empty or failed. Searches can overlap, so a
 * generation counter lets only the newest one change the list. A tap on a row stores the item and
 * accepts the sheet; pickWithSearch waits for that and hands the item to its caller.
 */
#include "app/widgets/kit_pickers.h"

#include "app/core/app_error.h"
#include "app/core/app_icon.h"
#include "app/core/async.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QCollator>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kovnel {

// Titles that differ only in case compare equal and fall through to the subtitle, then to the id.
// Two items with the same title and subtitle and the ids 7 and 3 therefore come out as 3, 7,
// whatever order the search gave them in.
void sortTurkish(QList<PickerItem> &items)
{
    QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&collator](const PickerItem &a, const PickerItem &b) {
        if (const int c = collator.compare(a.title, b.title))
            return c < 0;
        if (const int c = collator.compare(a.subtitle, b.subtitle))
            return c < 0;
        return a.id < b.id;
    });
}

namespace {

Sheet::Options pickerOptions()
{
    Sheet::Options o;
    o.closeButton = true; // a row is the answer; there is no cancel button
    o.maxHeightShare = 0.8;
    return o;
}

} // namespace

SearchPickerSheet::SearchPickerSheet(QWidget *context, const QString &objectName, const QString &title,
                                     const QString &hint, const QString &emptyText, PickerSearch search,
                                     std::optional<qint64> current, std::unique_ptr<DebounceTimer> timer)
    : Sheet(context, objectName, pickerOptions()),
      m_name(objectName),
      m_emptyText(emptyText),
      m_search(std::move(search)),
      m_current(current),
      m_debouncer(Debouncer::defaultDelay, std::move(timer))
{
    QVBoxLayout *column = this->column();
    column->setContentsMargins(20, 14, 20, 18);
    auto *heading = new KitText(title, AppText::heading, panel());
    heading->setObjectName(objectName + u".title"_s);
    heading->setMaxLines(2);
    heading->setContentsMargins(0, 0, 40, 0); // clear of the close button
    column->addWidget(heading);
    column->addSpacing(12);
    const auto onChanged = [this](const QString &text) {
        const QString query = text.trimmed();
        m_debouncer.run([this, query] { startDetached(runSearch(query), u"Arama yapılamadı: "_s); });
    };
    m_field = new AppSearchField(hint, onChanged, {}, true, panel());
    m_field->setObjectName(objectName + u".search"_s);
    column->addWidget(m_field);
    column->addSpacing(10);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(scrollFor(list), 1);
    // The panel keeps the height it opened with while results come and go.
    setHeightShare(0.8);
    m_field->setFocus();
    // The first search, with an empty text, skips the debouncer so that the list starts loading as
    // the sheet is made.
    startDetached(runSearch(QString()), u"Arama yapılamadı: "_s);
}

// The text is taken by value because the coroutine still needs it after the caller's string is
// gone.
QCoro::Task<> SearchPickerSheet::runSearch(QString text)
{
    // Turns null if the sheet is destroyed during the wait. After co_await no member may be
    // touched until it has been checked; `found` and `failure` are locals of the coroutine and
    // stay valid.
    QPointer<SearchPickerSheet> guard(this);
    // If "al" got 4 and "ali" got 5, an answer to "al" that arrives late finds 5 here and is
    // dropped.
    const int generation = ++m_generation;
    m_searching = true;
    // Rows already shown stay until the new answer replaces them; the spinner appears only when
    // there are none, as at the start or after a note.
    if (m_shown.isEmpty()) {
        clearLayout(m_rows);
        m_rows->addSpacing(18);
        m_rows->addWidget(new KitSpinner(24, 3), 0, Qt::AlignHCenter);
        m_rows->addStretch(1);
    }
    // Stays without a value when the search throws, which tells a failure from a search that found
    // nothing.
    std::optional<QList<PickerItem>> found;
    QString failure;
    try {
        found = co_await m_search(text);
    } catch (const AppError &e) {
        failure = e.message();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // A later search has been asked for, or the sheet is gone: this answer is stale.
    if (!guard || generation != m_generation)
        co_return;
    // A stale search returns before this, so it cannot clear the flag while a newer one is
    // running.
    m_searching = false;
    if (!found) {
        // Forgets the old rows, so the next search replaces the error note with the spinner.
        m_shown.clear();
        showNote(failure, m_name + u".error"_s);
        co_return;
    }
    sortTurkish(*found);
    showRows(*found);
}

void SearchPickerSheet::showNote(const QString &text, const QString &name)
{
    clearLayout(m_rows);
    auto *note = new KitText(text, AppText::body.withColor(AppColors::muted));
    note->setObjectName(name);
    note->setAlignment(Qt::AlignHCenter);
    note->setMaxLines(4);
    m_rows->addSpacing(18);
    m_rows->addWidget(note);
    m_rows->addStretch(1);
}

void SearchPickerSheet::showRows(const QList<PickerItem> &items)
{
    // Set before the check for an empty list, so that an empty result also brings the spinner back
    // on the next search.
    m_shown = items;
    if (items.isEmpty()) {
        showNote(m_emptyText, m_name + u".empty"_s);
        return;
    }
    clearLayout(m_rows);
    QList<QWidget *> rows;
    for (const PickerItem &item : items) {
        AppRow::Options o;
        if (!item.subtitle.isEmpty())
            o.subtitle = item.subtitle;
        o.padding = QMargins(12, 10, 12, 10);
        if (m_current && *m_current == item.id)
            o.trailing = new KitIcon(AppIcons::check, 20, AppColors::accent);
        // The tap comes long after this loop, when the list behind `item` is gone, so the handler
        // holds its own copy.
        const PickerItem chosen = item;
        o.onTap = [this, chosen] {
            m_chosen = chosen;
            accept();
        };
        auto *row = new AppRow(item.title, o);
        row->setObjectName(m_name + u".row:"_s + QString::number(item.id));
        row->titleText()->setMaxLines(1);
        if (row->subtitleText())
            row->subtitleText()->setMaxLines(1);
        rows << row;
    }
    m_rows->addWidget(new AppRowGroup(rows));
    m_rows->addStretch(1);
}

// Gives no value when the sheet is dismissed, and also when it was destroyed while open.
QCoro::Task<std::optional<PickerItem>> pickWithSearch(QWidget *context, QString objectName, QString title,
                                                     QString hint, QString emptyText, PickerSearch search,
                                                     std::optional<qint64> current)
{
    QPointer<SearchPickerSheet> sheet =
        new SearchPickerSheet(context, objectName, title, hint, emptyText, std::move(search), current);
    const int result = co_await openAndWait(sheet);
    std::optional<PickerItem> chosen;
    // The sheet may have been destroyed during the wait, which the QPointer shows. The item is
    // copied out before the sheet is released.
    if (sheet) {
        if (result == QDialog::Accepted)
            chosen = sheet->chosen();
        sheet->deleteLater();
    }
    co_return chosen;
}

} // namespace kovnel

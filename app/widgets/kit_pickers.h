#pragma once

#include "app/core/debouncer.h"
#include "app/core/ui/sheet.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace kovnel {

class AppSearchField;

// One row a search picker offers: the title, and what tells two rows of the same title apart.
struct PickerItem {
    qint64 id = 0;
    QString title;
    QString subtitle;
    bool operator==(const PickerItem &) const = default;
};

// Turkish alphabetical order by title, then subtitle; an id breaks what is left of a tie.
void sortTurkish(QList<PickerItem> &items);

// Gives the items for what was typed (empty: the first ones, as the list's first page). Throws
// on failure; the sheet shows the error's message.
using PickerSearch = std::function<QCoro::Task<QList<PickerItem>>(QString)>;

// A sheet with a search field over the rows a search gives: asked once when it opens and again
// as the user types (after a pause), the rows in Turkish alphabetical order, the current one
// marked. Choosing a row accepts the sheet. Names: "<objectName>.search" for the field,
// "<objectName>.row:<id>" for the rows, "<objectName>.empty" when nothing matched.
class SearchPickerSheet final : public Sheet {
    Q_OBJECT
public:
    SearchPickerSheet(QWidget *context, const QString &objectName, const QString &title, const QString &hint,
                      const QString &emptyText, PickerSearch search, std::optional<qint64> current,
                      std::unique_ptr<DebounceTimer> timer = nullptr);

    AppSearchField *searchField() const { return m_field; }
    const QList<PickerItem> &shown() const { return m_shown; }
    // True while a search is on its way.
    bool isSearching() const { return m_searching; }
    std::optional<PickerItem> chosen() const { return m_chosen; }

private:
    QCoro::Task<> runSearch(QString text);
    void showRows(const QList<PickerItem> &items);
    void showNote(const QString &text, const QString &name);

    QString m_name;
    QString m_emptyText;
    PickerSearch m_search;
    std::optional<qint64> m_current;
    AppSearchField *m_field = nullptr;
    QVBoxLayout *m_rows = nullptr;
    Debouncer m_debouncer;
    QList<PickerItem> m_shown;
    std::optional<PickerItem> m_chosen;
    int m_generation = 0;
    bool m_searching = false;
};

// Opens a SearchPickerSheet and waits: the chosen item, or none when it was dismissed.
QCoro::Task<std::optional<PickerItem>> pickWithSearch(QWidget *context, QString objectName, QString title,
                                                     QString hint, QString emptyText, PickerSearch search,
                                                     std::optional<qint64> current);

} // namespace kovnel

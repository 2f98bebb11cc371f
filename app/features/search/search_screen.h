#pragma once

#include "app/core/app_icon.h"
#include "app/core/provider.h"
#include "app/data/models/search_records.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class AppRow;
class AppRowGroup;
class AppSearchField;
class ContentWidth;
class SearchProgressStrip;

// The office-wide search ("/arama"): records, legislation and, on request, case law, searched on
// the server as the user types. It keeps only its own answers, nothing across visits.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    // The pause after the last key stroke before the server is asked.
    static constexpr int debounceMs = 300;
    // The sections of hits: the four kinds of record, legislation and case law.
    static constexpr int kSectionCount = 6;

    explicit SearchScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // Where a tap on a hit leads; none for a kind without a page and for a record hit without a
    // usable id (an absent id must not become "/cases/null").
    static std::optional<QString> routeOf(const SearchHit &hit);
    // The docket number of a decision title: what follows its last "E.", unchanged; the whole
    // title when it has none.
    static QString esasNo(const QString &title);

    AppSearchField *field() const { return m_field; }

private:
    void onChanged();
    QString query() const;
    QCoro::Task<> search(QString query);
    QCoro::Task<> searchCaseLaw();
    void startCaseLaw();
    void retrySearch();
    void render();
    void openHit(const SearchHit &hit);

    // A section stays between answers: its rows are refilled in place, made and deleted only at
    // its end, so that an answer costs what changed rather than a new page of rows.
    struct Section {
        QWidget *box = nullptr;
        AppRowGroup *group = nullptr;
        // What each row shows now.
        std::vector<SearchHit> shown;
    };
    // A notice above or below the sections, made anew only when what it says changes.
    struct Notice {
        QWidget *widget = nullptr;
        QString key;
    };
    void showSection(int index, const std::vector<SearchHit> &hits);
    AppRow *makeRow(int section, const SearchHit &hit, int index);
    void fillRow(AppRow *row, const SearchHit &hit);
    void releaseFocusOf(QWidget *row);
    void setNotice(int slot, const std::optional<QString> &key, const std::function<QWidget *()> &make,
                   Qt::Alignment align = {});
    // Where the widget of a slot (notices and sections in one order) goes in the column.
    int columnIndex(int slot) const;

    ProviderContainer &m_container;
    AppSearchField *m_field = nullptr;
    SearchProgressStrip *m_progress = nullptr;
    QVBoxLayout *m_column = nullptr;
    ContentWidth *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
    // What this render put into the column.
    QList<QWidget *> m_added;
    Section m_sections[kSectionCount];
    // The failure and the not-found message above the sections, the case-law slot below them.
    Notice m_notices[3];
    QTimer m_timer;

    SearchResults m_results;
    bool m_searching = false;
    QString m_lastQuery;
    // The failure of the general search for the query now in the field; the sections of the
    // last accepted answer stay under it.
    std::optional<QString> m_error;
    // The case-law answer for the text now in the field; none until it was searched.
    std::optional<std::vector<SearchHit>> m_caseLaw;
    std::optional<QString> m_caseLawError;
    bool m_caseLawSearching = false;
    // Counts the changes of the field, so that a case-law answer for an earlier text is dropped.
    quint64 m_generation = 0;
};

} // namespace kovnel

#pragma once

// What the court synchronisation page does with its events: open one (mark it seen, then go to
// its case, offer to link it, or refuse), mark all seen, and link an unmatched court file to an
// office case chosen in the case picker sheet.

#include "app/core/debouncer.h"
#include "app/core/provider.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/case_records.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class AppSearchField;
class KitText;

// "court|number" of the event's court file; "bilinmeyen" when both are empty or absent.
QString courtExternalIdOf(const CourtEvent &event);
// Whether a case is offered for the query typed in the picker: an empty query matches all;
// otherwise the query, lower-cased, is looked for in the file number, title and client name,
// lower-cased both plainly and by the Turkish rules (so "ılgaz" finds "ILGAZ").
bool courtCasePickerMatches(const CaseListItem &item, const QString &query);
// The grey line of the picker: court name and file number, those present, joined with " · ".
QString casePickerCourtLine(const CourtEvent &event);

// A tap on an event tile. `context` is the page; canLink is the user's "courtSync.manage".
QCoro::Task<> openCourtEvent(QWidget *context, ProviderContainer *container, CourtEvent event, bool canLink);
// "Okundu": every event of the current filter's case (or all) marked seen.
QCoro::Task<> markAllCourtEventsSeen(QWidget *context, ProviderContainer *container);
// Lets the user pick the office case of the event's court file and links it; true when linked.
QCoro::Task<bool> linkCourtCase(QWidget *context, ProviderContainer *container, CourtEvent event);

// Finds the cases matching a text on the server (the case list's own search).
using CourtCaseSearch = std::function<QCoro::Task<std::vector<CaseListItem>>(QString)>;

// The body of the case picker sheet: title, court line, search field and the matching cases.
// Without a query it offers the cases it was given (the first page); a query is sent to the
// server after a pause in typing, so every case of the office can be found.
class CourtCasePickerSheet : public QWidget {
    Q_OBJECT
public:
    CourtCasePickerSheet(const CourtEvent &event, std::vector<CaseListItem> cases, int maxListHeight,
                         CourtCaseSearch search = {}, QWidget *parent = nullptr);
    AppSearchField *searchField() const { return m_search; }
    // The cases shown for the current query, in order.
    const std::vector<const CaseListItem *> &shown() const { return m_shown; }
    // True from a keystroke until the server's answer for the last query is shown.
    bool isSearching() const { return m_searching; }

Q_SIGNALS:
    void chosen(qint64 caseId);

private:
    void render();

    QCoro::Task<> runSearch(QString query);

    std::vector<CaseListItem> m_cases;
    std::vector<CaseListItem> m_found; // the server's answer for m_query
    std::vector<const CaseListItem *> m_shown;
    CourtCaseSearch m_searchCases;
    Debouncer m_debouncer;
    int m_generation = 0;
    bool m_searching = false;
    QString m_query;
    AppSearchField *m_search = nullptr;
    QVBoxLayout *m_rows = nullptr;
    class QScrollArea *m_scroll = nullptr;
    int m_maxListHeight;
};

// Shows the case picker as a sheet over the context's window; the chosen case, or none when
// the sheet was dismissed.
QCoro::Task<std::optional<CaseListItem>> pickCaseForCourtEvent(QWidget *context, CourtEvent event,
                                                               std::vector<CaseListItem> cases,
                                                               CourtCaseSearch search = {});

} // namespace kovnel

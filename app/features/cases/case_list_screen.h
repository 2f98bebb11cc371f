#pragma once

#include "app/core/async_value.h"
#include "app/core/debouncer.h"
#include "app/core/provider.h"
#include "app/data/models/case_records.h"
#include "app/data/models/paged.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <map>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace kovnel {

class AppSearchField;
class ScreenRefresh;
class KitText;

// The status pills: "Tümü", then the four statuses in their order.
QStringList caseStatusPillLabels();
// 0 for no filter, else the status's place in the order plus one.
int caseStatusPillIndex(std::optional<CaseStatus> status);
std::optional<CaseStatus> caseStatusForPill(int index);
// The subtitle from the four status counts: "42 dosya · 30 aktif · 5 askıda · 7 kapandı"
// (every status when `allStatuses`, else only the active count); none without counts.
std::optional<QString> caseCountSummary(const std::map<CaseStatus, qint64> *counts, bool allStatuses);

// The "Dosyalar" tab: one page of 25 cases with search, status pills, the responsible-lawyer
// filter, the counts, the pager and the way to a new case. Everything but the search field's
// text lives in the shared providers, so it survives leaving the tab.
class CaseListScreen : public QWidget {
    Q_OBJECT
public:
    explicit CaseListScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~CaseListScreen() override;

    bool isWide() const { return m_wide; }
    bool showsTable() const { return m_table; }
    // Typed text still waits for the pause before it is searched.
    bool searchPending() const { return m_debouncer.isPending(); }
    // Content at least this wide shows the table (and the toolbar in one row).
    static constexpr int tableMinWidth = 900;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void renderHeading();
    void renderToolbarFilters();
    void renderBody();
    void renderCourtStrip();
    void onSearchChanged(const QString &text);
    void onSearchSubmitted(const QString &text);
    void refresh();
    QCoro::Task<> refreshAndWait();
    bool isFiltered() const;
    void openResponsibleMenu();
    QWidget *buildTable(const std::vector<CaseListItem> &items);
    QWidget *buildTiles(const std::vector<CaseListItem> &items);
    void push(const QString &location);

    ProviderContainer &m_container;
    Debouncer m_debouncer;
    ScreenRefresh *m_refresh = nullptr;
    QString m_searchText;
    bool m_wide = false;
    bool m_table = false;
    bool m_built = false;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_root = nullptr;
    QVBoxLayout *m_headingSlot = nullptr;
    QVBoxLayout *m_pillsSlot = nullptr;
    QHBoxLayout *m_responsibleSlot = nullptr;
    QVBoxLayout *m_courtSlot = nullptr;
    QVBoxLayout *m_bodySlot = nullptr;
    // The rows in the body, while they are the ones of the last answer.
    QPointer<QWidget> m_rows;
    QPointer<AppSearchField> m_search;
    QPointer<QWidget> m_toolbar;
};

} // namespace kovnel

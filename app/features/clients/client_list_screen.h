#pragma once

#include "app/core/debouncer.h"
#include "app/core/provider.h"
#include "app/data/models/case_records.h"
#include "app/data/models/paged.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_fields.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

class AppDataTable;
class KitText;
class TableText;
struct TableRowData;

// "Şirket" for a company, "Kişi" otherwise.
QString clientTypeLabel(ClientType type);
// The type pills: "Tümü", "Kişi", "Şirket".
QStringList clientTypePillLabels();
int clientTypePillIndex(std::optional<ClientType> type);
std::optional<ClientType> clientTypeForPill(int index);
// The received clients of one type, in their order; all of them without a filter.
std::vector<ClientListItem> clientsByType(const std::vector<ClientListItem> &clients, std::optional<ClientType> type);
// "31 müvekkil · 25 kişi · 6 şirket"; the parts after the total only when the whole result is on
// the page; none without a list.
std::optional<QString> clientSummary(const Paged<ClientListItem> *page, bool withPersons);
// The client the wide panel shows: the selected one when the filtered list holds it, else the
// first of the list, else none.
std::optional<qint64> shownClientId(const std::vector<ClientListItem> &filtered, std::optional<qint64> selected);
// "2 açık · 1 askıda · 3 kapalı" of a client's cases; empty without cases.
QString clientCaseCounts(const std::vector<CaseListItem> &cases);

// A client's initials on a square coloured by type; grey text when inactive.
class ClientAvatar : public QWidget {
    Q_OBJECT
public:
    ClientAvatar(const QString &name, ClientType type, qreal size, bool inactive, QWidget *parent = nullptr);
    // A reused avatar showing another client.
    void setClient(const QString &name, ClientType type, bool inactive);
    QColor textColor() const;
    QColor backgroundColor() const;
    QString initials() const;
};

// One client as a row of the narrow list; a tap opens the client's page.
class ClientTile : public Tappable {
    Q_OBJECT
public:
    explicit ClientTile(const ClientListItem &client, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The wide list's side panel: one client's contact data and cases, fetched by id.
class ClientPanel : public QWidget {
    Q_OBJECT
public:
    ClientPanel(ProviderContainer &container, qint64 clientId, QWidget *parent = nullptr);
    qint64 clientId() const { return m_id; }
    // Case rows built so far (a client with hundreds of cases gets more as the panel scrolls).
    int caseRowsBuilt() const { return int(m_casesBuilt); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    void push(const QString &location);
    void buildCaseRows(size_t count);
    void buildMoreIfNearEnd();
    void givePlaceBack(int place);

    ProviderContainer &m_container;
    qint64 m_id;
    QVBoxLayout *m_slot;
    std::vector<CaseListItem> m_cases;
    size_t m_casesBuilt = 0;
    QPointer<QWidget> m_caseBox;
    QPointer<QScrollArea> m_scroll;
};

// The "Müvekkiller" tab: up to 200 active clients that match the search, filtered by type on
// the device; a table with the side panel on wide windows, tiles on narrow ones.
class ScreenRefresh;

class ClientsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClientsScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~ClientsScreen() override;

    bool isWide() const { return m_wide; }
    bool showsPanel() const { return m_panelShown; }
    static constexpr int panelMinWidth = 900;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void renderSummary();
    void renderPills();
    void renderBody();
    void renderPanel();
    void markShownRow();
    TableRowData tableRow(const ClientListItem &c, bool first, std::optional<qint64> shown);
    void appendClientRows(size_t end, std::optional<qint64> shown);
    void fillRow(size_t index, const ClientListItem &c, std::optional<qint64> shown);
    bool refillTable(const std::vector<ClientListItem> &clients);
    int rowsFillingView(int rowHeight) const;
    void scheduleLaterRows();
    void buildLaterRows(int generation);
    void arrangeControls();
    void onSearchChanged(const QString &text);
    void onSearchSubmitted(const QString &text);
    void refresh();
    QCoro::Task<> refreshAndWait();
    void push(const QString &location);
    bool layoutWantsPanel() const;

    ProviderContainer &m_container;
    Debouncer m_debouncer;
    ScreenRefresh *m_refresh = nullptr;
    QString m_searchText;
    std::optional<QString> m_summaryShown;
    bool m_wide = false;
    bool m_panelShown = false;
    bool m_built = false;
    bool m_controlsInline = true;

    QVBoxLayout *m_headingSlot = nullptr;
    QVBoxLayout *m_pillsSlot = nullptr;
    QVBoxLayout *m_bodySlot = nullptr;
    QVBoxLayout *m_panelSlot = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    QWidget *m_listArea = nullptr;
    QWidget *m_controls = nullptr;
    QWidget *m_headingBlock = nullptr;
    QPointer<AppSearchField> m_search;
    QPointer<ClientPanel> m_panel;
    // The wide table builds the rows that fit on screen at once and the rest after its first
    // paint, so a long list is on screen within a frame of its answer.
    QPointer<AppDataTable> m_table;
    std::vector<ClientListItem> m_tableClients;
    bool m_laterRowsStarted = false;
    // A new answer refills the rows in place: the widgets of each row, and the client it shows,
    // row by row. Rows out of view are refilled after the paint, like the rows not yet built.
    struct RowCells {
        ClientAvatar *avatar;
        KitText *name;
        KitText *kind;
        TableText *email;
        TableText *phone;
        TableText *cases;
    };
    std::vector<RowCells> m_rowCells;
    std::vector<ClientListItem> m_rowShows;
    int m_rowsGeneration = 0;
    QPointer<QScrollArea> m_bodyScroll;
};

} // namespace kovnel

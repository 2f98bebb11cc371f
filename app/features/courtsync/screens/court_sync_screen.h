#pragma once

#include "app/core/async_value.h"
#include "app/core/provider.h"
#include "app/data/court_sync_providers.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace kovnel {

class CourtEventTile;
class KitText;

// "Bugün", "Dün" or "N gün önce" from local calendar days; a time later than today is "Bugün".
QString courtDaysAgo(const QDateTime &lastSyncAt, const QDateTime &now = QDateTime::currentDateTime());
// The empty list's text for a filter.
QString courtEmptyMessage(const CourtEventFilter &filter);
// The detail line under the date of the last update, after the days-ago text.
QString courtSyncDetail(const CourtSyncState &state);

// The dark card of the last synchronisation: its date, how long ago, the way to the portal
// page and the three figures.
class UyapUpdateCard : public QWidget {
    Q_OBJECT
public:
    explicit UyapUpdateCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    ProviderContainer &m_container;
    QVBoxLayout *m_slot;
};

// The office's court events: the update card, the UDF row, the five filter chips and the list
// of events, 30 a page, the next page loaded when the end comes within 300 px.
class CourtSyncScreen : public QWidget {
    Q_OBJECT
public:
    explicit CourtSyncScreen(ProviderContainer &container, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    // The tiles shown, in order.
    QList<CourtEventTile *> tiles() const;
    // Fetches the update card and the list again, keeping the rows until the new ones arrive.
    QCoro::Task<> refresh();
    static constexpr int maxWidth = 760;
    static constexpr int loadMoreDistance = 300;
    // Taps on events and "Okundu" whose requests have not yet been answered and handled (tests
    // look at what follows an answer once this is 0).
    int actionsRunning() const { return *m_actionsRunning; }

private:
    void startAction(QCoro::Task<> task, QString failurePrefix);
    void renderFilters();
    void renderList();
    void rebuildRows(const ListState<CourtEvent> &state, bool canLink);
    void appendRows(const ListState<CourtEvent> &state, size_t from, bool canLink);
    void updateFooter(const ListState<CourtEvent> &state);
    void onScroll();
    void setFilter(std::optional<CourtEventType> type, bool onlyUnmatched);
    CourtEventTile *makeTile(const CourtEvent &event, bool canLink, bool first);

    ProviderContainer &m_container;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_bridges = nullptr; // the way to the bridge accounts, for those who manage court sync
    QVBoxLayout *m_filterSlot = nullptr;
    QVBoxLayout *m_listSlot = nullptr;

    // What the list shows: the rows of the last data, kept while a new list loads.
    enum class Shown { nothing, spinner, error, empty, rows };
    Shown m_shown = Shown::nothing;
    std::optional<ListState<CourtEvent>> m_lastData;
    std::vector<CourtEvent> m_rendered;
    bool m_renderedCanLink = false;
    QPointer<QVBoxLayout> m_tileColumn;
    QPointer<KitText> m_count;
    QPointer<QWidget> m_markAll;
    QPointer<QWidget> m_moreRow;
    // Shared with the actions, which may outlive the page.
    std::shared_ptr<int> m_actionsRunning = std::make_shared<int>(0);
};

} // namespace kovnel

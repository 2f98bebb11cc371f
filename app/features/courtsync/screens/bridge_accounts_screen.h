#pragma once

#include "app/core/provider.h"
#include "app/data/court_sync_providers.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;
class QPushButton;

namespace kovnel {

// The office's bridge accounts (agents on office computers that send court data with their
// keys): whether each is alive, its key prefix and cases, its actions; then the recent runs of
// every source. "Köprü ekle" floats at the bottom right.
class BridgeListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BridgeListScreen(ProviderContainer &container, QWidget *parent = nullptr);
    QPushButton *addButton() const { return m_add; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void render();
    QCoro::Task<> refreshAccounts();
    void placeAddButton();
    QWidget *bridgeCard(const CourtSyncAccount &account, bool first);
    QWidget *runCard(const CourtSyncRun &run);
    void openMenu(QWidget *anchor, const CourtSyncAccount &account);

    ProviderContainer &m_container;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_add = nullptr;
    std::optional<CourtSyncState> m_lastStatus;
};

// The counts line of a run: "12 dosya · 3 yeni hareket · 1 güncelleme · 5 duruşma · 2 eşleşmeyen".
QString bridgeRunCounts(const CourtSyncRun &run);
// The line under a bridge: its last contact and last data, or the hint for an agent never seen.
QString bridgeContactLine(const CourtSyncAccount &account);

} // namespace kovnel

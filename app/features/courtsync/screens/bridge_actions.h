#pragma once

// The bridge account actions: a new bridge with its form sheet, a new key for a bridge, and
// removing one. A key issued by the server is shown once, in the key dialog, and kept nowhere.

#include "app/core/container_link.h"
#include "app/core/provider.h"
#include "app/data/courtsync/court_sync_records.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;

namespace kovnel {

class Tappable;

QCoro::Task<bool> createBridge(QWidget *context, ContainerLink container);
QCoro::Task<bool> rotateBridgeToken(QWidget *context, ContainerLink container, CourtSyncAccount account);
QCoro::Task<bool> revokeBridge(QWidget *context, ContainerLink container, CourtSyncAccount account);

// The form of a new bridge: its name and whose e-signature it runs with.
class BridgeFormSheet : public QWidget {
    Q_OBJECT
public:
    explicit BridgeFormSheet(std::vector<UserSummary> users, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QPushButton *submitButton() const { return m_submit; }
    std::optional<qint64> chosenUser() const { return m_chosen; }
    // The trimmed name and the chosen user.
    std::pair<QString, std::optional<qint64>> result() const;

Q_SIGNALS:
    void submitted();

private:
    void renderChips();

    std::vector<UserSummary> m_users;
    std::optional<qint64> m_chosen;
    QLineEdit *m_name = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_chips = nullptr;
};

// Shows the key once: the account, the key in a selectable monospace box, the warning, and
// "Kopyala" / "Kaydettim". Deleted when closed, so no widget keeps the key afterwards.
class BridgeTokenDialog : public QDialog {
    Q_OBJECT
public:
    BridgeTokenDialog(QWidget *parent, const CourtSyncToken &token);
};

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/models/case_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

// The label of the identity number's row: a company's number is its tax number.
QString clientIdentityLabel(ClientType type);

// One client on a page of its own: the identity and contact card, the client's cases and the
// client's documents. Editing needs "clients.write", opening a case for the client "cases.write".
class ScreenRefresh;

class ClientDetailScreen : public QWidget {
    Q_OBJECT
public:
    ClientDetailScreen(ProviderContainer &container, qint64 clientId, QWidget *parent = nullptr);
    qint64 clientId() const { return m_id; }
    // Fetches the client again and waits for the answer (F5, the pull-down of touch screens).
    QCoro::Task<> refresh();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void renderBar();
    void renderBody();
    void renderFab();
    void placeFab();
    QWidget *buildContent(const ClientDetail &client);
    void push(const QString &location);

    ProviderContainer &m_container;
    qint64 m_id;
    ScreenRefresh *m_refresh = nullptr;
    QString m_rightsKey;
    std::optional<ClientDetail> m_shown;
    QVBoxLayout *m_barSlot = nullptr;
    QVBoxLayout *m_bodySlot = nullptr;
    QPointer<QScrollArea> m_scroll;
    QPointer<QVBoxLayout> m_column;
    QPointer<QPushButton> m_fab;
};

} // namespace kovnel

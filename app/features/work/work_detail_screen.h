#pragma once

#include "app/core/provider.h"
#include "app/data/work_providers.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

class KitSpinner;
class ScreenRefresh;

// One work item with everything the server sends about it: header, action bar, description,
// people and times, logged work, documents, comments and history, and the comment composer.
// What the user may do comes from the item's abilities; every change ends by invalidating what
// shows the item. Results that arrive after the page closed change nothing.
class WorkDetailScreen : public QWidget {
    Q_OBJECT
public:
    WorkDetailScreen(ProviderContainer &container, qint64 id, QWidget *parent = nullptr);

    qint64 id() const { return m_id; }
    bool isSendingComment() const { return m_sending; }
    bool isMoveRunning() const { return m_moving; }
    QPlainTextEdit *composer() const { return m_composerEdit; }

    // The item's actions (as the action bar and the app bar run them).
    QCoro::Task<> start();
    QCoro::Task<> hold();
    QCoro::Task<> finish();
    QCoro::Task<> approve();
    QCoro::Task<> sendBack();
    QCoro::Task<> reassign();
    QCoro::Task<> logTime();
    QCoro::Task<> cancelItem();
    QCoro::Task<> reopen();
    QCoro::Task<> deleteItem();
    QCoro::Task<> sendComment();
    // Fetches the item again and waits for the answer (the pull-to-refresh of touch screens).
    QCoro::Task<> refresh();

private:
    void render();
    void renderBar(const std::optional<WorkItemDetail> &detail);
    void renderContent(const WorkItemDetail &detail);
    void renderComposer(bool canComment);
    void setMoving(bool moving);
    void runAction(const QString &key);
    std::optional<WorkItemDetail> current() const;

    QCoro::Task<> changeStatus(WorkItemDetail detail, WorkStatus target, std::optional<QString> note);
    QCoro::Task<> approveWith(WorkItemDetail detail, bool approved, std::optional<QString> note);

    ProviderContainer &m_container;
    qint64 m_id;
    bool m_sending = false;
    bool m_moving = false;
    bool m_historyOpen = false;
    std::optional<WorkItemDetail> m_shown;
    QString m_barKey;
    ScreenRefresh *m_refresh = nullptr;

    QVBoxLayout *m_root = nullptr;
    QVBoxLayout *m_barSlot = nullptr;
    QVBoxLayout *m_bodySlot = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_composer = nullptr;
    QPlainTextEdit *m_composerEdit = nullptr;
    QPushButton *m_sendButton = nullptr;
    KitSpinner *m_sendSpinner = nullptr;
};

} // namespace kovnel

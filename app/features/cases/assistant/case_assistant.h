#pragma once

// The office's AI on a case's page: a full chat beside the page on wide windows, and on narrow
// ones a bar at the bottom that opens the AI with what was typed and an "AI" tab with the
// ready-made actions and the case's conversations.

#include "app/data/ai/ai_launch.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QVBoxLayout;

namespace kovnel {

class AiChatView;
class AiComposer;
class AiEkTutucu;
class AiHistoryList;
class ProviderContainer;

// The 380 px column at the right of a wide case page: one chat for the case, with the case's
// earlier conversations to pick from while the chat is empty. The chat is keyed by the launch's
// nonce: a new launch starts it over, the copy made when it creates its conversation keeps it.
class CaseAssistantPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    // How many of the case's earlier conversations the empty chat offers.
    static constexpr int kHistoryLimit = 8;

    CaseAssistantPanel(ProviderContainer &container, qint64 caseId, QWidget *parent = nullptr);
    ~CaseAssistantPanel() override;

    qint64 caseId() const { return m_caseId; }
    const AiLaunch &launch() const { return m_launch; }
    AiChatView *chat() const { return m_chat; }

    // Runs the chat on another launch; one with a new nonce makes a new chat, after asking when
    // the chat on the screen holds a question the user has not sent ("Vazgeç" keeps it).
    void open(AiLaunch launch);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    void newChat();
    QCoro::Task<> openAfterAsking(AiLaunch launch);

    ProviderContainer &m_container;
    qint64 m_caseId;
    AiLaunch m_launch;
    QVBoxLayout *m_layout = nullptr;
    // Ours: deleted only when the launch changes or with the panel.
    AiChatView *m_chat = nullptr;
    // Handed to the chat, which places it in its empty view; ours to delete while it is not.
    QPointer<QWidget> m_history;
    bool m_asking = false;
};

// The bar at the bottom of a narrow case page: the ready-made actions and a text box. It does
// not chat itself: each send opens the AI with a new launch for the case, or for the
// conversation the question in the box was begun in.
class CaseAiDock : public QWidget {
    Q_OBJECT
public:
    CaseAiDock(ProviderContainer &container, qint64 caseId, QWidget *parent = nullptr);

    qint64 caseId() const { return m_caseId; }
    QPlainTextEdit *textBox() const { return m_text; }
    AiComposer *composer() const { return m_composer; }
    AiEkTutucu *ekler() const { return m_ekler; }

    // The conversation the question in the box belongs to (it was begun there, in the column
    // of a wider window): it goes with the question, and ends once the box is empty.
    std::optional<qint64> conversationId() const { return m_conversationId; }
    void setConversationId(std::optional<qint64> id) { m_conversationId = id; }

    // Opens the AI with the typed text and the attachments, and empties both; nothing when
    // there is neither.
    void send();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void attach();
    void refreshComposer();
    void forgetEmptied();

    ProviderContainer &m_container;
    qint64 m_caseId;
    QPlainTextEdit *m_text = nullptr;
    AiComposer *m_composer = nullptr;
    AiEkTutucu *m_ekler = nullptr;
    std::optional<qint64> m_conversationId;
};

// The "AI" tab of a narrow case page: the ready-made actions as a list and the case's AI
// conversations. It scrolls by itself.
class CaseAiTab : public QWidget {
    Q_OBJECT
public:
    CaseAiTab(ProviderContainer &container, qint64 caseId, QWidget *parent = nullptr);

    qint64 caseId() const { return m_caseId; }
    AiHistoryList *history() const { return m_history; }

private:
    ProviderContainer &m_container;
    qint64 m_caseId;
    AiHistoryList *m_history = nullptr;
};

} // namespace kovnel

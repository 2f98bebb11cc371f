#pragma once

// The AI tab of the home shell (the AI home, or the chat of the selected launch on wide windows)
// and the history page "/ai".

#include "app/core/app_icon.h"
#include "app/core/provider.h"
#include "app/data/ai/ai_launch.h"
#include "app/data/ai/ai_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

class AiChatView;
class AiComposer;
class AiEkTutucu;
class AiHistoryList;

// The starting point of work with the assistant: research tasks, petition and contract pairs,
// case tasks, (narrow) the latest conversations, and a composer that starts a new chat. Its
// typed text and attachments live as long as it does, across a change of width.
class AiHome : public QWidget {
    Q_OBJECT
public:
    AiHome(ProviderContainer &container, bool wide, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    void setWide(bool wide);
    // Whether the tasks and the composer work: the office's AI is known to be on.
    bool aiOn() const { return m_aiOn; }
    AiComposer *composer() const { return m_composer; }
    QPlainTextEdit *textBox() const { return m_text; }
    AiEkTutucu *ekler() const { return m_ekler; }

    ProviderContainer &container() const { return m_container; }

    // The composer's send: a new chat with the text and attachments, sent at once.
    void send();
    // The case tasks: each asks for a case first (the review and the petition may go on
    // without one) and stops when the picker is dismissed or the home has gone.
    QCoro::Task<> caseSummary();
    QCoro::Task<> documentReview();
    QCoro::Task<> petitionDraft();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void rebuild();
    void refreshComposer();
    QWidget *buildRecentWork(const std::vector<AiConversationItem> &items);

    ProviderContainer &m_container;
    bool m_wide;
    bool m_aiOn = false;
    QPlainTextEdit *m_text;
    AiEkTutucu *m_ekler;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_composerBox = nullptr;
    QWidget *m_recentHolder = nullptr;
    AiComposer *m_composer = nullptr;
};

// The content of the home shell's "AI" tab. Wide windows show the AI home while nothing is
// selected and the selected launch's chat otherwise, one chat per launch nonce; narrow ones show
// the AI home, except that a chat on the screen when the window narrows stays (a change of width
// is not the user leaving it). A chat holding a question the user has not sent is not swapped for
// another selection without asking: the selection stays the chat's while the question is open
// and after "Vazgeç"; a tab under other pages asks once it is in front again.
class AiWorkspaceScreen : public QWidget {
    Q_OBJECT
public:
    explicit AiWorkspaceScreen(ProviderContainer &container, QWidget *parent = nullptr);

    AiHome *home() const { return m_home; }
    AiChatView *chat() const { return m_chat; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void follow();
    void present(const std::optional<AiLaunch> &launch);
    bool pageInFront() const;
    // Sets the selection back to the one the chat on the screen shows.
    void keepSelection();
    QCoro::Task<> askBeforeSwap();

    ProviderContainer &m_container;
    QVBoxLayout *m_layout;
    QPointer<AiHome> m_home;
    QPointer<AiChatView> m_chat;
    // The selection the chat on the screen shows, as last seen (with its conversation once made).
    std::optional<AiLaunch> m_shown;
    // The question about the chat's unsent text is open (or about to be): its answer decides
    // whether the chat gives way to the selection chosen meanwhile.
    bool m_asking = false;
    std::optional<AiLaunch> m_wanted;
};

// "Geçmiş çalışmalar": every past conversation of the user, searchable, grouped by day.
class AiHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit AiHistoryScreen(ProviderContainer &container, QWidget *parent = nullptr);

    QString query() const { return m_query; }
    AiHistoryList *list() const { return m_list; }
    // Fetches the conversations again; the list stays until they arrive.
    QCoro::Task<> refresh();

private:
    ProviderContainer &m_container;
    QString m_query;
    AiHistoryList *m_list = nullptr;
};

} // namespace kovnel

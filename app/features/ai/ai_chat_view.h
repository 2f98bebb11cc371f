#pragma once

// The chat with the office's assistant: opens a conversation or starts one from a launch,
// sends with an optimistic copy of the message, follows the server's background work by
// reading the conversation again while it works, and then refreshes what the assistant may
// have changed and follows the link it offered.

#include "app/core/async.h"
#include "app/core/clock.h"
#include "app/core/provider.h"
#include "app/data/ai/ai_launch.h"
#include "app/features/ai/ai_message_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace kovnel {

class AiChatHeader;
class AiComposer;
class AiEkTutucu;
class AiErrorStrip;
class AiMessageList;
struct CaseAiAction;

// How the chat waits for the server: "now" for the deadline and the pause between two reads.
// Tests move time by hand.
struct AiChatPacing {
    std::shared_ptr<const Clock> clock;
    // Empty: a timer of the chat view's own, which goes with the view.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> wait;
    std::chrono::milliseconds interval{2500};
    std::chrono::seconds deadline{1800};
    // Reads that fail in a row before the wait ends with the error.
    int failures = 8;
};
extern const Provider<AiChatPacing> aiChatPacingProvider;

// The request text of a send with attachments and no text.
QString aiEkIstegi(std::optional<AiConversationKind> kind, int count);

class AiChatView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // On a page of its own rather than inside a case's page: the header's case label opens
        // the case, and a new chat may pick or clear its case.
        bool standalone = false;
        bool showBack = false;
        QWidget *caseHistory = nullptr;
        std::function<void(qint64)> onCreated;
        std::function<void()> onNewChat;
        std::function<void()> onHistory;
        std::function<void()> onBack;
    };

    AiChatView(ProviderContainer &container, AiLaunch launch, Options options, QWidget *parent = nullptr);
    ~AiChatView() override;

    const AiLaunch &launch() const { return m_launch; }
    std::optional<qint64> conversationId() const { return m_conversationId; }
    std::optional<qint64> caseId() const { return m_caseId; }
    const std::optional<AiConversation> &conversation() const { return m_conversation; }
    bool busy() const { return m_busy; }
    bool loading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    // The list of messages, made when first asked for.
    AiMessageList *list();
    AiComposer *composer() const { return m_composer; }
    QPlainTextEdit *textBox() const { return m_text; }
    AiEkTutucu *ekler() const { return m_ekler; }
    AiChatHeader *header() const { return m_header; }

    // The header's "Yeni çalışma" (hosts that learn their router later set it here).
    void setOnNewChat(std::function<void()> onNewChat)
    {
        m_options.onNewChat = std::move(onNewChat);
        // The header's action calls the one given now.
        m_headerShown.reset();
        renderHeader();
    }

    // Sends the given text, or the text box's when none is given; while the conversation is
    // being read, once it is.
    QCoro::Task<> send(std::optional<QString> text = std::nullopt);
    // While a send waits on the consent question: a host that replaces the chat meanwhile (a
    // change of layout) names who acts on the answer in its place. `then` gets whether the user
    // agreed and the text the send was for; it is called only when the chat is gone by then.
    bool askingConsent() const { return m_askingConsent; }
    void passOnConsentAnswer(std::function<void(bool agreed, const QString &text)> then) { *m_consentHeir = std::move(then); }
    QCoro::Task<> attach();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> load(qint64 id);
    void sendWaiting();
    void keepWaitingSend();
    QCoro::Task<std::optional<AiConversation>> bekle(qint64 id);
    void complete(const AiConversation &conversation);
    void followLink();
    void markNew(const AiConversation &conversation);
    AiConversation withPending(const QString &text, const std::vector<AiEk> &ekler) const;
    std::optional<AiConversation> withoutPending() const;
    QCoro::Task<> runCaseAction(CaseAiAction action);
    QCoro::Task<> pickPetition();
    QCoro::Task<> pickCase();

    std::optional<QString> caseLabel() const;
    AiConversationKind kindShown() const;
    bool aiOn() const;
    void render();
    void renderHeader();
    void renderBody();
    void renderList();
    void renderComposer();
    void scrollToEnd();
    void watchCase();

    ProviderContainer &m_container;
    AiLaunch m_launch;
    Options m_options;

    std::optional<qint64> m_conversationId;
    std::optional<AiConversation> m_conversation;
    bool m_loading = false;
    bool m_busy = false;
    bool m_askingConsent = false;
    std::shared_ptr<std::function<void(bool, const QString &)>> m_consentHeir =
        std::make_shared<std::function<void(bool, const QString &)>>();
    std::optional<QString> m_error;
    QSet<qint64> m_bilinenler;
    QSet<qint64> m_yeniler;
    std::optional<AiConversationKind> m_kind;
    std::optional<qint64> m_caseId;
    // The pause between two reads under way; the view ends it when it goes, so the wait's
    // coroutine resumes and ends rather than staying suspended after the view.
    std::optional<FirstOutcome<bool>> m_pause;
    std::optional<qint64> m_watchedCase;
    struct ListShown {
        std::vector<AiMessage> messages;
        std::optional<AiThinkingState> thinking;
        QSet<qint64> yeniler;
    };
    std::optional<ListShown> m_listShown;
    bool m_headerWide = false;
    // What the header was made from (its actions by whether they are there).
    struct HeaderShown {
        QString title;
        AiConversationKind kind = AiConversationKind::genel;
        std::optional<QString> caseLabel;
        std::optional<qint64> caseLink;
        bool back = false;
        bool history = false;
        bool newChat = false;
        bool wide = false;
        bool operator==(const HeaderShown &) const = default;
    };
    std::optional<HeaderShown> m_headerShown;
    // Set once the constructor has made every part; answers before that draw nothing.
    bool m_made = false;
    // What the launch asks for once the chat is shown: a message to send, the picker.
    std::optional<QString> m_autoSend;
    bool m_autoAttach = false;
    // A send asked for while the conversation was being read: its given text, or none for the
    // text box's.
    std::optional<std::optional<QString>> m_waitingSend;

    QVBoxLayout *m_root = nullptr;
    AiChatHeader *m_header = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QString m_emptyKey;
    AiMessageList *m_list = nullptr;
    QWidget *m_errorHolder = nullptr;
    AiErrorStrip *m_errorStrip = nullptr;
    QPlainTextEdit *m_text = nullptr;
    AiComposer *m_composer = nullptr;
    AiEkTutucu *m_ekler = nullptr;
};

} // namespace kovnel

/*
 * Shows one assistant conversation and keeps it current. A launch either loads an existing
 * conversation, or starts empty and may send its message at once. Both loading and sending pass
 * the server's answer to show(), and while that answer is still marked as being worked on they go
 * on to follow(), which reads it again at intervals. Each coroutine checks a guard after its
 * waits, because the page can be destroyed meanwhile. The known message ids decide which answers
 * are revealed as new, so they must be updated in step with what is shown.
 */
#include "app/features/ai/ai_conversation_page.h"

#include "app/core/async.h"
#include "app/core/ui/dialogs.h"
#include "app/data/ai/ai_repository.h"
#include "app/data/api/api_client.h"
#include "app/data/ai_providers.h"
#include "app/features/ai/ai_message_list.h"
#include "app/features/ai/ai_widgets.h"
#include "app/widgets/kit_base.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// The timer lives in the coroutine's own frame and is not tied to the page, so the caller has to
// check that the page still exists afterwards.
QCoro::Task<> pause(std::chrono::milliseconds ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Prefers the message an AppError carries; for other exceptions what() is read as UTF-8.
QString failureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

} // namespace

AiConversationPage::AiConversationPage(ProviderContainer &container, AiLaunch launch, QWidget *parent)
    : QWidget(parent), m_container(container), m_launch(std::move(launch))
{
    setObjectName(u"aiConversationPage"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);
    m_list = new AiMessageList(m_container, this);
    column->addWidget(m_list, 1);
    m_status = new KitText(QString(), AppText::small, this);
    m_status->setObjectName(u"ai.durum"_s);
    m_status->setMaxLines(3);
    m_status->hide();
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 0);
    bottom->setSpacing(6);
    bottom->addWidget(m_status);
    m_text = new QPlainTextEdit;
    if (m_launch.message)
        m_text->setPlainText(*m_launch.message);
    // The page works on its own list, so removing or clearing attachments leaves those of the
    // launch as they were.
    m_ekler = m_launch.ekler;
    AiComposer::Options options;
    options.hint = m_launch.hint.value_or(u"AI'a bir şey sorun…"_s);
    options.ekler = m_ekler;
    options.container = &m_container;
    options.onSend = [this] { startDetached(send(), u"Mesaj gönderilemedi: "_s); };
    options.onRemove = [this](const AiEk &ek) {
        // Erases by equality, then hands the composer the shortened list so that both agree.
        std::erase(m_ekler, ek);
        m_composer->setEkler(m_ekler);
    };
    m_composer = new AiComposer(m_text, std::move(options), this);
    bottom->addWidget(m_composer);
    column->addLayout(bottom);
    m_list->setMessages({});
    // An existing conversation takes precedence: with both an id and the send flag set, it is
    // loaded and nothing is sent.
    if (m_launch.conversationId)
        startDetached(load(*m_launch.conversationId), u"Sohbet açılamadı: "_s);
    else if (m_launch.send)
        QTimer::singleShot(0, this, [this] { startDetached(send(), u"Mesaj gönderilemedi: "_s); });
}

void AiConversationPage::show(const AiConversation &conversation)
{
    // Answers that were not there before the user sent count as new and are revealed.
    for (const AiMessage &m : conversation.messages)
        if (m.role == AiMessageRole::asistan && !m_known.contains(m.id) && m_conversation)
            m_yeniler.insert(m.id);
    // Recorded after the check above, or no answer would count as new. With 1 and 2 known, an
    // arriving answer 4 enters m_yeniler now and stays there on later reads, though it is known by
    // then.
    for (const AiMessage &m : conversation.messages)
        m_known.insert(m.id);
    m_conversation = conversation;
    std::optional<AiThinkingState> thinking;
    if (conversation.isleniyor) {
        AiThinkingState state;
        state.hasCase = conversation.caseId.has_value();
        // Searched from the end, so the latest tool message names the step shown.
        for (auto it = conversation.messages.rbegin(); it != conversation.messages.rend(); ++it)
            if (it->role == AiMessageRole::arac) {
                state.sonArac = it->toolName;
                break;
            }
        thinking = state;
    }
    m_list->setMessages(conversation.messages, thinking, m_yeniler);
    m_list->scrollToEnd();
}

void AiConversationPage::showError(const QString &message)
{
    m_status->setText(message);
    m_status->setColor(AppColors::danger);
    m_status->setVisible(!message.isEmpty());
}

QCoro::Task<> AiConversationPage::load(qint64 id)
{
    QPointer<AiConversationPage> guard(this);
    try {
        auto repo = m_container.read(aiRepositoryProvider);
        const AiConversation conversation = co_await repo->get(id);
        if (!guard)
            co_return;
        // Marks the whole history as known before show() runs, so old answers are not revealed as
        // new when a conversation is opened.
        for (const AiMessage &m : conversation.messages)
            m_known.insert(m.id);
        m_conversation = conversation;
        show(conversation);
        if (conversation.isleniyor)
            co_await follow(id);
    } catch (const std::exception &e) {
        if (guard)
            showError(failureText(e));
    }
}

QCoro::Task<> AiConversationPage::send()
{
    QPointer<AiConversationPage> guard(this);
    const QString message = m_text->toPlainText().trimmed();
    // Ignores a second send while one is under way, and one with neither text nor attachments.
    if (m_busy || (message.isEmpty() && m_ekler.empty()))
        co_return;
    m_busy = true;
    m_composer->setEnabledState(false);
    showError(QString());
    std::vector<qint64> ids;
    for (const AiEk &ek : m_ekler)
        ids.push_back(ek.documentId);
    // Taken before the wait, so the whole send keeps one view of whether it starts a conversation.
    // The launch's case and kind go along only when it does.
    const bool fresh = !m_conversation;
    try {
        auto repo = m_container.read(aiRepositoryProvider);
        const QString text = message.isEmpty() ? u"Ekteki belgeleri incele."_s : message;
        const AiConversation answer = co_await repo->send(
            text, fresh ? std::nullopt : std::optional<qint64>(m_conversation->id), fresh ? m_launch.caseId : std::nullopt,
            fresh ? m_launch.kind : std::nullopt, ids);
        if (!guard)
            co_return;
        if (fresh)
            m_launch = m_launch.opened(answer.id);
        // Cleared only after the server has answered; when the send fails, text and attachments
        // remain for another try.
        m_text->clear();
        m_ekler.clear();
        m_composer->setEkler({});
        // An empty conversation stands in for the first send, because show() counts answers as new
        // only when one is already set.
        if (!m_conversation)
            m_conversation = AiConversation{};
        show(answer);
        // Released before following, so the user can write again while the server works.
        m_busy = false;
        m_composer->setEnabledState(true);
        if (answer.isleniyor)
            co_await follow(answer.id);
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        m_busy = false;
        m_composer->setEnabledState(true);
        showError(failureText(e));
    }
}

QCoro::Task<> AiConversationPage::follow(qint64 id)
{
    QPointer<AiConversationPage> guard(this);
    // A later follow raises the counter, and an older loop ends at its next check, so two loops do
    // not both go on updating the page.
    const quint64 generation = ++m_generation;
    // A steady clock keeps the 30-minute limit unaffected by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(30);
    while (std::chrono::steady_clock::now() < until) {
        co_await pause(pollInterval);
        if (!guard || generation != m_generation)
            co_return;
        auto repo = m_container.read(aiRepositoryProvider);
        const AiConversation conversation = co_await repo->get(id);
        // Checked again after the read, so a superseded loop does not draw its late result. A
        // failed read is not caught here and reaches the handler of load() or send().
        if (!guard || generation != m_generation)
            co_return;
        show(conversation);
        if (!conversation.isleniyor)
            co_return;
    }
}

} // namespace kovnel

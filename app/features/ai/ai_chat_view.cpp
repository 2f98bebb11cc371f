/*
 * Runs one AI conversation on screen: it sends a question, polls the server until the answer is
 * finished, and draws the result. The methods change shared state (m_conversation, m_busy,
 * m_loading, m_error, m_caseId, m_kind) and then call render(), which rebuilds only what would
 * look different. A send shows a pending copy of the message first, then the server's
 * conversation, then each polled version, and ends in complete(). The server calls and dialogs are
 * coroutines that can outlive the view, so a QPointer guard is checked after a wait before any
 * member is touched.
 */
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_message_list.h"

#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/data/ai/ai_repository.h"
#include "app/data/ai_providers.h"
#include "app/data/api/api_client.h"
#include "app/data/case_providers.h"
#include "app/data/document_providers.h"
#include "app/data/work_providers.h"
#include "app/features/ai/ai_chat_parts.h"
#include "app/features/ai/ai_consent.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/routing/router.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>
#include <QCoroFuture>
#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// The message list uses the full 820 pixels, while the holder of the error strip and composer is
// capped at 820 - 24 = 796.
constexpr int kChatMaxWidth = 820;

// Runs one of the pacing's pauses and settles `over` when it ends (true) or fails.
QCoro::Task<> chatPauseInto(std::function<QCoro::Task<>(std::chrono::milliseconds)> wait,
                            std::chrono::milliseconds ms, FirstOutcome<bool> over)
{
    // The call to wait() is inside the try as well, so a pause that throws before it returns a
    // task is handled like one that fails while awaited.
    try {
        auto pause = wait(ms);
        co_await std::move(pause);
    } catch (...) {
    }
    // Settled after a failure too, otherwise bekle() would go on awaiting a future that nothing
    // completes and m_busy would stay set.
    over(true);
}

// An AppError supplies its own message(); anything else falls back to what(), read as UTF-8. The
// result goes into the error strip.
QString chatFailureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

// Walks back from the end to the newest user message and returns the position after it, which is
// where the current answer begins. For roles user, assistant, user, tool, assistant it returns
// index 3. It returns end() when the user's message is the last one, and begin() when there is no
// user message, so that the whole list counts as the answer.
std::vector<AiMessage>::const_iterator chatAfterLastUserMessage(const std::vector<AiMessage> &messages)
{
    for (auto it = messages.end(); it != messages.begin();) {
        --it;
        if (it->role == AiMessageRole::kullanici)
            return it + 1;
    }
    return messages.begin();
}

} // namespace

// Only the clock is set here; wait, interval, deadline and failures keep the values AiChatPacing
// gives them. bekle() and withPending() take the time from this clock, so overriding the provider
// replaces both.
const Provider<AiChatPacing> aiChatPacingProvider{"aiChatPacing", [](Ref) {
                                                      AiChatPacing p;
                                                      p.clock = std::make_shared<SystemClock>();
                                                      return p;
                                                  }};

// Words a message that has attachments but no text. One document with the ozetleme kind gives
// "Ekteki belgeyi özetle."; three documents with no kind give "Ekteki belgeleri incele.". A count
// of 0 would take the plural form, but send() asks only when there is an attachment.
QString aiEkIstegi(std::optional<AiConversationKind> kind, int count)
{
    const QString prefix = count == 1 ? u"Ekteki belgeyi"_s : u"Ekteki belgeleri"_s;
    switch (kind.value_or(AiConversationKind::genel)) {
    case AiConversationKind::ozetleme:
        return prefix + u" özetle."_s;
    case AiConversationKind::sozlesmeAnalizi:
        return prefix + u" sözleşme olarak incele: riskli maddeler ve öneriler."_s;
    case AiConversationKind::dilekceAnalizi:
        return prefix + u" dilekçe olarak incele: eksikler ve riskler."_s;
    default:
        return prefix + u" incele."_s;
    }
}

AiChatView::AiChatView(ProviderContainer &container, AiLaunch launch, Options options, QWidget *parent)
    : QWidget(parent), m_container(container), m_launch(std::move(launch)), m_options(std::move(options))
{
    setObjectName(u"aiChatView"_s);
    m_conversationId = m_launch.conversationId;
    m_kind = m_launch.kind;
    m_caseId = m_launch.caseId;
    // The launch's attachments go in before changed is connected further down, so this step cannot
    // reach renderComposer() while m_text and m_composer are still unset.
    m_ekler = new AiEkTutucu(this, m_container);
    m_ekler->ekle(m_launch.ekler);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(u"ai.govde"_s);
    // The pages are made on the stack: one put in afterwards would be restyled whole.
    m_spinnerPage = new QWidget(m_body);
    auto *spinnerColumn = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new KitSpinner(28, 2.5, m_spinnerPage);
    spinner->setObjectName(u"ai.yukleniyor"_s);
    spinner->setColor(AppColors::accent);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_spinnerPage);
    m_root->addWidget(m_body, 1);

    // The error strip and the composer share the chat's measure.
    auto *bottom = new QWidget(this);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 6, 16, 14);
    auto *bottomColumnHolder = new QWidget(bottom);
    bottomColumnHolder->setMaximumWidth(kChatMaxWidth - 24);
    auto *bottomColumn = new QVBoxLayout(bottomColumnHolder);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(8);
    m_errorHolder = new QWidget(bottomColumnHolder);
    auto *errorLayout = new QVBoxLayout(m_errorHolder);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    m_errorHolder->hide();
    bottomColumn->addWidget(m_errorHolder);

    m_text = new QPlainTextEdit;
    m_text->setObjectName(u"ai.metin"_s);
    AiComposer::Options co;
    co.container = &m_container;
    co.onSend = [this] { startDetached(send(), u"Mesaj gönderilemedi: "_s); };
    co.onAttach = [this] { startDetached(attach(), u"Belge eklenemedi: "_s); };
    co.onRemove = [this](const AiEk &ek) { m_ekler->ekKaldir(ek); };
    co.ekler = m_ekler->ekler();
    // Locked until the render() at the end of the constructor works out the real state from the AI
    // status, loading and attachments.
    co.enabled = false;
    m_composer = new AiComposer(m_text, std::move(co), bottomColumnHolder);
    bottomColumn->addWidget(m_composer);
    OgreticiHedefi::isaretle(m_composer, u"ai.yazi"_s);
    bottomRow->addWidget(bottomColumnHolder, 1);
    m_root->addWidget(bottom);

    connect(m_ekler, &AiEkTutucu::changed, this, [this] { renderComposer(); });
    // Watching answers at once; the view is drawn once, below, when it is complete.
    m_container.watch(aiStatusProvider, this, [this](const AsyncValue<AiStatus> &) {
        if (m_made)
            render();
    });

    // m_loading is set at once, so the first render() shows the spinner and a send asked for
    // meanwhile is held back. The read itself starts from the event loop, after the constructor
    // has finished.
    if (m_conversationId) {
        m_loading = true;
        const qint64 id = *m_conversationId;
        QTimer::singleShot(0, this, [this, id] { startDetached(load(id), u"Sohbet açılamadı: "_s); });
    }
    // A conversation's launch may bring a question to go on with: sent once the conversation
    // is read, or left in the box.
    if (m_launch.message) {
        if (m_launch.send)
            m_autoSend = *m_launch.message;
        else
            kit::setFieldText(m_text, *m_launch.message);
    } else if (m_launch.send && !m_ekler->ekler().empty()) {
        // An empty string is not the same as no value here: showEvent() still sends it, and send()
        // replaces empty text with the request from aiEkIstegi() because attachments are present.
        m_autoSend = QString();
    }
    // The launch's words (and attachments, which the composer took as given) are the chat's
    // starting point; only what the user adds to them is a draft to ask about on leaving.
    m_composer->markGiven();
    // The request to attach a document counts only for a new chat; a launch that opens an existing
    // conversation ignores it.
    m_autoAttach = m_launch.belgeIste && !m_conversationId;
    watchCase();
    m_made = true;
    render();
}

// bekle() may be waiting on m_pause at this moment. Once resumed it finds its guard empty, leaves
// its loop, and its caller returns without using the view.
AiChatView::~AiChatView()
{
    // Settled here, the wait resumes from the event loop, when nothing of the view is left.
    if (auto pause = std::exchange(m_pause, std::nullopt))
        (*pause)(false);
}

// ---- state ----------------------------------------------------------------------------------

void AiChatView::markNew(const AiConversation &conversation)
{
    // Sorts out which assistant messages arrived while the view was open. If ids 1 and 2 are known
    // and the server returns 1, 2, 3 (user) and 4 (assistant), all four end up in m_bilinenler but
    // only 4 enters m_yeniler. Running it again on the same conversation changes nothing, so every
    // poll can call it.
    for (const AiMessage &m : conversation.messages) {
        // The local pending message has id -1 and must not be remembered, since that id is used
        // again for the next one.
        if (m.id <= 0)
            continue;
        const bool seen = m_bilinenler.contains(m.id);
        m_bilinenler.insert(m.id);
        if (!seen && m.role == AiMessageRole::asistan)
            m_yeniler.insert(m.id);
    }
}

// Builds the conversation to show until the server answers: the current one, or a temporary one
// with id -1 titled with the text, plus a user message with id -1. withoutPending() relies on both
// of these ids to undo it.
AiConversation AiChatView::withPending(const QString &text, const std::vector<AiEk> &ekler) const
{
    AiConversation c;
    const QDateTime now = m_container.read(aiChatPacingProvider).clock->now();
    if (m_conversation) {
        c = *m_conversation;
    } else {
        c.id = -1;
        c.title = text;
        c.kind = m_kind.value_or(AiConversationKind::genel);
        c.caseId = m_caseId;
        c.createdAt = now;
    }
    if (!c.caseId)
        c.caseId = m_caseId;
    c.updatedAt = now;
    AiMessage pending;
    pending.id = -1;
    pending.role = AiMessageRole::kullanici;
    pending.content = text;
    pending.ekler = ekler;
    c.messages.push_back(pending);
    // The thinking row depends on m_busy in renderList(), not on this flag.
    c.isleniyor = false;
    return c;
}

// Undoes withPending() after a failed send. An existing conversation keeps its earlier messages; a
// temporary one has nothing left and gives nullopt, which brings back the empty page.
std::optional<AiConversation> AiChatView::withoutPending() const
{
    if (!m_conversation)
        return std::nullopt;
    AiConversation c = *m_conversation;
    std::erase_if(c.messages, [](const AiMessage &m) { return m.id == -1; });
    if (c.messages.empty() && c.id == -1)
        return std::nullopt;
    c.isleniyor = false;
    return c;
}

// ---- server ---------------------------------------------------------------------------------

QCoro::Task<> AiChatView::load(qint64 id)
{
    QPointer<AiChatView> guard(this);
    try {
        auto repo = m_container.read(aiRepositoryProvider);
        const AiConversation conversation = co_await repo->get(id);
        if (!guard)
            co_return;
        // History goes straight into the known ids instead of through markNew(), so that old
        // answers are not counted as new ones.
        for (const AiMessage &m : conversation.messages)
            m_bilinenler.insert(m.id);
        m_conversation = conversation;
        m_caseId = conversation.caseId;
        m_kind = conversation.kind;
        m_loading = false;
        // Has to follow the assignment of m_caseId, since the conversation's case may differ from
        // the one the launch named.
        watchCase();
        render();
        scrollToEnd();
    } catch (const ApiException &e) {
        if (guard) {
            m_error = e.message();
            m_loading = false;
            keepWaitingSend();
            render();
        }
        co_return;
    } catch (const std::exception &e) {
        // An answer that cannot be read: the loading ends with its text in the strip rather
        // than a spinner that never stops.
        if (guard) {
            m_error = chatFailureText(e);
            m_loading = false;
            keepWaitingSend();
            render();
        }
        co_return;
    }
    if (!m_conversation->isleniyor || m_busy) {
        sendWaiting();
        co_return;
    }
    // The server was still answering when the conversation was read, so the view takes up the wait
    // as if it had sent the question itself.
    m_busy = true;
    render();
    const AiConversation loaded = *m_conversation;
    try {
        const std::optional<AiConversation> polled = co_await bekle(id);
        // bekle() gives nothing when the deadline passes without one successful read; the
        // conversation as first loaded then stands as the result.
        if (guard)
            complete(polled.value_or(loaded));
    } catch (const std::exception &e) {
        if (guard)
            m_error = chatFailureText(e);
    }
    if (guard) {
        // Cleared before sendWaiting(), because send() returns without sending while m_busy is set
        // and the waiting question would be lost.
        m_busy = false;
        render();
        sendWaiting();
    }
}

void AiChatView::sendWaiting()
{
    // Two optionals are nested here: the outer one says that a send is waiting, the inner one
    // holds its text, and an empty inner one means "send what is in the box". The exchange empties
    // the member first, so a waiting send goes out once.
    if (auto waiting = std::exchange(m_waitingSend, std::nullopt))
        startDetached(send(*waiting), u"Mesaj gönderilemedi: "_s);
}

void AiChatView::keepWaitingSend()
{
    // The conversation could not be read: the question stays in the box, for the user to send
    // once it can be, whether its send was asked for already or was still to come with the
    // first showing.
    std::optional<QString> text;
    // A waiting send without its own text was for the box's contents, which are still there, so
    // there is nothing to put back.
    if (auto waiting = std::exchange(m_waitingSend, std::nullopt); waiting && *waiting)
        text = **waiting;
    if (auto launched = std::exchange(m_autoSend, std::nullopt))
        text = *launched;
    // Words the user has already typed win over the question; only a blank box is filled.
    if (text && m_text->toPlainText().trimmed().isEmpty()) {
        kit::setFieldText(m_text, *text);
        // Like a launch's words left in the box: a starting point, not a draft to ask about.
        m_composer->markGiven();
    }
}

QCoro::Task<> AiChatView::send(std::optional<QString> given)
{
    // Asked for while the conversation is still being read (its launch brought a question, or a
    // host hands on a send after a change of layout): it goes once the conversation is here.
    if (m_loading) {
        m_waitingSend = std::move(given);
        co_return;
    }
    QPointer<AiChatView> guard(this);
    // Copied before the consent question, so the pending message, the ids sent to the server and
    // the attachments restored after a refusal are all the same set.
    const std::vector<AiEk> kopya = m_ekler->ekler();
    const QString typed = given ? QString() : m_text->toPlainText().trimmed();
    QString text = given ? given->trimmed() : typed;
    // A message may consist of attachments alone; its text then follows the open conversation's
    // kind, or the chosen kind in a new chat.
    if (text.isEmpty() && !kopya.empty())
        text = aiEkIstegi(m_conversation ? std::optional(m_conversation->kind) : m_kind, int(kopya.size()));
    if (text.isEmpty() || m_busy)
        co_return;
    m_askingConsent = true;
    // Held in a local because the view may be deleted while the consent question is open. The
    // coroutine can then still pass the answer and the text to whoever has registered in
    // m_consentHeir, without reading a member of the dead view.
    const auto heir = m_consentHeir;
    const bool consented = co_await yapayZekaRizasiAl(this, m_container);
    if (!guard) {
        if (*heir)
            (*heir)(consented, text);
        co_return;
    }
    m_askingConsent = false;
    *heir = {};
    // Typed text needs no rescue after a refusal, as the box is cleared only further down. A given
    // text exists nowhere else, so it is put in the box if that is empty.
    if (!consented) {
        if (given && guard && m_text->toPlainText().isEmpty()) {
            kit::setFieldText(m_text, text);
            // Offered for the user to send later, not typed by them.
            m_composer->markGiven();
        }
        co_return;
    }
    // m_busy is tested a second time because another send may have started while the consent
    // question was open.
    if (!guard || m_busy)
        co_return;
    // Case and kind go to the server only with the first message of a new conversation; later
    // messages carry the conversation id alone. The value is fixed here because m_conversationId
    // is set as soon as the answer arrives.
    const bool fresh = !m_conversationId;
    m_busy = true;
    m_error.reset();
    m_conversation = withPending(text, kopya);
    m_ekler->ekleriAl();
    // A given text, such as an example the user tapped, leaves any draft in the box untouched.
    if (!given)
        m_text->clear();
    render();
    scrollToEnd();

    std::vector<qint64> ids;
    for (const AiEk &ek : kopya)
        ids.push_back(ek.documentId);
    // Once the server has the message, a later failure must not offer it for sending again.
    bool accepted = false;
    try {
        auto repo = m_container.read(aiRepositoryProvider);
        const AiConversation answer =
            co_await repo->send(text, m_conversationId, fresh ? m_caseId : std::nullopt, fresh ? m_kind : std::nullopt, ids);
        if (!guard)
            co_return;
        accepted = true;
        markNew(answer);
        // The server's version replaces the conversation whole, so the pending message with id -1
        // disappears without a separate removal.
        m_conversation = answer;
        m_conversationId = answer.id;
        if (fresh) {
            m_launch = m_launch.opened(answer.id);
            if (m_options.onCreated)
                m_options.onCreated(answer.id);
        }
        // onCreated is the host's code and may have replaced the view, so the guard is asked again
        // before drawing.
        if (!guard)
            co_return;
        render();
        scrollToEnd();
        // The answer to the send stays the result if polling ends without a single successful
        // read.
        AiConversation result = answer;
        if (answer.isleniyor) {
            const std::optional<AiConversation> polled = co_await bekle(answer.id);
            if (!guard)
                co_return;
            if (polled)
                result = *polled;
        }
        complete(result);
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        const bool api = dynamic_cast<const ApiException *>(&e) != nullptr;
        m_error = chatFailureText(e);
        if (!accepted) {
            m_conversation = withoutPending();
            // The server refused the message itself: what was typed and attached comes back.
            // An answer that could not be read may still have been taken, so it does not.
            if (api) {
                // Only typed text returns to the box, and only if the box is still empty; the
                // attachments come back for a given text as well.
                if (!given && m_text->toPlainText().isEmpty())
                    m_text->setPlainText(typed);
                m_ekler->ekle(kopya);
            }
        } else if (m_conversation) {
            // The message is with the server, so it stays on screen; only the mark that an answer
            // is under way is dropped.
            m_conversation->isleniyor = false;
        }
        // A server refusal is shown in the strip and no more; an answer that could not be read is
        // logged too.
        if (!api)
            qWarning().noquote() << u"Yapay zekâ cevabı okunamadı:"_s << m_error.value_or(QString());
    }
    if (guard) {
        m_busy = false;
        render();
    }
}

QCoro::Task<std::optional<AiConversation>> AiChatView::bekle(qint64 id)
{
    // Polls until the conversation is no longer being answered and returns it. At the deadline it
    // returns the last version read, which may be unfinished, or nothing. Each round pauses before
    // it reads, the first one included, and the deadline is tested before the pause, so a final
    // read can come up to one interval after it.
    QPointer<AiChatView> guard(this);
    const AiChatPacing pacing = m_container.read(aiChatPacingProvider);
    const QDateTime deadline = pacing.clock->now().addSecs(pacing.deadline.count());
    std::optional<AiConversation> last;
    int errors = 0;
    while (guard) {
        if (pacing.clock->now() >= deadline)
            break;
        FirstOutcome<bool> over;
        // Shares the pause with the destructor, which settles it early so that this coroutine does
        // not hang when the view goes away.
        m_pause = over;
        // A wait supplied by the pacing takes the place of the timer; both settle the same
        // outcome.
        if (pacing.wait)
            startDetached(chatPauseInto(pacing.wait, pacing.interval, over), u"Yapay zekâ beklemesi bitmedi: "_s);
        else
            QTimer::singleShot(pacing.interval, this, [over] { over(true); });
        const QFuture<bool> paused = over.future();
        co_await paused;
        if (!guard)
            break;
        m_pause.reset();
        try {
            auto repo = m_container.read(aiRepositoryProvider);
            const AiConversation read = co_await repo->get(id);
            // Only failures in a row count. With a limit of 3, the reads fail, fail, succeed,
            // fail, fail, fail count 1, 2, 0, 1, 2, 3 and throw at the sixth.
            errors = 0;
            last = read;
            if (!guard)
                co_return read;
            // The list scrolls only when the number of messages changes, so a poll that brings
            // nothing new does not pull a reader back to the end.
            const size_t before = m_conversation ? m_conversation->messages.size() : 0;
            markNew(read);
            m_conversation = read;
            renderList();
            if (read.messages.size() != before)
                scrollToEnd();
            if (!read.isleniyor)
                co_return read;
        } catch (const ApiException &) {
            // Only ApiException is tolerated here; any other error, such as an answer that cannot
            // be read, leaves the loop at once and reaches the caller.
            if (++errors >= pacing.failures)
                throw;
        }
    }
    co_return last;
}

// Both callers still hold m_busy during this call, so the thinking row stays until they clear the
// flag and render again. The invalidations make document, work and conversation data that the
// answer may have changed be read afresh.
void AiChatView::complete(const AiConversation &conversation)
{
    markNew(conversation);
    m_conversation = conversation;
    invalidateDocumentData(m_container, m_caseId);
    invalidateWorkData(m_container, m_caseId);
    m_container.invalidate(aiConversationsProvider);
    render();
    scrollToEnd();
    followLink();
}

void AiChatView::followLink()
{
    if (!m_conversation)
        return;
    // Only messages after the user's last one are searched, and the last link among them wins, so
    // links from earlier answers are not opened again.
    const auto &messages = m_conversation->messages;
    std::optional<QString> link;
    for (auto it = chatAfterLastUserMessage(messages); it != messages.end(); ++it)
        if (it->link)
            link = it->link;
    if (!link)
        return;
    // Compared as a whole string: with case 12 the link "/cases/12" is skipped because the chat
    // already belongs to that case, while a longer path below it is still opened.
    if (m_caseId && *link == u"/cases/"_s + QString::number(*m_caseId))
        return;
    const QString path = *link;
    // Opened from the event loop, after the caller has had the chance to clear m_busy and redraw;
    // with the view as context, the timer is dropped if the view is gone by then.
    QTimer::singleShot(0, this, [this, path] { openAppLink(this, m_container, path); });
}

QCoro::Task<> AiChatView::attach()
{
    QPointer<AiChatView> guard(this);
    // The open conversation's own case comes before the one chosen in the view.
    const std::optional<qint64> caseId = m_conversation && m_conversation->caseId ? m_conversation->caseId : m_caseId;
    try {
        co_await m_ekler->belgeEkle(caseId);
    } catch (const std::exception &e) {
        if (guard) {
            m_error = chatFailureText(e);
            render();
        }
    }
}

// ---- tasks ----------------------------------------------------------------------------------

QCoro::Task<> AiChatView::runCaseAction(CaseAiAction action)
{
    QPointer<AiChatView> guard(this);
    QString text = action.prompt.value_or(QString());
    if (action.opensPetitionPicker) {
        std::optional<CaseCategory> category;
        if (m_caseId) {
            // The category is passed on only if the case details are already at hand; the picker
            // does not wait for them.
            const auto detail = m_container.read(caseDetailProvider(*m_caseId));
            if (const CaseDetail *d = detail.valueOrNull())
                category = d->category;
        }
        const std::optional<QString> chosen = co_await showPetitionPicker(this, true, category, true);
        if (!chosen || !guard)
            co_return;
        text = *chosen;
    }
    // Set only after the picker was answered, so cancelling leaves the kind as it was, and before
    // send(), which passes it to the server for a new conversation. In an existing conversation
    // the kind shown stays the conversation's own.
    m_kind = action.kind;
    co_await send(text);
}

QCoro::Task<> AiChatView::pickPetition()
{
    QPointer<AiChatView> guard(this);
    const bool hasCase = m_caseId.has_value();
    const std::optional<QString> chosen = co_await showPetitionPicker(this, hasCase, std::nullopt, hasCase);
    if (!chosen || !guard)
        co_return;
    co_await send(*chosen);
}

QCoro::Task<> AiChatView::pickCase()
{
    QPointer<AiChatView> guard(this);
    const std::optional<CasePick> pick = co_await showCasePicker(this, m_container);
    if (!pick || !guard)
        co_return;
    // No pick at all means the dialog was cancelled and was handled above; a pick without an item
    // is the choice to work without a case.
    m_caseId = pick->item ? std::optional<qint64>(pick->item->id) : std::nullopt;
    watchCase();
    render();
}

// ---- screen ---------------------------------------------------------------------------------

void AiChatView::watchCase()
{
    // Clearing a case leaves m_watchedCase set, so picking the same case again adds no second
    // watch. A watch on a case left behind stays registered, which is why the callback compares
    // its id with m_caseId.
    if (!m_caseId || m_watchedCase == m_caseId)
        return;
    m_watchedCase = m_caseId;
    const qint64 id = *m_caseId;
    m_container.watch(caseDetailProvider(id), this, [this, id](const AsyncValue<CaseDetail> &) {
        if (m_made && m_caseId == id)
            render();
    });
}

std::optional<QString> AiChatView::caseLabel() const
{
    if (!m_caseId)
        return std::nullopt;
    // The label improves as data arrives: the details give file number and client, before that the
    // conversation's own file number serves, and failing both the plain word "Dosya".
    const auto detail = m_container.read(caseDetailProvider(*m_caseId));
    if (const CaseDetail *d = detail.valueOrNull())
        return d->fileNumber + u" · "_s + d->clientName;
    if (m_conversation && m_conversation->caseFileNumber)
        return m_conversation->caseFileNumber;
    return u"Dosya"_s;
}

AiConversationKind AiChatView::kindShown() const
{
    // The pending conversation counts as well; its kind was copied from m_kind, so the header does
    // not change when a new chat's first message is sent.
    if (m_conversation)
        return m_conversation->kind;
    return m_kind.value_or(AiConversationKind::genel);
}

bool AiChatView::aiOn() const
{
    const auto status = m_container.read(aiStatusProvider);
    const AiStatus *s = status.valueOrNull();
    // A status with no value yet counts as off, which keeps the composer locked until the status
    // has arrived.
    return s && s->enabled;
}

void AiChatView::render()
{
    renderHeader();
    renderBody();
    if (m_error) {
        // A strip that already shows this text is kept, since render() runs on many occasions
        // while an error stands.
        if (!m_errorStrip || m_errorStrip->text()->text() != *m_error) {
            if (m_errorStrip)
                m_errorStrip->deleteLater();
            m_errorStrip = new AiErrorStrip(*m_error, [this] {
                m_error.reset();
                render();
            }, m_errorHolder);
            m_errorHolder->layout()->addWidget(m_errorStrip);
        }
        m_errorHolder->show();
    } else {
        if (m_errorStrip) {
            m_errorStrip->hide();
            // Closing the strip runs this code from the strip's own callback, so it is deleted
            // later, not in the middle of its own call.
            m_errorStrip->deleteLater();
            m_errorStrip = nullptr;
        }
        m_errorHolder->hide();
    }
    renderComposer();
}

void AiChatView::renderHeader()
{
    AiChatHeaderOptions o;
    const AiConversationKind kind = kindShown();
    if (m_conversation && m_conversation->id != -1)
        o.title = m_conversation->title;
    else if (m_conversation)
        o.title = m_conversation->title;
    else
        o.title = kind == AiConversationKind::genel ? u"Yeni çalışma"_s : label(kind);
    o.kind = kind;
    o.caseLabel = caseLabel();
    // Only a standalone chat links to its case. The id is captured by value, so the link stays
    // with the case it was drawn for.
    if (m_options.standalone && m_caseId) {
        const qint64 id = *m_caseId;
        o.onCase = [this, id] {
            if (Router *r = Router::of(this))
                r->push(u"/cases/"_s + QString::number(id));
        };
    }
    if (m_options.onBack) {
        o.onBack = m_options.onBack;
    } else if (m_options.showBack) {
        Router *r = Router::of(this);
        // Whether there is a page to go back to is decided when the header is drawn; the tap looks
        // the router up again, as it may come much later.
        if (r && r->canPop())
            o.onBack = [this] {
                if (Router *router = Router::of(this))
                    router->pop();
            };
    }
    o.onHistory = m_options.onHistory;
    o.onNewChat = m_options.onNewChat;
    o.wide = AppLayout::hasSidebar(this);
    m_headerWide = o.wide;
    // The chat redraws on every answer about its case; a header that would come out the same
    // stays, rather than be made, laid out and painted again.
    HeaderShown shown{o.title, o.kind, o.caseLabel, o.onCase ? m_caseId : std::nullopt, bool(o.onBack),
                      bool(o.onHistory), bool(o.onNewChat), o.wide};
    // The callbacks cannot be compared, so HeaderShown records only whether they are present. For
    // onCase it holds the case id, because a header with the same label but another case would
    // otherwise keep the old link.
    if (m_header && m_headerShown == shown)
        return;
    m_headerShown = std::move(shown);
    auto *header = new AiChatHeader(std::move(o), this);
    if (m_header) {
        // The layout hands back the old widget's item, which is ours to delete.
        delete m_root->replaceWidget(m_header, header);
        m_header->hide();
        m_header->deleteLater();
    } else {
        m_root->insertWidget(0, header);
    }
    m_header = header;
}

void AiChatView::renderBody()
{
    // Loading comes before messages, and messages before the empty page.
    if (m_loading) {
        m_body->setCurrentWidget(m_spinnerPage);
        return;
    }
    if (m_conversation && !m_conversation->messages.empty()) {
        renderList();
        m_body->setCurrentWidget(list());
        return;
    }
    // A case can be picked or cleared only until the conversation exists; after that the pick and
    // clear actions are not offered.
    const bool standalone = m_options.standalone && !m_conversationId;
    const AiConversationKind kind = kindShown();
    const std::optional<QString> label = caseLabel();
    // Lists what the empty page depends on, for example "<kind>|-|1|s" for a standalone chat
    // without a case and with the AI on. Having a case needs no part of its own, since caseLabel()
    // always gives a label when m_caseId is set.
    const QString key = QStringList{toApi(kind), label.value_or(u"-"_s), aiOn() ? u"1"_s : u"0"_s,
                                    standalone ? u"s"_s : u"-"_s}
                            .join(u'|');
    if (!m_emptyPage || key != m_emptyKey) {
        AiEmptyChatOptions o;
        o.aiOffText = u"AI şu anda kullanılamıyor."_s;
        o.caseHistory = m_options.caseHistory;
        o.kind = kind;
        o.caseLabel = label;
        o.aiOn = aiOn();
        o.hasCase = m_caseId.has_value();
        o.onCaseAction = [this](const CaseAiAction &a) { startDetached(runCaseAction(a), u"Hazır iş başlatılamadı: "_s); };
        o.onExample = [this](const QString &text) { startDetached(send(text), u"Mesaj gönderilemedi: "_s); };
        o.onPetition = [this] { startDetached(pickPetition(), u"Dilekçe türü seçilemedi: "_s); };
        if (standalone) {
            o.onPickCase = [this] { startDetached(pickCase(), u"Dosya seçilemedi: "_s); };
            if (m_caseId)
                o.onClearCase = [this] {
                    // Without the case the label part of the key changes, so render() builds a new
                    // empty page and drops the one whose button was tapped.
                    m_caseId.reset();
                    render();
                };
        }
        // The case history belongs to the host; it leaves the old page before the new one
        // takes it, or the old page's removal would take it from the new one.
        if (m_emptyPage && m_options.caseHistory)
            m_options.caseHistory->setParent(nullptr);
        auto *page = new AiEmptyChat(std::move(o), m_body);
        // The old page may be the one whose callback is running, so it leaves the stack now and is
        // deleted from the event loop.
        if (m_emptyPage) {
            m_body->removeWidget(m_emptyPage);
            m_emptyPage->deleteLater();
        }
        m_emptyPage = page;
        m_emptyKey = key;
        m_body->addWidget(page);
    }
    m_body->setCurrentWidget(m_emptyPage);
}

void AiChatView::renderList()
{
    if (!m_conversation)
        return;
    std::optional<AiThinkingState> thinking;
    if (m_busy) {
        AiThinkingState state;
        state.hasCase = m_caseId.has_value();
        const auto &messages = m_conversation->messages;
        // Each later tool message overwrites the earlier one, so the thinking row names the tool
        // used last in the current answer.
        for (auto it = chatAfterLastUserMessage(messages); it != messages.end(); ++it)
            if (it->role == AiMessageRole::arac)
                state.sonArac = it->toolName;
        thinking = state;
    }
    // The chat redraws for many reasons (the status, the case's details); the list only when
    // what it shows changed, so that rows the user opened stay as they are.
    if (m_listShown && m_listShown->messages == m_conversation->messages && m_listShown->thinking == thinking &&
        m_listShown->yeniler == m_yeniler)
        return;
    m_listShown = ListShown{m_conversation->messages, thinking, m_yeniler};
    list()->setMessages(m_conversation->messages, thinking, m_yeniler);
}

AiMessageList *AiChatView::list()
{
    // Made with the first messages: an empty chat (the case page's column) never shows it.
    if (!m_list) {
        m_list = new AiMessageList(m_container, m_body);
        m_list->setMaxColumnWidth(kChatMaxWidth);
        m_body->addWidget(m_list);
    }
    return m_list;
}

void AiChatView::renderComposer()
{
    const bool on = aiOn();
    // Input needs the AI on, no answer under way and no conversation loading.
    const bool input = on && !m_busy && !m_loading;
    QString hint;
    // The notice that the AI is off comes before the launch's own hint, which in turn comes before
    // the general ones.
    if (!on)
        hint = u"AI şu anda kapalı"_s;
    else if (m_launch.hint)
        hint = *m_launch.hint;
    else
        hint = m_caseId ? u"Bu dosya için AI'a yazın…"_s : u"Ne yapmak istersiniz?"_s;
    m_text->setPlaceholderText(hint);
    m_composer->setEkler(m_ekler->ekler());
    // A document still being added locks the composer too, so a message cannot leave without it.
    m_composer->setEnabledState(input && !m_ekler->yukleniyor());
}

void AiChatView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // What the launch asks for at once happens when the chat is first on the screen: a chat
    // built in a page that is being replaced never sends.
    if (!m_autoSend && !m_autoAttach)
        return;
    QTimer::singleShot(0, this, [this] {
        // Hidden again before the timer ran: the requests stay stored and are carried out at the
        // next showing.
        if (!isVisible())
            return;
        if (m_autoSend) {
            // Emptied before the send, so that showing the view again does not ask the same
            // question twice.
            const QString message = *std::exchange(m_autoSend, std::nullopt);
            // A conversation read while hidden may still be being answered: the question
            // follows the answer.
            if (m_busy)
                m_waitingSend = message;
            else
                startDetached(send(message), u"Mesaj gönderilemedi: "_s);
        }
        if (std::exchange(m_autoAttach, false))
            startDetached(attach(), u"Belge eklenemedi: "_s);
    });
}

void AiChatView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The new-chat action is a labelled button on wide windows and an icon on narrow ones.
    if (AppLayout::hasSidebar(this) != m_headerWide)
        renderHeader();
}

void AiChatView::scrollToEnd()
{
    // The list may not have been made yet or may be deleted before the timer fires; the QPointer
    // covers both. The delay lets newly added rows take their place before the end is sought.
    QPointer<AiMessageList> list(m_list);
    QTimer::singleShot(0, this, [list] {
        if (list && list->isVisible())
            list->scrollToEnd();
    });
}

} // namespace kovnel

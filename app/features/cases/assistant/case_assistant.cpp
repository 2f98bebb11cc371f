/*
 * Puts the AI to work on one case from three widgets: a side panel holding a live chat, a bar for
 * typing a question, and a tab listing ready-made tasks and earlier conversations. In the panel, a
 * requested chat arrives as an AiLaunch in open(), and render() compares nonces to decide whether
 * the running chat goes on or is replaced. The bar instead gathers text and attachments into a
 * launch for openAi() and empties itself in the callback. Bar and tab start ready-made tasks
 * through the same runCaseAiAction(). Several steps finish later, when their widget may be gone,
 * so they hold QPointers and check them first.
 */
#include "app/features/cases/assistant/case_assistant.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/provider.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/ai_providers.h"
#include "app/data/api/api_client.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/home/ai_history_list.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The case's earlier conversations under the panel's empty chat: the first few of them in
// the server's order (newest first), nothing at all while there are none.
class CaseAssistantHistory : public QWidget {
public:
    // Watches the shared conversation list rather than fetching its own, so the section is rebuilt
    // whenever that provider reports a new value.
    CaseAssistantHistory(ProviderContainer &container, qint64 caseId, std::function<void(qint64)> onOpen)
        : m_caseId(caseId), m_onOpen(std::move(onOpen))
    {
        setObjectName(u"dosyaAi.eskiCalismalar"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        container.watch(aiConversationsProvider, this,
                        [this](const AsyncValue<std::vector<AiConversationItem>> &v) {
                            // A value without data, such as a load in progress or a failure, is
                            // treated as an empty list, so the section vanishes instead of showing
                            // an error inside the chat.
                            rebuild(v.hasData() ? v.value() : std::vector<AiConversationItem>{});
                        });
    }

private:
    // Throws away the old rows and builds new ones, so it can run any number of times.
    void rebuild(const std::vector<AiConversationItem> &all)
    {
        clearLayout(m_column);
        std::vector<AiConversationItem> mine;
        // The limit counts only this case's items, so conversations of other cases ahead of them
        // in the list do not use up places.
        for (const auto &item : all)
            if (item.caseId == m_caseId && int(mine.size()) < CaseAssistantPanel::kHistoryLimit)
                mine.push_back(item);
        // Without any it stays, empty and without height: it may not have a parent yet, and
        // showing a widget without one would open a window of its own.
        if (mine.empty()) {
            // The size hint changed with the cleared layout, so the surrounding layout is told to
            // give the space back.
            updateGeometry();
            return;
        }
        m_column->addWidget(new SectionLabel(u"Bu dosyadaki eski çalışmalar"_s, QMargins(4, 0, 0, 9), this));
        auto *rows = new QWidget;
        auto *rowColumn = new QVBoxLayout(rows);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(0);
        for (const auto &item : mine) {
            // The tap handler outlives this function's local list, so it keeps the id by value
            // rather than a reference to the item.
            const qint64 id = item.id;
            auto open = [this, id] {
                if (m_onOpen)
                    m_onOpen(id);
            };
            // Not marked and without the "Diğer" menu: removing belongs to the history page.
            AiHistoryRow::Options ro;
            ro.onTap = open;
            auto *row = new AiHistoryRow(item, std::move(ro), rows);
            rowColumn->addWidget(row);
        }
        AppCardOptions card;
        card.padding = QMargins(5, 5, 5, 5);
        card.radius = 14;
        auto *box = new AppCard(rows, card, this);
        box->setObjectName(u"dosyaAi.eskiCalismalar.kart"_s);
        m_column->addWidget(box);
        updateGeometry();
    }

    qint64 m_caseId;
    std::function<void(qint64)> m_onOpen;
    QVBoxLayout *m_column;
};

// A launch with a case but no conversation: the starting point of a fresh chat, used both for the
// panel's first chat and for newChat().
AiLaunch caseAssistantLaunch(qint64 caseId)
{
    AiLaunch launch;
    launch.caseId = caseId;
    return launch;
}

// A free coroutine that takes the host as a QPointer, because the bar can be destroyed while a
// document is being chosen or loaded. Errors are turned into text here, and an empty text means
// there is nothing to report.
QCoro::Task<> caseAiDockAttach(QPointer<QWidget> host, AiEkTutucu *ekler, qint64 caseId)
{
    QPointer<AiEkTutucu> holder(ekler);
    QString failure;
    try {
        co_await holder->belgeEkle(caseId);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        failure = u"Beklenmeyen bir hata oluştu: "_s + describeException(std::current_exception());
    }
    // Checked after the wait: with the host gone there is no place left to show the message.
    if (!failure.isEmpty() && host)
        showMessage(host, failure, true);
}

} // namespace

// ---- CaseAssistantPanel ---------------------------------------------------------------------

CaseAssistantPanel::CaseAssistantPanel(ProviderContainer &container, qint64 caseId, QWidget *parent)
    : QWidget(parent), m_container(container), m_caseId(caseId), m_launch(caseAssistantLaunch(caseId))
{
    setObjectName(u"dosyaAsistani"_s);
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_layout = new QVBoxLayout(this);
    // Inside the border; the chat's own edges keep clear of the rounded corners.
    m_layout->setContentsMargins(1, 6, 1, 6);
    m_layout->setSpacing(0);
    render();
}

// Qt deletes a history that has a parent together with that parent, so only a parentless one is
// deleted here; deleting it in both cases is not needed.
CaseAssistantPanel::~CaseAssistantPanel()
{
    // A history the chat never placed has no parent to take it along.
    if (m_history && !m_history->parent())
        delete m_history.data();
}

// Switches the panel to another launch. A launch with the running chat's nonce is the same chat
// and never asks; a different one asks first if the chat holds unsaved changes. Until the user
// agrees, m_launch stays as it was, so it keeps matching the chat on screen.
void CaseAssistantPanel::open(AiLaunch launch)
{
    if (m_chat && m_chat->launch().nonce != launch.nonce && UnsavedChanges::pageHasChanges(m_chat)) {
        startDetached(openAfterAsking(std::move(launch)), u"Sohbet değiştirilemedi: "_s);
        return;
    }
    m_launch = std::move(launch);
    render();
}

QCoro::Task<> CaseAssistantPanel::openAfterAsking(AiLaunch launch)
{
    // One question at a time: a second tap while it is open changes nothing.
    if (m_asking)
        co_return;
    QPointer<CaseAssistantPanel> guard(this);
    // Remembers which chat the question is about. If another has taken its place by the time the
    // answer comes, that answer no longer applies and the launch is dropped.
    const QPointer<AiChatView> chat = m_chat;
    m_asking = true;
    const bool leave = co_await confirmReplace(chat);
    // The panel may have been destroyed during the wait, so no member, not even m_asking, may be
    // touched before this check.
    if (!guard)
        co_return;
    // Cleared before the answer is looked at, so that a refusal does not block later questions.
    m_asking = false;
    if (!leave || chat != m_chat)
        co_return;
    m_launch = std::move(launch);
    render();
}

void CaseAssistantPanel::newChat() { open(caseAssistantLaunch(m_caseId)); }

// Brings the chat in line with m_launch, which callers set first. An equal nonce keeps the
// existing view with its contents; otherwise the old view is retired and a new one is built with
// its own history section.
void CaseAssistantPanel::render()
{
    if (m_chat && m_chat->launch().nonce == m_launch.nonce) {
        // The same chat goes on; once it has its conversation it offers a fresh one.
        if (m_launch.conversationId)
            m_chat->setOnNewChat([this] { newChat(); });
        return;
    }
    if (m_chat) {
        // A tap inside the old chat may have led here: it goes on the next turn.
        m_chat->hide();
        m_layout->removeWidget(m_chat);
        m_chat->deleteLater();
    }
    // A history that was placed has a parent and goes with it; one that was never placed would be
    // lost once m_history points to the new one.
    if (m_history && !m_history->parent())
        m_history->deleteLater();

    auto *history = new CaseAssistantHistory(m_container, m_caseId, [this](qint64 id) {
        // Only the conversation id is set: the launch continues an existing conversation instead
        // of starting one for the case.
        AiLaunch launch;
        launch.conversationId = id;
        open(std::move(launch));
    });
    m_history = history;

    AiChatView::Options options;
    options.caseHistory = history;
    // Taken by value so the callback knows which chat it was made for. If the panel has moved on
    // to another launch when the conversation is created, the late id is ignored and does not
    // replace the newer chat.
    const qint64 nonce = m_launch.nonce;
    options.onCreated = [this, nonce](qint64 id) {
        if (m_launch.nonce != nonce)
            return;
        // Goes back through open() so m_launch learns the id; when the nonce is unchanged,
        // render() keeps the view and only adds the new-chat action.
        open(m_launch.opened(id));
    };
    // A chat opened on an existing conversation offers a new one at once; a fresh chat gets this
    // only after its conversation exists.
    if (m_launch.conversationId)
        options.onNewChat = [this] { newChat(); };
    m_chat = new AiChatView(m_container, m_launch, std::move(options), this);
    m_chat->setObjectName(u"dosyaAsistani.sohbet"_s);
    m_layout->addWidget(m_chat);
}

void CaseAssistantPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::line.resolved(), 1));
    p.setBrush(AppColors::canvas.resolved());
    // A 1 px pen is centred on its path, so the outline is moved in by half a pixel. At a width of
    // 100 it runs from 0.5 to 99.5 and the stroke covers exactly 0 to 100, with nothing clipped.
    kit::drawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
}

// ---- CaseAiDock -----------------------------------------------------------------------------

CaseAiDock::CaseAiDock(ProviderContainer &container, qint64 caseId, QWidget *parent)
    : QWidget(parent), m_container(container), m_caseId(caseId)
{
    setObjectName(u"dosyaAiCubugu"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    // 1 px of border on top.
    column->setContentsMargins(12, 1, 12, 10);
    column->setSpacing(0);

    QList<QWidget *> chips;
    const auto &actions = caseAiActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        // Copied so that the handler below captures its own action and does not depend on the loop
        // variable.
        const CaseAiAction action = actions[i];
        auto run = [this, action] {
            startDetached(runCaseAiAction(this, m_container, action, m_caseId), u"Hazır iş başlatılamadı: "_s);
        };
        auto *chip = new AiActionChip(action.label, action.icon, run);
        chip->setObjectName(u"dosyaAi.hazirIs-"_s + QString::number(i));
        // Whole labels: the strip scrolls sideways rather than cut them.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chips << chip;
    }
    // Made in its place: moved in, the strip and its chips were styled again whole.
    auto *stripBox = new QWidget(this);
    stripBox->setFixedHeight(46);
    auto *strip = new ChipStrip(chips, stripBox);
    strip->setObjectName(u"dosyaAi.hazirIsler"_s);
    if (QWidget *row = strip->scrollArea()->widget(); row && row->layout())
        row->layout()->setSpacing(7);
    auto *stripLine = new QVBoxLayout(stripBox);
    stripLine->setContentsMargins(0, 0, 0, 0);
    stripLine->addWidget(strip, 0, Qt::AlignVCenter);
    column->addWidget(stripBox);

    // Created before the composer, whose callbacks use it; its changed signal is connected only
    // after m_composer exists, since refreshComposer() needs both.
    m_ekler = new AiEkTutucu(this, container);
    m_text = new QPlainTextEdit;
    AiComposer::Options co;
    co.container = &container;
    co.onSend = [this] { send(); };
    co.hint = u"Bu dosya için AI'a yazın…"_s;
    co.compact = true;
    co.onAttach = [this] { attach(); };
    co.onRemove = [this](const AiEk &ek) { m_ekler->ekKaldir(ek); };
    m_composer = new AiComposer(m_text, std::move(co), this);
    m_composer->setObjectName(u"dosyaAi.yazi"_s);
    m_text->setObjectName(u"dosyaAi.metin"_s);
    column->addWidget(m_composer);
    connect(m_ekler, &AiEkTutucu::changed, this, [this] {
        refreshComposer();
        forgetEmptied();
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { forgetEmptied(); });
}

// Drops the remembered conversation once the box holds neither text nor attachments. Spaces and
// line breaks count as empty, while a single remaining attachment is enough to keep the
// conversation.
void CaseAiDock::forgetEmptied()
{
    // What the user writes into an emptied box is a question of its own.
    if (m_conversationId && m_text->toPlainText().trimmed().isEmpty() && m_ekler->ekler().empty())
        m_conversationId.reset();
}

// Copies the attachment state into the composer and disables it while yukleniyor() is true, so a
// question cannot be sent from it in the meantime.
void CaseAiDock::refreshComposer()
{
    m_composer->setEkler(m_ekler->ekler());
    m_composer->setEnabledState(!m_ekler->yukleniyor());
}

void CaseAiDock::attach()
{
    startDetached(caseAiDockAttach(QPointer<QWidget>(this), m_ekler, m_caseId), u"Belge eklenemedi: "_s);
}

// Attachments alone are enough to send; the message is then left unset rather than set to an empty
// text. With neither, nothing happens.
void CaseAiDock::send()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty() && m_ekler->ekler().empty())
        return;
    AiLaunch launch;
    launch.caseId = m_caseId;
    launch.conversationId = m_conversationId;
    if (!text.isEmpty())
        launch.message = text;
    launch.ekler = m_ekler->ekler();
    launch.send = true;
    // Emptied only once the AI has the question, as every box that hands one over.
    openAi(this, m_container, launch, [guard = QPointer<CaseAiDock>(this)] {
        // The callback may run after the bar has been destroyed, so it holds a QPointer instead of
        // relying on this.
        if (!guard)
            return;
        guard->m_text->clear();
        guard->m_text->clearFocus();
        guard->m_ekler->ekleriAl();
        // Clearing the text above already runs forgetEmptied(), but attachments still held at that
        // moment keep the conversation, so it is reset here explicitly.
        guard->m_conversationId.reset();
        guard->refreshComposer();
    });
}

void CaseAiDock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::surface.resolved());
    // Drawn after the background, which would otherwise cover it; the layout's 1 px top margin
    // keeps the children off this line.
    p.fillRect(QRect(0, 0, width(), 1), AppColors::line.resolved());
}

// ---- CaseAiTab ------------------------------------------------------------------------------

CaseAiTab::CaseAiTab(ProviderContainer &container, qint64 caseId, QWidget *parent)
    : QWidget(parent), m_container(container), m_caseId(caseId)
{
    setObjectName(u"dosyaAiSekmesi"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea(this);
    scroll->setObjectName(u"dosyaAiSekmesi.kaydirma"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector matches the content widget by its object name, so the name set below
    // must stay the same or the content loses its transparent background.
    scroll->setStyleSheet(u"QScrollArea, QWidget#dosyaAiSekmesi_icerik { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setObjectName(u"dosyaAiSekmesi_icerik"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);

    column->addWidget(new SectionLabel(u"Hazır işler"_s, std::nullopt, content));
    QList<QWidget *> rows;
    const auto &actions = caseAiActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        const CaseAiAction action = actions[i];
        // The petition picker's explanation comes first, whatever the action's kind. Other actions
        // show the label of their kind, and those of kind genel get no subtitle.
        AppRowOptions o;
        if (action.opensPetitionPicker)
            o.subtitle = u"Türü seçin, AI dosyayı okuyup taslağı yazsın"_s;
        else if (action.kind != AiConversationKind::genel)
            o.subtitle = label(action.kind);
        o.leading = new TintIcon(action.icon, AppColors::muted, AppColors::surfaceHigh, 34);
        o.showChevron = true;
        o.onTap = [this, action] {
            startDetached(runCaseAiAction(this, m_container, action, m_caseId), u"Hazır iş başlatılamadı: "_s);
        };
        auto *row = new AppRow(action.label, std::move(o));
        row->setObjectName(u"dosyaAi.is-"_s + QString::number(i));
        rows << row;
    }
    auto *group = new AppRowGroup(rows, 20, content);
    group->setObjectName(u"dosyaAi.isler"_s);
    column->addWidget(group);
    column->addSpacing(20);
    column->addWidget(new SectionLabel(u"Bu dosyadaki AI çalışmaları"_s, std::nullopt, content));

    AiHistoryList::Options ho;
    ho.caseId = caseId;
    ho.shrinkWrap = true;
    // Unlike the panel, which swaps its own chat, the tab has none and hands the conversation to
    // openAi().
    ho.onOpen = [this](const AiConversationItem &item) {
        AiLaunch launch;
        launch.conversationId = item.id;
        openAi(this, m_container, launch);
    };
    m_history = new AiHistoryList(container, std::move(ho), content);
    m_history->setObjectName(u"dosyaAi.calismalar"_s);
    column->addWidget(m_history);
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // view.
    column->addStretch(1);
    // The scroll area takes ownership of the content, which already has its layout by now, as
    // QScrollArea requires for it to be sized properly.
    scroll->setWidget(content);
}

} // namespace kovnel

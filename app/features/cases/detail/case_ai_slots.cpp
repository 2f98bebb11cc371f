#include "app/features/cases/detail/case_ai_slots.h"

#include "app/features/cases/assistant/case_assistant.h"

#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_widgets.h"
#include "app/widgets/kit_fields.h"
#include "app/routing/router.h"

#include <QPointer>
#include <QTimer>

namespace kovnel {

using namespace Qt::StringLiterals;

QWidget *makeCaseAssistantPanel(ProviderContainer &container, qint64 caseId, QWidget *parent)
{
    return new CaseAssistantPanel(container, caseId, parent);
}

QWidget *makeCaseAiDock(ProviderContainer &container, qint64 caseId, QWidget *parent)
{
    return new CaseAiDock(container, caseId, parent);
}

QWidget *makeCaseAiTab(ProviderContainer &container, qint64 caseId)
{
    auto *tab = new CaseAiTab(container, caseId);
    // It scrolls by itself, so it takes the room the page leaves it instead of growing the page.
    tab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    tab->setMinimumHeight(320);
    return tab;
}

namespace {

struct CaseAiBox {
    AiComposer *composer = nullptr;
    AiEkTutucu *ekler = nullptr;
};

CaseAiBox caseAiBox(QWidget *w)
{
    if (auto *panel = qobject_cast<CaseAssistantPanel *>(w); panel && panel->chat())
        return {panel->chat()->composer(), panel->chat()->ekler()};
    if (auto *dock = qobject_cast<CaseAiDock *>(w))
        return {dock->composer(), dock->ekler()};
    return {};
}

} // namespace

void carryCaseAiDraft(QWidget *from, QWidget *to)
{
    // The question goes on in the conversation it was begun in: the dock sends it there, and
    // the column of a window widened again shows that conversation with it.
    std::optional<qint64> conversation;
    bool drafted = false;
    if (auto *panel = qobject_cast<CaseAssistantPanel *>(from); panel && panel->chat()) {
        conversation = panel->chat()->conversationId();
        drafted = panel->chat()->composer()->hasDraft();
    } else if (auto *dock = qobject_cast<CaseAiDock *>(from)) {
        conversation = dock->conversationId();
        drafted = dock->composer()->hasDraft();
    }
    auto *toDock = qobject_cast<CaseAiDock *>(to);
    if (auto *column = qobject_cast<CaseAssistantPanel *>(to); column && drafted && conversation) {
        AiLaunch launch;
        launch.conversationId = conversation;
        column->open(std::move(launch));
    }
    const CaseAiBox a = caseAiBox(from);
    const CaseAiBox b = caseAiBox(to);
    if (a.composer && a.ekler && b.composer && b.ekler)
        moveAiDraft(*a.composer, *a.ekler, *b.composer, *b.ekler);
    if (toDock && drafted)
        toDock->setConversationId(conversation);

    // The consent question of a send in the column is still open: the column goes, its answer
    // does not. It acts on the case's chat wherever that is by then (the dock, or the column of a
    // window widened again), which holds the text that was being sent.
    if (auto *panel = qobject_cast<CaseAssistantPanel *>(from); panel && panel->chat() && panel->chat()->askingConsent()) {
        QPointer<QWidget> page = to ? to->parentWidget() : nullptr;
        panel->chat()->passOnConsentAnswer([page, conversation](bool agreed, const QString &text) {
            if (!page)
                return;
            for (auto *dock : page->findChildren<CaseAiDock *>())
                if (dock->isVisible()) {
                    if (dock->textBox()->toPlainText().trimmed().isEmpty()) {
                        kit::setFieldText(dock->textBox(), text);
                        dock->setConversationId(conversation);
                    }
                    if (agreed)
                        dock->send();
                    return;
                }
            for (auto *column : page->findChildren<CaseAssistantPanel *>())
                if (AiChatView *chat = column->chat(); chat && column->isVisible()) {
                    if (chat->textBox()->toPlainText().trimmed().isEmpty())
                        kit::setFieldText(chat->textBox(), text);
                    if (agreed)
                        startDetached(chat->send(), u"Mesaj gönderilemedi: "_s);
                    return;
                }
        });
    }

    // An answer still coming in goes on where a narrow window shows a chat: on the chat's own
    // page over the case page, which follows the conversation until the server is done. The
    // column goes with the old layout.
    auto *panel = qobject_cast<CaseAssistantPanel *>(from);
    auto *dock = toDock;
    if (!panel || !dock || !panel->chat() || !panel->chat()->busy() || !panel->chat()->conversationId())
        return;
    AiLaunch launch;
    launch.conversationId = panel->chat()->conversationId();
    // Once the new layout stands, and only while it is still the narrow one.
    QTimer::singleShot(0, dock, [dock = QPointer<CaseAiDock>(dock), route = launch.route()] {
        Router *router = dock ? Router::of(dock) : nullptr;
        if (router && dock->isVisible() && !AppLayout::hasSidebar(dock))
            router->push(route);
    });
}

} // namespace kovnel

#include "app/features/cases/detail/case_ai_slots.h"

#include "app/features/cases/assistant/case_assistant.h"

#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_widgets.h"

namespace kovnel {

QWidget *makeCaseAssistantPanel(ProviderContainer &container, qint64 caseId, QWidget *parent)
{
    return new CaseAssistantPanel(container, caseId, parent);
}

QWidget *makeCaseAiDock(ProviderContainer &container, qint64 caseId) { return new CaseAiDock(container, caseId); }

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
    const CaseAiBox a = caseAiBox(from);
    const CaseAiBox b = caseAiBox(to);
    if (a.composer && a.ekler && b.composer && b.ekler)
        moveAiDraft(*a.composer, *a.ekler, *b.composer, *b.ekler);
}

} // namespace kovnel

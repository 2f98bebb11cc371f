#include "app/features/cases/detail/case_ai_slots.h"

#include "app/features/cases/assistant/case_assistant.h"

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

} // namespace kovnel

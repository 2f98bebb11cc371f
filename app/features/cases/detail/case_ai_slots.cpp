#include "app/features/cases/detail/case_ai_slots.h"

#include <QWidget>

namespace kovnel {

// Interim: empty boxes until the case AI controls are linked in.
QWidget *makeCaseAssistantPanel(ProviderContainer &, qint64) { return new QWidget; }
QWidget *makeCaseAiDock(ProviderContainer &, qint64)
{
    auto *w = new QWidget;
    w->setFixedHeight(110);
    return w;
}
QWidget *makeCaseAiTab(ProviderContainer &, qint64) { return new QWidget; }

} // namespace kovnel

#pragma once

// The case page's AI controls: the assistant column of wide windows, the dock and the "AI" tab
// of narrow ones, each bound to one case ("dosyaAsistani", "dosyaAiCubugu", "dosyaAiSekmesi").

#include "app/core/provider.h"

class QWidget;

namespace kovnel {

QWidget *makeCaseAssistantPanel(ProviderContainer &container, qint64 caseId, QWidget *parent = nullptr);
QWidget *makeCaseAiDock(ProviderContainer &container, qint64 caseId, QWidget *parent = nullptr);
QWidget *makeCaseAiTab(ProviderContainer &container, qint64 caseId);
// Moves the question being written, with its attachments, from the box of the layout that goes
// (the assistant column's chat or the dock) into the one of the layout that comes, together with
// the conversation it was begun in. A chat of the column whose answer is still coming in opens
// on its own page when the dock comes.
void carryCaseAiDraft(QWidget *from, QWidget *to);

} // namespace kovnel

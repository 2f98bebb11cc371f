#pragma once

class QTextCursor;

namespace kovnel {

class UdfPaper;

// Gives the sheet its accessible text (what a text field offers a screen reader: the text,
// the selection, the text at an offset by character, word, sentence, line and paragraph). The
// offsets are the document's positions. Installed once; every sheet then has it.
void installUdfPaperAccessible();

// Tells screen readers, when one listens, that the sheet's selection or cursor moved from
// `eski`.
void udfPaperSelectionChanged(UdfPaper *kagit, const QTextCursor &eski);

} // namespace kovnel

#pragma once

#include <QString>

namespace kovnel {

// Texts from a server or a file can be megabytes long; shaping or measuring one of those holds
// the UI thread for minutes (a paragraph of one long word costs the square of its length). Every
// such text is cut before it reaches a label, a field or a dialog: one line never shows more
// than maxLineChars characters, a text of several lines no more than maxTextChars.
inline constexpr qsizetype maxLineChars = 1000;
inline constexpr qsizetype maxTextChars = 20000;

// `text` cut to at most `maxChars` characters (never inside a surrogate pair), ending in an
// ellipsis when it was cut.
QString capped(const QString &text, qsizetype maxChars);

} // namespace kovnel

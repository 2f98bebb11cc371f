/*
 * Shortens text by counting UTF-16 units, not by measuring it.
 */
#include "app/core/text_limits.h"

#include <algorithm>

namespace kovnel {

QString capped(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype keep = std::max<qsizetype>(maxChars - 1, 0);
    // Limit 10 keeps 9 units, or 8 if the ninth opens a pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace kovnel

/*
 * Turns the design's text styles into Qt fonts, colours and line heights, and maps each theme role
 * to one of those styles. Sizes are kept in logical pixels and become points only in font(), which
 * applyTo and the line-height fallback both use.
 */
#include "app/core/ui/app_text.h"

#include "app/core/ui/app_fonts.h"

#include <QFontMetricsF>
#include <QWidget>

namespace kovnel {

QFont TextStyle::font() const
{
    QFont f(QString::fromUtf16(family));
    // A size of 14 pixels becomes 14 * 72 / 96 = 10.5 points.
    f.setPointSizeF(pointsFromPixels(size));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

QColor TextStyle::resolvedColor(const QColor &fallback) const
{
    return color ? color->resolved() : fallback;
}

qreal TextStyle::lineHeightPixels() const
{
    // The body style gives 13.5 * 1.45 = 19.575 pixels.
    if (lineHeight)
        return size * *lineHeight;
    return QFontMetricsF(font()).lineSpacing();
}

void TextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font());
    // The palette receives the colour as resolved at this moment, so after a mode change the style
    // has to be applied again.
    if (color) {
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, color->resolved());
        p.setColor(QPalette::Text, color->resolved());
        widget->setPalette(p);
    }
}

const TextStyle &textStyleFor(TextRole role)
{
    switch (role) {
    case TextRole::displayLarge:
    case TextRole::displayMedium:
    case TextRole::headlineLarge:
        return AppText::display;
    case TextRole::displaySmall:
    case TextRole::headlineMedium:
    case TextRole::headlineSmall:
    case TextRole::titleLarge:
        return AppText::heading;
    case TextRole::titleMedium:
    case TextRole::titleSmall:
        return AppText::title;
    case TextRole::bodyLarge:
    case TextRole::bodyMedium:
        return AppText::body;
    case TextRole::bodySmall:
        return AppText::small;
    case TextRole::labelLarge:
        return AppText::button;
    case TextRole::labelMedium:
        return AppText::caption;
    case TextRole::labelSmall:
        return AppText::overline;
    }
    // Reached only by a value outside the enumeration.
    return AppText::body;
}

} // namespace kovnel

#pragma once

#include "app/core/ui/adaptive_color.h"

#include <QFont>
#include <QPalette>
#include <optional>

namespace kovnel {

// One text style of the design. A style without a colour takes the control's colour.
// Sizes are logical pixels; weights are the numeric font weights (100..900).
struct TextStyle {
    const char16_t *family = u"Manrope";
    qreal size = 14;
    int weight = 400;
    std::optional<qreal> letterSpacing; // logical pixels; unset: the font's own
    std::optional<qreal> lineHeight;    // factor of the size; unset: the font's own
    const AdaptiveColor *color = nullptr;

    QFont font() const;
    // The colour in the current mode, or `fallback` for a style without one.
    QColor resolvedColor(const QColor &fallback = QColor()) const;
    // Line height in pixels (size times the factor, or the font's own line spacing).
    qreal lineHeightPixels() const;

    constexpr TextStyle withSize(qreal s) const { TextStyle t = *this; t.size = s; return t; }
    constexpr TextStyle withWeight(int w) const { TextStyle t = *this; t.weight = w; return t; }
    constexpr TextStyle withColor(const AdaptiveColor &c) const { TextStyle t = *this; t.color = &c; return t; }

    // Sets the font and the text colour of a widget.
    void applyTo(class QWidget *widget) const;
};

// The text styles of the whole program.
struct AppText {
    AppText() = delete;

    static constexpr TextStyle display{u"Bricolage Grotesque", 28, 800, -0.6, 1.15, &AppColors::ink};
    static constexpr TextStyle figure{u"Bricolage Grotesque", 30, 800, -0.5, 1.0, &AppColors::ink};
    static constexpr TextStyle heading{u"Bricolage Grotesque", 19, 800, -0.2, 1.25, &AppColors::ink};
    static constexpr TextStyle title{u"Manrope", 14, 700, std::nullopt, 1.3, &AppColors::ink};
    static constexpr TextStyle body{u"Manrope", 13.5, 500, std::nullopt, 1.45, &AppColors::ink};
    static constexpr TextStyle small{u"Manrope", 12.5, 500, std::nullopt, 1.4, &AppColors::muted};
    static constexpr TextStyle caption{u"Manrope", 11.5, 500, std::nullopt, 1.35, &AppColors::faint};
    static constexpr TextStyle overline{u"Manrope", 11, 700, 0.6, std::nullopt, &AppColors::faint};
    static constexpr TextStyle button{u"Manrope", 14.5, 700, std::nullopt, 1.2, nullptr};
    static constexpr TextStyle tag{u"Manrope", 10, 800, 0.3, 1.2, nullptr};
    // The two styles of tab labels.
    static constexpr TextStyle tabSelected{u"Manrope", 13, 700, std::nullopt, std::nullopt, nullptr};
    static constexpr TextStyle tabUnselected{u"Manrope", 13, 600, std::nullopt, std::nullopt, nullptr};
};

// The roles of a text theme, each mapped to one of the styles above.
enum class TextRole {
    displayLarge, displayMedium, displaySmall,
    headlineLarge, headlineMedium, headlineSmall,
    titleLarge, titleMedium, titleSmall,
    bodyLarge, bodyMedium, bodySmall,
    labelLarge, labelMedium, labelSmall,
};
const TextStyle &textStyleFor(TextRole role);

} // namespace kovnel

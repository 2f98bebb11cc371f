#pragma once

#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_text.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace kovnel {

// The roles of the colour scheme, resolved from the tokens in the mode current when the theme
// was built.
struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor tertiary, onTertiary;
    QColor error, onError;
    QColor primaryContainer, onPrimaryContainer;
    QColor secondaryContainer, onSecondaryContainer;
    QColor tertiaryContainer, onTertiaryContainer;
    QColor errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    QColor surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;
};

// The look of the whole program for one brightness: the colour scheme, a QPalette for Qt's own
// controls, one style sheet for the standard controls and the values the kit paints with.
// Every colour comes from the tokens, so the two themes differ only in brightness, status-bar
// content and card elevation; which values the tokens show depends on AdaptiveColor::darkMode,
// so set the flag first and build the theme after it. Themes are values, built per request.
struct AppTheme {
    enum class Brightness { light, dark };

    Brightness brightness = Brightness::light;
    ColorScheme scheme;
    QPalette palette;
    QFont defaultFont;
    QString styleSheet;
    int cardElevation = 1;         // 1 light, 0 dark
    bool lightStatusBarContent = false; // light content on the dark theme

    static AppTheme light();
    static AppTheme dark();

    // Installs palette, default font and style sheet on the application (fonts are loaded first).
    void apply(QApplication &app) const;

    // For the application object: sets AdaptiveColor::darkMode, installs the matching theme and
    // repaints every widget, since painted tokens cannot notice the change themselves.
    static void applyMode(QApplication &app, bool dark);

    // The outline of an input: radius 12 and the given colour and width.
    struct InputBorder {
        QColor color;
        qreal width = 1.5;
        qreal radius = 12;
    };
    static InputBorder inputBorder(const AdaptiveColor &color, qreal width = inputBorderWidth)
    {
        return {color.resolved(), width, inputRadius};
    }

    // The page transition of desktop platforms: the incoming page fades in on an ease-out curve;
    // the page below does not move.
    static void softFadeIn(QWidget *page, int durationMs = 300);

    // Corner radii and fixed sizes of the standard controls.
    static constexpr qreal inputRadius = 12;
    static constexpr qreal inputBorderWidth = 1.5;
    static constexpr qreal inputFocusedBorderWidth = 1.6;
    static constexpr qreal cardRadius = 20;
    static constexpr qreal dialogRadius = 18;
    static constexpr qreal sheetRadius = 26;
    static constexpr qreal snackRadius = 12;
    static constexpr int filledButtonHeight = 52;
    static constexpr int outlinedButtonHeight = 48;

private:
    static AppTheme base(Brightness brightness);
};

// Style-sheet helpers for widgets that carry a design style.
QString cssColor(const QColor &c);
QString cssFont(const TextStyle &style);

} // namespace kovnel

#pragma once

#include <QString>
#include <functional>

class QIcon;

class QAbstractButton;
class QWidget;

namespace kovnel {

// A widget's own style sheet built from theme colours: built now and again on every theme switch,
// since a sheet holds the colours it was given, not the tokens they came from.
void setThemedStyleSheet(QWidget *widget, std::function<QString()> build);

class AdaptiveColor;
struct AppIcon;

// A button's icon drawn in a theme colour: drawn now and again on every theme switch, since the
// picture holds the colour it was drawn in. Drawn at twice the size for sharp high-density screens.
void setThemedIcon(QAbstractButton *button, const AppIcon &icon, const AdaptiveColor &ink, int size);
// The same for an icon of the button's own making (several glyphs, a gap): `draw` runs again on
// every switch and resolves its colours then.
void setThemedIcon(QAbstractButton *button, std::function<QIcon()> draw);
// No icon, and none drawn again on a switch (a button whose icon gives way to a spinner).
void clearThemedIcon(QAbstractButton *button);

// An icon that takes the theme colour each time it is drawn rather than when it is made: for the
// icons a list keeps in its items (a combo box's entries), which no switch can reach to draw again.
// Drawn at the size it is shown at; `size` is its size when asked for none.
QIcon themedIcon(const AppIcon &icon, const AdaptiveColor &ink, int size);

} // namespace kovnel

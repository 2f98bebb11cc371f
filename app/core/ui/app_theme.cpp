/*
 * Builds the light or dark look of the program (colour scheme, palette, default font and style
 * sheet) and installs it on the application. The colours come from AppColors and resolve against
 * the shared flag AdaptiveColor::darkMode, so that flag has to be set before a theme is built, as
 * applyMode does. Widgets with a style sheet or icon of their own carry a small child object that
 * holds a builder function; applyMode finds these objects and runs the builders again after a
 * switch. Icons from themedIcon need no such object, because their engine resolves the colour
 * whenever it draws.
 */
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/core/ui/themed_style.h"

#include "app/core/ui/app_fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QPropertyAnimation>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Remembers how to build one widget's style sheet. It is a child of that widget, so it is deleted
// along with it and m_widget stays valid for its whole life. The builder is kept and called again
// on every mode change, so whatever it captures must live as long as the widget.
class ThemedStyleSheet : public QObject {
public:
    ThemedStyleSheet(QWidget *widget, std::function<QString()> build)
        : QObject(widget), m_widget(widget), m_build(std::move(build))
    {
    }
    void apply() { m_widget->setStyleSheet(m_build()); }

private:
    QWidget *m_widget;
    std::function<QString()> m_build;
};

// Looks at direct children only and returns the first match, or null. The class has no Q_OBJECT
// macro, so qobject_cast cannot recognise it and dynamic_cast is used.
ThemedStyleSheet *themedStyleSheetOf(const QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *themed = dynamic_cast<ThemedStyleSheet *>(child))
            return themed;
    }
    return nullptr;
}

// The same arrangement for a button's icon: a child of the button that keeps the drawing function,
// so the icon can be made again in the colours of the new mode.
class ThemedIcon : public QObject {
public:
    ThemedIcon(QAbstractButton *button, std::function<QIcon()> draw) : QObject(button), m_button(button), m_draw(std::move(draw))
    {
    }
    void apply() { m_button->setIcon(m_draw()); }

private:
    QAbstractButton *m_button;
    std::function<QIcon()> m_draw;
};

ThemedIcon *themedIconOf(const QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *themed = dynamic_cast<ThemedIcon *>(child))
            return themed;
    }
    return nullptr;
}

// Resolves its colour when asked for a picture: the pictures themselves are shared through the
// pixmap cache, one per glyph, colour and size.
class ThemedIconEngine : public QIconEngine {
public:
    // Icon and ink are stored by value, so a temporary colour may be passed; what is kept is the
    // adaptive colour, not the shade it has now.
    ThemedIconEngine(const AppIcon &icon, const AdaptiveColor &ink, int size) : m_icon(icon), m_ink(ink), m_size(size) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The glyph is square, so the shorter side decides: a request for 24 by 16 yields 16 by
        // 16.
        const int edge = std::min(size.width(), size.height());
        return {edge, edge};
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int edge = std::min(size.width(), size.height());
        if (edge <= 0)
            return {};
        // The size is already in device pixels here, hence the ratio of 1.0. scaledPixmap() and
        // paint() multiply by their scale first and set the ratio on the result afterwards.
        QPixmap picture = AppFonts::iconPixmap(m_icon, m_ink.resolved(), edge, 1.0);
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            // As the style dims (or marks) any other icon's picture.
            QStyleOption option;
            option.palette = QApplication::palette();
            // The style may return a null pixmap; the undimmed picture is then kept so that the
            // icon does not vanish.
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, picture, &option);
            if (!generated.isNull())
                picture = generated;
        }
        return picture;
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A 20 by 20 request at scale 2 draws a 40 by 40 picture, which covers 20 by 20 logical
        // pixels once the ratio is set. Setting the ratio detaches this copy, so the picture in
        // the pixmap cache keeps its own.
        QPixmap picture = pixmap(size * scale, mode, state);
        picture.setDevicePixelRatio(scale);
        return picture;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter without a device counts as an ordinary 1x screen.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int edge = std::min(rect.width(), rect.height());
        QPixmap picture = pixmap(QSize(edge, edge) * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        // Centres the square in the rectangle: in one 30 wide and 20 high the edge is 20 and the
        // picture starts (30 - 20) / 2 = 5 pixels from the left.
        painter->drawPixmap(QPoint(rect.x() + (rect.width() - edge) / 2, rect.y() + (rect.height() - edge) / 2), picture);
    }
    // Reports the nominal size only, although pixmap() draws whatever size it is asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QString key() const override { return u"kovnel-themed"_s; }
    QIconEngine *clone() const override { return new ThemedIconEngine(*this); }

private:
    AppIcon m_icon;
    AdaptiveColor m_ink;
    int m_size;
};

} // namespace

// The QIcon takes ownership of the engine. Nothing is registered for a mode change: the repaint
// that applyMode requests is enough to bring the new colour.
QIcon themedIcon(const AppIcon &icon, const AdaptiveColor &ink, int size)
{
    return QIcon(new ThemedIconEngine(icon, ink, size));
}

void setThemedIcon(QAbstractButton *button, const AppIcon &icon, const AdaptiveColor &ink, int size)
{
    button->setIconSize(QSize(size, size));
    // The lambda copies its values, because it runs again long after this call has returned. The
    // picture is drawn at twice the size (20 becomes 40 by 40 pixels) to stay sharp on dense
    // screens.
    setThemedIcon(button, [icon, ink, size] { return QIcon(AppFonts::iconPixmap(icon, ink.resolved(), size, 2.0)); });
}

void setThemedIcon(QAbstractButton *button, std::function<QIcon()> draw)
{
    // The old holder has to go first: themedIconOf returns the first one it finds, so with two of
    // them a mode change would bring back the earlier icon. Deleting null does nothing.
    delete themedIconOf(button);
    (new ThemedIcon(button, std::move(draw)))->apply();
}

void clearThemedIcon(QAbstractButton *button)
{
    // Without this the next mode change would run the drawing function again and put the icon
    // back.
    delete themedIconOf(button);
    button->setIcon(QIcon());
}

void setThemedStyleSheet(QWidget *widget, std::function<QString()> build)
{
    // One builder per widget: a later call replaces the earlier one.
    delete themedStyleSheetOf(widget);
    // Owned by the widget through its parent, so the pointer is not kept here. The sheet is built
    // once right away and again on each mode change.
    auto *themed = new ThemedStyleSheet(widget, std::move(build));
    themed->apply();
}

// Alpha is written as Qt style sheets accept it, from 0 to 255 and not as a fraction: an opaque
// white becomes rgba(255, 255, 255, 255).
QString cssColor(const QColor &c)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Uses the same pixel to point conversion as TextStyle::font(), so a sheet and a font made from
// one style agree: 13.5 pixels becomes 10.125pt. Colour, letter spacing and line height are left
// out; a rule that needs the colour must name it itself.
QString cssFont(const TextStyle &style)
{
    QString s = u"font-family: \"%1\"; font-size: %2pt; font-weight: %3;"_s.arg(QString::fromUtf16(style.family))
                    .arg(pointsFromPixels(style.size))
                    .arg(style.weight);
    return s;
}

namespace {

// The argument is only recorded in the scheme. The AppColors entries follow the current mode, so
// it must match AdaptiveColor::darkMode.
ColorScheme buildScheme(bool dark)
{
    using C = AppColors;
    ColorScheme s;
    s.dark = dark;
    s.primary = C::primary;
    s.onPrimary = C::onPrimary;
    s.secondary = C::accent;
    s.onSecondary = Qt::white;
    s.tertiary = C::success;
    s.onTertiary = Qt::white;
    s.error = C::danger;
    s.onError = Qt::white;
    s.primaryContainer = C::accentSoft;
    s.onPrimaryContainer = C::accentDeep;
    s.secondaryContainer = C::accentSoft;
    s.onSecondaryContainer = C::accentDeep;
    s.tertiaryContainer = C::successSoft;
    s.onTertiaryContainer = C::success;
    s.errorContainer = C::dangerSoft;
    s.onErrorContainer = C::dangerDeep;
    s.surface = C::surface;
    s.onSurface = C::ink;
    s.onSurfaceVariant = C::muted;
    s.surfaceContainerLowest = C::surface;
    s.surfaceContainerLow = C::surfaceLow;
    s.surfaceContainer = C::canvas;
    s.surfaceContainerHigh = C::surfaceHigh;
    s.surfaceContainerHighest = C::surfaceHigh;
    s.outline = C::faint;
    s.outlineVariant = C::line;
    // fromRgba keeps the alpha of the packed value, whereas the QColor constructor taking a QRgb
    // would make the colour opaque.
    s.shadow = QColor::fromRgba(FixedColors::segmentShadow);
    s.scrim = QColor::fromRgba(FixedColors::scrim);
    s.inverseSurface = C::inkPanel;
    s.onInverseSurface = C::onInkPanel;
    s.inversePrimary = C::accentLight;
    return s;
}

QPalette buildPalette(const ColorScheme &s)
{
    using C = AppColors;
    QPalette p;
    const QColor canvas = C::canvas;
    // Active and inactive get the same colours, so a window does not change its look when it loses
    // focus. The disabled group differs only in its text colours.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        const QColor text = disabled ? C::faint.resolved() : s.onSurface;
        p.setColor(g, QPalette::Window, canvas);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, s.surface);
        p.setColor(g, QPalette::AlternateBase, s.surfaceContainerLow);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::PlaceholderText, C::faint.resolved());
        p.setColor(g, QPalette::Button, s.surface);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::Highlight, C::accent.resolved());
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::Link, C::accent.resolved());
        p.setColor(g, QPalette::LinkVisited, C::accentDeep.resolved());
        p.setColor(g, QPalette::ToolTipBase, s.inverseSurface);
        p.setColor(g, QPalette::ToolTipText, s.onInverseSurface);
        p.setColor(g, QPalette::Light, s.surface);
        p.setColor(g, QPalette::Midlight, C::divider.resolved());
        p.setColor(g, QPalette::Mid, C::line.resolved());
        p.setColor(g, QPalette::Dark, C::faint.resolved());
        p.setColor(g, QPalette::Shadow, s.shadow);
    }
    return p;
}

// Qt draws style-sheet borders in whole pixels: 1.5 becomes 2 on a 1x screen, which keeps the
// focused border (1.6) visibly the same width; the colour carries the change.
QString buildStyleSheet(const ColorScheme &s)
{
    using C = AppColors;
    // For adaptive colours; scheme entries are plain colours already and go straight to cssColor.
    // Chained arg() calls fill the lowest numbers still open, so their order must follow the
    // placeholders: the input rule fills %1 and %2, then %3, then %4 to %6.
    auto col = [](const AdaptiveColor &a) { return cssColor(a.resolved()); };
    QString css;
    // Page background.
    css += u"QMainWindow, QStackedWidget#page { background: %1; }\n"_s.arg(col(C::canvas));
    // Inputs.
    css += u"QLineEdit, QPlainTextEdit, QTextEdit, QDateEdit, QTimeEdit, QDateTimeEdit, QSpinBox, QComboBox {"
           " background: %1; color: %2; border: %3px solid %4; border-radius: 12px; padding: 14px; %5"
           " selection-background-color: %6; selection-color: white; }\n"_s
               .arg(col(C::surface), col(C::ink))
               .arg(AppTheme::inputBorderWidth)
               .arg(col(C::line), cssFont(AppText::body), col(C::accent));
    // Changes the border alone; background, radius and padding still come from the rule above.
    css += u"QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QDateEdit:focus, QTimeEdit:focus,"
           " QDateTimeEdit:focus, QSpinBox:focus, QComboBox:focus { border: %1px solid %2; }\n"_s
               .arg(AppTheme::inputFocusedBorderWidth)
               .arg(col(C::primary));
    // A field that failed validation carries the dynamic property error=true.
    const QString inputs = u"QLineEdit%1, QPlainTextEdit%1, QTextEdit%1, QDateEdit%1, QTimeEdit%1, QDateTimeEdit%1,"
                           " QSpinBox%1, QComboBox%1"_s;
    // The selector list is filled in before the parts are joined, because its %1 would otherwise
    // be taken for the border width. An error selector weighs as much as a :focus one and wins by
    // coming later, so a focused field in error needs the second rule to get the focused width. Qt
    // does not re-evaluate property selectors by itself: after setting error on a visible field,
    // its style must be polished again.
    css += QString(inputs.arg(u"[error=\"true\"]"_s) + u" { border: %1px solid %2; }\n"_s
                   + inputs.arg(u"[error=\"true\"]:focus"_s) + u" { border: %3px solid %2; }\n"_s)
               .arg(AppTheme::inputBorderWidth)
               .arg(col(C::danger))
               .arg(AppTheme::inputFocusedBorderWidth);
    // Has the same weight as the general input rule and replaces its 14px padding only because it
    // comes later.
    css += u"QPlainTextEdit, QTextEdit { padding: 8px; }\n"_s;
    // Drop-downs: a flat arrow area instead of the platform's bevelled button (a dark edge on
    // the theme's fields), and a list in the theme's colours.
    css += u"QComboBox { padding-right: 44px; }\n"
           "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 44px;"
           " border: none; background: transparent; }\n"
           "QComboBox::down-arrow { image: url(:/icons/combo-arrow-%5.svg); width: 24px; height: 24px; }\n"
           "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; padding: 4px;"
           " outline: 0px; selection-background-color: %4; selection-color: %2; }\n"_s
               .arg(col(C::surface), col(C::ink), col(C::line), col(C::surfaceHigh), s.dark ? u"dark"_s : u"light"_s);
    // Check boxes: the platform's box is a dark square on a dark field in the dark appearance; a
    // bordered box in the muted ink, filled with the primary colour when ticked, reads in both.
    css += u"QCheckBox { spacing: 8px; }\n"
           "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %1; border-radius: 5px;"
           " background: %2; }\n"
           "QCheckBox::indicator:focus { border-color: %3; }\n"
           "QCheckBox::indicator:checked { background: %3; border-color: %3; image: url(:/icons/check-%5.svg); }\n"
           "QCheckBox::indicator:disabled { border-color: %4; }\n"
           "QCheckBox::indicator:checked:disabled { background: %4; }\n"_s
               .arg(col(C::muted), col(C::surface), col(C::primary), col(C::line), s.dark ? u"dark"_s : u"light"_s);
    // Filled button: the default look of a push button.
    css += u"QPushButton { background: %1; color: %2; border: none; border-radius: 13px; min-height: 52px;"
           " padding: 0px 20px; %3 }\n"_s.arg(cssColor(s.primary),
                                                cssColor(s.onPrimary), cssFont(AppText::button));
    css += u"QPushButton:disabled { background: %1; color: %2; }\n"_s.arg(col(C::line), col(C::faint));
    // The dynamic property kind selects a button variant. A variant overrides only what it names,
    // so this one keeps the height, radius and font of the filled button.
    css += u"QPushButton[kind=\"destructive\"] { background: %1; color: %2; }\n"_s.arg(cssColor(s.error),
                                                                                       cssColor(s.onError));
    // Filled button on the dark ink panel (splash, sign-in side), where the primary fill of light
    // mode is the panel's own colour.
    css += u"QPushButton[kind=\"onInk\"] { background: %1; color: %2; }\n"_s.arg(col(C::onInkPanel), col(C::inkPanel));
    css += u"QPushButton[kind=\"onInk\"]:hover { background: %1; }\n"_s.arg(col(C::onInkPanelMuted));
    // Outlined button.
    css += u"QPushButton[kind=\"outlined\"] { background: transparent; color: %1; border: 1px solid %2;"
           " border-radius: 12px; min-height: 48px; padding: 0px 18px; %3 }\n"_s
               .arg(col(C::ink), col(C::line), cssFont(AppText::button.withSize(13.5)));
    // Text button.
    css += u"QPushButton[kind=\"text\"] { background: transparent; color: %1; border: none; min-height: 40px;"
           " padding: 0px 12px; %2 }\n"_s.arg(col(C::accent), cssFont(AppText::button.withSize(13)));
    css += u"QPushButton[kind=\"text\"]:hover { background: %1; }\n"_s.arg(cssColor(C::accent.withAlpha(20)));
    // Chip.
    css += u"QPushButton[kind=\"chip\"] { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
           " min-height: 0px; padding: 4px 6px; %4 }\n"_s
               .arg(col(C::surface), col(C::muted), col(C::line), cssFont(AppText::small.withWeight(600)));
    // Applies only to chips made checkable. The border takes the fill colour, so the chip keeps
    // its size and shows no outline.
    css += u"QPushButton[kind=\"chip\"]:checked { background: %1; color: %2; border-color: %1; }\n"_s.arg(
        col(C::primary), col(C::onPrimary));
    // Tabs.
    css += u"QTabWidget::pane { border: none; border-top: 1px solid %1; }\n"_s.arg(col(C::divider));
    // The transparent bottom border reserves the 2 pixels that the selected tab's underline fills,
    // so the label does not move when the selection changes.
    css += u"QTabBar::tab { background: transparent; color: %1; padding: 10px 14px; border: none;"
           " border-bottom: 2px solid transparent; %2 }\n"_s.arg(col(C::faint), cssFont(AppText::tabUnselected));
    css += u"QTabBar::tab:selected { color: %1; border-bottom: 2px solid %2; %3 }\n"_s.arg(
        col(C::ink), col(C::primary), cssFont(AppText::tabSelected));
    // Dialogs and sheets.
    css += u"QDialog { background: %1; }\n"_s.arg(col(C::surface));
    // Progress.
    css += u"QProgressBar { background: %1; border: none; border-radius: 2px; max-height: 4px; color: transparent; }\n"
           "QProgressBar::chunk { background: %2; border-radius: 2px; }\n"_s.arg(col(C::surfaceHigh), col(C::accent));
    // Tool tips and menus.
    css += u"QToolTip { background: %1; color: %2; border: none; padding: 6px 8px; border-radius: 6px; }\n"_s.arg(
        col(C::inkPanel), col(C::onInkPanel));
    // The highlighted item changes its background only and keeps the menu's text colour.
    css += u"QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px; }\n"
           "QMenu::item { padding: 8px 14px; border-radius: 8px; }\n"
           "QMenu::item:selected { background: %4; }\n"_s.arg(col(C::surface), col(C::ink), col(C::line),
                                                                 col(C::surfaceHigh));
    // Scroll bars: slim and quiet.
    css += u"QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }\n"
           "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; margin: 2px; }\n"
           "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px; }\n"
           "QScrollBar::handle:horizontal { background: %1; border-radius: 4px; min-width: 32px; margin: 2px; }\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
           "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"_s.arg(col(C::line));
    // Dividers drawn as frames.
    css += u"QFrame[kind=\"divider\"] { background: %1; border: none; max-height: 1px; min-height: 1px; }\n"_s.arg(
        col(C::divider));
    return css;
}

} // namespace

// The scheme comes first, since the palette and the style sheet are both derived from it. The
// brightness itself decides only the dark flag, which picks the light or dark arrow and tick
// images, the card elevation and the status bar content.
AppTheme AppTheme::base(Brightness brightness)
{
    AppTheme t;
    t.brightness = brightness;
    const bool dark = brightness == Brightness::dark;
    t.scheme = buildScheme(dark);
    t.palette = buildPalette(t.scheme);
    t.defaultFont = AppText::body.font();
    t.styleSheet = buildStyleSheet(t.scheme);
    t.cardElevation = dark ? 0 : 1;
    t.lightStatusBarContent = dark;
    return t;
}

AppTheme AppTheme::light() { return base(Brightness::light); }
AppTheme AppTheme::dark() { return base(Brightness::dark); }

void AppTheme::apply(QApplication &app) const
{
    // The faces are registered before any font or sheet names them. Later calls return at once, so
    // a mode change does not load them again.
    AppFonts::load();
    app.setPalette(palette);
    app.setFont(defaultFont);
    app.setStyleSheet(styleSheet);
    // Runs on every apply, so also at each mode switch, and has to tolerate repeated calls.
    installWheelGuard(app);
}

void AppTheme::applyMode(QApplication &app, bool dark)
{
    // Must come first: the theme below and the builders in the loop all read their colours through
    // this flag.
    AdaptiveColor::darkMode = dark;
    (dark ? AppTheme::dark() : AppTheme::light()).apply(app);
    // Covers hidden widgets too, so a page shown later is already in the new mode. The list is a
    // snapshot of raw pointers, so a builder must not delete widgets.
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *themed = themedStyleSheetOf(w))
            themed->apply();
        if (auto *icon = themedIconOf(w))
            icon->apply();
        // Repaints widgets without a holder as well, such as those that draw an icon from
        // themedIcon.
        w->update();
    }
}

void AppTheme::softFadeIn(QWidget *page, int durationMs)
{
    if (!page)
        return;
    // The page owns the effect and the effect owns the animation. A second call during a fade
    // replaces the effect, which deletes the running animation with it, so the first fade cannot
    // end the second.
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Rises fast and settles slowly: halfway through the time the opacity is already 1 - 0.5 * 0.5
    // * 0.5 = 0.875.
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The effect goes once the page is fully shown: it would keep the page in an offscreen buffer.
    QObject::connect(animation, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    animation->start();
}

} // namespace kovnel

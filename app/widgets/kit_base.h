#pragma once

#include "app/core/ui/adaptive_color.h"
#include "app/core/app_icon.h"
#include "app/core/text_limits.h"
#include "app/core/ui/app_text.h"

#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLayout;
class QPainter;
class QTextLayout;

namespace kovnel {

struct ColorScheme;
class TappableHoverWatch;

// A colour parameter of the kit: a token (follows the appearance at every paint) or a plain
// colour (stays as it is).
class KitColor {
public:
    KitColor(const AdaptiveColor &token) : m_token(token) {} // NOLINT(google-explicit-constructor)
    KitColor(const QColor &plain) : m_plain(plain) {}        // NOLINT(google-explicit-constructor)
    KitColor(Qt::GlobalColor plain) : m_plain(plain) {}      // NOLINT(google-explicit-constructor)
    QColor resolved() const { return m_token ? m_token->resolved() : m_plain; }
    QColor withAlphaF(qreal a) const
    {
        QColor c = resolved();
        c.setAlphaF(c.alphaF() * a);
        return c;
    }
    bool isToken() const { return m_token.has_value(); }

private:
    std::optional<AdaptiveColor> m_token;
    QColor m_plain;
};

// Helpers shared by the painted controls of the kit.
namespace kit {

// The light-mode shadow of cards, row groups and tabs (offset 0,1, blur 3). Painted controls
// keep this much room around their surface so the shadow stays inside their own rectangle.
inline constexpr QMargins shadowRoom{2, 1, 2, 3};

// The colour scheme of the current appearance (built once per appearance).
const ColorScheme &scheme();

// Paints the soft shadow of a rounded surface when the light appearance is current. With
// `opaqueSurface` the caller fills the surface opaquely afterwards, so what lies under its
// straight middle is left unpainted.
void paintSoftShadow(QPainter &p, const QRectF &surface, qreal radius, bool opaqueSurface = false);
// Draws what `p.drawRoundedRect(rect, radius, radius)` draws with the painter's pen and brush, to
// the pixel, from corner pictures kept from an earlier box of the same look: the straight edges
// and the inside are laid in from those pictures and a plain fill. Anything the pictures cannot
// reproduce exactly (a rotated or fractionally scaled painter, a clip, an opacity, patterns,
// dashes, a box off the paint device) is drawn the plain way.
void drawRoundedRect(QPainter &p, const QRectF &rect, qreal radius);
// Whether drawRoundedRect lays this box from pictures (with the painter as it is now).
bool drawsFromPictures(const QPainter &p, const QRectF &rect, qreal radius);
// Paints one icon glyph centred in `box` at `size` pixels.
void paintIcon(QPainter &p, const AppIcon &icon, const QRectF &box, qreal size, const QColor &color);
// The outline a focused control shows so that keyboard users can see where they are.
void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius);
// Marks a drawing as decoration: screen readers skip it, it takes no mouse and no focus.
inline constexpr char decorativeProperty[] = "kovnelDecorative";
void markDecorative(QWidget *widget);
// For widgets that paint all of themselves and that no rule of the program's style sheets names:
// takes their polish without the style sheet's, which matches every rule against each widget as it
// is first shown (the bulk of the cost of a long list). True when `event` was that polish.
bool polishPlainly(QWidget *widget, QEvent *event);
// The one cut of long texts (app/core/text_limits.h), under the kit's names.
using kovnel::capped;
using kovnel::maxLineChars;
using kovnel::maxTextChars;
// Text of one line, cut with an ellipsis to the width.
QString elided(const QString &text, const QFont &font, qreal width);
// Font of a style with a replaced size and weight.
QFont styleFont(const TextStyle &style, std::optional<qreal> size = std::nullopt, std::optional<int> weight = std::nullopt);

} // namespace kit

// A control that reacts to a tap: a mouse click released inside it, or Enter, Return or Space
// while it has keyboard focus. Without a callback it takes no focus and does not react at all.
// Screen readers see it as a button (or a tab, for selectors) with its accessible name.
class Tappable : public QWidget {
    Q_OBJECT
public:
    enum class Kind { button, tab };
    explicit Tappable(QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }
    // Runs the callback as a tap would; does nothing when the control is inert.
    void tap();

    void setAccessibleKind(Kind kind) { m_kind = kind; }
    Kind accessibleKind() const { return m_kind; }
    // Reports a checked state to accessibility services (tabs, pills, segments).
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isSelectable() const { return m_selectable; }
    // Selected state for tabs and pills (reported to accessibility services).
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void tapped();

protected:
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    // The pressed/hover veil of an interactive surface, clipped to the rounded rect.
    void paintInteraction(QPainter &p, const QRectF &rect, qreal radius, const QColor &tint) const;

    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void showEvent(QShowEvent *e) override;

public:
    // Whether the keyboard focus ring is drawn (focus that came with Tab, Shift+Tab or a shortcut).
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

private:
    friend class TappableHoverWatch;
    void animateVeil();
    void setHovered(bool hovered);
    // Qt enters and leaves a control only as the pointer moves: one laid out, scrolled or carried
    // by its holder from under a still pointer keeps its hover. While hovered it looks again after
    // any such move (once the moves of a layout pass are done) and lets the hover go.
    void checkHoverSoon();
    bool pointerIsOver() const;

    std::function<void()> m_onTap;
    QVariantAnimation *m_veil = nullptr;
    TappableHoverWatch *m_hoverWatch = nullptr;
    qreal m_veilAlpha = 0;
    Kind m_kind = Kind::button;
    bool m_keyboardFocus = false;
    bool m_selectable = false;
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_hoverCheckPending = false;
    bool m_selected = false;
};

// A label painted with a design text style: plain text only (server texts must never be read
// as markup), at most `maxLines` lines, the last one cut with an ellipsis.
class KitText : public QWidget {
    Q_OBJECT
public:
    KitText(const QString &text, const TextStyle &style, QWidget *parent = nullptr);

    void setText(const QString &text);
    // For a text the screen shows whole although it may pass the kit's usual cap (a comment on
    // its own page): kept up to maxChars, cut with an ellipsis beyond.
    void setText(const QString &text, qsizetype maxChars);
    QString text() const { return m_text; }
    void setStyle(const TextStyle &style);
    void setColor(const KitColor &color);
    void setMaxLines(int lines);
    void setAlignment(Qt::Alignment a);
    // One line at natural width (never wraps); the default is wrapping to the width given.
    void setSingleLine(bool single);
    // Lines actually shown at a width (for tests and layout).
    int lineCountFor(int width) const;
    // Texts alike share what one of them shaped and measured; this forgets it all (for tests:
    // what a text measures must not depend on what was measured before it).
    static void forgetSharedShapes();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_singleLine; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QStringList linesFor(qreal width) const;
    QStringList wrapLines(qreal width, const QFont &font) const;
    qreal naturalWidth() const;
    qreal measureNaturalWidth() const;
    bool fitsOnOneLine(qreal width, qreal room = 0) const;
    // The style's font, made once per style.
    const QFont &currentFont() const;
    void forgetLines() const;
    qreal lineHeight() const;

    // Layouts ask for the height at a few widths over and over, and every paint needs the lines
    // again: the wrapped lines of the last widths asked for, for the font they were wrapped in.
    struct WrappedLines {
        qreal width;
        QStringList lines;
    };
    mutable std::vector<WrappedLines> m_wrapped;
    // The width of the widest line unwrapped: every sizeHint asks for it, and measuring shapes
    // the whole text.
    mutable std::optional<qreal> m_naturalWidth;
    mutable std::optional<QFont> m_font;

    // A line shaped once the way the painter shapes it to draw it, for the next paints and, for
    // a text on one line, shared with the measure of its width: shaping is the costly part.
    struct ShapedLine {
        QString text;
        QFont font;
        // The resolution the font was sized for (fonts that compare equal may differ in it: a
        // widget grabbed into an image is painted at the image's).
        int dpi;
        Qt::LayoutDirection direction;
        std::shared_ptr<QTextLayout> layout;
    };
    QTextLayout *shapedLine(const QString &text, const QFont &font, int dpi, Qt::LayoutDirection direction) const;
    // The font a painter on this widget draws with once given the style's font.
    QFont paintFont() const;
    // As QPainter::drawText(r, align | Qt::AlignVCenter, line) draws it, from the shaped line.
    void drawLine(QPainter &p, const QRectF &r, Qt::Alignment align, const QString &line) const;
    mutable std::vector<ShapedLine> m_shaped;

    QString m_text;
    TextStyle m_style;
    std::optional<KitColor> m_color;
    int m_maxLines = 1;
    bool m_singleLine = false;
    Qt::Alignment m_align = Qt::AlignLeft;
};

// An icon glyph painted in a colour (a token follows the appearance; a plain colour does not).
class KitIcon : public QWidget {
    Q_OBJECT
public:
    KitIcon(const AppIcon &icon, qreal size, const AdaptiveColor &color, QWidget *parent = nullptr);
    KitIcon(const AppIcon &icon, qreal size, const QColor &color, QWidget *parent = nullptr);
    AppIcon icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    AppIcon m_icon;
    qreal m_size;
    std::optional<AdaptiveColor> m_token;
    QColor m_plain;
};

// Shows now what Qt would show only on a later turn of the event loop: a widget put into a layout
// of a shown widget. A layout pass before that turn (one already asked for, as on a busy machine)
// leaves the widget out: a scrolled list measured without its new rows loses the reader's place,
// and a list that loads more near its end takes that end as reached. A widget hidden on purpose
// stays hidden, and one in a widget not shown waits to be shown with it.
void showPlacedNow(QWidget *widget);
// The same for every widget in a layout and in the layouts within it.
void showPlacedNow(QLayout *layout);

// Empties a layout that is built anew: its widgets are hidden at once and deleted on the next turn
// of the event loop (a signal of theirs may be running), inner layouts go with it.
void clearLayout(QLayout *layout);

// Takes the keyboard focus from a widget about to be hidden, or from a widget inside it. Hidden
// while focused, a widget hands the focus on along the chain, and a scroll area around it
// scrolls to whichever widget takes it: a list built anew would jump away from its place.
// Once the rebuilt widgets show, the focus goes to the one of the same object name within the
// same parent (a list that names its rows by their key keeps the focused row), unless none or
// several carry the name or something else took the focus meanwhile.
void dropFocusWithin(QWidget *widget);

} // namespace kovnel

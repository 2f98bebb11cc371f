/*
 * Fills editable fields with long texts without losing what was cut, and paints the search and
 * select fields. Setting a field's text leaves the whole text and its cut copy as properties on
 * the field itself, and reading it back compares the shown text with that copy to choose which to
 * return. The search field leaves editing to QLineEdit and only adds an icon in the margin kept
 * for it. The select field paints itself entirely and hands taps to its callback.
 */
#include "app/widgets/kit_fields.h"

#include "app/core/ui/app_theme.h"
#include "app/widgets/kit_base.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>

namespace kovnel {

namespace kit {

namespace {

// The whole text a field was given, kept only while what it shows is a cut copy of it.
constexpr char wholeTextProperty[] = "kovnelWholeText";
// The cut copy as it was put into the field, by which an untouched field is told from an edited
// one.
constexpr char cutTextProperty[] = "kovnelCutText";

// Runs as the argument of the setter, so the properties are in place before the field changes and
// a handler of its change signal that calls fieldText meets the new pair.
QString remembered(QObject *field, const QString &text, qsizetype maxChars)
{
    QString shown = capped(text, maxChars);
    const bool cut = shown.size() != text.size();
    // An invalid QVariant removes the property: a short text set after a long one leaves nothing
    // of the old one behind.
    field->setProperty(wholeTextProperty, cut ? QVariant(text) : QVariant());
    field->setProperty(cutTextProperty, cut ? QVariant(shown) : QVariant());
    return shown;
}

// Compares contents, not edits: a user who types and then restores the cut copy exactly gets the
// whole text back, while any other text is returned as shown.
QString given(const QObject *field, const QString &shown)
{
    const QVariant cut = field->property(cutTextProperty);
    if (cut.isValid() && cut.toString() == shown)
        return field->property(wholeTextProperty).toString();
    return shown;
}

} // namespace

void setFieldText(QLineEdit *field, const QString &text) { field->setText(remembered(field, text, maxLineChars)); }

void setFieldText(QPlainTextEdit *field, const QString &text)
{
    field->setPlainText(remembered(field, text, maxTextChars));
}

QString fieldText(const QLineEdit *field) { return given(field, field->text()); }

QString fieldText(const QPlainTextEdit *field) { return given(field, field->toPlainText()); }

} // namespace kit

// ---- AppSearchField -----------------------------------------------------------------------

AppSearchField::AppSearchField(const QString &hint, std::function<void(const QString &)> onChanged,
                               std::function<void(const QString &)> onSubmitted, bool compact, QWidget *parent)
    : QLineEdit(parent), m_compact(compact)
{
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setObjectName(QStringLiteral("appSearchField"));
    const TextStyle style = compact ? AppText::body.withSize(13) : AppText::body;
    // The theme's input rule sets its own padding and font; the field's own rule wins.
    setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; %1 }").arg(cssFont(style)));
    setFont(style.font());
    // Keeps the typed text clear of the box in which paintEvent draws the search icon; both take
    // its width from iconBoxWidth.
    setTextMargins(iconBoxWidth(), 0, 12, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    // textChanged also fires when the program sets the text, not only when the user types.
    if (onChanged)
        connect(this, &QLineEdit::textChanged, this, [onChanged](const QString &text) { onChanged(text); });
    if (onSubmitted)
        connect(this, &QLineEdit::returnPressed, this, [this, onSubmitted] { onSubmitted(text()); });
}

QSize AppSearchField::sizeHint() const
{
    const TextStyle style = m_compact ? AppText::body.withSize(13) : AppText::body;
    // The padding adds 19 pixels in the compact form and 26 otherwise. The style must match the
    // constructor's, which fixes the height from this hint.
    const qreal h = style.lineHeightPixels() + 2 * verticalPadding() + 2 * AppTheme::inputBorderWidth;
    return {240, qMax(qRound(h), m_compact ? 36 : 0)};
}

void AppSearchField::paintEvent(QPaintEvent *e)
{
    // The base paints first, as its background would otherwise cover the icon.
    QLineEdit::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    kit::paintIcon(p, AppIcons::search, QRectF(0, 0, iconBoxWidth(), height()), iconSize(),
                   AppColors::faint.resolved());
}

// ---- SheetSelectField ---------------------------------------------------------------------

SheetSelectFieldBase::SheetSelectFieldBase(const QString &label, const QString &valueText, std::function<void()> onTap,
                                           QWidget *parent)
    : Tappable(parent), m_label(label), m_valueText(valueText)
{
    // The label and value are only painted, so screen readers get both from this name, as in
    // "Label: value".
    setAccessibleName(label + u": " + valueText);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Changes the shown text and the accessible name; the typed value a SheetSelectField holds stays
// as built. A repaint is enough because the size hint does not depend on the text.
void SheetSelectFieldBase::setValueText(const QString &text)
{
    m_valueText = text;
    setAccessibleName(m_label + u": " + text);
    update();
}

QSize SheetSelectFieldBase::sizeHint() const
{
    // The label takes 8 to 24 and the value 26 to 48, which leaves 10 pixels below.
    return {240, 58};
}

void SheetSelectFieldBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An inset of 0.75 holds an outline of up to 1.5 pixels inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(AppColors::surface.resolved());
    // Asks hasFocus and not showsFocusRing, so the border marks focus however it came.
    p.setPen(QPen((hasFocus() ? AppColors::primary : AppColors::line).resolved(),
                  hasFocus() ? AppTheme::inputFocusedBorderWidth : AppTheme::inputBorderWidth));
    kit::drawRoundedRect(p, r, AppTheme::inputRadius);
    // Floating label above the value.
    const QFont labelFont = AppText::caption.font();
    p.setFont(labelFont);
    p.setPen(AppColors::muted.resolved());
    // Both paddings, the arrow and a gap of 6 before it: at a width of 240 the text gets 182 and
    // ends at 196, and the arrow starts at 202.
    const qreal textWidth = width() - 14 - 14 - 24 - 6;
    p.drawText(QRectF(14, 8, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, kit::elided(m_label, labelFont, textWidth));
    const QFont valueFont = AppText::body.font();
    p.setFont(valueFont);
    p.setPen(AppColors::ink.resolved());
    p.drawText(QRectF(14, 26, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               kit::elided(m_valueText, valueFont, textWidth));
    kit::paintIcon(p, AppIcons::arrowDropDown, QRectF(width() - 14 - 24, 0, 24, height()), 24,
                   AppColors::muted.resolved());
    // Painted last, so the veil tints the text and arrow too; a press wins over a hover. Without
    // NoPen the outline would be drawn in the pen left from before.
    if (isPressed() || isHovered()) {
        QColor veil = AppColors::ink.resolved();
        veil.setAlphaF(isPressed() ? 0.08 : 0.03);
        p.setPen(Qt::NoPen);
        p.setBrush(veil);
        kit::drawRoundedRect(p, r, 10);
    }
}

} // namespace kovnel

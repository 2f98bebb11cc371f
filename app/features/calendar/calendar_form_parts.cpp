/*
 * Assembles form widgets from the kit's parts and connects them through callbacks: a tap on the
 * picker field or the switch row runs the function its owner gave. The widgets keep just what they
 * show; their setters store it and ask for a repaint, and the paint code reads it back. The picker
 * field doesn't change its own value on a tap, so the owner has to call setValue after a choice.
 * The chip wrap measures and places with the same routine, which keeps the height it reports equal
 * to the lines it lays out.
 */
#include "app/features/calendar/calendar_form_parts.h"

#include "app/core/fmt.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/form_manners.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_base.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

std::optional<QString> blankToNull(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

CalendarLabelled::CalendarLabelled(const QString &name, const QString &label, std::optional<AppIcon> icon,
                                   QWidget *control, QWidget *parent)
    : QWidget(parent), m_control(control)
{
    // With the name "title" this wrapper becomes "title.field", which leaves the bare name to the
    // control, so a lookup by name finds the control and not its wrapper.
    setObjectName(name + u".field"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(6);
    if (icon)
        caption->addWidget(new KitIcon(*icon, 14, AppColors::faint, this));
    auto *text = new KitText(Fmt::upperTr(label), AppText::overline.withColor(AppColors::muted), this);
    text->setSingleLine(true);
    caption->addWidget(text);
    caption->addStretch(1);
    column->addLayout(caption);
    column->addSpacing(7);
    // Ownership passes to this widget, which deletes the control along with itself.
    control->setParent(this);
    control->setObjectName(name);
    control->setAccessibleName(label);
    column->addWidget(control);
    m_error = new KitText(QString(), AppText::caption.withColor(AppColors::danger), this);
    m_error->setObjectName(name + u".error"_s);
    m_error->setContentsMargins(4, 6, 4, 0);
    m_error->hide();
    column->addWidget(m_error);
    // A message stays until the value changes; after that the form has to check again and set it
    // anew.
    onValueChanged(control, this, [this] { setError(std::nullopt); });
}

void CalendarLabelled::setError(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    // Visibility follows whether a message was given, not its text: an empty string still shows
    // the line, and only none hides it.
    m_error->setVisible(message.has_value());
}

CalendarPickerField::CalendarPickerField(const QString &name, const AppIcon &icon, std::function<void()> onTap,
                                         QWidget *parent)
    : Tappable(parent), m_icon(icon)
{
    setObjectName(name);
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 6, 0);
    row->addStretch(1);
    m_clear = new KitIconButton(AppIcons::close, 18, u"Temizle"_s, {}, this);
    m_clear->setObjectName(name + u".clear"_s);
    m_clear->hide();
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
}

// Replaces the whole display state and runs no callback. Leaving out onClear also drops an earlier
// clear action and hides the cross, so a caller has to pass it again with each value that can be
// cleared.
void CalendarPickerField::setValue(const QString &text, bool placeholder, std::function<void()> onClear)
{
    m_text = text;
    m_placeholder = placeholder;
    // The value is painted and not held by a child label, so assistive tools learn it from this
    // description.
    setAccessibleDescription(text);
    m_clear->setOnTap(onClear);
    m_clear->setVisible(bool(onClear));
    update();
}

QSize CalendarPickerField::sizeHint() const { return {240, 48}; }

void CalendarPickerField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border inside the widget and aligned to whole
    // pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::line.resolved(), 1));
    p.setBrush(AppColors::surfaceLow.resolved());
    kit::drawRoundedRect(p, r, 14);
    paintInteraction(p, r, 14, AppColors::ink.resolved());
    kit::paintIcon(p, m_icon, QRectF(14, 0, 20, height()), 19, AppColors::faint.resolved());
    // The text ends 4 pixels before the cross when that is visible. Without it, a field 240 wide
    // gives a right edge of 226 and a text box of 182, as the text starts at 44 behind the icon.
    const qreal right = m_clear->isVisible() ? m_clear->geometry().left() - 4 : width() - 14;
    const QFont font = kit::styleFont(AppText::body, std::nullopt, m_placeholder ? 500 : 650);
    p.setFont(font);
    p.setPen(m_placeholder ? AppColors::faint.resolved() : AppColors::ink.resolved());
    const QRectF textBox(44, 0, right - 44, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, kit::elided(m_text, font, textBox.width()));
    if (showsFocusRing())
        kit::paintFocusRing(p, r, 14);
}

CalendarSwitchRow::CalendarSwitchRow(const QString &name, const QString &title, const QString &subtitle, bool on,
                                     std::function<void(bool)> onChanged, QWidget *parent)
    : Tappable(parent), m_on(on), m_onChanged(std::move(onChanged))
{
    setObjectName(name);
    setAccessibleName(title);
    setSelectable(true);
    setSelected(on);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    // The wide right margin keeps the texts off the painted switch: its track starts 54 pixels
    // from the right edge, which leaves a gap of 10.
    row->setContentsMargins(2, 6, 64, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new KitText(title, AppText::title, this);
    // The labels let the mouse through, so that a tap on the text reaches the row.
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    auto *s = new KitText(subtitle, AppText::small, this);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    // The state flips before the callback runs, so the owner receives the new value and isOn()
    // already agrees with it. setOn by itself doesn't call back, which lets a form set the switch
    // without triggering its own handler.
    setOnTap([this] {
        setOn(!m_on);
        if (m_onChanged)
            m_onChanged(m_on);
    });
}

void CalendarSwitchRow::setOn(bool on)
{
    m_on = on;
    setSelected(on);
    update();
}

void CalendarSwitchRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(width() - 54, height() / 2.0 - 14, 50, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? AppColors::accent.resolved() : AppColors::line.resolved());
    kit::drawRoundedRect(p, track, 14);
    const qreal knob = 22;
    // In the 50-wide track the knob starts 3 pixels from the left when off and 25 when on (50 - 22
    // - 3), which leaves 3 pixels on either side.
    const qreal x = m_on ? track.right() - knob - 3 : track.left() + 3;
    p.setBrush(isEnabled() ? QColor(Qt::white) : AppColors::surfaceHigh.resolved());
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (showsFocusRing())
        kit::paintFocusRing(p, track, 14);
}

CalendarChipWrap::CalendarChipWrap(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes over the given chips and discards the former ones. The new list must not reuse a former
// chip, as that one is still due for deletion.
void CalendarChipWrap::setChips(const QList<QWidget *> &chips)
{
    for (QWidget *w : std::as_const(m_chips)) {
        w->hide();
        // Deletion waits for the event loop, so a chip whose own tap led here isn't destroyed
        // while its handler is running.
        w->deleteLater();
    }
    m_chips = chips;
    for (QWidget *w : chips) {
        w->setParent(this);
        // Changing the parent hides a widget, so each chip has to be shown again.
        w->show();
    }
    // A new set of chips doesn't need to change the size, so no resize event can be counted on to
    // place them.
    place(width(), true);
    updateGeometry();
}

// Walks the chips line by line and returns the total height, setting geometry only if move is
// true. With width 200, spacing 8 and chips 90, 90 and 60 wide, all 30 high, the second starts at
// 98 and ends at 188; the third would end at 256, so it wraps to y 38 and the result is 68. No
// chips give 0.
int CalendarChipWrap::place(int width, bool move) const
{
    int x = 0, y = 0, lineHeight = 0;
    for (QWidget *w : m_chips) {
        const QSize s = w->sizeHint();
        // The test for x > 0 keeps a chip wider than the whole line from leaving an empty line
        // above it; its width is cut to fit below.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (move)
            w->setGeometry(x, y, std::min(s.width(), std::max(width, 1)), s.height());
        x += s.width() + m_spacing;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight;
}

int CalendarChipWrap::heightForWidth(int width) const { return place(width, false); }
QSize CalendarChipWrap::sizeHint() const { return {320, place(std::max(width(), 320), false)}; }
QSize CalendarChipWrap::minimumSizeHint() const { return {80, heightForWidth(std::max(width(), 80))}; }

void CalendarChipWrap::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    place(width(), true);
}

QVBoxLayout *calendarFormColumn(QWidget *page, const QString &title, const QList<QWidget *> &actions)
{
    QVBoxLayout *column = openedPageColumn(page, title, actions);
    // The bar is looked up only after openedPageColumn has set up the page, and just among direct
    // children, so a bar nested deeper is left alone.
    if (auto *bar = page->findChild<WideTopBar *>(QString(), Qt::FindDirectChildrenOnly))
        bar->titleText()->setObjectName(u"pageTitle"_s);
    if (auto *scroll = page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->setContentsMargins(16, 16, 16, 20);
    return column;
}

} // namespace kovnel

#include "app/widgets/kit_form.h"

#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {
QIcon glyph(const AppIcon &icon, const QColor &color, const QWidget *w)
{
    return QIcon(AppFonts::iconPixmap(icon, color, 20, w ? w->devicePixelRatioF() : 1.0));
}
} // namespace

FormField::FormField(const QString &name, const QString &label, std::optional<AppIcon> icon, QWidget *parent)
    : QWidget(parent), m_icon(icon)
{
    setObjectName(name + u".field"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TextStyle labelStyle = AppText::overline.withColor(AppColors::muted);
    m_label = new KitText(QString(), labelStyle, this);
    m_label->setSingleLine(true);
    column->addWidget(m_label);
    column->addSpacing(7);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    column->addWidget(m_edit);
    m_guidance = new KitText(QString(), AppText::caption, this);
    m_guidance->setContentsMargins(4, 6, 4, 0);
    m_guidance->hide();
    column->addWidget(m_guidance);
    m_error = new KitText(QString(), AppText::caption.withColor(AppColors::danger), this);
    m_error->setObjectName(name + u".error"_s);
    m_error->setContentsMargins(4, 6, 4, 0);
    m_error->setMaxLines(3);
    m_error->hide();
    column->addWidget(m_error);
    setLabel(label);
    onValueChanged(m_edit, this, [this] {
        if (m_errorText)
            setError(std::nullopt);
    });
    if (icon)
        m_leading = m_edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    refreshIcons();
}

QString FormField::text() const { return kit::fieldText(m_edit); }

void FormField::setText(const QString &text) { kit::setFieldText(m_edit, text); }

void FormField::setLabel(const QString &label)
{
    m_labelText = label;
    m_label->setText(Fmt::upperTr(label));
    m_edit->setAccessibleName(label);
}

void FormField::setGuidance(const QString &text)
{
    m_guidance->setText(text);
    m_guidance->setVisible(!text.isEmpty());
}

void FormField::setError(const std::optional<QString> &message)
{
    m_errorText = message;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    m_guidance->setVisible(!message && !m_guidance->text().isEmpty());
    m_edit->setProperty("error", message.has_value());
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

void FormField::makePassword(std::function<void()> onToggle)
{
    m_eye = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(objectName().section(u'.', 0, 0) + u".eye"_s);
    connect(m_eye, &QAction::triggered, this, [onToggle] { onToggle(); });
    setHidden(true);
}

void FormField::setHidden(bool hidden)
{
    m_hidden = hidden;
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye)
        m_eye->setToolTip(hidden ? u"Şifreyi göster"_s : u"Şifreyi gizle"_s);
    refreshIcons();
}

void FormField::refreshIcons()
{
    const QColor c = AppColors::faint.resolved();
    if (m_leading && m_icon)
        m_leading->setIcon(glyph(*m_icon, c, this));
    if (m_eye)
        m_eye->setIcon(glyph(m_hidden ? MaterialIcons::visibility : MaterialIcons::visibilityOff, c, this));
}

void FormField::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // A switch between light and dark installs a new style sheet.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
        refreshIcons();
}

// ---- BusyButton ----------------------------------------------------------------------------

BusyButton::BusyButton(const QString &label, bool arrow, QWidget *parent)
    : QPushButton(parent), m_label(label), m_arrow(arrow)
{
    setCursor(Qt::PointingHandCursor);
    setLayoutDirection(Qt::RightToLeft); // the arrow after the label
    m_spinner = new KitSpinner(18, 2, this);
    m_spinner->hide();
    refresh();
}

void BusyButton::setLabel(const QString &label)
{
    m_label = label;
    refresh();
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    refresh();
}

void BusyButton::refresh()
{
    setText(m_busy ? QString() : m_label);
    setAccessibleName(m_label);
    if (m_arrow && !m_busy)
        setIcon(QIcon(AppFonts::iconPixmap(MaterialIcons::arrowForward, palette().color(QPalette::ButtonText), 18,
                                           devicePixelRatioF())));
    else
        setIcon(QIcon());
    m_spinner->setColor(AppColors::faint);
    m_spinner->setVisible(m_busy);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void BusyButton::resizeEvent(QResizeEvent *e)
{
    QPushButton::resizeEvent(e);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void BusyButton::changeEvent(QEvent *e)
{
    QPushButton::changeEvent(e);
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

namespace {
// A text button in the quiet text colour; the colour is set again after a change of appearance.
class MutedLink : public QPushButton {
public:
    using QPushButton::QPushButton;
    void tint()
    {
        // Setting the sheet changes the palette again: only a new colour is applied.
        const QString css = u"QPushButton { color: %1; }"_s.arg(cssColor(AppColors::muted.resolved()));
        if (css != styleSheet())
            setStyleSheet(css);
    }

protected:
    void changeEvent(QEvent *e) override
    {
        QPushButton::changeEvent(e);
        if (e->type() == QEvent::PaletteChange)
            tint();
    }
};
} // namespace

QPushButton *formLink(const QString &text, const QString &name, bool muted, QWidget *parent)
{
    QPushButton *b = nullptr;
    if (muted) {
        auto *m = new MutedLink(text, parent);
        m->tint();
        b = m;
    } else {
        b = new QPushButton(text, parent);
    }
    b->setObjectName(name);
    b->setProperty("kind", u"text"_s);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

namespace {

// The page's column, with its padding all round. The padding below the last card is room to
// breathe at the end of a long page, not content: a page whose cards fit the window but for
// that padding would otherwise scroll by it and show only empty space. Such a page is as tall as
// the window, and the padding takes what room is left.
class PageColumnLayout final : public QVBoxLayout {
public:
    PageColumnLayout(QScrollArea *scroll, QWidget *column) : QVBoxLayout(column), m_scroll(scroll) {}

    // Always answered by height for width, so that the scroll area asks for it (it takes a
    // layout's minimum size otherwise, bottom padding included).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int natural = naturalHeight(width);
        const int room = m_scroll->maximumViewportSize().height();
        if (natural > room && natural - contentsMargins().bottom() <= room)
            return room;
        return natural;
    }
    // The least the column needs leaves the padding below out too.
    QSize minimumSize() const override
    {
        const QSize least = QVBoxLayout::minimumSize();
        return {least.width(), least.height() - contentsMargins().bottom()};
    }
    // Shorter than it would be, the column lays its cards out at their full heights all the
    // same: only the padding below them runs past its bottom edge.
    void setGeometry(const QRect &rect) override
    {
        QRect laid = rect;
        laid.setHeight(std::max(rect.height(), naturalHeight(rect.width())));
        QVBoxLayout::setGeometry(laid);
    }

private:
    int naturalHeight(int width) const
    {
        return QVBoxLayout::hasHeightForWidth() ? QVBoxLayout::heightForWidth(width) : QVBoxLayout::sizeHint().height();
    }

    QScrollArea *m_scroll;
};

} // namespace

QVBoxLayout *scrollingPageColumn(QScrollArea *scroll, QWidget *column) { return new PageColumnLayout(scroll, column); }

QVBoxLayout *openedPageColumn(QWidget *page, const QString &title, const QList<QWidget *> &actions)
{
    auto *root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new WideTopBar(
        title, std::nullopt, {},
        [page] {
            if (Router *router = Router::of(page); router && router->canPop())
                router->pop();
        },
        actions));
    auto *scroll = new KitScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);
    auto *list = new QWidget;
    scroll->setWidget(list);
    QVBoxLayout *column = scrollingPageColumn(scroll, list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    return column;
}

} // namespace kovnel

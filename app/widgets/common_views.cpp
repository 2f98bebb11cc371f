/*
 * Draws and lays out small pieces shared by pages: role colours and initials, empty and error
 * views, form states and loading placeholders. Initials go through kit::paintInitials(), and an
 * InitialsBox resolves its colours at each paint. ErrorView keeps its layout so that
 * addAlternative() can extend it after building. RecordFormStates swaps a form with a spinner or
 * an error page inside one layout. A Skeleton has its animation only between show and hide, and
 * SkeletonCard and SkeletonList are built from such boxes.
 */
#include "app/widgets/common_views.h"

#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_painted.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

// There is no default label, so a compiler that checks enum switches can report a role left out
// here. A value outside the enum ends as slate, and the reference is to the shared palette entry.
const AdaptiveColor &roleColor(UserRole role)
{
    switch (role) {
    case UserRole::ortak:
        return AppColors::ink;
    case UserRole::avukat:
        return AppColors::accent;
    case UserRole::stajyer:
        return AppColors::violet;
    case UserRole::asistan:
        return AppColors::teal;
    case UserRole::mutfak:
        return AppColors::slate;
    }
    return AppColors::slate;
}

AppIcon roleIcon(UserRole role)
{
    switch (role) {
    case UserRole::ortak:
        return AppIcons::shieldOutlined;
    case UserRole::avukat:
        return AppIcons::gavelOutlined;
    case UserRole::stajyer:
        return AppIcons::schoolOutlined;
    case UserRole::asistan:
        return AppIcons::supportAgentOutlined;
    case UserRole::mutfak:
        return AppIcons::coffeeOutlined;
    }
    return AppIcons::personOutline;
}

// ---- InitialsBox / UserAvatar -------------------------------------------------------------

InitialsBox::InitialsBox(const QString &text, qreal size, KitColor textColor, KitColor background, QWidget *parent)
    : QWidget(parent), m_text(text), m_size(size), m_textColor(std::move(textColor)),
      m_background(std::move(background))
{
    setAccessibleName(text);
    // Rounded up so that a fractional square fits: size 34.5 gives a 35 pixel widget, while
    // painting still uses 34.5.
    setFixedSize(qCeil(size), qCeil(size));
}

// The accessible name follows the text, so a caller that wants another name sets it after this
// call.
void InitialsBox::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void InitialsBox::setColors(KitColor textColor, KitColor background)
{
    m_textColor = std::move(textColor);
    m_background = std::move(background);
    update();
}

QSize InitialsBox::sizeHint() const
{
    return {qCeil(m_size), qCeil(m_size)};
}

bool InitialsBox::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void InitialsBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    kit::paintInitials(p, QRectF(0, 0, m_size, m_size), m_size, m_text, textColor(), backgroundColor());
}

// Everything scales with size: 40 gives a corner radius of 10.8 and a text size of 14.4 pixels,
// converted to points for the font. The factors 0.27 and 0.36 also stand in cornerRadius() and
// fontSize() and must change together. The painter keeps the pen, brush, font and antialiasing set
// here, so a caller that goes on painting must set its own.
void kit::paintInitials(QPainter &p, const QRectF &square, qreal size, const QString &text,
                        const QColor &textColor, const QColor &background)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    kit::drawRoundedRect(p, square, 0.27 * size);
    QFont f(AppFonts::display());
    f.setPointSizeF(pointsFromPixels(0.36 * size));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(textColor);
    p.drawText(square, Qt::AlignCenter, text);
}

// Belongs with avatarBackgroundColor(): ortak gets the inkPanel pair, the other roles their own
// colour on a 12 % tint of it. Changing one function alone would break the pairing.
KitColor kit::avatarTextColor(UserRole role)
{
    return role == UserRole::ortak ? KitColor(AppColors::onInkPanel) : KitColor(roleColor(role));
}

KitColor kit::avatarBackgroundColor(UserRole role)
{
    // Derived while building, in the mode of this moment.
    return role == UserRole::ortak ? KitColor(AppColors::inkPanel) : KitColor(roleColor(role).withOpacity(0.12));
}

UserAvatar::UserAvatar(const UserSummary &user, qreal radius, QWidget *parent)
    : InitialsBox(user.initials(), 2 * radius, kit::avatarTextColor(user.role), kit::avatarBackgroundColor(user.role), parent)
{
    // Replaces the initials, which the base constructor has just set as the accessible name.
    setAccessibleName(user.fullName);
}

RoleChip::RoleChip(UserRole role, bool dense, QWidget *parent)
    : StatusChip(kovnel::label(role), roleColor(role), roleIcon(role), dense, parent)
{
}

// ---- EmptyView / ErrorView ----------------------------------------------------------------

namespace {

KitText *centredMessage(const QString &message, const TextStyle &style, QWidget *parent)
{
    auto *text = new KitText(message, style, parent);
    text->setMaxLines(6);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(420);
    return text;
}

} // namespace

EmptyView::EmptyView(const QString &message, const AppIcon &icon, std::optional<QString> actionLabel,
                     std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->setSpacing(0);
    // This stretch and the one at the end share the spare height, which keeps the block centred
    // vertically.
    outer->addStretch(1);
    outer->addWidget(new TintIcon(icon, AppColors::slate, AppColors::surfaceHigh, 56, this), 0, Qt::AlignHCenter);
    outer->addSpacing(16);
    outer->addWidget(centredMessage(message, AppText::body.withColor(AppColors::muted), this), 0, Qt::AlignHCenter);
    // A label without an action, or an empty action, builds no button, so the click handler can
    // call action without a check.
    if (actionLabel && action) {
        outer->addSpacing(18);
        m_button = new QPushButton(*actionLabel, this);
        m_button->setObjectName(u"emptyAction"_s);
        m_button->setStyleSheet(u"QPushButton { min-height: 46px; }"_s);
        connect(m_button, &QPushButton::clicked, this, [action] { action(); });
        outer->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    outer->addStretch(1);
}

namespace {

// The pointer is taken by reference and cleared at once, while the widget itself lives until
// control returns to the event loop. That matters when a button on the error page leads to
// showLoading(): its click is still being handled when its page is dropped. Hiding takes the page
// off the screen without waiting for the deletion.
void drop(QWidget *&w)
{
    if (w) {
        w->hide();
        w->deleteLater();
        w = nullptr;
    }
}

} // namespace

// Neither the layout nor the form is owned here, so both must outlive the calls below. Each show
// call puts away the other two states, which leaves one in view.
RecordFormStates::RecordFormStates(QBoxLayout *root, QWidget *form, QString name)
    : m_root(root), m_form(form), m_name(std::move(name))
{
}

void RecordFormStates::showForm()
{
    drop(m_loading);
    drop(m_error);
    m_form->show();
}

void RecordFormStates::showLoading()
{
    m_form->hide();
    drop(m_error);
    if (m_loading)
        return;
    m_loading = new QWidget;
    m_loading->setObjectName(m_name + QStringLiteral("Loading"));
    auto *l = new QVBoxLayout(m_loading);
    l->addStretch();
    l->addWidget(new KitSpinner(28, 3, m_loading), 0, Qt::AlignCenter);
    l->addStretch();
    // Built without a parent; the layout hands it to the widget it is installed on, which then
    // owns it.
    m_root->addWidget(m_loading);
}

void RecordFormStates::showError(QWidget *page)
{
    m_form->hide();
    drop(m_loading);
    drop(m_error);
    m_error = page;
    m_error->setObjectName(m_name + QStringLiteral("Error"));
    m_root->addWidget(m_error);
}

ErrorView::ErrorView(const QString &message, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(0);
    outer->addStretch(1);
    outer->addWidget(new TintIcon(AppIcons::cloudOffOutlined, AppColors::danger, AppColors::dangerSoft, 52, this), 0,
                     Qt::AlignHCenter);
    outer->addSpacing(16);
    outer->addWidget(centredMessage(message, AppText::body, this), 0, Qt::AlignHCenter);
    outer->addSpacing(18);
    m_button = new QPushButton(u"Tekrar dene"_s, this);
    m_button->setObjectName(u"retry"_s);
    m_button->setProperty("kind", u"outlined"_s);
    m_button->setStyleSheet(u"QPushButton { min-height: 44px; }"_s);
    setThemedIcon(m_button, AppIcons::refresh, AppColors::ink, 18);
    connect(m_button, &QPushButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    outer->addWidget(m_button, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    m_outer = outer;
}

// Relies on the closing stretch being the last item. After the constructor the layout holds 7
// items, so at is 6: gap, note, gap and button take places 6 to 9 and the stretch moves to 10. A
// second call starts at 10, so alternatives stack downwards in call order.
QPushButton *ErrorView::addAlternative(const QString &note, const QString &label, std::function<void()> action)
{
    const int at = m_outer->count() - 1; // before the closing stretch
    m_outer->insertSpacing(at, 22);
    m_outer->insertWidget(at + 1, centredMessage(note, AppText::small.withColor(AppColors::muted), this), 0,
                          Qt::AlignHCenter);
    m_outer->insertSpacing(at + 2, 10);
    auto *button = new QPushButton(label, this);
    button->setProperty("kind", u"primary"_s);
    button->setStyleSheet(u"QPushButton { min-height: 44px; }"_s);
    connect(button, &QPushButton::clicked, this, [action] {
        if (action)
            action();
    });
    m_outer->insertWidget(at + 3, button, 0, Qt::AlignHCenter);
    return button;
}

// ---- SectionHeader ------------------------------------------------------------------------

SectionHeader::SectionHeader(const QString &title, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 10, 2, 9);
    row->setSpacing(0);
    auto *heading = new KitText(title, AppText::heading.withSize(17), this);
    heading->setSingleLine(true);
    heading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(heading, 1, Qt::AlignVCenter);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

// ---- Skeleton -----------------------------------------------------------------------------

Skeleton::Skeleton(std::optional<qreal> width, qreal height, qreal radius, QWidget *parent)
    : QWidget(parent), m_width(width), m_height(height), m_radius(radius)
{
    if (width)
        setFixedSize(qCeil(*width), qCeil(height));
    else {
        setFixedHeight(qCeil(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Skeleton::sizeHint() const
{
    return {m_width ? qCeil(*m_width) : 100, qCeil(m_height)};
}

qreal Skeleton::pulseValue() const
{
    return m_pulse ? m_pulse->currentValue().toReal() : 0.0;
}

// Opacity swings between 0.06 and 0.12; at a pulse of 0.5 it is 0.09. Without an animation the
// pulse reads 0, which gives the faintest fill.
QColor Skeleton::fillColor() const
{
    QColor c = kit::scheme().onSurface;
    c.setAlphaF(0.06 + 0.06 * pulseValue());
    return c;
}

void Skeleton::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_pulse) {
        // Forwards in 1.1 s, then backwards in 1.1 s, without end.
        m_pulse = new QVariantAnimation(this);
        // One loop holds both directions, with the peak at the middle key. As the start and end
        // values agree, the endless repeat has no jump.
        m_pulse->setDuration(2 * pulseMs);
        m_pulse->setStartValue(0.0);
        m_pulse->setKeyValueAt(0.5, 1.0);
        m_pulse->setEndValue(0.0);
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
}

void Skeleton::hideEvent(QHideEvent *e)
{
    // Off screen the pulse stops and its animation goes.
    if (m_pulse) {
        m_pulse->stop();
        m_pulse->deleteLater();
        // Cleared so that the next showEvent() builds a new animation, starting at 0, rather than
        // using one that is due for deletion.
        m_pulse = nullptr;
    }
    QWidget::hideEvent(e);
}

void Skeleton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    // Uses width() and not m_width, because a skeleton without a given width takes what the layout
    // gives it.
    kit::drawRoundedRect(p, QRectF(0, 0, width(), m_height), m_radius);
}

// ---- SkeletonCard / SkeletonList ----------------------------------------------------------

SkeletonCard::SkeletonCard(int lines, QWidget *parent) : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Skeleton(220, 15, 8), 0, Qt::AlignLeft);
    column->addSpacing(10);
    // The lines alternate in length: lineWidth() gives 140 for i = 0, 200 for 1 and 140 again for
    // 2.
    for (int i = 0; i < lines; ++i) {
        column->addWidget(new Skeleton(lineWidth(i), 12, 8), 0, Qt::AlignLeft);
        column->addSpacing(8);
    }
    // Together with the 8 after the last line this makes 10, the same gap as under the title bar.
    column->addSpacing(2);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(0);
    pills->addWidget(new Skeleton(64, 20, 6));
    pills->addSpacing(6);
    pills->addWidget(new Skeleton(84, 20, 6));
    pills->addStretch(1);
    column->addLayout(pills);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(content, AppCard::Options{.padding = QMargins(14, 14, 14, 14)}, this));
}

SkeletonList::SkeletonList(int count, std::optional<QMargins> padding, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding.value_or(QMargins(12, 8, 12, 90)));
    column->setSpacing(8);
    for (int i = 0; i < count; ++i)
        column->addWidget(new SkeletonCard(2, this));
    column->addStretch(1);
    setAccessibleName(u"Yükleniyor"_s);
}

} // namespace kovnel

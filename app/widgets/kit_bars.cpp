#include "app/widgets/kit_bars.h"

#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovnel {

// ---- AddButton ----------------------------------------------------------------------------

AddButton::AddButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : Tappable(parent), m_label(label)
{
    setAccessibleName(label);
    setOnTap(std::move(onPressed));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AddButton::sizeHint() const
{
    const QFontMetricsF fm(AppText::button.withSize(13).font());
    return {14 + 18 + 8 + qCeil(fm.horizontalAdvance(m_label)) + 14 + 1, 40};
}

void AddButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::primary.resolved());
    kit::drawRoundedRect(p, r, radius);
    const QColor plus = AdaptiveColor::darkMode ? QColor(Qt::white) : QColor::fromRgba(0xFF8FA9FF);
    kit::paintIcon(p, AppIcons::add, QRectF(14, (r.height() - 18) / 2, 18, 18), 18, plus);
    p.setFont(AppText::button.withSize(13).font());
    p.setPen(AppColors::onPrimary.resolved());
    p.drawText(QRectF(14 + 18 + 8, 0, r.width() - 14 - 18 - 8 - 14 + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_label);
    paintInteraction(p, r, radius, Qt::white);
}

// ---- PageHeading --------------------------------------------------------------------------

PageHeading::PageHeading(const QString &title, std::optional<QString> subtitle, QWidget *action, bool wide,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new KitText(title, AppText::display.withSize(wide ? 28 : 26), this);
    m_title->setMaxLines(2);
    column->addWidget(m_title);
    const TextStyle subStyle = wide ? AppText::small.withSize(13) : AppText::caption.withSize(12);
    if (subtitle) {
        m_subtitle = new KitText(*subtitle, subStyle, this);
        m_subtitle->setMaxLines(3);
    }
    if (action) {
        column->addSpacing(6);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        if (m_subtitle)
            row->addWidget(m_subtitle, 1, Qt::AlignVCenter);
        else
            row->addStretch(1);
        row->addSpacing(10);
        action->setParent(this);
        row->addWidget(action, 0, Qt::AlignVCenter);
        column->addLayout(row);
    } else if (m_subtitle) {
        column->addSpacing(3);
        column->addWidget(m_subtitle);
    }
}

// ---- BarButton ----------------------------------------------------------------------------

BarButton::BarButton(const QString &label, const AppIcon &icon, std::function<void()> onTap, bool primary,
                     QWidget *parent)
    : Tappable(parent), m_label(label), m_icon(icon), m_primary(primary)
{
    setAccessibleName(label);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont BarButton::labelFont() const
{
    return AppText::small.withSize(12.5).withWeight(m_primary ? 700 : 600).font();
}

QSize BarButton::sizeHint() const
{
    const int pad = m_primary ? 15 : 14;
    return {pad + 15 + 8 + qCeil(QFontMetricsF(labelFont()).horizontalAdvance(m_label)) + pad + 1, 36};
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const int pad = m_primary ? 15 : 14;
    QColor fg;
    if (m_primary) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary.resolved());
        kit::drawRoundedRect(p, r, 10);
        fg = AppColors::onPrimary.resolved();
    } else {
        p.setPen(QPen(AppColors::line.resolved(), 1));
        p.setBrush(AppColors::surface.resolved());
        kit::drawRoundedRect(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 10);
        fg = AppColors::ink.resolved();
    }
    kit::paintIcon(p, m_icon, QRectF(pad, (r.height() - 15) / 2, 15, 15), 15, fg);
    p.setFont(labelFont());
    p.setPen(fg);
    p.drawText(QRectF(pad + 15 + 8, 0, r.width() - pad * 2 - 23 + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_label);
    paintInteraction(p, r, 10, m_primary ? QColor(Qt::white) : AppColors::ink.resolved());
}

// ---- KitIconButton ------------------------------------------------------------------------

KitIconButton::KitIconButton(const AppIcon &icon, qreal iconSize, const QString &tooltip, std::function<void()> onTap,
                             QWidget *parent)
    : Tappable(parent), m_icon(icon), m_iconSize(iconSize)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setOnTap(std::move(onTap));
    setFixedSize(40, 40);
}

void KitIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    kit::paintIcon(p, m_icon, rect(), m_iconSize, AppColors::ink.resolved());
    paintInteraction(p, rect(), 20, AppColors::ink.resolved());
}

// ---- WideTopBar ---------------------------------------------------------------------------

WideTopBar::WideTopBar(const QString &title, std::optional<QString> section, std::function<void()> onSection,
                       std::function<void()> onBack, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(62);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(28, 0, 28, 1);
    row->setSpacing(0);
    if (onBack) {
        m_back = new KitIconButton(AppIcons::arrowBack, 20, QStringLiteral("Geri"), std::move(onBack), this);
        row->addWidget(m_back, 0, Qt::AlignVCenter);
        row->addSpacing(4);
    }
    // The page's title is in ink: faint grey on white (about 3:1) reads as a disabled control.
    // The section before it is a link in muted.
    const TextStyle titleStyle = AppText::small.withSize(13).withWeight(700).withColor(AppColors::ink);
    if (section) {
        m_section = new KitLink(*section, AppText::small.withSize(13).withColor(AppColors::muted),
                                QMargins(0, 2, 0, 2), 6, std::move(onSection), this);
        row->addWidget(m_section, 0, Qt::AlignVCenter);
        row->addSpacing(8);
        row->addWidget(new KitIcon(AppIcons::chevronRight, 14, AppColors::line, this), 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    m_title = new KitText(title, titleStyle, this);
    m_title->setSingleLine(true);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    for (QWidget *action : actions)
        addAction(action);
}

void WideTopBar::addAction(QWidget *action)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->addSpacing(8);
    if (action->parentWidget() != this)
        action->setParent(this);
    row->addWidget(action, 0, Qt::AlignVCenter);
}

void WideTopBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::surface.resolved());
    p.fillRect(QRect(0, height() - 1, width(), 1), AppColors::line.resolved());
}

// ---- ContentWidth -------------------------------------------------------------------------

ContentWidth::ContentWidth(QWidget *child, qreal maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    child->setParent(this);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The child is not in a layout of ours, so nothing else tells us (or the scroll area around
    // us) when what it holds grows or shrinks after the first paint.
    child->installEventFilter(this);
}

bool ContentWidth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::LayoutRequest)
        followLater();
    return QWidget::eventFilter(watched, event);
}

bool ContentWidth::event(QEvent *event)
{
    // A child without a layout of its own that changes its size hint asks us, its parent.
    if (event->type() == QEvent::LayoutRequest)
        followLater();
    return QWidget::event(event);
}

void ContentWidth::followLater()
{
    if (m_followPending)
        return;
    // On the next turn, not now: a widget put into a shown layout is shown by a call Qt queues,
    // so a body rebuilt in place is missing from the layout until then. Until we follow, the
    // height given last is the answer, so that nothing asking in between (the scroll area around
    // us) takes the gap for a shrink and clamps its place.
    m_followPending = true;
    QMetaObject::invokeMethod(this, &ContentWidth::follow, Qt::QueuedConnection);
}

namespace {

// Whether Qt is yet to show a widget put into a shown layout (it does so by a queued call):
// such a widget counts as absent in the layout until then. Only shown widgets are looked into.
bool showPending(const QWidget *widget)
{
    for (const QObject *object : widget->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        if (child->isHidden() ? !child->testAttribute(Qt::WA_WState_ExplicitShowHide) : showPending(child))
            return true;
    }
    return false;
}

} // namespace

bool ContentWidth::childSettling() const
{
    return m_child->isVisible() && showPending(m_child);
}

void ContentWidth::follow()
{
    // A widget that nobody shows stays hidden for good: a few turns at most are waited for.
    if (childSettling() && m_waited < 2) {
        ++m_waited;
        QMetaObject::invokeMethod(this, &ContentWidth::follow, Qt::QueuedConnection);
        return;
    }
    m_waited = 0;
    m_followPending = false;
    m_given.clear();
    updateGeometry();
    placeChild();
}

void ContentWidth::childRefilled()
{
    m_given.clear();
    updateGeometry();
}

int ContentWidth::childWidth(int width) const
{
    return qMin(width, int(m_maxWidth));
}

int ContentWidth::childHeight(int width) const
{
    const int w = childWidth(width);
    const auto given = m_given.constFind(w);
    if (given != m_given.cend() && (m_followPending || childSettling()))
        return *given;
    const int h = m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
    m_given.insert(w, h);
    return h;
}

QSize ContentWidth::sizeHint() const
{
    const int w = qMin(m_child->sizeHint().width(), int(m_maxWidth));
    return {w, childHeight(w)};
}

QSize ContentWidth::minimumSizeHint() const
{
    return {qMin(m_child->minimumSizeHint().width(), int(m_maxWidth)), 0};
}

int ContentWidth::heightForWidth(int width) const
{
    return childHeight(width);
}

void ContentWidth::resizeEvent(QResizeEvent *)
{
    placeChild();
}

void ContentWidth::placeChild()
{
    const int w = childWidth(width());
    m_child->setGeometry((width() - w) / 2, 0, w, qMin(height(), childHeight(width())));
}

} // namespace kovnel

#include "app/widgets/kit_base.h"
#include "app/widgets/kit_text_line.h"

#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"

#include <QAccessible>
#include <QHash>
#include <QImage>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include <array>
#include <cmath>

namespace kovnel {

namespace {
void installFactory();

// Knows whether a Tab or Shift+Tab press is being handled at this moment. Qt gives the same Tab
// reason when it moves the focus on by itself (the focused control was hidden, as when a screen
// is replaced after sign-in); only a real key press earns the keyboard ring. One per application
// object, which owns it.
// It also keeps Tab from stopping on the screens' scroll areas: Qt makes each one a stop of its
// own, which shows nothing and answers no Enter, so the first Tab from a search field seemed to
// go nowhere. A click still gives one the focus, for the keys that scroll.
class TabKeyWatch : public QObject {
public:
    static constexpr const char *kName = "kovnelTabKeyWatch";
    explicit TabKeyWatch(QObject *parent) : QObject(parent) { setObjectName(QString::fromLatin1(kName)); }
    bool tabKeyNow() const { return m_tabKeyNow; }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto *area = qobject_cast<QScrollArea *>(watched); area && area->focusPolicy() == Qt::StrongFocus)
                area->setFocusPolicy(Qt::ClickFocus);
        } else if (e->type() == QEvent::KeyPress && !m_tabKeyNow) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                m_tabKeyNow = true;
                QTimer::singleShot(0, this, [this] { m_tabKeyNow = false; });
            }
        }
        return false;
    }

private:
    bool m_tabKeyNow = false;
};

TabKeyWatch *tabKeyWatch()
{
    // By name: without its own meta-object, findChild<TabKeyWatch *> would match any child.
    QCoreApplication *app = QCoreApplication::instance();
    QObject *child = app ? app->findChild<QObject *>(QString::fromLatin1(TabKeyWatch::kName), Qt::FindDirectChildrenOnly) : nullptr;
    return dynamic_cast<TabKeyWatch *>(child);
}

void watchTabKey()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || tabKeyWatch())
        return;
    app->installEventFilter(new TabKeyWatch(app));
}

bool tabKeyNow()
{
    const TabKeyWatch *watch = tabKeyWatch();
    return watch && watch->tabKeyNow();
}
} // namespace

namespace kit {

const ColorScheme &scheme()
{
    // Each theme reads the tokens in its own mode, whatever the mode of this moment.
    auto build = [](bool dark) {
        const bool was = AdaptiveColor::darkMode;
        AdaptiveColor::darkMode = dark;
        ColorScheme s = (dark ? AppTheme::dark() : AppTheme::light()).scheme;
        AdaptiveColor::darkMode = was;
        return s;
    };
    static const ColorScheme light = build(false);
    static const ColorScheme dark = build(true);
    return AdaptiveColor::darkMode ? dark : light;
}

namespace {
// A blur of 3 approximated by three widening rings of the shadow colour, offset one pixel down.
void paintShadowRings(QPainter &p, const QRectF &surface, qreal radius, QRgb colour)
{
    const QColor base = QColor::fromRgba(colour);
    p.save();
    p.setPen(Qt::NoPen);
    const QRectF offset = surface.translated(0, 1);
    for (int i = 3; i >= 1; --i) {
        QColor c = base;
        c.setAlphaF(base.alphaF() * (4 - i) / 4.0);
        const qreal grow = i * 0.5;
        p.setBrush(c);
        p.drawRoundedRect(offset.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

// Room the rings need around the surface, on every side, in logical pixels.
constexpr int shadowReach = 3;

bool nearInteger(qreal v)
{
    return std::abs(v - std::round(v)) < 1e-3;
}

// One axis of a shadow drawn from its cached picture: a surface long enough to have a straight
// stretch between its corners takes the picture of the shortest such surface and widens its
// middle; a shorter one has a picture of its own length.
struct ShadowAxis {
    int length = 0;  // of the surface
    int corner = 0;  // a stretchable surface's length up to its straight middle
    bool stretch = false;
    int cachedLength() const { return stretch ? 2 * corner + 2 : length; }
};

ShadowAxis shadowAxis(int length, qreal radius)
{
    ShadowAxis a;
    a.length = length;
    a.corner = int(std::ceil(radius)) + 1;
    a.stretch = length >= 2 * a.corner;
    return a;
}

struct ShadowKey {
    QRgb colour;
    qreal radius;
    qreal ratio;
    int width;  // 0 when stretched
    int height; // 0 when stretched
    bool operator==(const ShadowKey &) const = default;
};

size_t qHash(const ShadowKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.colour, k.radius, k.ratio, k.width, k.height);
}

const QImage &cachedShadow(const ShadowKey &key, const ShadowAxis &x, const ShadowAxis &y)
{
    // Painting happens on the GUI thread only; a handful of radii and short lengths are in use,
    // so the cache stays small, and it starts over rather than grow without bound.
    static QHash<ShadowKey, QImage> cache;
    if (auto it = cache.constFind(key); it != cache.cend())
        return *it;
    if (cache.size() >= 64)
        cache.clear();
    const QSize logical(x.cachedLength() + 2 * shadowReach, y.cachedLength() + 2 * shadowReach);
    QImage image(QSize(qRound(logical.width() * key.ratio), qRound(logical.height() * key.ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        paintShadowRings(ip, QRectF(shadowReach, shadowReach, x.cachedLength(), y.cachedLength()), key.radius, key.colour);
    }
    return *cache.insert(key, std::move(image));
}

// The pieces of one axis: (start in the picture, length in the picture, length on screen), logical.
struct ShadowSpan {
    int from, length, drawn;
};

std::array<ShadowSpan, 3> shadowSpans(const ShadowAxis &a)
{
    const int total = a.length + 2 * shadowReach;
    if (!a.stretch)
        return {ShadowSpan{0, total, total}, ShadowSpan{0, 0, 0}, ShadowSpan{0, 0, 0}};
    const int edge = shadowReach + a.corner;
    return {ShadowSpan{0, edge, edge}, ShadowSpan{edge, 2, a.length - 2 * a.corner}, ShadowSpan{edge + 2, edge, edge}};
}
} // namespace

void paintSoftShadow(QPainter &p, const QRectF &surface, qreal radius, bool opaqueSurface)
{
    if (AdaptiveColor::darkMode)
        return;
    const QRgb colour = FixedColors::softShadow;
    // Anti-aliased rings over a whole card are filled span by span, and Qt hands large fills to
    // its thread pool and waits for it; a picture of the shadow drawn once and laid out in nine
    // pieces costs a few blits. It only fits whole-pixel surfaces under a plain translation.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QTransform &t = p.worldTransform();
    const QPointF topLeft = surface.topLeft() + QPointF(t.dx(), t.dy());
    const bool fits = t.type() <= QTransform::TxTranslate && radius >= 0 && radius < 1000 && surface.width() >= 1
                      && surface.height() >= 1 && surface.width() < 1e5 && surface.height() < 1e5 && nearInteger(surface.width())
                      && nearInteger(surface.height()) && nearInteger(topLeft.x() * ratio) && nearInteger(topLeft.y() * ratio)
                      && nearInteger(ratio) && ratio >= 1;
    if (!fits) {
        paintShadowRings(p, surface, radius, colour);
        return;
    }
    const ShadowAxis x = shadowAxis(qRound(surface.width()), radius);
    const ShadowAxis y = shadowAxis(qRound(surface.height()), radius);
    const ShadowKey key{colour, radius, ratio, x.stretch ? 0 : x.length, y.stretch ? 0 : y.length};
    const QImage &image = cachedShadow(key, x, y);
    const QPointF origin = surface.topLeft() - QPointF(shadowReach, shadowReach);
    // A smoothed stretch would blend the middle with the corners next to it.
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    qreal top = origin.y();
    const auto rows = shadowSpans(y);
    const auto columns = shadowSpans(x);
    for (size_t r = 0; r < rows.size(); ++r) {
        const ShadowSpan &row = rows[r];
        qreal left = origin.x();
        for (size_t c = 0; c < columns.size(); ++c) {
            const ShadowSpan &column = columns[c];
            // The middle piece lies inside the surface past its corners: a card's whole area of
            // blending that its own fill covers.
            const bool hidden = opaqueSurface && r == 1 && c == 1;
            if (row.drawn > 0 && column.drawn > 0 && !hidden) {
                QRectF target(left, top, column.drawn, row.drawn);
                QRectF source(column.from, row.from, column.length, row.length);
                // A straight edge's piece reaches as far into the surface as its corners do; under an
                // opaque fill only the band outside shows, and blending the rest is most of the cost.
                // The surface's own edge pixels stay: a fill inset by half a pixel lets them through.
                const bool horizontal = r != 1; // the top or bottom edge
                if (opaqueSurface && (r == 1) != (c == 1) && (horizontal ? y.stretch : x.stretch)) {
                    const int corner = horizontal ? y.corner : x.corner;
                    const bool far = (horizontal ? r : c) == 2;
                    const int kept = shadowReach + 1;
                    const int skipped = corner - 1;
                    const QPointF skip = far ? (horizontal ? QPointF(0, skipped) : QPointF(skipped, 0)) : QPointF();
                    const QSizeF band = horizontal ? QSizeF(target.width(), kept) : QSizeF(kept, target.height());
                    const QSizeF sourceBand = horizontal ? QSizeF(source.width(), kept) : QSizeF(kept, source.height());
                    target = QRectF(target.topLeft() + skip, band);
                    source = QRectF(source.topLeft() + skip, sourceBand);
                }
                p.drawImage(target, image, QRectF(source.topLeft() * ratio, source.size() * ratio));
            }
            left += column.drawn;
        }
        top += row.drawn;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void paintIcon(QPainter &p, const AppIcon &icon, const QRectF &box, qreal size, const QColor &color)
{
    AppFonts::paintIcon(p, icon, box, size, color);
}

void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(AppColors::accent.resolved(), 2));
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

void markDecorative(QWidget *widget)
{
    installFactory();
    widget->setProperty(decorativeProperty, true);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
}

QString elided(const QString &text, const QFont &font, qreal width)
{
    return QFontMetricsF(font).elidedText(capped(text, maxLineChars), Qt::ElideRight, width);
}

QFont styleFont(const TextStyle &style, std::optional<qreal> size, std::optional<int> weight)
{
    TextStyle s = style;
    if (size)
        s.size = *size;
    if (weight)
        s.weight = *weight;
    return s.font();
}

bool polishPlainly(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::Polish)
        return false;
    widget->setAttribute(Qt::WA_WState_Polished);
    return true;
}

} // namespace kit

namespace {

class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(Tappable *w)
        : QAccessibleWidget(w, w->accessibleKind() == Tappable::Kind::tab ? QAccessible::PageTab : QAccessible::Button)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        auto *t = static_cast<Tappable *>(widget());
        s.focusable = t->isTappable();
        s.disabled = !t->isTappable();
        if (t->isSelectable()) {
            s.checkable = true;
            s.checked = t->isSelected();
            s.selected = t->isSelected();
        }
        return s;
    }
    QStringList actionNames() const override
    {
        auto *t = static_cast<Tappable *>(widget());
        return t->isTappable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<Tappable *>(widget())->tap();
    }
};

// Decorative drawings: present for layout, invisible to screen readers.
class DecorativeAccessible : public QAccessibleWidget {
public:
    explicit DecorativeAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// A text reads as its text: asked for when a screen reader (or a test) asks, rather than
// handed to the widget as its accessible name at every change. A name given to the widget
// itself still wins.
class KitTextAccessible : public QAccessibleWidget {
public:
    explicit KitTextAccessible(KitText *w) : QAccessibleWidget(w) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const KitText *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *kitFactory(const QString &className, QObject *object)
{
    // Qt asks once for each class of the object from the most derived one up, and every widget
    // shown is asked for: what is decided here depends on the object alone, so only the first
    // question looks at it.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *t = qobject_cast<Tappable *>(object))
        return new TappableAccessible(t);
    if (auto *text = qobject_cast<KitText *>(object))
        return new KitTextAccessible(text);
    // (the property is looked up by name through every class: only widgets marked the way
    // markDecorative marks them can carry it)
    auto *w = static_cast<QWidget *>(object);
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->focusPolicy() == Qt::NoFocus
        && w->property(kit::decorativeProperty).toBool())
        return new DecorativeAccessible(w);
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// Watches the holders of a hovered control: a holder moved or resized does not tell its
// children. Installed on enter and removed on leave, so nothing is watched while no control is
// hovered.
class TappableHoverWatch : public QObject {
public:
    explicit TappableHoverWatch(Tappable *control) : QObject(control), m_control(control) {}

    void follow(bool on)
    {
        for (const QPointer<QWidget> &holder : std::as_const(m_holders))
            if (holder)
                holder->removeEventFilter(this);
        m_holders.clear();
        if (!on)
            return;
        for (QWidget *holder = m_control->parentWidget(); holder; holder = holder->parentWidget()) {
            holder->installEventFilter(this);
            m_holders.append(holder);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
            m_control->checkHoverSoon();
        return QObject::eventFilter(watched, e);
    }

private:
    Tappable *m_control;
    QList<QPointer<QWidget>> m_holders;
};

Tappable::Tappable(QWidget *parent) : QWidget(parent)
{
    installFactory();
    watchTabKey();
    setFocusPolicy(Qt::NoFocus);
}

void Tappable::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, bool(m_onTap));
    update();
}

void Tappable::tap()
{
    if (!m_onTap)
        return;
    // The callback may rebuild the screen that owns this control; keep a copy.
    const auto onTap = m_onTap;
    Q_EMIT tapped();
    onTap();
}

void Tappable::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (m_selectable) {
        QAccessible::State changed;
        changed.checked = true;
        changed.selected = true;
        QAccessibleStateChangeEvent ev(this, changed);
        QAccessible::updateAccessibility(&ev);
    }
    update();
}

void Tappable::paintInteraction(QPainter &p, const QRectF &rect, qreal radius, const QColor &tint) const
{
    if (!m_onTap)
        return;
    if (m_veilAlpha > 0) {
        QColor c = tint;
        c.setAlphaF(m_veilAlpha);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(rect, radius, radius);
        p.restore();
    }
    // The ring is for keyboard users; a click needs no outline.
    if (hasFocus() && m_keyboardFocus)
        kit::paintFocusRing(p, rect, radius);
}

void Tappable::animateVeil()
{
    // Press and hover veils fade over 200 ms.
    const qreal target = !m_onTap ? 0.0 : m_pressed ? 0.10 : m_hovered ? 0.04 : 0.0;
    if (!m_veil) {
        m_veil = new QVariantAnimation(this);
        m_veil->setDuration(200);
        connect(m_veil, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_veilAlpha = v.toReal();
            update();
        });
    }
    m_veil->stop();
    m_veil->setStartValue(m_veilAlpha);
    m_veil->setEndValue(target);
    m_veil->start();
}

void Tappable::mousePressEvent(QMouseEvent *e)
{
    if (m_onTap && e->button() == Qt::LeftButton) {
        m_pressed = true;
        animateVeil();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void Tappable::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_pressed && e->button() == Qt::LeftButton) {
        m_pressed = false;
        animateVeil();
        if (rect().contains(e->position().toPoint()))
            tap();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    if (m_onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        tap();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Tappable::setHovered(bool hovered)
{
    m_hovered = hovered;
    // An inert control shows no veil: nothing to watch for. The watch is made on a first hover.
    const bool watch = hovered && m_onTap;
    if (!m_hoverWatch && !watch)
        return;
    if (!m_hoverWatch)
        m_hoverWatch = new TappableHoverWatch(this);
    m_hoverWatch->follow(watch);
}

void Tappable::checkHoverSoon()
{
    if (m_hoverCheckPending || !m_hovered || !m_onTap)
        return;
    m_hoverCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_hoverCheckPending = false;
        if (!m_hovered || pointerIsOver())
            return;
        setHovered(false);
        animateVeil();
    });
}

bool Tappable::pointerIsOver() const
{
    // Asked as Qt picks the receiver of a pointer event: what covers or clips the control counts.
    QWidget *top = window();
    const QPoint at = top->mapFromGlobal(QCursor::pos());
    if (!isVisible() || !top->rect().contains(at))
        return false;
    QWidget *under = top->childAt(at);
    return under ? under == this || isAncestorOf(under) : top == this;
}

void Tappable::enterEvent(QEnterEvent *e)
{
    setHovered(true);
    if (m_onTap)
        animateVeil();
    QWidget::enterEvent(e);
}

void Tappable::leaveEvent(QEvent *e)
{
    setHovered(false);
    m_pressed = false;
    if (m_onTap || m_veilAlpha > 0)
        animateVeil();
    QWidget::leaveEvent(e);
}

void Tappable::focusInEvent(QFocusEvent *e)
{
    m_keyboardFocus = ((e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) && tabKeyNow())
                      || e->reason() == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void Tappable::hideEvent(QHideEvent *e)
{
    // A control hidden under the pointer (its page replaced, its row rebuilt) gets no leave
    // event; without this its hover veil would still be there when it shows again.
    setHovered(false);
    m_pressed = false;
    if (m_veil)
        m_veil->stop();
    m_veilAlpha = 0;
    QWidget::hideEvent(e);
}

bool Tappable::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        checkHoverSoon();
        break;
    case QEvent::HoverMove:
        // Qt sends no enter when the pointer comes back over a control it still counts as under
        // the pointer (one whose hover went with a move); every move over it says so, though.
        if (!m_hovered && m_onTap && rect().contains(static_cast<QHoverEvent *>(e)->position().toPoint())) {
            setHovered(true);
            animateVeil();
        }
        break;
    default:
        break;
    }
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void Tappable::showEvent(QShowEvent *e)
{
    // Shown again: no hover until the pointer enters it or moves over it.
    setHovered(false);
    QWidget::showEvent(e);
}

void Tappable::focusOutEvent(QFocusEvent *e)
{
    update();
    QWidget::focusOutEvent(e);
}

// ---- KitText ------------------------------------------------------------------------------

KitText::KitText(const QString &text, const TextStyle &style, QWidget *parent)
    : QWidget(parent), m_text(kit::capped(text, kit::maxTextChars)), m_style(style)
{
    installFactory();
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void KitText::setText(const QString &text)
{
    setText(text, kit::maxTextChars);
}

void KitText::setText(const QString &text, qsizetype maxChars)
{
    m_text = kit::capped(text, maxChars);
    forgetLines();
    // The name is read from the text when asked for; a screen reader listening is told it changed.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    updateGeometry();
    update();
}

void KitText::setStyle(const TextStyle &style)
{
    m_style = style;
    m_font.reset();
    forgetLines();
    updateGeometry();
    update();
}

void KitText::setColor(const KitColor &color)
{
    m_color = color;
    update();
}

void KitText::setMaxLines(int lines)
{
    m_maxLines = qMax(1, lines);
    forgetLines();
    updateGeometry();
}

void KitText::setAlignment(Qt::Alignment a)
{
    m_align = a;
    update();
}

void KitText::setSingleLine(bool single)
{
    m_singleLine = single;
    forgetLines();
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(!single);
    setSizePolicy(sp);
    updateGeometry();
}

qreal KitText::lineHeight() const
{
    return qCeil(m_style.lineHeight ? m_style.size * *m_style.lineHeight : QFontMetricsF(currentFont()).lineSpacing());
}

void KitText::forgetLines() const
{
    m_wrapped.clear();
    m_naturalWidth.reset();
    m_shaped.clear();
}

const QFont &KitText::currentFont() const
{
    if (!m_font)
        m_font = m_style.font();
    return *m_font;
}

namespace {

// Pages built again show the same texts in the same styles (a case opened again, the labels
// every row repeats): what one text shaped or measured, the next one like it takes from here
// instead of shaping again. Emptied whole when full; texts keep what they took.
class SharedShapes {
public:
    struct Line {
        QFont font;
        int dpi;
        Qt::LayoutDirection direction;
        std::shared_ptr<QTextLayout> layout;
    };
    // The measures of a text in a style on a widget: its natural width and its lines at the
    // widths asked for.
    struct Wrap {
        qreal width;
        int maxLines;
        bool singleLine;
        QStringList lines;
    };
    struct Measure {
        QFont font;
        QFont paintFont;
        int dpi;
        Qt::LayoutDirection direction;
        std::optional<qreal> naturalWidth;
        std::vector<Wrap> wraps;
    };

    static SharedShapes &get()
    {
        // Fonts and layouts must go while the application (and its font engines) still stands.
        static SharedShapes *shapes = [] {
            qAddPostRoutine([] { SharedShapes::get().clear(); });
            return new SharedShapes;
        }();
        return *shapes;
    }

    std::shared_ptr<QTextLayout> line(const QString &text, const QFont &font, int dpi, Qt::LayoutDirection direction)
    {
        const auto found = m_lines.constFind(text);
        if (found != m_lines.cend())
            for (const Line &known : *found)
                if (known.direction == direction && known.dpi == dpi && known.font == font)
                    return known.layout;
        return {};
    }
    void addLine(const QString &text, Line line)
    {
        made();
        m_lines[text].push_back(std::move(line));
    }

    // What is known of a text on a widget, or nullptr. Good until the next addition.
    Measure *findMeasure(const QString &text, const QFont &font, const QFont &paintFont, int dpi,
                         Qt::LayoutDirection direction)
    {
        const auto found = m_measures.find(text);
        if (found != m_measures.end())
            for (Measure &m : *found)
                if (m.direction == direction && m.dpi == dpi && m.font == font && m.paintFont == paintFont)
                    return &m;
        return nullptr;
    }
    Measure &measure(const QString &text, const QFont &font, const QFont &paintFont, int dpi,
                     Qt::LayoutDirection direction)
    {
        if (Measure *m = findMeasure(text, font, paintFont, dpi, direction))
            return *m;
        made();
        std::vector<Measure> &known = m_measures[text];
        known.push_back({font, paintFont, dpi, direction, std::nullopt, {}});
        return known.back();
    }

    void clear()
    {
        m_lines.clear();
        m_measures.clear();
        m_count = 0;
    }

private:
    void made()
    {
        constexpr int kKept = 4096;
        if (++m_count > kKept)
            clear();
    }

    QHash<QString, std::vector<Line>> m_lines;
    QHash<QString, std::vector<Measure>> m_measures;
    int m_count = 0;
};

} // namespace

void KitText::forgetSharedShapes()
{
    SharedShapes::get().clear();
}

QStringList KitText::linesFor(qreal width) const
{
    const QFont &font = currentFont();
    for (const WrappedLines &known : m_wrapped) {
        if (known.width == width)
            return known.lines;
    }
    constexpr size_t kWidthsKept = 4;
    if (m_wrapped.size() == kWidthsKept)
        m_wrapped.erase(m_wrapped.begin());
    const QFont painted = paintFont();
    SharedShapes &shared = SharedShapes::get();
    if (const auto *known = shared.findMeasure(m_text, font, painted, logicalDpiY(), layoutDirection()))
        for (const SharedShapes::Wrap &w : known->wraps)
            if (w.width == width && w.maxLines == m_maxLines && w.singleLine == m_singleLine) {
                m_wrapped.push_back({width, w.lines});
                return w.lines;
            }
    QStringList lines = wrapLines(width, font);
    auto &wraps = shared.measure(m_text, font, painted, logicalDpiY(), layoutDirection()).wraps;
    constexpr size_t kSharedWidthsKept = 8;
    if (wraps.size() == kSharedWidthsKept)
        wraps.erase(wraps.begin());
    wraps.push_back({width, m_maxLines, m_singleLine, lines});
    m_wrapped.push_back({width, lines});
    return lines;
}

namespace {

// A line the painter lays out as one plain run: no break, tab or length variant it would turn
// into something else, no edge spaces it may count or not, no decoration drawn apart.
bool drawsAsOneRun(const QString &line, const QFont &font)
{
    if (line.isEmpty() || line.front().isSpace() || line.back().isSpace() || font.underline() || font.overline()
        || font.strikeOut())
        return false;
    for (const QChar c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// A line laid out as the painter lays out a line it draws: its direction, no wrapping width.
std::shared_ptr<QTextLayout> layOutLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// Draws a shaped line of one run in `r` as QPainter::drawText(r, align | Qt::AlignVCenter) draws it.
void placeLine(QPainter &p, const QRectF &r, Qt::Alignment align, const QTextLine &line);

} // namespace

QFont KitText::paintFont() const
{
    // What QPainter::setFont makes of the style's font on this widget.
    return QFont(currentFont().resolve(QFont(font(), this)), this);
}

QTextLayout *KitText::shapedLine(const QString &text, const QFont &font, int dpi, Qt::LayoutDirection direction) const
{
    for (const ShapedLine &known : m_shaped)
        if (known.direction == direction && known.dpi == dpi && known.text == text && known.font == font)
            return known.layout.get();
    // The lines of a few widths at most: a text is drawn at one width at a time.
    constexpr size_t kLinesKept = 8;
    if (m_shaped.size() == kLinesKept)
        m_shaped.erase(m_shaped.begin());
    SharedShapes &shared = SharedShapes::get();
    if (auto layout = shared.line(text, font, dpi, direction)) {
        m_shaped.push_back({text, font, dpi, direction, std::move(layout)});
        return m_shaped.back().layout.get();
    }
    auto layout = layOutLine(text, font, direction);
    shared.addLine(text, {font, dpi, direction, layout});
    m_shaped.push_back({text, font, dpi, direction, std::move(layout)});
    return m_shaped.back().layout.get();
}

void KitText::drawLine(QPainter &p, const QRectF &r, Qt::Alignment align, const QString &text) const
{
    if (!drawsAsOneRun(text, p.font())) {
        p.drawText(r, int(align | Qt::AlignVCenter), text);
        return;
    }
    placeLine(p, r, align, shapedLine(text, p.font(), p.device()->logicalDpiY(), p.layoutDirection())->lineAt(0));
}

namespace kit {

namespace {

std::shared_ptr<QTextLayout> sharedLine(QPainter &p, const QString &text)
{
    const QFont &font = p.font();
    const int dpi = p.device()->logicalDpiY();
    const Qt::LayoutDirection direction = p.layoutDirection();
    SharedShapes &shared = SharedShapes::get();
    auto layout = shared.line(text, font, dpi, direction);
    if (!layout) {
        layout = layOutLine(text, font, direction);
        shared.addLine(text, {font, dpi, direction, layout});
    }
    return layout;
}

} // namespace

void drawTextLine(QPainter &p, const QRectF &r, Qt::Alignment align, const QString &text)
{
    if (!drawsAsOneRun(text, p.font())) {
        p.drawText(r, int(align | Qt::AlignVCenter), text);
        return;
    }
    placeLine(p, r, align, sharedLine(p, text)->lineAt(0));
}

qreal textLineAdvance(QPainter &p, const QString &text)
{
    if (!drawsAsOneRun(text, p.font()))
        return QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
    return sharedLine(p, text)->lineAt(0).horizontalAdvance();
}

} // namespace kit

namespace {

void placeLine(QPainter &p, const QRectF &r, Qt::Alignment align, const QTextLine &line)
{
    // Placed as drawText places one line: centred on its unrounded height, clipped to the
    // rectangle only when it reaches out of it.
    align = QStyle::visualAlignment(p.layoutDirection(), align);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    if (align & Qt::AlignRight) {
        xoff = r.width() - width;
    } else if (align & Qt::AlignHCenter) {
        xoff = (r.width() - width) / 2;
        if (p.transform().type() <= QTransform::TxScale && p.transform().m11() != 0)
            xoff = qRound(xoff * p.transform().m11()) / p.transform().m11();
    }
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    const qreal advance = line.horizontalAdvance();
    xoff = 0;
    if (align & Qt::AlignRight)
        xoff = r.width() - advance;
    else if (align & Qt::AlignHCenter)
        xoff = (r.width() - advance) / 2;
    line.draw(&p, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip)
        p.restore();
}

} // namespace

qreal KitText::naturalWidth() const
{
    if (m_naturalWidth)
        return *m_naturalWidth;
    const QFont font = paintFont();
    SharedShapes &shared = SharedShapes::get();
    if (const auto *known = shared.findMeasure(m_text, currentFont(), font, logicalDpiY(), layoutDirection());
        known && known->naturalWidth) {
        m_naturalWidth = known->naturalWidth;
        return *m_naturalWidth;
    }
    const qreal width = measureNaturalWidth();
    shared.measure(m_text, currentFont(), font, logicalDpiY(), layoutDirection()).naturalWidth = width;
    return width;
}

qreal KitText::measureNaturalWidth() const
{
    if (!m_naturalWidth && layoutDirection() == Qt::LeftToRight && m_text.size() <= kit::maxLineChars) {
        // A text on one line is shaped once, for its width now and for drawing it later (when
        // the painter's font measures as the style's).
        const QFont font = paintFont();
        if (font == currentFont() && drawsAsOneRun(m_text, font))
            m_naturalWidth = shapedLine(m_text, font, logicalDpiY(), Qt::LeftToRight)->lineAt(0).horizontalAdvance();
    }
    if (!m_naturalWidth) {
        const QFontMetricsF fm(currentFont());
        qreal widest = 0;
        for (const QString &line : m_text.split(u'\n'))
            widest = std::max(widest, fm.horizontalAdvance(kit::capped(line, kit::maxLineChars)));
        m_naturalWidth = widest;
    }
    return *m_naturalWidth;
}

bool KitText::fitsOnOneLine(qreal width, qreal room) const
{
    // The natural width is measured anyway for the size hint; a text it shows to fit is one line
    // without laying it out again.
    if (m_text.size() > kit::maxLineChars)
        return false;
    for (const QChar c : m_text)
        if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return naturalWidth() + room <= width;
}

QStringList KitText::wrapLines(qreal width, const QFont &font) const
{
    if (m_singleLine || m_maxLines == 1 || width <= 0) {
        // A text that fits is shown as it is: eliding would shape it once more.
        if (width > 0 && fitsOnOneLine(width))
            return {m_text};
        return {kit::elided(m_text, font, qMax<qreal>(width, 0))};
    }
    // The layout breaks a line whose last glyph may reach past the width: a text counts as fitting
    // only with room for the font's widest overhang; closer calls are laid out.
    if (fitsOnOneLine(width, qMax<qreal>(0, -QFontMetricsF(font).minRightBearing()) + 1.0 / 64))
        return {m_text.trimmed()};
    // A line break of the text starts a new line (the layout breaks only at its own separator).
    QString text = m_text;
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last allowed line carries everything that is left, cut with an ellipsis.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << kit::elided(rest, font, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

int KitText::lineCountFor(int width) const
{
    return int(linesFor(width).size());
}

QSize KitText::sizeHint() const
{
    const int w = qCeil(naturalWidth()) + 1;
    if (m_singleLine || m_maxLines <= 1)
        return {w, int(lineHeight())};
    // Wrapped text asks for the lines it needs at the width it can have, so that a layout that
    // aligns it (and so gives it its hint) does not cut lines off.
    const int width = std::min(w, maximumWidth());
    return {width, heightForWidth(width)};
}

QSize KitText::minimumSizeHint() const
{
    if (m_singleLine)
        return {0, int(lineHeight())};
    return {20, int(lineHeight())};
}

int KitText::heightForWidth(int width) const
{
    return int(lineHeight() * linesFor(width).size());
}

void KitText::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Layouts give wrapped text the height of one line unless told otherwise: ask for the
    // height the lines need at this width.
    if (!m_singleLine && m_maxLines > 1) {
        const int h = heightForWidth(width());
        if (h != minimumHeight())
            setMinimumHeight(h);
    }
}

bool KitText::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void KitText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(currentFont());
    p.setPen(m_color ? m_color->resolved() : m_style.resolvedColor(palette().color(QPalette::WindowText)));
    const qreal lh = lineHeight();
    const QStringList lines = linesFor(width());
    const qreal top = (m_singleLine || lines.size() == 1) ? (height() - lh * lines.size()) / 2 : 0;
    for (int i = 0; i < lines.size(); ++i)
        drawLine(p, QRectF(0, top + i * lh, width(), lh), m_align, lines.at(i));
}

// ---- KitIcon ------------------------------------------------------------------------------

KitIcon::KitIcon(const AppIcon &icon, qreal size, const AdaptiveColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_token(color)
{
    setFixedSize(qCeil(size), qCeil(size));
}

KitIcon::KitIcon(const AppIcon &icon, qreal size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_plain(color)
{
    setFixedSize(qCeil(size), qCeil(size));
}

QSize KitIcon::sizeHint() const
{
    return {qCeil(m_size), qCeil(m_size)};
}

bool KitIcon::event(QEvent *e)
{
    return kit::polishPlainly(this, e) || QWidget::event(e);
}

void KitIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    kit::paintIcon(p, m_icon, rect(), m_size, m_token ? m_token->resolved() : m_plain);
}

namespace {

// Whether `w` is shown under `root` or about to be: Qt shows a widget put in a layout on a later
// turn of the event loop, while a widget hidden on purpose (one being replaced) stays hidden.
bool shownOrShowing(const QWidget *w, const QWidget *root)
{
    for (; w && w != root; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return w == root;
}

// Once the rebuilt widgets show, the one under `root` named `name` takes the focus, if there is
// exactly one and nothing else has taken the focus meanwhile.
void handFocusTo(QPointer<QWidget> root, QString name, QPointer<QWidget> old, Qt::FocusReason reason, int turns)
{
    QTimer::singleShot(0, root, [root, name, old, reason, turns] {
        if (!root || QApplication::focusWidget())
            return;
        QWidget *heir = nullptr;
        for (QWidget *w : root->findChildren<QWidget *>(name)) {
            if (w == old || w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || !shownOrShowing(w, root))
                continue;
            if (heir)
                return; // two of that name: which one stands for the old is unknown
            heir = w;
        }
        if (!heir)
            return;
        if (heir->isVisible())
            heir->setFocus(reason);
        else if (turns > 1)
            handFocusTo(root, name, old, reason, turns - 1);
    });
}

} // namespace

void dropFocusWithin(QWidget *widget)
{
    QWidget *focus = QApplication::focusWidget();
    if (!widget || !focus || !(focus == widget || widget->isAncestorOf(focus)))
        return;
    // A list built anew names the row that stands for the same thing the same way.
    const QString name = focus->objectName();
    const auto *tappable = qobject_cast<Tappable *>(focus);
    const Qt::FocusReason reason =
        tappable && tappable->showsFocusRing() ? Qt::ShortcutFocusReason : Qt::OtherFocusReason;
    focus->clearFocus();
    if (!name.isEmpty() && widget->parentWidget())
        handFocusTo(widget->parentWidget(), name, focus, reason, 3);
}

void showPlacedNow(QWidget *widget)
{
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (parent && parent->isVisible() && widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->show();
}

void showPlacedNow(QLayout *layout)
{
    if (!layout || !layout->parentWidget() || !layout->parentWidget()->isVisible())
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget())
            showPlacedNow(w);
        else if (QLayout *inner = item->layout())
            showPlacedNow(inner);
    }
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            dropFocusWithin(w);
            w->hide();
            // Qt repaints where a widget stood in its parent when it is deleted, shown or not;
            // the hide has asked for that already, and the deletion may come after the new
            // content's first paint and paint it again.
            w->resize(0, 0);
            w->deleteLater();
        }
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace kovnel

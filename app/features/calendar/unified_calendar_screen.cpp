#include "app/features/calendar/unified_calendar_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/themed_style.h"
#include "app/data/calendar_providers.h"
#include "app/data/session_providers.h"
#include "app/features/calendar/calendar_logic.h"
#include "app/features/calendar/calendar_sheet.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_box.h"
#include "app/widgets/kit_text_line.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_painted.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// At least the height of a day's header and of an item in the day list.
constexpr int kHeaderAtLeast = 30, kTileAtLeast = 70;

constexpr const char16_t *kWeekdays[] = {u"Pzt", u"Sal", u"Çar", u"Per", u"Cum", u"Cmt", u"Paz"};

// The wide floating "Takvime olay ekle" button.
class AddEventButton final : public Tappable {
public:
    explicit AddEventButton(std::function<void()> onTap, QWidget *parent = nullptr) : Tappable(parent)
    {
        setOnTap(std::move(onTap));
        setObjectName(u"calendar.add"_s);
        setAccessibleName(label());
        setCursor(Qt::PointingHandCursor);
    }
    static QString label() { return u"Takvime olay ekle"_s; }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(AppText::button.font());
        return {int(18 + 22 + 8 + fm.horizontalAdvance(label()) + 22) + 8, 52 + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(4, 2, -4, -6);
        const qreal radius = r.height() / 2;
        p.setPen(Qt::NoPen);
        for (int i = 3; i >= 1; --i) { // a soft shadow under the floating button
            p.setBrush(QColor(0, 0, 0, 14));
            kit::drawRoundedRect(p, r.translated(0, i), radius);
        }
        p.setBrush(AppColors::primary.resolved());
        kit::drawRoundedRect(p, r, radius);
        paintInteraction(p, r, radius, Qt::white);
        const QColor on = AppColors::onPrimary.resolved();
        kit::paintIcon(p, CalendarIcons::add, QRectF(r.left() + 18, r.top(), 22, r.height()), 22, on);
        p.setFont(AppText::button.font());
        p.setPen(on);
        p.drawText(QRectF(r.left() + 48, r.top(), r.width() - 66, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label());
        if (showsFocusRing())
            kit::paintFocusRing(p, r, radius);
    }
};

// One row of the add sheet: an icon, the option and what it is for.
QPushButton *addSheetRow(const QString &name, const AppIcon &icon, const QString &title, const QString &subtitle,
                         QWidget *parent)
{
    auto *row = new QPushButton(parent);
    row->setObjectName(name);
    row->setAccessibleName(title);
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    setThemedStyleSheet(row, [] {
        return u"QPushButton { background: transparent; border: none; border-radius: 16px; padding: 0; }"
                           " QPushButton:hover { background: %1; }"_s.arg(cssColor(AppColors::surfaceHigh));
    });
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(14);
    auto *tint = new TintIcon(icon, AppColors::ink, AppColors::surfaceHigh, 40, row);
    tint->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(tint, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new KitText(title, AppText::title, row);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *s = new KitText(subtitle, AppText::small, row);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    texts->addWidget(s);
    line->addLayout(texts, 1);
    row->setMinimumHeight(64);
    return row;
}

} // namespace

QCoro::Task<std::optional<QString>> askWhatToAdd(QWidget *context, bool canAddHearing)
{
    QStringList choices{u"randevu"_s};
    if (canAddHearing)
        choices << u"durusma"_s;
    const QString title = u"Takvime ne eklensin?"_s;
    if (DialogSeam *seam = dialogSeam()) {
        DialogRequest req;
        req.kind = DialogRequest::Kind::sheet;
        req.title = title;
        req.items << u"Randevu / toplantı"_s;
        if (canAddHearing)
            req.items << u"Duruşma"_s;
        req.checked = QList<bool>(req.items.size(), false);
        const std::optional<QVariant> answer = seam->answer(req);
        if (!answer || answer->toInt() < 0 || answer->toInt() >= choices.size())
            co_return std::nullopt;
        co_return choices.at(answer->toInt());
    }
    QVBoxLayout *column = nullptr;
    QPointer<QDialog> sheet = makeCalendarSheet(context, title, u"calendar.addSheet"_s, &column);
    auto *panel = column->parentWidget();
    auto *appointment = addSheetRow(u"calendar.addSheet.randevu"_s, CalendarIcons::eventNote, u"Randevu / toplantı"_s,
                                    u"Müvekkil görüşmesi, adliye işi, hatırlatma"_s, panel);
    QObject::connect(appointment, &QPushButton::clicked, sheet, [d = sheet.data()] { d->done(100); });
    column->addWidget(appointment);
    if (canAddHearing) {
        auto *hearing = addSheetRow(u"calendar.addSheet.durusma"_s, CalendarIcons::gavel, u"Duruşma"_s,
                                    u"Bir dosyaya bağlı duruşma ya da keşif"_s, panel);
        QObject::connect(hearing, &QPushButton::clicked, sheet, [d = sheet.data()] { d->done(101); });
        column->addWidget(hearing);
    }
    const int result = co_await openCalendarSheet(sheet, context);
    if (sheet)
        sheet->deleteLater();
    if (result >= 100 && result - 100 < choices.size())
        co_return choices.at(result - 100);
    co_return std::nullopt;
}

// ---- MonthGrid ----------------------------------------------------------------------------

MonthGrid::MonthGrid(QDate month, std::vector<std::pair<QDate, std::vector<CalendarEventSource>>> dots,
                     std::optional<QDate> selected, QDate today, std::function<void(QDate)> onDay, QWidget *parent)
    : QWidget(parent), m_month(QDate(month.year(), month.month(), 1)), m_dots(std::move(dots)), m_selected(selected),
      m_today(today), m_onDay(std::move(onDay))
{
    setObjectName(u"calendar.grid"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(Fmt::monthYear(QDateTime(m_month, QTime(0, 0))));
}

int MonthGrid::rowCount() const { return MonthGridLayout::of(m_month).rows; }

QSize MonthGrid::sizeHint() const { return {7 * 44, headerHeight + rowCount() * cellHeight}; }
QSize MonthGrid::minimumSizeHint() const { return {7 * 36, headerHeight + rowCount() * cellHeight}; }

QRect MonthGrid::cellRect(const QDate &day) const
{
    if (day.year() != m_month.year() || day.month() != m_month.month())
        return {};
    const MonthGridLayout g = MonthGridLayout::of(m_month);
    const int index = g.offset + day.day() - 1;
    const int row = index / 7, column = index % 7;
    const qreal w = width() / 7.0;
    return QRect(int(column * w), headerHeight + row * cellHeight, int((column + 1) * w) - int(column * w), cellHeight);
}

std::vector<CalendarEventSource> MonthGrid::dotsOf(const QDate &day) const
{
    for (const auto &[d, sources] : m_dots)
        if (d == day)
            return sources;
    return {};
}

QDate MonthGrid::dayAtPoint(const QPoint &p) const
{
    if (p.y() < headerHeight || width() <= 0)
        return {};
    const int row = (p.y() - headerHeight) / cellHeight;
    const int column = std::clamp(int(p.x() * 7 / width()), 0, 6);
    const auto day = MonthGridLayout::of(m_month).dayAt(row, column);
    if (!day || row >= rowCount())
        return {};
    return QDate(m_month.year(), m_month.month(), *day);
}

void MonthGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const QDate day = dayAtPoint(e->position().toPoint());
    if (e->button() == Qt::LeftButton && day.isValid() && m_onDay)
        m_onDay(day);
}

void MonthGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width() / 7.0;
    p.setFont(AppText::overline.font());
    p.setPen(AppColors::faint.resolved());
    for (int c = 0; c < 7; ++c)
        kit::drawTextLine(p, QRectF(c * w, 0, w, headerHeight), Qt::AlignCenter, QString::fromUtf16(kWeekdays[c]));

    const MonthGridLayout g = MonthGridLayout::of(m_month);
    const QFont normal = kit::styleFont(AppText::body, 13.5, 500);
    const QFont bold = kit::styleFont(AppText::body, 13.5, 800);
    for (int day = 1; day <= g.days; ++day) {
        const QDate date(m_month.year(), m_month.month(), day);
        const QRectF cell = QRectF(cellRect(date)).adjusted(2, 2, -2, -2);
        const bool isToday = date == m_today;
        const bool isSelected = m_selected && date == *m_selected;
        const qreal side = std::min(cell.width(), qreal(cellHeight - 4));
        const QRectF pad(cell.center().x() - side / 2, cell.top(), side, cell.height());
        QColor ink = AppColors::ink.resolved();
        if (isSelected) {
            p.setPen(Qt::NoPen);
            p.setBrush(kCalendarAccent.resolved());
            kit::drawRoundedRect(p, pad, 12);
            // The dark accent is a light blue: dark ink reads on it, white does not.
            ink = AdaptiveColor::darkMode ? AppColors::canvas.resolved() : AppColors::onPrimary.resolved();
        } else if (isToday) {
            QColor soft = AppColors::accentSoft.resolved();
            soft.setAlphaF(AdaptiveColor::darkMode ? 0.9 : 0.8);
            p.setPen(Qt::NoPen);
            p.setBrush(soft);
            kit::drawRoundedRect(p, pad, 12);
        }
        p.setFont(isToday || isSelected ? bold : normal);
        p.setPen(ink);
        kit::drawTextLine(p, QRectF(cell.left(), cell.top() + 6, cell.width(), 20), Qt::AlignCenter,
                          QString::number(day));
        const auto sources = dotsOf(date);
        const qreal dot = 5, gap = 3;
        const qreal total = sources.size() * dot + (sources.empty() ? 0 : (sources.size() - 1) * gap);
        qreal x = cell.center().x() - total / 2;
        for (CalendarEventSource s : sources) {
            p.setPen(Qt::NoPen);
            p.setBrush(isSelected ? ink : sourceTone(s).resolved());
            p.drawEllipse(QRectF(x, cell.top() + 32, dot, dot));
            x += dot + gap;
        }
    }
}

// ---- CalendarEventTile --------------------------------------------------------------------

namespace {

// A card shows at most two lines of a text: laying out kilobytes of a server's text for every
// size request would make a busy day slow for nothing.
QString forCard(const QString &text) { return text.size() > 240 ? text.left(240) + u'…' : text; }

// A line of text as a KitText of the style on one line paints it in a box of that size: cut with
// an ellipsis where it does not fit, centred on the line's height.
void paintTextLine(QPainter &p, const QRect &box, const TextStyle &style, const QString &text, const QColor &fallback)
{
    const QFont font = style.font();
    const qreal lh = qCeil(style.lineHeight ? style.size * *style.lineHeight : QFontMetricsF(font).lineSpacing());
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    const QString shown =
        kit::textLineAdvance(p, text) <= box.width() ? text : kit::elided(text, font, std::max(box.width(), 0));
    p.setPen(style.resolvedColor(fallback));
    kit::drawTextLine(p, QRectF(box.x(), box.y() + (box.height() - lh) / 2, box.width(), lh), Qt::AlignLeft, shown);
    p.restore();
}

int lineHeightOf(const TextStyle &style)
{
    return qCeil(style.lineHeight ? style.size * *style.lineHeight : QFontMetricsF(style.font()).lineSpacing());
}

} // namespace

CalendarEventTile::CalendarEventTile(const CalendarEvent &e, std::function<void()> onTap, QWidget *parent)
    : AppCard(nullptr, AppCardOptions{QMargins(14, 12, 14, 12), std::move(onTap), AppColors::cardEdge, AppColors::surface, 16},
              parent),
      m_event(e)
{
    setObjectName(u"calendarTile"_s);
    // A list holds many cards: only the title, which wraps, is a widget of its own; the rest is
    // painted here where the layouts put it, as the kit's widgets would paint it.
    const AdaptiveColor &tone = sourceTone(e.source);
    const auto add = [this](QSize minimum, QSize hint, QSize maximum, std::function<void(QPainter &, const QRect &)> paint) {
        auto *item = new kit::PaintedItem(minimum, hint, maximum, std::move(paint));
        m_parts.push_back(item);
        return item;
    };
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    body()->addLayout(row);

    // The time in the source's tone, at the top of a column 44 wide.
    m_time = e.isAllDay ? QStringList{u"Tüm"_s, u"gün"_s} : QStringList{Fmt::time(e.startsAt)};
    const TextStyle timeStyle = e.isAllDay ? AppText::small.withWeight(800).withColor(tone)
                                           : AppText::title.withWeight(800).withColor(tone);
    const int timeHeight = 1 + lineHeightOf(timeStyle) * int(m_time.size());
    row->addItem(add(QSize(44, timeHeight), QSize(44, timeHeight), QSize(44, QWIDGETSIZE_MAX),
                     [this, timeStyle](QPainter &p, const QRect &r) {
                         const int lh = lineHeightOf(timeStyle);
                         for (int i = 0; i < m_time.size(); ++i)
                             paintTextLine(p, QRect(r.x(), r.y() + 1 + i * lh, r.width(), lh), timeStyle, m_time.at(i),
                                           palette().color(QPalette::WindowText));
                     }));
    // The bar in the source's tone.
    row->addItem(add(QSize(3, 36), QSize(3, 36), QSize(3, QWIDGETSIZE_MAX), [tone = KitColor(tone)](QPainter &p, const QRect &r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tone.resolved());
        kit::drawRoundedRect(p, QRectF(r), 1.5);
    }));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new KitText(forCard(e.title), AppText::title, this);
    title->setMaxLines(2);
    title->setObjectName(u"calendarTile.title"_s);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    QStringList spoken = m_time;
    spoken << title->text();
    QStringList facts;
    for (const auto &f : {e.caseFileNumber, e.clientName})
        if (f && !f->isEmpty())
            facts << *f;
    const int smallLine = lineHeightOf(AppText::small);
    if (!facts.isEmpty()) {
        m_facts = forCard(facts.join(u" · "_s));
        spoken << m_facts;
        texts->addItem(add(QSize(0, smallLine), QSize(0, smallLine), QSize(QWIDGETSIZE_MAX, smallLine),
                           [this](QPainter &p, const QRect &r) {
                               paintTextLine(p, r, AppText::small, m_facts, palette().color(QPalette::WindowText));
                           }));
    }
    if (e.location && !e.location->isEmpty()) {
        // The place's icon, 4 apart from its text.
        m_location = forCard(*e.location);
        spoken << m_location;
        const int height = std::max(14, smallLine);
        texts->addItem(add(QSize(18, height), QSize(18, height), QSize(QWIDGETSIZE_MAX, height),
                           [this](QPainter &p, const QRect &r) {
                               p.save();
                               p.setRenderHint(QPainter::TextAntialiasing);
                               kit::paintIcon(p, CalendarIcons::place, QRectF(r.x(), r.y() + (r.height() - 14) / 2, 14, 14),
                                              14, AppColors::faint.resolved());
                               p.restore();
                               paintTextLine(p, QRect(r.x() + 18, r.y(), std::max(0, r.width() - 18), r.height()),
                                             AppText::small, m_location, palette().color(QPalette::WindowText));
                           }));
    }
    // The chips in a row from the left, 6 apart.
    m_chips.push_back({label(e.source), tone, sourceIcon(e.source)});
    if (e.statusLabel && !e.statusLabel->isEmpty())
        m_chips.push_back({e.statusLabel->left(40), AppColors::faint, std::nullopt});
    if (e.isOverdue)
        m_chips.push_back({u"Gecikti"_s, AppColors::danger, CalendarIcons::alarm});
    if (e.fromCourtSync)
        m_chips.push_back({u"UYAP"_s, kCalendarAccent, CalendarIcons::sync});
    QSize chips(0, 0);
    for (Chip &c : m_chips) {
        c.size = kit::statusChipSize(c.label, c.icon);
        chips = QSize(chips.width() + (chips.width() ? 6 : 0) + c.size.width(), std::max(chips.height(), c.size.height()));
    }
    texts->addSpacing(2);
    texts->addItem(add(chips, chips, QSize(QWIDGETSIZE_MAX, chips.height()), [this](QPainter &p, const QRect &r) {
        int x = r.x();
        for (const Chip &c : m_chips) {
            p.save();
            kit::paintStatusChip(p, QRect(QPoint(x, r.y() + (r.height() - c.size.height()) / 2), c.size), c.label,
                                 c.color.resolved(), c.icon);
            p.restore();
            x += c.size.width() + 6;
        }
    }));
    row->addLayout(texts, 1);

    // Read as the card's texts, as a card of text widgets is read; the chips as its description.
    setAccessibleName(spoken.join(u", "_s));
    setAccessibleDescription(chipLabels().join(u", "_s));
}

QStringList CalendarEventTile::chipLabels() const
{
    QStringList out;
    for (const Chip &c : m_chips)
        out << c.label;
    return out;
}

void CalendarEventTile::paintEvent(QPaintEvent *e)
{
    AppCard::paintEvent(e);
    QPainter p(this);
    for (const kit::PaintedItem *part : m_parts) {
        p.save();
        part->paint(p);
        p.restore();
    }
}

// ---- UnifiedCalendarScreen ----------------------------------------------------------------

UnifiedCalendarScreen::UnifiedCalendarScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"unifiedCalendarScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // month bar
    auto *monthBar = new KitBox(this);
    monthBar->setObjectName(u"calendar.monthBar"_s);
    auto *bar = new QHBoxLayout(monthBar);
    bar->setContentsMargins(12, 10, 12, 4);
    bar->setSpacing(4);
    auto *previous = new KitIconButton(AppIcons::chevronLeft, 22, u"Önceki ay"_s, [this] { moveMonth(-1); }, monthBar);
    previous->setObjectName(u"calendar.previous"_s);
    bar->addWidget(previous);
    m_monthTitle = new KitText(QString(), AppText::heading.withSize(17), monthBar);
    m_monthTitle->setObjectName(u"calendar.month"_s);
    m_monthTitle->setSingleLine(true);
    m_monthTitle->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_monthTitle, 1);
    auto *today = new QPushButton(u"Bugün"_s, monthBar);
    today->setObjectName(u"calendar.today"_s);
    today->setProperty("kind", u"text"_s);
    today->setCursor(Qt::PointingHandCursor);
    connect(today, &QPushButton::clicked, this, [this] { goToday(); });
    bar->addWidget(today);
    auto *next = new KitIconButton(AppIcons::chevronRight, 22, u"Sonraki ay"_s, [this] { moveMonth(1); }, monthBar);
    next->setObjectName(u"calendar.next"_s);
    bar->addWidget(next);
    root->addWidget(monthBar);
    OgreticiHedefi::isaretle(monthBar, u"takvim.ay"_s);

    // filter bar
    auto *filters = new KitScrollArea(this);
    filters->setObjectName(u"calendar.filters"_s);
    filters->setFrameShape(QFrame::NoFrame);
    filters->setWidgetResizable(true);
    filters->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    filters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *filterBody = new QWidget;
    m_filterRow = new QHBoxLayout(filterBody);
    m_filterRow->setContentsMargins(16, 4, 16, 8);
    m_filterRow->setSpacing(8);
    filters->setWidget(filterBody);
    // Transparent without a style sheet of its own, as the body below: one would be set up for
    // each page made and matched against the chips.
    filters->viewport()->setAutoFillBackground(false);
    filterBody->setAutoFillBackground(false);
    filters->setFixedHeight(52);
    root->addWidget(filters);
    OgreticiHedefi::isaretle(filters, u"takvim.kaynaklar"_s);

    // owner banner
    auto *ownerHolder = new KitBox(this);
    m_ownerSlot = new QVBoxLayout(ownerHolder);
    m_ownerSlot->setContentsMargins(0, 0, 0, 0);
    root->addWidget(ownerHolder);

    // body
    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"calendar.body"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    m_bodyColumn = new QVBoxLayout(body);
    m_bodyColumn->setContentsMargins(16, 4, 16, 96); // room for the add button at the end
    m_bodyColumn->setSpacing(0);
    m_scroll->setWidget(body);
    // The page's canvas shows through. A style sheet here would make Qt match its rules
    // against every card and label of the day list each time they are styled.
    m_scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    // The list grows at its end as its items come: a taller body has nothing new to paint above.
    body->setAttribute(Qt::WA_StaticContents);
    body->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    root->addWidget(m_scroll, 1);

    new ScreenRefresh(container, this, [this] { return refresh(); }, u"Takvim yenilenemedi: "_s);

    m_fab = new AddEventButton([this] { startDetached(addSomething(), u"Takvim eklemesi açılamadı: "_s); }, this);
    m_fab->resize(m_fab->sizeHint());
    m_fab->raise();
    OgreticiHedefi::isaretle(m_fab, u"takvim.ekle"_s);

    // A page opened while an answer is on its way cannot tell whose month the kept one is.
    m_awaitingNew = container.read(calendarViewProvider).isLoading();
    container.listen(calendarMonthProvider, this, [this](const QDateTime &, const QDateTime &) {
        m_awaitingNew = true;
        renderMonth();
        renderBody();
    });
    container.listen(calendarOwnerProvider, this, [this](const std::optional<qint64> &, const std::optional<qint64> &) {
        m_awaitingNew = true;
        renderOwner();
        renderBody();
    });
    // Heard of changes only: the month's answer below draws the body the first time.
    container.listen(calendarFilterProvider, this, [this](const auto &, const auto &) {
        renderFilters();
        renderBody();
    });
    container.watch(calendarViewProvider, this, [this](const AsyncValue<CalendarView> &view) {
        // A refresh of what is shown keeps it as it stands until the answer comes.
        if (view.isLoading() && view.hasData() && !m_awaitingNew && m_showingData)
            return;
        if (!view.isLoading())
            m_awaitingNew = false;
        renderOwner();
        renderBody();
    });
    renderMonth();
    renderFilters();
}

MonthGrid *UnifiedCalendarScreen::grid() const
{
    const auto all = findChildren<MonthGrid *>();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->isHidden())
            return *it;
    return nullptr;
}

void UnifiedCalendarScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeFab();
}

void UnifiedCalendarScreen::placeFab()
{
    const QSize s = m_fab->sizeHint();
    m_fab->setGeometry(width() - s.width() - 16, height() - s.height() - 14, s.width(), s.height());
    m_fab->raise();
}

void UnifiedCalendarScreen::renderMonth()
{
    m_monthTitle->setText(Fmt::monthYear(m_container.read(calendarMonthProvider)));
}

void UnifiedCalendarScreen::renderFilters()
{
    clearLayout(m_filterRow);
    const auto shown = m_container.read(calendarFilterProvider);
    for (CalendarEventSource s : kCalendarSources) {
        const bool on = std::find(shown.begin(), shown.end(), s) != shown.end();
        auto *chip = new SelectorItem(SelectorItem::Shape::pill, label(s), on, sourceIcon(s), 0);
        chip->setObjectName(u"calendar.filter."_s + toApi(s));
        chip->setSelectable(true);
        chip->setOnTap([this, s, on] {
            const auto current = m_container.read(calendarFilterProvider);
            const auto next = toggledFilter(current, s, !on);
            if (next != current)
                m_container.set(calendarFilterProvider, next);
        });
        m_filterRow->addWidget(chip);
    }
    m_filterRow->addStretch(1);
}

void UnifiedCalendarScreen::renderOwner()
{
    clearLayout(m_ownerSlot);
    const auto owner = m_container.read(calendarOwnerProvider);
    if (!owner)
        return;
    const auto view = m_container.read(calendarViewProvider);
    QString who = u"Başka bir çalışanın"_s;
    if (!m_awaitingNew && view.hasData() && !view.isError() && view.value().owner && view.value().owner->id == *owner)
        who = view.value().owner->fullName;
    auto *banner = new QWidget;
    banner->setObjectName(u"calendar.ownerBanner"_s);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(new KitIcon(CalendarIcons::eye, 18, AppColors::accent, banner));
    auto *text = new KitText(who + u" takvimine bakıyorsunuz"_s, AppText::body.withWeight(600), banner);
    text->setObjectName(u"calendar.ownerText"_s);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    auto *mine = new QPushButton(u"Kendi takvimim"_s, banner);
    mine->setObjectName(u"calendar.ownCalendar"_s);
    mine->setProperty("kind", u"text"_s);
    mine->setCursor(Qt::PointingHandCursor);
    connect(mine, &QPushButton::clicked, this,
            [this] { m_container.set(calendarOwnerProvider, std::optional<qint64>()); });
    row->addWidget(mine);
    auto *card = new AppCard(banner, AppCardOptions{QMargins(0, 0, 0, 0), {}, AppColors::cardEdge,
                                                    AppColors::accentSoft, 14});
    auto *holder = new QWidget;
    auto *pad = new QVBoxLayout(holder);
    pad->setContentsMargins(16, 0, 16, 4);
    pad->addWidget(card);
    m_ownerSlot->addWidget(holder);
}

void UnifiedCalendarScreen::renderBody()
{
    const int scrollTop = m_scroll->verticalScrollBar()->value();
    clearLayout(m_bodyColumn);
    m_showingData = false;
    ++m_bodyGeneration;
    m_laterEvents.clear();
    m_laterStarted = true;
    m_lastListedDay = QDate();
    const auto view = m_container.read(calendarViewProvider);
    if (view.isLoading() && (!view.hasData() || m_awaitingNew)) {
        m_bodyColumn->addWidget(new SkeletonList(4, QMargins(0, 8, 0, 0)));
        m_bodyColumn->addStretch(1);
        return;
    }
    if (view.isError()) {
        auto *error = new ErrorView(view.errorMessage(), [this] { m_container.invalidate(calendarViewProvider); });
        error->setObjectName(u"calendar.error"_s);
        m_bodyColumn->addWidget(error, 1);
        return;
    }
    if (!view.hasData())
        return;

    m_showingData = true;
    const QDate month = m_container.read(calendarMonthProvider).date();
    const auto shown = m_container.read(calendarFilterProvider);
    const auto &events = view.value().events;
    const QDate today = QDate::currentDate();

    std::vector<std::pair<QDate, std::vector<CalendarEventSource>>> dots;
    for (const auto &[day, dayEvents] : bucketByDay(events, shown))
        if (day.year() == month.year() && day.month() == month.month())
            dots.emplace_back(day, daySources(dayEvents));
    auto *gridCard = new AppCard(new MonthGrid(month, std::move(dots), m_selected, today, [this](QDate d) { tapDay(d); }),
                                 AppCardOptions{QMargins(10, 6, 10, 8), {}, AppColors::cardEdge, AppColors::surface, 20});
    gridCard->setObjectName(u"calendar.gridCard"_s);
    m_bodyColumn->addWidget(gridCard);
    m_bodyColumn->addSpacing(14);

    auto listed = listedEvents(events, shown, month, m_selected);
    if (listed.empty()) {
        const QString message = m_selected
                                    ? Fmt::date(QDateTime(*m_selected, QTime(0, 0))) + u" gününde kayıt yok."_s
                                    : Fmt::monthYear(QDateTime(month, QTime(0, 0))) + u" ayında kayıt yok."_s;
        auto *empty = new EmptyView(message, CalendarIcons::eventAvailable);
        empty->setObjectName(u"calendar.empty"_s);
        m_bodyColumn->addWidget(empty);
        m_bodyColumn->addStretch(1);
        // On a page in view, shown at once as the items are (see showBody): left to Qt, they were
        // shown on a later turn at a made-up size, and the month was painted twice.
        if (m_scroll->isVisible())
            showBody();
        return;
    }
    m_bodyColumn->addStretch(1);
    // Only the items in and just below the view are built before the page is painted; the rest
    // follow the paint. A page not shown yet (one just made, or a tab out of sight) learns its
    // view's height when it is shown and laid out. A scrolled list (a refresh) is built whole to
    // keep its place.
    if (scrollTop == 0) {
        m_laterEvents = std::move(listed);
        m_laterStarted = false;
        // Lower bounds of the heights (see fillView): the month above the list takes its room.
        m_viewCounted = 0;
        m_viewRoom = kTileAtLeast - (MonthGrid::headerHeight + MonthGrid::cellHeight * MonthGridLayout::of(month).rows + 28);
        if (m_scroll->isVisible())
            fillView();
        return;
    }
    appendEvents(listed.begin(), listed.end());
    // The scroll range follows the new list before the old place is restored.
    showBody();
    m_scroll->verticalScrollBar()->setValue(scrollTop);
}

void UnifiedCalendarScreen::showBody()
{
    // Qt would show new items on a later turn, and a layout leaves hidden ones out: measured
    // before then, the list came out short (a restored place was cut). Shown one by one with the
    // layout on, each would make the list fit the body's old height: the items above squeezed,
    // laid out again once the scroll area heard of the new height, and the view painted again.
    // Shown below the body's end instead, out of the view, they take their places once the body
    // has grown to hold them, and what is above does not move.
    // Each widget shown asks for a repaint of the rectangle it has then, handled on a later turn:
    // at a made-up size that came after the view's paint and painted the month and the first
    // items again. Shown with no height, there is nothing to repaint; the layout gives them their
    // places, and what changes before the paint is painted once.
    QWidget *body = m_scroll->widget();
    const QMargins margins = m_bodyColumn->contentsMargins();
    const int itemWidth = std::max(0, m_scroll->viewport()->width() - margins.left() - margins.right());
    m_bodyColumn->setEnabled(false);
    for (int i = 0; i < m_bodyColumn->count(); ++i)
        if (QWidget *w = m_bodyColumn->itemAt(i)->widget(); w && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            w->setGeometry(margins.left(), body->height(), itemWidth, 0);
            w->show();
        }
    m_bodyColumn->setEnabled(true);
    m_bodyColumn->invalidate();
    const int width = m_scroll->viewport()->width();
    const int height = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    body->resize(width, std::max(height, m_scroll->viewport()->height()));
    m_bodyColumn->activate();
}

void UnifiedCalendarScreen::appendEvents(std::vector<CalendarEvent>::const_iterator from,
                                         std::vector<CalendarEvent>::const_iterator to)
{
    const QDate today = QDate::currentDate();
    // Before the stretch that ends the list.
    int at = m_bodyColumn->count() - 1;
    for (auto it = from; it != to; ++it) {
        const CalendarEvent &e = *it;
        const QDate day = calendarDayOf(e);
        if (day != m_lastListedDay) {
            const bool first = !m_lastListedDay.isValid();
            m_lastListedDay = day;
            auto *header = new KitBox;
            header->setObjectName(u"calendar.dayHeader"_s);
            auto *line = new QHBoxLayout(header);
            line->setContentsMargins(4, first ? 0 : 12, 4, 8);
            line->setSpacing(8);
            const QDateTime time(day, QTime(0, 0));
            const bool isToday = day == today;
            auto *text = new KitText(Fmt::dayMonth(time) + u" · "_s + Fmt::dayName(time),
                                     AppText::title.withColor(isToday ? kCalendarAccent : AppColors::ink), header);
            text->setSingleLine(true);
            text->setObjectName(u"calendar.dayHeader.text"_s);
            line->addWidget(text);
            if (isToday)
                line->addWidget(new StatusChip(u"Bugün"_s, kCalendarAccent, std::nullopt, true, header));
            line->addStretch(1);
            m_bodyColumn->insertWidget(at++, header);
        }
        auto *tile = new CalendarEventTile(e, [this, e] { openEvent(e); });
        m_bodyColumn->insertWidget(at++, tile);
        m_bodyColumn->insertSpacing(at++, 6);
    }
}

void UnifiedCalendarScreen::fillView()
{
    if (m_laterStarted || m_laterEvents.empty())
        return;
    // Lays out before the paint may still resize the view: a taller one gets more items.
    const int height = m_scroll->viewport()->height();
    if (height <= m_viewCounted)
        return;
    m_viewRoom += height - m_viewCounted;
    m_viewCounted = height;
    // Lower bounds of the heights: more items are built than fit rather than fewer.
    QDate day = m_lastListedDay;
    size_t n = 0;
    for (; n < m_laterEvents.size() && m_viewRoom > 0; ++n) {
        if (const QDate d = calendarDayOf(m_laterEvents[n]); d != day) {
            day = d;
            m_viewRoom -= kHeaderAtLeast;
        }
        m_viewRoom -= kTileAtLeast;
    }
    const std::vector<CalendarEvent> now(m_laterEvents.begin(), m_laterEvents.begin() + qsizetype(n));
    m_laterEvents.erase(m_laterEvents.begin(), m_laterEvents.begin() + qsizetype(n));
    appendEvents(now.begin(), now.end());
    // Painted before the scroll area heard of the new height, a list shown again after an answer
    // out of sight came out squeezed into the view.
    showBody();
}

bool UnifiedCalendarScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        fillView();
    if (watched == m_scroll->widget() && event->type() == QEvent::Paint && !m_laterStarted) {
        m_laterStarted = true;
        const int generation = m_bodyGeneration;
        QTimer::singleShot(0, this, [this, generation] { buildLaterEvents(generation); });
    }
    return QWidget::eventFilter(watched, event);
}

void UnifiedCalendarScreen::buildLaterEvents(int generation)
{
    if (generation != m_bodyGeneration || m_laterEvents.empty())
        return;
    // A batch per turn of the event loop keeps the page answering in a crowded month.
    constexpr size_t batch = 20;
    const size_t n = std::min(batch, m_laterEvents.size());
    const std::vector<CalendarEvent> now(m_laterEvents.begin(), m_laterEvents.begin() + qsizetype(n));
    m_laterEvents.erase(m_laterEvents.begin(), m_laterEvents.begin() + qsizetype(n));
    appendEvents(now.begin(), now.end());
    showBody();
    if (!m_laterEvents.empty())
        QTimer::singleShot(0, this, [this, generation] { buildLaterEvents(generation); });
}

void UnifiedCalendarScreen::tapDay(QDate day)
{
    if (m_selected && *m_selected == day)
        m_selected.reset();
    else
        m_selected = day;
    renderBody();
}

void UnifiedCalendarScreen::moveMonth(int delta)
{
    const QDateTime shown = m_container.read(calendarMonthProvider);
    const QDate first(shown.date().year(), shown.date().month(), 1);
    m_container.set(calendarMonthProvider, QDateTime(first.addMonths(delta), QTime(0, 0), Qt::LocalTime));
}

void UnifiedCalendarScreen::goToday()
{
    const QDate now = QDate::currentDate();
    const QDateTime first(QDate(now.year(), now.month(), 1), QTime(0, 0), Qt::LocalTime);
    if (first != m_container.read(calendarMonthProvider))
        m_container.set(calendarMonthProvider, first);
}

QCoro::Task<> UnifiedCalendarScreen::refresh()
{
    m_container.invalidate(calendarViewProvider);
    try {
        co_await m_container.future(calendarViewProvider);
    } catch (...) {
        // the page shows the failure itself
    }
}

void UnifiedCalendarScreen::openEvent(const CalendarEvent &event)
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (event.source == CalendarEventSource::randevu) {
        // The appointment travels along so that its page can show it.
        router->push(u"/takvim/randevu/"_s + QString::number(event.sourceId), event);
        return;
    }
    if (const auto route = event.route())
        router->push(*route);
}

QCoro::Task<> UnifiedCalendarScreen::addSomething()
{
    QPointer<UnifiedCalendarScreen> guard(this);
    const bool canAddHearing = m_container.read(authControllerProvider)->state().has(u"hearings.write"_s);
    const std::optional<QString> choice = co_await askWhatToAdd(this, canAddHearing);
    if (!guard || !choice)
        co_return;
    Router *router = Router::of(this);
    if (!router)
        co_return;
    if (*choice == u"randevu") {
        QString location = u"/takvim/randevu/yeni"_s;
        if (m_selected)
            location += u"?gun="_s + QDateTime(*m_selected, QTime(0, 0), Qt::LocalTime).toString(Qt::ISODate);
        router->push(location);
    } else {
        router->push(u"/hearings/new"_s);
    }
}

} // namespace kovnel

/*
 * Shows the court synchronisation page: the status card, the rows that open other tools, the
 * filter strip and the event list that grows as the user scrolls. Data flows one way: taps and
 * scrolling change or call providers, and the watch callbacks render what those then hold.
 * renderList keeps what is on screen where it can, appending when the loaded events only extend
 * the rows shown and rebuilding otherwise. For that, m_shown, m_rendered and m_renderedCanLink
 * must describe what m_listSlot holds, so code that clears or fills the slot has to update them
 * too.
 */
#include "app/features/courtsync/screens/court_sync_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/screens/court_event_actions.h"
#include "app/features/courtsync/screens/court_event_tile.h"
#include "app/features/courtsync/screens/court_widgets.h"
#include "app/features/udf/viewer/udf_ekrani.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Counts the action as running until it ends, however it ends.
QCoro::Task<> countedWhileRunning(QCoro::Task<> task, std::shared_ptr<int> running)
{
    // The count goes down in a destructor, so it also does so when the awaited task throws or this
    // coroutine is destroyed while it waits. The counter is shared, so it outlives the screen if
    // an action is still running then.
    struct Mark {
        std::shared_ptr<int> running;
        ~Mark() { --*running; }
    };
    // Raised before the mark exists, so each lowering in ~Mark has its raise.
    ++*running;
    const Mark mark{running};
    co_await std::move(task);
}

// Asked anew at each use, so a change of rights shows at the next call; the constructor's watch on
// the session makes the page follow it.
bool canManage(ProviderContainer &c) { return c.read(authControllerProvider)->state().has(u"courtSync.manage"_s); }

// One figure of the card: a large number over a small label.
QWidget *courtStat(const QString &labelText, qint64 value, bool highlight, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"stat:"_s + labelText);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // A highlighted figure turns red only above zero: 3 unseen events are an alert, 0 are drawn
    // like the other figures. The same flag is set as a property on the number.
    const bool alert = highlight && value > 0;
    auto *number = new KitText(QString::number(value),
                               AppText::figure.withSize(24).withColor(alert ? AppColors::danger : AppColors::onInkPanel), box);
    number->setObjectName(u"statValue"_s);
    number->setProperty("alert", alert);
    number->setSingleLine(true);
    column->addWidget(number);
    auto *caption = new KitText(labelText, AppText::caption.withColor(AppColors::onInkPanelMuted), box);
    caption->setObjectName(u"statLabel"_s);
    column->addWidget(caption);
    return box;
}

} // namespace

QString courtDaysAgo(const QDateTime &lastSyncAt, const QDateTime &now)
{
    // Calendar days in local time are counted, not spans of 24 hours. A synchronisation at 23:50
    // seen at 00:10 is one day back and reads "Dün", though only 20 minutes have passed. A time in
    // the future gives a negative number and falls under "Bugün".
    const qint64 days = lastSyncAt.toLocalTime().date().daysTo(now.toLocalTime().date());
    if (days < 1)
        return u"Bugün"_s;
    if (days == 1)
        return u"Dün"_s;
    return QString::number(days) + u" gün önce"_s;
}

QString courtEmptyMessage(const CourtEventFilter &filter)
{
    // Tested first, so a filter with both fields set gets the message about unmatched events. With
    // neither set the general sentence is used.
    if (filter.onlyUnmatched)
        return u"Eşleşmeyen hareket yok."_s;
    if (filter.type)
        return label(*filter.type) + u" kaydı yok."_s;
    return u"Henüz UYAP hareketi yok."_s;
}

QString courtSyncDetail(const CourtSyncState &state)
{
    if (!state.lastSyncAt)
        return QString();
    // The text starts with a separator because the card places it directly after the label from
    // courtDaysAgo. If the first run in the list read 12 files and created 3 events, " · 12 dosya,
    // 3 yeni hareket" follows the time; a run that read no files adds nothing.
    QString text = u" · saat "_s + Fmt::time(*state.lastSyncAt);
    if (!state.recentRuns.empty() && state.recentRuns.front().filesSeen > 0) {
        const CourtSyncRun &run = state.recentRuns.front();
        text += u" · "_s + QString::number(run.filesSeen) + u" dosya, "_s + QString::number(run.eventsCreated)
                + u" yeni hareket"_s;
    }
    return text;
}

// ---- UyapUpdateCard -------------------------------------------------------------------------

UyapUpdateCard::UyapUpdateCard(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"uyapUpdateCard"_s);
    m_slot = new QVBoxLayout(this);
    m_slot->setContentsMargins(0, 0, 0, 0);
    // render() is called from this callback alone, so whatever changes the card has to go through
    // the status provider.
    container.watch(courtSyncStatusProvider, this, [this](const auto &) { render(); });
}

void UyapUpdateCard::render()
{
    const AsyncValue<CourtSyncState> value = m_container.read(courtSyncStatusProvider);
    // The skeleton is for a first load, with neither data nor an error from before. A reload
    // returns just below without touching the card, so the content does not flicker away and come
    // back.
    if (value.isLoading() && !value.hasData() && !value.hasError()) {
        clearLayout(m_slot);
        auto *skeleton = new SkeletonCard(2);
        skeleton->setObjectName(u"uyapCardSkeleton"_s);
        m_slot->addWidget(skeleton);
        return;
    }
    if (value.isLoading())
        return; // keeps the last content while it reloads
    clearLayout(m_slot);
    if (value.isError()) {
        // The retry does not render by itself: it invalidates the provider this card watches, and
        // the callback draws what follows.
        ProviderContainer *c = &m_container;
        auto *error = new ErrorView(value.errorMessage(), [c] { c->invalidate(courtSyncStatusProvider); });
        error->setObjectName(u"uyapCardError"_s);
        m_slot->addWidget(error);
        return;
    }
    const CourtSyncState &s = value.value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(0);

    auto *caption = new KitText(u"SON GÜNCELLEME"_s, AppText::overline.withColor(AppColors::onInkPanelMuted));
    caption->setObjectName(u"uyapCardCaption"_s);
    column->addWidget(caption);
    column->addSpacing(6);
    // The year is taken from the local date, because near midnight on New Year's Eve the UTC date
    // can lie in another year.
    const QString when = s.lastSyncAt ? Fmt::dayMonth(*s.lastSyncAt) + u' ' + QString::number(s.lastSyncAt->toLocalTime().date().year())
                                      : u"Henüz güncellenmedi"_s;
    auto *date = new KitText(when, AppText::display.withSize(26).withColor(AppColors::onInkPanel));
    date->setObjectName(u"uyapCardDate"_s);
    column->addWidget(date);

    if (s.lastSyncAt) {
        column->addSpacing(6);
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        const bool stale = s.isStale();
        auto *ago = new KitText(courtDaysAgo(*s.lastSyncAt),
                                AppText::small.withSize(13).withWeight(800).withColor(stale ? AppColors::danger
                                                                                            : AppColors::accentLight));
        ago->setObjectName(u"uyapCardAgo"_s);
        ago->setProperty("stale", stale);
        ago->setSingleLine(true);
        line->addWidget(ago, 0, Qt::AlignTop);
        auto *detail = new KitText(courtSyncDetail(s), AppText::small.withSize(13).withColor(AppColors::onInkPanelMuted));
        detail->setObjectName(u"uyapCardDetail"_s);
        detail->setMaxLines(2);
        // The detail gives up its own width wish and takes what the single-line label before it
        // leaves, so a long text wraps to its two lines instead of widening the card.
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(detail, 1);
        column->addLayout(line);
    }
    column->addSpacing(12);
    auto *hint = new KitText(
        u"Resmiyette adınıza kayıtlı tüm dava süreçlerini uygulamamıza dahil etmek için lütfen UYAP'a giriş yapınız."_s,
        AppText::small.withSize(12.5).withColor(AppColors::onInkPanelMuted));
    hint->setObjectName(u"uyapCardHint"_s);
    hint->setMaxLines(4);
    column->addWidget(hint);
    column->addSpacing(14);

    auto *button = new QPushButton(u"UYAP’a giriş yap"_s);
    button->setObjectName(u"uyapLogin"_s);
    button->setCursor(Qt::PointingHandCursor);
    setThemedIcon(button, CourtIcons::badge, AppColors::inkPanel, 18);
    setThemedStyleSheet(button, [] {
        return u"QPushButton#uyapLogin { background: %1; color: %2; border: none; border-radius: 12px;"
                              " padding: 0px 16px; min-height: 46px; max-height: 46px; %3 } QPushButton#uyapLogin:hover { background: %4; }"_s
                                  .arg(cssColor(AppColors::onInkPanel), cssColor(AppColors::inkPanel),
                                       cssFont(AppText::button), cssColor(AppColors::accentLight));
    });
    // The router is looked up at the click rather than in the constructor, when the card may not
    // yet be placed in the page; without a router the click does nothing.
    connect(button, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->push(u"/uyap/giris"_s);
    });
    OgreticiHedefi::isaretle(button, u"uyap.giris"_s);
    column->addWidget(button);
    column->addSpacing(16);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(12);
    // Only this figure asks for the alert colour; the other two keep the normal one whatever their
    // value.
    stats->addWidget(courtStat(u"Yeni hareket"_s, s.unseenEventCount, true, content), 1);
    stats->addWidget(courtStat(u"Bekleyen tebligat"_s, s.pendingTebligatCount, false, content), 1);
    stats->addWidget(courtStat(u"Takipteki dosya"_s, s.linkedCaseCount, false, content), 1);
    column->addLayout(stats);

    auto *panel = new InkPanel(content, QMargins(18, 18, 18, 18));
    panel->setObjectName(u"uyapCardPanel"_s);
    m_slot->addWidget(panel);
}

// ---- CourtSyncScreen ------------------------------------------------------------------------

CourtSyncScreen::CourtSyncScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"courtSyncScreen"_s);
    // Not kept in a member: it is given this page as its parent and calls refresh() through the
    // function passed to it.
    new ScreenRefresh(container, this, [this] { return refresh(); }, u"Hareketler yenilenemedi: "_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"courtSyncScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_scroll);

    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 18, 16, 32);
    col->setSpacing(0);
    m_scroll->setWidget(centredColumn(column, maxWidth, m_scroll));

    auto *card = new UyapUpdateCard(container, column);
    OgreticiHedefi::isaretle(card, u"uyap.kart"_s);
    col->addWidget(card);
    col->addSpacing(14);

    AppRow::Options o;
    o.subtitle = u"UYAP belgesini okuma, PDF'e çevirme"_s;
    // The icon is made without a parent and handed over in the options, like the one for the
    // bridge row below.
    o.leading = new TintIcon(CourtIcons::document, AppColors::slate, AppColors::surfaceHigh, 34);
    o.showChevron = true;
    o.onTap = [this] { startDetached(udfSecVeAc(this), u"UDF dosyası açılamadı: "_s); };
    auto *udfRow = new AppRow(u"UDF dosyası aç"_s, o);
    udfRow->setObjectName(u"udfOpen"_s);
    // The office's bridge accounts are managed from here, by those who may.
    AppRow::Options b;
    b.subtitle = u"Ofis bilgisayarındaki aktarım programları, anahtarları"_s;
    b.leading = new TintIcon(CourtIcons::key, AppColors::slate, AppColors::surfaceHigh, 34);
    b.showChevron = true;
    b.onTap = [this] {
        if (Router *router = Router::of(this))
            router->push(u"/uyap/kopruler"_s);
    };
    auto *bridgeRow = new AppRow(u"UYAP köprüleri"_s, b);
    bridgeRow->setObjectName(u"bridgesOpen"_s);
    auto *udfGroup = new AppRowGroup({udfRow});
    OgreticiHedefi::isaretle(udfGroup, u"uyap.udf"_s);
    col->addWidget(udfGroup);
    col->addSpacing(14);
    m_bridges = new QWidget(column);
    auto *bridgeColumn = new QVBoxLayout(m_bridges);
    // The gap of 14 below the row belongs to this widget, not to the page's column, so it
    // disappears together with the row for users who may not manage the bridges.
    bridgeColumn->setContentsMargins(0, 0, 0, 14);
    bridgeColumn->addWidget(new AppRowGroup({bridgeRow}));
    m_bridges->setVisible(canManage(container));
    col->addWidget(m_bridges);

    m_filterSlot = new QVBoxLayout;
    m_filterSlot->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_filterSlot);
    col->addSpacing(10);

    m_listSlot = new QVBoxLayout;
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    m_listSlot->setSpacing(0);
    col->addLayout(m_listSlot);
    col->addStretch(1);

    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { onScroll(); });
    // A page that does not fill the view cannot be scrolled, so a change of range counts too.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        // A hidden page also gets range changes while it is laid out; without this test they could
        // fetch further pages that nobody is looking at.
        if (isVisible())
            onScroll();
    });

    container.watch(courtEventFilterProvider, this, [this](const auto &) { renderFilters(); });
    container.watch(courtEventListProvider, this, [this](const auto &) { renderList(); });
    // Holds the right last seen, shared with the callback. It starts at -1, which is neither 0 nor
    // 1, so the first call always renders the list; later session changes that leave the right as
    // it was stop at the comparison and keep the rows.
    auto rightsKey = std::make_shared<int>(-1);
    container.watch(authControllerProvider, this, [this, rightsKey](const auto &) {
        const int key = canManage(m_container) ? 1 : 0;
        // Set before the comparison, so the row's visibility is brought up to date on each call.
        m_bridges->setVisible(key == 1);
        if (key == *rightsKey)
            return;
        *rightsKey = key;
        m_rendered.clear(); // the tiles' tap depends on the right: build them again
        renderList();
    });
}

QCoro::Task<> CourtSyncScreen::refresh()
{
    ProviderContainer *c = &m_container;
    // The status is only invalidated and not waited for; the task ends when the list has
    // refreshed, so its end says nothing about the card.
    c->invalidate(courtSyncStatusProvider);
    co_await c->read(courtEventListProvider)->refresh();
}

// Collects the tiles in the order shown. Before the first rows are built there is no tile column
// and the answer is an empty list.
QList<CourtEventTile *> CourtSyncScreen::tiles() const
{
    QList<CourtEventTile *> out;
    if (!m_tileColumn)
        return out;
    for (int i = 0; i < m_tileColumn->count(); ++i)
        if (auto *t = qobject_cast<CourtEventTile *>(m_tileColumn->itemAt(i)->widget()))
            out << t;
    return out;
}

// Builds a fresh filter instead of changing the current one, so a type and "unmatched" from an
// earlier tap cannot linger, and paging starts again at page 1 with 30 events. Setting the
// provider is enough: renderFilters follows through its watch.
void CourtSyncScreen::setFilter(std::optional<CourtEventType> type, bool onlyUnmatched)
{
    CourtEventFilter f;
    f.type = type;
    f.onlyUnmatched = onlyUnmatched;
    f.page = 1;
    f.pageSize = 30;
    m_container.set(courtEventFilterProvider, f);
}

void CourtSyncScreen::renderFilters()
{
    clearLayout(m_filterSlot);
    const CourtEventFilter f = m_container.read(courtEventFilterProvider);
    struct Chip {
        QString label;
        std::optional<AppIcon> icon;
        std::optional<CourtEventType> type;
        bool unmatched;
        QString name;
    };
    const Chip chips[] = {
        {u"Tümü"_s, std::nullopt, std::nullopt, false, u"filter:all"_s},
        {u"Tebligat"_s, CourtIcons::unreadMail, CourtEventType::tebligat, false, u"filter:tebligat"_s},
        {u"Duruşma"_s, CourtIcons::gavel, CourtEventType::durusma, false, u"filter:durusma"_s},
        {u"Karar"_s, CourtIcons::checkSeal, CourtEventType::karar, false, u"filter:karar"_s},
        {u"Eşleşmeyenler"_s, CourtIcons::brokenLink, std::nullopt, true, u"filter:unmatched"_s},
    };
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    for (const Chip &c : chips) {
        // "Tümü" has no type, and neither does the filter set by "Eşleşmeyenler". Without the test
        // on onlyUnmatched both pills would be marked then. With the type durusma only "Duruşma"
        // is selected, as an absent type does not equal it.
        const bool selected = c.unmatched ? f.onlyUnmatched : (!f.onlyUnmatched && f.type == c.type);
        auto *pill = new SelectorItem(SelectorItem::Shape::pill, c.label, selected, c.icon, 0, strip);
        pill->setObjectName(c.name);
        // Copied because c refers to an element of the local array, which is gone by the time a
        // tap runs the lambda.
        const auto type = c.type;
        const bool unmatched = c.unmatched;
        pill->setOnTap([this, type, unmatched] { setFilter(type, unmatched); });
        row->addWidget(pill);
    }
    row->addStretch(1);
    auto *scroll = new KitScrollArea;
    scroll->setObjectName(u"courtFilters"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setWidget(strip);
    // The strip scrolls sideways without a visible bar, and its height is fixed to what the pills
    // need, at least 40, so the scroll area does not take further height from the page.
    scroll->setFixedHeight(std::max(40, strip->sizeHint().height()));
    OgreticiHedefi::isaretle(scroll, u"uyap.filtre"_s);
    m_filterSlot->addWidget(scroll);
}

// The way in for actions started from the list: it counts them in m_actionsRunning until they end
// and passes the prefix on for the failure message.
void CourtSyncScreen::startAction(QCoro::Task<> task, QString failurePrefix)
{
    startDetached(countedWhileRunning(std::move(task), m_actionsRunning), std::move(failurePrefix));
}

CourtEventTile *CourtSyncScreen::makeTile(const CourtEvent &event, bool canLink, bool first)
{
    // The tap carries its own copy of the event and the right as they were when the tile was
    // built. That is why a change of the right has to rebuild the rows: existing tiles would go on
    // using the old value. The guarded pointer covers a tap that arrives when the screen has gone.
    ProviderContainer *c = &m_container;
    QPointer<CourtSyncScreen> self(this);
    auto *tile = new CourtEventTile(event, [self, c, event, canLink] {
        if (self)
            self->startAction(openCourtEvent(self, *c, event, canLink), u"Hareket açılamadı: "_s);
    });
    if (first)
        OgreticiHedefi::isaretle(tile, u"uyap.ilk"_s);
    return tile;
}

// Decides between error, spinner, empty message and rows, in that order. Each branch that replaces
// the content clears m_rendered and sets m_shown, so that the next call compares with what is
// really on screen.
void CourtSyncScreen::renderList()
{
    using State = CourtEventListController::State;
    const State state = m_container.read(courtEventListProvider)->state();
    const bool canLink = canManage(m_container);

    if (state.isError()) {
        if (m_shown == Shown::error)
            return;
        // An error replaces rows that were already loaded. As m_rendered is emptied with them, the
        // next data is built from the start instead of being appended to rows that no longer
        // exist.
        clearLayout(m_listSlot);
        m_rendered.clear();
        ProviderContainer *c = &m_container;
        auto *error = new ErrorView(state.errorMessage(), [c] {
            startDetached(c->read(courtEventListProvider)->refresh(), u"Hareketler yüklenemedi: "_s);
        });
        error->setObjectName(u"courtListError"_s);
        m_listSlot->addWidget(error);
        m_shown = Shown::error;
        return;
    }
    // Points into the local copy of the state and is therefore valid until this function returns.
    const ListState<CourtEvent> *loaded = state.hasData() ? &state.value() : nullptr;
    if (loaded)
        m_lastData = *loaded;
    else if (m_lastData && m_shown == Shown::rows)
        return; // a new list loads: the previous rows stay until it arrives
    else if (m_lastData && m_shown == Shown::empty)
        return;
    // Reached on the first load, or when a retry loads after an error: m_shown is then neither
    // rows nor empty, so older data does not keep the spinner away. Further calls in the same
    // state leave the running spinner alone.
    if (!loaded) {
        if (m_shown == Shown::spinner)
            return;
        clearLayout(m_listSlot);
        m_rendered.clear();
        auto *spinner = new KitSpinner(28, 2.5);
        spinner->setObjectName(u"courtListLoading"_s);
        spinner->setColor(AppColors::accent);
        m_listSlot->addSpacing(28);
        m_listSlot->addWidget(spinner, 0, Qt::AlignHCenter);
        m_shown = Shown::spinner;
        return;
    }
    if (loaded->items.empty()) {
        // Built again on each call, even if the empty message is already shown, because its text
        // depends on the filter, which may have changed meanwhile.
        clearLayout(m_listSlot);
        m_rendered.clear();
        auto *empty = new EmptyView(courtEmptyMessage(m_container.read(courtEventFilterProvider)), CourtIcons::courtBuilding);
        empty->setObjectName(u"courtListEmpty"_s);
        m_listSlot->addWidget(empty);
        m_shown = Shown::empty;
        return;
    }
    // A page added below the same rows only appends; anything else builds the rows again.
    const bool extends = m_shown == Shown::rows && m_tileColumn && canLink == m_renderedCanLink
                         && !m_rendered.empty() && loaded->items.size() >= m_rendered.size()
                         && std::equal(m_rendered.begin(), m_rendered.end(), loaded->items.begin());
    // With 30 rows shown and 60 events loaded whose first 30 are equal, rows 30 to 59 are
    // appended. If one of those 30 differs, all 60 are built anew. An unchanged list appends
    // nothing and only the footer is refreshed, as when loadingMore flips. The size test comes
    // before std::equal, which would otherwise read past the end of a shorter list.
    if (extends)
        appendRows(*loaded, m_rendered.size(), canLink);
    else
        rebuildRows(*loaded, canLink);
    updateFooter(*loaded);
    m_shown = Shown::rows;
}

void CourtSyncScreen::rebuildRows(const ListState<CourtEvent> &state, bool canLink)
{
    // Painting is off until the rows are complete, so the cleared and half-filled list is never
    // drawn. A return added in between would have to switch it on again.
    setUpdatesEnabled(false);
    clearLayout(m_listSlot);
    m_rendered.clear();
    m_renderedCanLink = canLink;

    auto *header = new QWidget;
    header->setObjectName(u"courtListHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 4, 0, 8);
    row->setSpacing(8);
    // Left empty here: updateFooter fills in the number, after a rebuild and after an append
    // alike.
    m_count = new KitText(QString(), AppText::small.withWeight(700).withColor(AppColors::muted), header);
    m_count->setObjectName(u"courtListCount"_s);
    m_count->setSingleLine(true);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *markAll = new QPushButton(u"Okundu"_s, header);
    markAll->setObjectName(u"courtMarkAll"_s);
    markAll->setProperty("kind", u"text"_s);
    markAll->setCursor(Qt::PointingHandCursor);
    setThemedIcon(markAll, CourtIcons::doubleTick, AppColors::accent, 18);
    ProviderContainer *c = &m_container;
    connect(markAll, &QPushButton::clicked, this,
            [this, c] { startAction(markAllCourtEventsSeen(this, *c), u"Hareketler işaretlenemedi: "_s); });
    OgreticiHedefi::isaretle(markAll, u"uyap.okundu"_s);
    row->addWidget(markAll, 0, Qt::AlignVCenter);
    m_markAll = markAll;
    m_listSlot->addWidget(header);

    auto *tiles = new QWidget;
    tiles->setObjectName(u"courtEventList"_s);
    auto *column = new QVBoxLayout(tiles);
    column->setContentsMargins(0, 0, 0, 0);
    // Each tile keeps kit::shadowRoom free above and below its card, so that room is taken off the
    // spacing to leave 8 between the painted cards. With a room of 2 above and 4 below, the
    // spacing would be 2 and the gap 4 + 2 + 2 = 8.
    column->setSpacing(8 - kit::shadowRoom.top() - kit::shadowRoom.bottom());
    m_tileColumn = column;
    m_listSlot->addWidget(tiles);

    auto *more = new QWidget;
    more->setObjectName(u"courtListMore"_s);
    auto *moreRow = new QHBoxLayout(more);
    moreRow->setContentsMargins(0, 12, 0, 12);
    auto *spinner = new KitSpinner(22, 2.2, more);
    spinner->setColor(AppColors::accent);
    moreRow->addWidget(spinner, 0, Qt::AlignHCenter);
    m_moreRow = more;
    m_listSlot->addWidget(more);
    // Counted from the next layout pass on (see showPlacedNow); the footer decides on the spinner row.
    showPlacedNow(header);
    showPlacedNow(tiles);

    // Needs the new m_tileColumn and the emptied m_rendered from above: starting at 0, it records
    // each event again along with its tile.
    appendRows(state, 0, canLink);
    setUpdatesEnabled(true);
}

// Adds a tile for each event from the given index on. m_rendered grows by one entry per tile, so
// its size is the index where the next page begins. Index 0 occurs only in a rebuild, so the mark
// for the first tile is not set a second time by an append.
void CourtSyncScreen::appendRows(const ListState<CourtEvent> &state, size_t from, bool canLink)
{
    for (size_t i = from; i < state.items.size(); ++i) {
        QWidget *tile = makeTile(state.items[i], canLink, i == 0);
        m_tileColumn->addWidget(tile);
        // Measured without these rows, the list would lose the reader's place and seem to end
        // early, which fetches the next page for nothing (see showPlacedNow).
        showPlacedNow(tile);
        m_rendered.push_back(state.items[i]);
    }
}

void CourtSyncScreen::updateFooter(const ListState<CourtEvent> &state)
{
    if (m_count)
        m_count->setText(QString::number(state.totalCount) + u" hareket"_s);
    // Looks at the loaded events only. Unseen ones on a page not fetched yet do not bring the
    // button up until that page arrives.
    const bool anyUnseen = std::any_of(state.items.begin(), state.items.end(), [](const CourtEvent &e) { return !e.isSeen; });
    if (m_markAll)
        m_markAll->setVisible(anyUnseen);
    if (m_moreRow)
        m_moreRow->setVisible(state.loadingMore);
}

void CourtSyncScreen::onScroll()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Loading starts before the very end: with a maximum of 2000 and a distance of 600 it would
    // start from 1400 on. If the page fits the view, value and maximum are both 0 and the test
    // lets it through, so pages are fetched until the view is filled or none are left.
    if (bar->value() < bar->maximum() - loadMoreDistance)
        return;
    auto controller = m_container.read(courtEventListProvider);
    const auto state = controller->state();
    // Scrolling sends many changes of value. While a page is on its way loadingMore stops further
    // requests, and hasNextPage ends them after the last page.
    if (!state.isData() || !state.value().hasNextPage || state.value().loadingMore)
        return;
    // Nothing is drawn from here. The new page arrives through the watch on the list provider, and
    // renderList then appends it below the rows already shown.
    startDetached(controller->loadMore(), u"Hareketler yüklenemedi: "_s);
}

} // namespace kovnel

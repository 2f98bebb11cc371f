/*
 * Shows the case list with its search, filters, pager and, on narrow layouts, a court strip. The
 * search text, status, lawyer and page are kept in container providers: controls write to them,
 * and watches redraw the parts that depend on them. build lays out the page with empty slots, and
 * the render methods fill one slot or more each from the providers' current values. They return
 * early while their slot is null, so a watch may fire before the page exists or on a layout
 * without that part. Crossing a layout width or a change of rights builds the page again.
 */
#include "app/features/cases/case_list_screen.h"

#include "app/core/fmt.h"
#include "app/core/ui/app_layout.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_tile.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/data_table.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_menu.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The shared order of the pills and the count summary. A pill's index is the position here plus
// one, as pill 0 stands for no filter. The two index functions below use the bound 4, so a new
// entry needs both of them changed.
constexpr CaseStatus kStatusOrder[] = {CaseStatus::aktif, CaseStatus::askida, CaseStatus::kapandi,
                                       CaseStatus::arsivlendi};
constexpr AppIcon kFolderOff{0xeb83, "folder_off"};
constexpr AppIcon kSyncProblem{0xe629, "sync_problem"};
constexpr AppIcon kCourt{0xe84f, "account_balance"};


// The text of a cell that may be missing.
QString orDash(const std::optional<QString> &text) { return text && !text->isEmpty() ? *text : u"—"_s; }

// What the table's second line says: the next hearing and the open work, else the category.
QString tableFacts(const CaseListItem &item)
{
    // With no hearing and three open pieces of work the line reads "3 açık iş"; with a hearing as
    // well, both are joined by a dot.
    QStringList facts;
    if (item.nextHearingAt)
        facts << u"Duruşma "_s + Fmt::dayMonthShort(*item.nextHearingAt);
    if (item.openWorkCount > 0)
        facts << QString::number(item.openWorkCount) + u" açık iş"_s;
    return facts.isEmpty() ? label(item.category) : facts.join(u" · "_s);
}

// A two-line cell: the case's title over its facts.
QWidget *titleCell(const CaseListItem &item)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // A muted case steps both lines down one shade, so the title still stands out from its facts.
    const bool muted = isMutedCase(item.status);
    auto *title = new KitText(caseRowTitle(item), AppText::body.withWeight(700).withColor(muted ? AppColors::muted
                                                                                                 : AppColors::ink));
    title->setSingleLine(true);
    title->setObjectName(u"caseTitle"_s);
    // Ignored keeps the length of the text out of the column's width: a long title takes the room
    // there is instead of pushing the table wider.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title);
    auto *facts = new KitText(tableFacts(item), AppText::caption.withColor(muted ? AppColors::faint : AppColors::muted));
    facts->setSingleLine(true);
    facts->setObjectName(u"caseTableFacts"_s);
    facts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(facts);
    return cell;
}

} // namespace

QStringList caseStatusPillLabels()
{
    QStringList labels{u"Tümü"_s};
    for (CaseStatus s : kStatusOrder)
        labels << label(s);
    return labels;
}

// For kapandi, third in the order, the answer is 3. No filter, or a status the order does not
// hold, falls back to 0.
int caseStatusPillIndex(std::optional<CaseStatus> status)
{
    if (!status)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (kStatusOrder[i] == *status)
            return i + 1;
    return 0;
}

// The way back from caseStatusPillIndex: pill 3 gives kStatusOrder[2], which is kapandi. Pill 0
// and indexes outside 1 to 4 mean no filter, so the array is not read out of bounds.
std::optional<CaseStatus> caseStatusForPill(int index)
{
    if (index < 1 || index > 4)
        return std::nullopt;
    return kStatusOrder[index - 1];
}

// With 12 aktif and 3 kapandi cases the text starts with "15 dosya" and then names 12 aktif,
// adding the 3 kapandi only when allStatuses is set. The total counts the four statuses either
// way.
std::optional<QString> caseCountSummary(const std::map<CaseStatus, qint64> *counts, bool allStatuses)
{
    // Counts that have not loaded give no summary, which differs from a loaded but empty map: that
    // one reads "0 dosya".
    if (!counts)
        return std::nullopt;
    // A status missing from the map counts as zero; find is used because the map is const and must
    // not gain entries.
    auto countOf = [counts](CaseStatus s) {
        const auto it = counts->find(s);
        return it == counts->end() ? qint64(0) : it->second;
    };
    qint64 total = 0;
    for (CaseStatus s : kStatusOrder)
        total += countOf(s);
    QStringList parts{QString::number(total) + u" dosya"_s};
    for (CaseStatus s : kStatusOrder) {
        if (!allStatuses && s != CaseStatus::aktif)
            continue;
        // Statuses without cases are left out of the text.
        if (const qint64 n = countOf(s); n > 0)
            parts << QString::number(n) + u' ' + Fmt::lowerTr(label(s));
    }
    return parts.join(u" · "_s);
}

// ---- CaseListScreen -----------------------------------------------------------------------

namespace {
// The width the wide layout's column gives its content: 28 on either side, at most 1240.
int wideContentWidth(int screenWidth) { return std::min(screenWidth - 2 * 28, 1240); }
} // namespace

CaseListScreen::CaseListScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_searchText(container.read(caseSearchProvider))
{
    setObjectName(u"caseListScreen"_s);
    // Made before the watches, because build asks it for the refresh button.
    m_refresh = new ScreenRefresh(container, this, [this] { return refreshAndWait(); }, u"Dosyalar yenilenemedi: "_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_wide = AppLayout::hasSidebar(this);
    // The table needs the sidebar layout and enough room besides: a screen 1000 px wide leaves 944
    // for content, one of 1320 px is held to 1240.
    m_table = m_wide && wideContentWidth(width()) >= tableMinWidth;

    // Only a change of the rights this screen tests builds it again.
    auto rightsKey = std::make_shared<QString>();
    container.watch(authControllerProvider, this, [this, rightsKey](const AuthState &s) {
        QString key;
        // One character per right, in this order: "1001" would mean cases.write and
        // courtSync.read. The stored key starts empty, so the first call differs from it and
        // builds the page.
        for (const char *p : {"cases.write", "reports.read", "oversight.read", "courtSync.read"})
            key += s.has(QString::fromLatin1(p)) ? u'1' : u'0';
        if (key == *rightsKey && m_built)
            return;
        *rightsKey = key;
        build();
    });
    // These watches belong to the screen and outlive a rebuild of the page, so they reach the
    // slots through the members and not through captured pointers.
    container.watch(caseCountsProvider, this, [this](const auto &) { renderHeading(); });
    container.watch(caseListProvider, this, [this](const auto &) { renderBody(); });
    container.watch(caseStatusFilterProvider, this, [this](const auto &) { renderToolbarFilters(); });
    container.watch(caseResponsibleFilterProvider, this, [this](const auto &) { renderToolbarFilters(); });
    container.watch(caseSearchProvider, this, [this](const QString &s) {
        // Another screen (or a sign-out) changed the search: the field follows.
        if (m_search && s != m_search->text().trimmed()) {
            m_searchText = s;
            // QLineEdit does not emit textEdited for setText, so following the provider does not
            // start another search.
            m_search->setText(s);
        }
    });
}

// A delayed search still waiting at this point is dropped, as its callback uses the screen.
CaseListScreen::~CaseListScreen() { m_debouncer.cancel(); }

void CaseListScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Resizing comes in many small steps; the page is built again only when one of them changes
    // the sidebar or the table decision.
    const bool wide = AppLayout::hasSidebar(this);
    const bool table = wide && wideContentWidth(width()) >= tableMinWidth;
    if (wide != m_wide || table != m_table)
        build();
}

void CaseListScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The sidebar answer is taken again when the screen comes up, and the page is rebuilt if it
    // was made for the other layout.
    const bool wide = AppLayout::hasSidebar(this);
    if (wide != m_wide)
        build();
}

void CaseListScreen::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

// Throws the page away and makes it anew. The order matters: save the typed text, clear the old
// widgets, reset the pointers, lay out new slots, and fill them at the end.
void CaseListScreen::build()
{
    m_built = true;
    // Taken afresh, since resizeEvent and showEvent compare against these two to tell whether the
    // page still fits.
    m_wide = AppLayout::hasSidebar(this);
    m_table = m_wide && wideContentWidth(width()) >= tableMinWidth;
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const bool canWrite = auth.has(u"cases.write"_s);

    // The old field is about to go. Its text may still be waiting in the debouncer, so it is taken
    // from the field and not from the provider, and put into the new one below.
    if (m_search)
        m_searchText = m_search->text();
    clearLayout(layout());
    // The old slots and widgets went with the layout. Null pointers make the render methods skip
    // them until new ones are set.
    m_headingSlot = m_pillsSlot = m_courtSlot = m_bodySlot = nullptr;
    m_rows = nullptr;
    m_responsibleSlot = nullptr;
    m_search = nullptr;
    m_toolbar = nullptr;

    auto *root = static_cast<QVBoxLayout *>(layout());
    if (m_wide) {
        // On wide layouts refresh, export and add sit in the top bar; on narrow ones refresh and
        // add move into the heading, and export is not offered.
        QList<QWidget *> actions{m_refresh->createButton(u"caseRefresh"_s)};
        if (auth.has(u"reports.read"_s)) {
            auto *b = new BarButton(u"Dışa aktar"_s, AppIcons::fileDownload, [this] { push(u"/raporlar"_s); }, false);
            b->setObjectName(u"caseExport"_s);
            OgreticiHedefi::isaretle(b, u"dosyalar.disa-aktar"_s);
            actions << b;
        }
        if (canWrite) {
            auto *b = new BarButton(u"Yeni dosya ekle"_s, AppIcons::add, [this] { push(u"/cases/new"_s); }, true);
            b->setObjectName(u"caseAdd"_s);
            OgreticiHedefi::isaretle(b, u"dosyalar.yeni"_s);
            actions << b;
        }
        root->addWidget(new WideTopBar(u"Dosyalar"_s, std::nullopt, {}, {}, actions));
    }

    m_scroll = new KitScrollArea;
    m_scroll->setObjectName(u"caseScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_scroll, 1);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setSpacing(0);
    m_root = column;
    if (m_wide)
        col->setContentsMargins(28, 24, 28, 32);
    else
        col->setContentsMargins(16, 18, 16, 96); // room for the floating bottom bar
    // A wide page is held to 1240 px, the same limit wideContentWidth uses for the table decision.
    // The two numbers must change together.
    auto *limited = m_wide ? static_cast<QWidget *>(new ContentWidth(column, 1240)) : column;
    m_scroll->setWidget(limited);

    // The slots go in from top to bottom while still empty, so a later redraw of one leaves the
    // order on the page as it is.
    m_headingSlot = new QVBoxLayout;
    m_headingSlot->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_headingSlot);
    col->addSpacing(m_wide ? 20 : 14);

    // m_courtSlot stays null in the other cases, which is how renderCourtStrip and the court
    // watches further down know to do nothing.
    if (!m_wide && auth.has(u"courtSync.read"_s)) {
        m_courtSlot = new QVBoxLayout;
        m_courtSlot->setContentsMargins(0, 0, 0, 14);
        col->addLayout(m_courtSlot);
    }

    auto onChanged = [this](const QString &t) { onSearchChanged(t); };
    auto onSubmitted = [this](const QString &t) { onSearchSubmitted(t); };
    m_search = m_wide ? new AppSearchField(u"Dosya no, taraf veya konu ara"_s, {}, onSubmitted, true)
                      : new AppSearchField(u"Dosya no, konu veya müvekkil ara"_s, {}, onSubmitted, false);
    m_search->setObjectName(u"caseSearch"_s);
    m_search->setText(m_searchText);
    // Connected to textEdited, which reports the user's typing alone, so putting the saved text
    // back above does not trigger a search.
    connect(m_search, &QLineEdit::textEdited, this, onChanged);
    OgreticiHedefi::isaretle(m_search, u"dosyalar.ara"_s);

    m_pillsSlot = new QVBoxLayout;
    m_pillsSlot->setContentsMargins(0, 0, 0, 0);
    // Only wide layouts have the lawyer filter; a slot that no layout takes would be lost.
    if (m_wide) {
        m_responsibleSlot = new QHBoxLayout;
        m_responsibleSlot->setContentsMargins(0, 0, 0, 0);
    }
    // With room for the table, the search, pills and lawyer filter share one row, the stretch
    // pushing the filter to the right end.
    if (m_wide && m_table) {
        auto *bar = new QHBoxLayout;
        bar->setSpacing(12);
        m_search->setFixedWidth(320);
        bar->addWidget(m_search);
        bar->addLayout(m_pillsSlot);
        bar->addStretch(1);
        bar->addLayout(m_responsibleSlot);
        col->addLayout(bar);
    } else if (m_wide) {
        // Narrower content: the search and the lawyer filter, the pills under them.
        auto *first = new QHBoxLayout;
        first->setSpacing(10);
        m_search->setFixedWidth(320);
        first->addWidget(m_search);
        first->addLayout(m_responsibleSlot);
        first->addStretch(1);
        col->addLayout(first);
        col->addSpacing(10);
        col->addLayout(m_pillsSlot);
    } else {
        col->addWidget(m_search);
        col->addSpacing(12);
        col->addLayout(m_pillsSlot);
    }
    col->addSpacing(16);

    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    m_bodySlot->setSpacing(0);
    col->addLayout(m_bodySlot);
    col->addStretch(1);

    // The lawyers and the court state are fetched only for those who see them; the watches
    // end with the page they were made for.
    if (m_wide && auth.has(u"oversight.read"_s))
        m_container.watch(lawyerOverviewProvider, column, [this](const auto &) { renderToolbarFilters(); });
    // The strip reads two providers that answer separately; either answer redraws it.
    if (m_courtSlot) {
        m_container.watch(courtSyncStatusProvider, column, [this](const auto &) { renderCourtStrip(); });
        m_container.watch(courtUnseenCountProvider, column, [this](const auto &) { renderCourtStrip(); });
    }
    // Drawn from whatever the providers hold by now, because a rebuild by itself changes no
    // provider and would otherwise leave the slots empty.
    renderHeading();
    renderToolbarFilters();
    renderCourtStrip();
    renderBody();
}

void CaseListScreen::renderHeading()
{
    if (!m_headingSlot)
        return;
    clearLayout(m_headingSlot);
    const auto counts = m_container.read(caseCountsProvider);
    // While the counts load or after they fail the map is null, and the heading goes without its
    // summary line.
    const auto *map = counts.isData() ? counts.valueOrNull() : nullptr;
    const auto summary = caseCountSummary(map, m_wide);
    // Stays null on wide layouts, where the top bar already carries the actions.
    QWidget *action = nullptr;
    if (!m_wide && m_container.read(authControllerProvider)->state().has(u"cases.write"_s)) {
        auto *add = new AddButton(u"Yeni dosya ekle"_s, [this] { push(u"/cases/new"_s); });
        add->setObjectName(u"caseAdd"_s);
        OgreticiHedefi::isaretle(add, u"dosyalar.yeni"_s);
        action = add;
    }
    // The add button, or null for a user who may not write, is passed in so that refresh and add
    // form one heading action.
    if (!m_wide)
        action = m_refresh->createHeadingAction(u"caseRefresh"_s, action);
    auto *heading = new PageHeading(u"Dosyalar"_s, summary, action, m_wide);
    heading->setObjectName(u"caseHeading"_s);
    if (heading->subtitleText())
        heading->subtitleText()->setObjectName(u"caseSummary"_s);
    m_headingSlot->addWidget(heading);
}

// Redraws the pills and, on wide layouts, the lawyer button. It runs on a change of either filter
// and when the lawyers arrive.
void CaseListScreen::renderToolbarFilters()
{
    if (!m_pillsSlot)
        return;
    clearLayout(m_pillsSlot);
    const auto status = m_container.read(caseStatusFilterProvider);
    // A tap stores the filter and changes nothing here directly; the watch on that provider then
    // draws the pills again with the new one selected.
    auto *pills = new FilterPills(
        caseStatusPillLabels(), caseStatusPillIndex(status),
        [this](int index) { m_container.set(caseStatusFilterProvider, caseStatusForPill(index)); }, !m_wide);
    pills->setObjectName(u"caseStatusPills"_s);
    for (int i = 0; i < pills->items().size(); ++i)
        pills->items()[i]->setObjectName(u"caseStatus:"_s + QString::number(i));
    OgreticiHedefi::isaretle(pills, u"dosyalar.durum"_s);
    m_pillsSlot->addWidget(pills);

    if (!m_responsibleSlot)
        return;
    // Cleared before the rights test, so no old button is left when the user may not see the
    // lawyers.
    clearLayout(m_responsibleSlot);
    if (!m_wide || !m_container.read(authControllerProvider)->state().has(u"oversight.read"_s))
        return;
    // The filter holds only an id; the name for the button is looked up among the loaded lawyers.
    const auto chosen = m_container.read(caseResponsibleFilterProvider);
    QString name = u"Tümü"_s;
    const auto lawyers = m_container.read(lawyerOverviewProvider);
    if (chosen && lawyers.isData())
        for (const LawyerOverview &l : lawyers.value())
            if (l.lawyer.id == *chosen) {
                name = l.lawyer.fullName;
                break;
            }
    auto *button = new QPushButton(u"Sorumlu: "_s + name);
    button->setObjectName(u"caseResponsible"_s);
    button->setProperty("kind", u"outlined"_s);
    button->setToolTip(u"Sorumlu avukata göre süz"_s);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &CaseListScreen::openResponsibleMenu);
    OgreticiHedefi::isaretle(button, u"dosyalar.sorumlu"_s);
    m_responsibleSlot->addWidget(button);
}

void CaseListScreen::openResponsibleMenu()
{
    // Looked up by its object name, because renderToolbarFilters replaces the button and no
    // pointer to it is kept. On narrow layouts there is none and nothing opens.
    auto *button = findChild<QPushButton *>(u"caseResponsible"_s);
    if (!button)
        return;
    // The button is made again whenever the filters or the lawyers' list change.
    popScreenMenu(this, button, u"caseResponsibleMenu"_s, [this](QMenu *menu) {
        QAction *all = menu->addAction(u"Tümü"_s);
        all->setObjectName(u"responsible:all"_s);
        // The optional is spelled out because an empty one is itself the value to store: it lifts
        // the lawyer filter.
        connect(all, &QAction::triggered, this, [this] { m_container.set(caseResponsibleFilterProvider, std::optional<qint64>()); });
        const auto lawyers = m_container.read(lawyerOverviewProvider);
        if (lawyers.isData())
            for (const LawyerOverview &l : lawyers.value()) {
                QAction *a = menu->addAction(l.lawyer.fullName);
                a->setObjectName(u"responsible:"_s + QString::number(l.lawyer.id));
                // Copied out of the list, which is a local of this callback and gone by the time
                // the action is chosen.
                const qint64 id = l.lawyer.id;
                connect(a, &QAction::triggered, this,
                        [this, id] { m_container.set(caseResponsibleFilterProvider, std::optional<qint64>(id)); });
            }
    }, 4);
}

void CaseListScreen::renderCourtStrip()
{
    if (!m_courtSlot)
        return;
    clearLayout(m_courtSlot);
    const auto state = m_container.read(courtSyncStatusProvider);
    const auto unseenValue = m_container.read(courtUnseenCountProvider);
    // Stale data outranks news: it sets the subtitle, the icon and the tag. While the status loads
    // or has failed, the strip does not claim to be stale.
    const bool stale = state.isData() && state.value().isStale();
    // An unknown count is treated as none, so the strip shows its ordinary text until the number
    // arrives.
    const qint64 unseen = unseenValue.isData() ? unseenValue.value() : 0;
    AppRow::Options o;
    if (stale)
        o.subtitle = state.value().staleShort();
    else
        o.subtitle = unseen < 1 ? u"Dosyalar ve tebligatlar otomatik gelir"_s : u"Yeni hareketler var"_s;
    o.leading = stale ? new TintIcon(kSyncProblem, AppColors::dangerDeep, AppColors::dangerSoft, 34)
                      : new TintIcon(kCourt, AppColors::slate, AppColors::surfaceHigh, 34);
    if (stale || unseen != 0) {
        // Stale data asks for an update; otherwise three unseen movements read "3 yeni".
        auto *tag = new AppTag(stale ? u"Güncelleyin"_s : QString::number(unseen) + u" yeni"_s, AppColors::alert,
                               AppColors::dangerSoft, true);
        tag->setObjectName(u"courtStripTag"_s);
        o.trailing = tag;
    }
    o.showChevron = true;
    o.onTap = [this] { push(u"/uyap"_s); };
    auto *row = new AppRow(u"UYAP ve e-Tebligat"_s, o);
    row->setObjectName(u"courtStrip"_s);
    auto *group = new AppRowGroup({row});
    OgreticiHedefi::isaretle(group, u"dosyalar.uyap"_s);
    m_courtSlot->addWidget(group);
}

// Decides whether an empty list is worded as "no match" or as "no cases yet". It reads the
// providers, so text still waiting in the debouncer does not count.
bool CaseListScreen::isFiltered() const
{
    return !m_container.read(caseSearchProvider).isEmpty() || m_container.read(caseStatusFilterProvider).has_value()
           || m_container.read(caseResponsibleFilterProvider).has_value();
}

void CaseListScreen::refresh()
{
    // The counts are dropped along with the list, so the heading's numbers and the rows are
    // fetched anew together.
    m_container.invalidate(caseListProvider);
    m_container.invalidate(caseCountsProvider);
}

QCoro::Task<> CaseListScreen::refreshAndWait()
{
    // Taken before the await; after it the coroutine touches nothing of the screen, which may be
    // gone by then.
    ProviderContainer *c = &m_container;
    refresh();
    try {
        // Waits for the list alone; the counts come in through their own watch. A failure ends the
        // wait normally instead of reaching the caller.
        co_await c->future(caseListProvider);
    } catch (...) {
        // the list shows its failure itself
    }
}

void CaseListScreen::renderBody()
{
    if (!m_bodySlot)
        return;
    const auto list = m_container.read(caseListProvider);
    // A new answer is on its way (another filter, page or search): the rows on screen stay as they
    // are until it comes, rather than being built again from the same items.
    if (m_rows && list.isLoading() && list.hasData() && !list.hasError())
        return;
    // Holds back painting while the old body is removed and the new one put in, so the gap between
    // them is not seen. A return added before the matching call below would leave the screen
    // frozen.
    setUpdatesEnabled(false);
    clearLayout(m_bodySlot);
    m_rows = nullptr;
    if (list.isError()) {
        auto *error = new ErrorView(list.errorMessage(), [this] { refresh(); });
        error->setObjectName(u"caseError"_s);
        m_bodySlot->addWidget(error);
    } else if (!list.hasData() || (list.isLoading() && list.hasError())) {
        // Stands in while there is no data yet, and also during a retry after a failure, where the
        // error gives way to the placeholders.
        auto *skeletons = new QWidget;
        skeletons->setObjectName(u"caseSkeletons"_s);
        auto *column = new QVBoxLayout(skeletons);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (int i = 0; i < 5; ++i)
            column->addWidget(new SkeletonCard(2));
        m_bodySlot->addWidget(skeletons);
    } else if (list.value().items.empty()) {
        // An empty result has two meanings: filters that match nothing, or an office without
        // cases.
        auto *empty = new EmptyView(isFiltered() ? u"Aramanıza uyan dosya bulunamadı."_s : u"Henüz dosya yok."_s,
                                    kFolderOff);
        empty->setObjectName(u"caseEmpty"_s);
        m_bodySlot->addWidget(empty);
    } else {
        const Paged<CaseListItem> &page = list.value();
        // Tiles are also used on wide layouts whose content is too narrow for the table. m_rows
        // marks that real rows are on screen, which the early return above depends on.
        m_rows = m_table ? buildTable(page.items) : buildTiles(page.items);
        m_bodySlot->addWidget(m_rows);
        m_bodySlot->addSpacing(14);
        const int current = m_container.read(casePageProvider);
        // A page choice is stored in casePageProvider and not applied here; the rows follow when
        // the list changes.
        auto *pager = new TablePager(
            current, int(page.totalCount), [this](int p) { m_container.set(casePageProvider, p); },
            m_wide ? u"dosyadan"_s : u"kayıttan"_s, !m_wide);
        pager->setObjectName(u"casePager"_s);
        m_bodySlot->addWidget(pager);
    }
    // Counted from the next layout pass on (see showPlacedNow): a reader scrolled down keeps their place.
    showPlacedNow(m_bodySlot);
    setUpdatesEnabled(true);
}

QWidget *CaseListScreen::buildTable(const std::vector<CaseListItem> &items)
{
    // Six columns, matched by position with the six cells of a row below, so a change to one list
    // needs the same change in the other. The column without a width is the one for the parties
    // and subject.
    const QList<TableColumn> columns{{u"Dosya no"_s, 96, 1},      {u"Taraflar ve konu"_s, std::nullopt, 1},
                                     {u"Mahkeme / daire"_s, 230, 1}, {u"Sorumlu"_s, 140, 1},
                                     {u"Açılış"_s, 150, 1},          {u"Durum"_s, 96, 1}};
    QList<TableRowData> rows;
    rows.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const CaseListItem &item = items[i];
        const bool muted = isMutedCase(item.status);
        auto *number = new KitText(item.fileNumber,
                                   AppText::small.withWeight(700).withColor(muted ? AppColors::faint : AppColors::accent));
        number->setSingleLine(true);
        number->setObjectName(u"caseNumber"_s);
        number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The first row alone carries this mark; buildTiles puts the same key on its first tile,
        // so the target exists in either form.
        if (i == 0)
            OgreticiHedefi::isaretle(number, u"dosyalar.ilk"_s);
        const CaseStatusTone tone = caseStatusTone(item.status);
        auto *status = new AppTag(label(item.status), *tone.text, *tone.tint, false);
        status->setObjectName(u"caseStatusTag"_s);
        // Fixed in both directions, so the tag keeps its own size instead of stretching to fill
        // the cell.
        status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Copied for the tap callback, which runs long after the reference to the list's item has
        // ended.
        const qint64 id = item.id;
        rows << TableRowData{{number, titleCell(item), new TableText(orDash(item.courtName), muted),
                              new TableText(item.responsibleLawyer ? item.responsibleLawyer->fullName : u"—"_s, muted),
                              new TableText(Fmt::date(item.openedAt), muted), status},
                             [this, id] { push(u"/cases/"_s + QString::number(id)); },
                             false};
    }
    auto *table = new AppDataTable(columns, rows);
    table->setObjectName(u"caseTable"_s);
    // Row i was made from item i, so the case id can be taken by position to name the row: case 42
    // becomes "caseRow:42".
    for (int i = 0; i < table->rows().size(); ++i)
        table->rows()[i]->setObjectName(u"caseRow:"_s + QString::number(items[size_t(i)].id));
    return table;
}

QWidget *CaseListScreen::buildTiles(const std::vector<CaseListItem> &items)
{
    QList<QWidget *> tiles;
    tiles.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        auto *tile = new CaseTile(items[i]);
        if (i == 0)
            OgreticiHedefi::isaretle(tile, u"dosyalar.ilk"_s);
        tiles << tile;
    }
    auto *group = new AppRowGroup(tiles);
    group->setObjectName(u"caseTiles"_s);
    return group;
}

void CaseListScreen::onSearchChanged(const QString &text)
{
    // Kept as typed, spaces included; the delayed call trims it. That call reads the member when
    // it fires, so it sends the latest text.
    m_searchText = text;
    // The debouncer belongs to this screen and dies with it, so a late firing cannot happen.
    m_debouncer.run([this] { m_container.set(caseSearchProvider, m_searchText.trimmed()); });
}

void CaseListScreen::onSearchSubmitted(const QString &text)
{
    // Enter searches at once. The waiting call is cancelled first, so the same search is not sent
    // a second time a moment later.
    m_debouncer.cancel();
    m_searchText = text;
    m_container.set(caseSearchProvider, text.trimmed());
}

} // namespace kovnel

/*
 * Builds two pages: the office's totals with a card per lawyer, and one lawyer's cases under a row
 * of status chips. Both screens set up their column first and then watch providers, whose
 * callbacks rebuild the affected part from the provider's current state. Tapping a lawyer's card
 * pushes the route that carries the lawyer's id to the second page. There a chip writes the shared
 * status provider, which the case fetch watches, so a new choice reloads the list without the chip
 * touching it.
 */
#include "app/features/oversight/lawyer_overview_screen.h"

#include "app/core/fmt.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/features/cases/case_tile.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kOversightGavel{0xe90e, "gavel"};
constexpr AppIcon kOversightPriority{0xe645, "priority_high"};
constexpr AppIcon kOversightChecklist{0xe6b1, "checklist"};
constexpr AppIcon kOversightAlarm{0xe855, "alarm"};
constexpr AppIcon kOversightVerified{0xef76, "verified"};
constexpr AppIcon kOversightCourt{0xe84f, "account_balance"};
constexpr AppIcon kOversightFolderOff{0xeb83, "folder_off"};
constexpr AdaptiveColor kStatusGrey{0xFF8E95A3, 0xFF7A8093};

// Watching the status, rather than just reading it, ties the result to it: a changed status makes
// the provider fetch again. The watch comes before the first suspension. An empty status is passed
// on as it is, and 200 is the largest page asked for; no second page is requested.
QCoro::Task<Paged<CaseListItem>> fetchLawyerCases(Ref ref, qint64 lawyerId)
{
    const std::optional<CaseStatus> status = ref.watch(lawyerCaseStatusProvider);
    co_return co_await ref.watch(caseRepositoryProvider)->list(200, std::nullopt, status, lawyerId);
}

// Returns a reference, which is valid because the tones have static storage; a colour built
// locally here would dangle.
const AdaptiveColor &statusTone(CaseStatus s)
{
    switch (s) {
    case CaseStatus::aktif:
        return AppColors::success;
    case CaseStatus::askida:
        return AppColors::violet;
    // Closed and archived cases share the grey below. With no default label, the compiler can warn
    // when a new status is added without a case here.
    case CaseStatus::kapandi:
    case CaseStatus::arsivlendi:
        break;
    }
    return kStatusGrey;
}

// Puts the items on a single line at their natural widths, the trailing stretch taking the spare
// room. The items arrive without a parent and become children of the box once it is laid out, so
// they are destroyed with it.
QWidget *wrapRow(const QList<QWidget *> &items)
{
    auto *box = new QWidget;
    auto *flow = new QHBoxLayout(box);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(6);
    for (QWidget *w : items)
        flow->addWidget(w);
    flow->addStretch(1);
    return box;
}

// Without a colour the text keeps the one KitText gives it from the style.
KitText *overText(const QString &text, const TextStyle &style, std::optional<KitColor> color = std::nullopt)
{
    auto *t = new KitText(text, style);
    if (color)
        t->setColor(*color);
    return t;
}

} // namespace

const StateProvider<std::optional<CaseStatus>> lawyerCaseStatusProvider{
    "lawyerCaseStatus", [](Ref) { return std::optional<CaseStatus>(); }};
// Keyed by the lawyer's id alone. The status is not part of the key, so choosing another status
// refreshes the same entry instead of adding one per status.
const FutureFamily<Paged<CaseListItem>, qint64> lawyerCasesProvider{"lawyerCases", fetchLawyerCases};

LawyerOverviewScreen::LawyerOverviewScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"lawyerOverviewScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Avukatlar yenilenemedi: "_s);
    m_column = openedPageColumn(page, u"Avukatlar ve dosyaları"_s, {reload->createButton(u"avukatlar.yenile"_s)});
    // The title gets its object name only if the page was built with a wide top bar.
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    m_column->setContentsMargins(16, 16, 16, 32);
    // Comes last because render() adds to m_column. It is also the one place that calls render(),
    // so both the first content and later updates arrive through it.
    container.watch(lawyerOverviewProvider, this, [this](const auto &) { render(); });
}

// Invalidates first, so the future awaited afterwards belongs to the new load. Errors are
// swallowed, so the task ends normally even when loading failed. No member is read after the
// suspension.
QCoro::Task<> LawyerOverviewScreen::refresh()
{
    ProviderContainer *c = &m_container;
    c->invalidate(lawyerOverviewProvider);
    try {
        co_await c->future(lawyerOverviewProvider);
    } catch (...) {
        // the page shows the failure itself
    }
}

// Rebuilds the whole content from the provider's state. The order of the checks matters: value()
// is reached only once the states without data and the error state have returned.
void LawyerOverviewScreen::render()
{
    const auto overview = m_container.read(lawyerOverviewProvider);
    if (m_content) {
        // deleteLater() acts only when control returns to the event loop, so the old content is
        // hidden now to keep it from sharing the column with the new one. Deleting it at once
        // could destroy the retry button while its own click is still being handled.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_column->addWidget(m_content, 1);
    // The placeholder is for a load with nothing to show yet. A reload that still carries data
    // goes on to the cards, so the page doesn't blink.
    if (overview.isLoading() && !overview.hasData()) {
        col->addWidget(new SkeletonList(4));
        col->addStretch(1);
        return;
    }
    if (overview.isError()) {
        auto *e = new ErrorView(overview.errorMessage(), [this] { m_container.invalidate(lawyerOverviewProvider); });
        e->setObjectName(u"avukatlar.hata"_s);
        col->addWidget(e, 1);
        return;
    }
    const std::vector<LawyerOverview> &lawyers = overview.value();
    if (lawyers.empty()) {
        auto *empty = new EmptyView(u"Dosya sorumlusu avukat yok."_s, kOversightGavel);
        empty->setObjectName(u"avukatlar.bos"_s);
        col->addWidget(empty, 1);
        return;
    }
    // Office totals are summed from the same rows as the cards. Two lawyers with 3 and 5 active
    // cases and 0 and 2 overdue items give 8 and 2, and the 2 is drawn in the danger colour.
    qint64 active = 0, overdue = 0, unseen = 0;
    for (const LawyerOverview &l : lawyers) {
        active += l.activeCaseCount;
        overdue += l.overdueWorkCount;
        unseen += l.unseenCourtEventCount;
    }
    {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        // Adds one number above its label. The equal stretch gives the three figures the same
        // share of the row's width.
        const auto stat = [row](const QString &name, qint64 n, const QString &label, bool alarm) {
            auto *box = new QWidget;
            auto *v = new QVBoxLayout(box);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(2);
            TextStyle big = AppText::heading;
            big.size = 24;
            big.weight = 700;
            auto *number = overText(QString::number(n), big, alarm ? KitColor(AppColors::danger) : KitColor(AppColors::ink));
            number->setObjectName(name);
            v->addWidget(number);
            TextStyle small = AppText::caption;
            small.size = 11.5;
            v->addWidget(overText(label, small, KitColor(AppColors::faint)));
            row->addWidget(box, 1);
        };
        // The active count is never an alarm; the other two turn red from 1 upwards.
        stat(u"avukatlar.aktif"_s, active, u"Aktif dosya"_s, false);
        stat(u"avukatlar.geciken"_s, overdue, u"Geciken iş"_s, overdue >= 1);
        stat(u"avukatlar.uyap"_s, unseen, u"Yeni UYAP hareketi"_s, unseen > 0);
        auto *card = new AppCard(inner);
        card->setObjectName(u"avukatlar.ozet"_s);
        col->addWidget(card);
    }
    for (const LawyerOverview &l : lawyers) {
        // The id ends the object names below, so the widgets of different lawyers can be told
        // apart, as in "avukatlar.kart:42".
        const QString id = QString::number(l.lawyer.id);
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(10);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new UserAvatar(l.lawyer, 18));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextStyle name = AppText::title;
        name.size = 15;
        name.weight = 700;
        texts->addWidget(overText(l.lawyer.fullName, name));
        TextStyle small = AppText::caption;
        small.size = 12;
        // The role's label stands in when the lawyer has no title. A title that is present but
        // empty is shown empty.
        auto *sub = overText(l.lawyer.title.value_or(label(l.lawyer.role)), small, KitColor(AppColors::faint));
        sub->setObjectName(u"avukatlar.unvan:"_s + id);
        texts->addWidget(sub);
        head->addLayout(texts, 1);
        // The same two counts that add red chips further down, so the icon appears exactly when
        // such a chip does.
        if (l.overdueWorkCount > 0 || l.unseenCourtEventCount > 0) {
            auto *alarm = new KitIcon(kOversightPriority, 20, AppColors::danger);
            alarm->setObjectName(u"avukatlar.uyari:"_s + id);
            head->addWidget(alarm);
        }
        head->addWidget(new KitIcon(AppIcons::chevronRight, 20, AppColors::faint));
        v->addLayout(head);
        QList<QWidget *> statuses{new StatusChip(QString::number(l.totalCaseCount) + u" dosya"_s, AppColors::emphasis,
                                                 MaterialIcons::folder)};
        for (const CaseStatusCount &s : l.casesByStatus)
            statuses << new StatusChip(label(s.status) + u": "_s + QString::number(s.count), statusTone(s.status));
        v->addWidget(wrapRow(statuses));
        // The open work chip is shown even at 0, the others only above 0. With 5 open, 2 overdue
        // and nothing else the row reads "5 açık iş", "2 geciken".
        QList<QWidget *> work{new StatusChip(QString::number(l.openWorkCount) + u" açık iş"_s, AppColors::faint,
                                             kOversightChecklist)};
        if (l.overdueWorkCount > 0)
            work << new StatusChip(QString::number(l.overdueWorkCount) + u" geciken"_s, AppColors::danger, kOversightAlarm);
        if (l.inReviewCount > 0)
            work << new StatusChip(QString::number(l.inReviewCount) + u" onayda"_s, AppColors::violet, kOversightVerified);
        if (l.unseenCourtEventCount > 0)
            work << new StatusChip(QString::number(l.unseenCourtEventCount) + u" yeni UYAP"_s, AppColors::danger,
                                   kOversightCourt);
        // All work chips of one lawyer share a name, so a lookup by it can find several.
        for (QWidget *w : work)
            w->setObjectName(u"avukatlar.is:"_s + id);
        v->addWidget(wrapRow(work));
        // Without a next hearing the line is left out altogether; without a title the text ends
        // after the date, with no separator.
        if (l.nextHearingAt) {
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(new KitIcon(AppIcons::calendarToday, 14, AppColors::faint));
            QString text = u"Sıradaki duruşma: "_s + Fmt::dateTime(*l.nextHearingAt);
            if (l.nextHearingTitle)
                text += u" · "_s + *l.nextHearingTitle;
            auto *hearing = overText(text, small, KitColor(AppColors::muted));
            hearing->setMaxLines(1);
            hearing->setObjectName(u"avukatlar.durusma:"_s + id);
            line->addWidget(hearing, 1);
            v->addLayout(line);
        }
        AppCardOptions o;
        // Copied because l refers into the local overview, which is gone by the time the card is
        // tapped.
        const qint64 lawyerId = l.lawyer.id;
        o.onTap = [this, lawyerId] {
            // Clears the status filter and search text held in these providers before leaving;
            // they are separate from the status used on the lawyer's own list. If no router is
            // found, the tap does just this and stays on the page.
            m_container.set(caseStatusFilterProvider, std::optional<CaseStatus>());
            m_container.set(caseSearchProvider, QString());
            if (Router *router = Router::of(this))
                router->push(u"/cases/avukat/"_s + QString::number(lawyerId));
        };
        auto *card = new AppCard(inner, o);
        card->setObjectName(u"avukatlar.kart:"_s + id);
        col->addWidget(card);
    }
    col->addStretch(1);
}

LawyerCasesScreen::LawyerCasesScreen(ProviderContainer &container, qint64 id, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id)
{
    setObjectName(u"lawyerCasesScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Dosyalar yenilenemedi: "_s);
    m_column = openedPageColumn(page, u"Avukatın dosyaları"_s, {reload->createButton(u"avukatDosyalari.yenile"_s)});
    m_column->setContentsMargins(16, 8, 16, 32);
    if (auto *bar = page->findChild<WideTopBar *>()) {
        m_title = bar->titleText();
        m_title->setObjectName(u"avukatDosyalari.baslik"_s);
    }
    m_chips = new QWidget(m_column->parentWidget());
    // A fixed height keeps the list below from jumping while the chips are replaced. The row's
    // margins of 8 above and below leave 32 for the chips.
    m_chips->setFixedHeight(48);
    m_chipSlot = new QVBoxLayout(m_chips);
    m_chipSlot->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_chips);
    // Every visit starts with all statuses and reads the list anew.
    container.set(lawyerCaseStatusProvider, std::optional<CaseStatus>());
    container.invalidate(lawyerCasesProvider(id));
    // The watches follow the reset and the invalidation, so the first rendering doesn't start from
    // the last visit's filter. They also need the title, chip slot and column set above.
    container.watch(lawyerOverviewProvider, this, [this](const auto &) { renderTitle(); });
    container.watch(lawyerCaseStatusProvider, this, [this](const auto &) { renderChips(); });
    container.watch(lawyerCasesProvider(id), this, [this](const auto &) { renderCases(); });
}

// Reloads this lawyer's list in its current status. The overview that supplies the title is left
// as it is.
QCoro::Task<> LawyerCasesScreen::refresh()
{
    ProviderContainer *c = &m_container;
    const qint64 id = m_id;
    c->invalidate(lawyerCasesProvider(id));
    try {
        co_await c->future(lawyerCasesProvider(id));
    } catch (...) {
        // the page shows the failure itself
    }
}

// Starts from the general title and replaces it with the lawyer's name once the overview has
// loaded without error and contains this id. An unknown id or a failed overview therefore keeps
// the general title.
void LawyerCasesScreen::renderTitle()
{
    if (!m_title)
        return;
    QString title = u"Avukatın dosyaları"_s;
    const auto overview = m_container.read(lawyerOverviewProvider);
    if (overview.hasData() && !overview.isError())
        for (const LawyerOverview &l : overview.value())
            if (l.lawyer.id == m_id)
                title = l.lawyer.fullName;
    m_title->setText(title);
}

void LawyerCasesScreen::renderChips()
{
    // takeAt() hands the layout item to the caller, so it is deleted here, but that doesn't delete
    // its widget. The widget goes through deleteLater() because a chip's own click can lead to
    // this rebuild.
    while (QLayoutItem *item = m_chipSlot->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::optional<CaseStatus> chosen = m_container.read(lawyerCaseStatusProvider);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(8);
    const auto chip = [&](const QString &text, std::optional<CaseStatus> status, const QString &name) {
        auto *b = new QPushButton(text);
        b->setProperty("kind", u"chip"_s);
        b->setCheckable(true);
        // Two empty optionals compare equal, so "Tümü" is checked when no status is chosen.
        b->setChecked(status == chosen);
        b->setObjectName(name);
        ProviderContainer *c = &m_container;
        // A checkable button has already toggled when clicked is emitted, so tapping the chosen
        // chip would leave it unchecked. The provider is set last, since that can lead to
        // renderChips() discarding b.
        connect(b, &QPushButton::clicked, this, [c, status, b] {
            b->setChecked(true); // a tap on the chosen chip keeps it chosen
            c->set(lawyerCaseStatusProvider, status);
        });
        h->addWidget(b);
    };
    chip(u"Tümü"_s, std::nullopt, u"avukatDosyalari.tumu"_s);
    // This list fixes both the order and the choice of chips; a status missing from it can't be
    // picked here.
    for (CaseStatus s : {CaseStatus::aktif, CaseStatus::askida, CaseStatus::kapandi, CaseStatus::arsivlendi})
        chip(label(s), s, u"avukatDosyalari.durum:"_s + toApi(s));
    h->addStretch(1);
    m_chipSlot->addWidget(row);
}

// Replaces the list in the same way as the overview's render(): old content hidden and deleted
// later, then placeholder, error, empty or cards.
void LawyerCasesScreen::renderCases()
{
    const auto cases = m_container.read(lawyerCasesProvider(m_id));
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_column->addWidget(m_content, 1);
    if (cases.isLoading() && !cases.hasData()) {
        col->addWidget(new SkeletonList(5));
        col->addStretch(1);
        return;
    }
    if (cases.isError()) {
        auto *e = new ErrorView(cases.errorMessage(), [this] { m_container.invalidate(lawyerCasesProvider(m_id)); });
        e->setObjectName(u"avukatDosyalari.hata"_s);
        col->addWidget(e, 1);
        return;
    }
    const Paged<CaseListItem> &page = cases.value();
    if (page.items.empty()) {
        // Tells an empty filter result from a lawyer with no cases at all, so the message names
        // the chosen status when there is one.
        const std::optional<CaseStatus> chosen = m_container.read(lawyerCaseStatusProvider);
        auto *empty = new EmptyView(chosen ? u"\""_s + label(*chosen) + u"\" durumunda dosya yok."_s
                                           : u"Bu avukata bağlı dosya yok."_s,
                                    kOversightFolderOff);
        empty->setObjectName(u"avukatDosyalari.bos"_s);
        col->addWidget(empty, 1);
        return;
    }
    TextStyle small = AppText::caption;
    small.size = 12.5;
    // The figure is the page's totalCount, not the number of cards built: a total of 250 reads
    // "250 dosya" although the fetch asks for at most 200.
    auto *header = overText(QString::number(page.totalCount) + u" dosya"_s, small, KitColor(AppColors::faint));
    header->setObjectName(u"avukatDosyalari.toplam"_s);
    col->addWidget(header);
    for (const CaseListItem &item : page.items)
        col->addWidget(new CaseCard(item));
    col->addStretch(1);
}

} // namespace kovnel

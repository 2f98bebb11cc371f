#include "app/features/documents/document_list_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/documents/document_section.h"
#include "app/features/documents/document_sheets.h"
#include "app/features/documents/upload/document_actions.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kListFilter{0xe152, "filter_list"};
constexpr AppIcon kListSearchOff{0xea76, "search_off"};
constexpr AppIcon kListFolderOpen{0xe2c8, "folder_open"};
constexpr AppIcon kListClose{0xe5cd, "close"};
constexpr AppIcon kListAttach{0xe226, "attach_file"};
// Scrolling to within this much of the end asks for the next page.
constexpr int kListNextPageReach = 300;

constexpr DocumentKind kListKindOrder[] = {
    DocumentKind::dilekce,  DocumentKind::karar,    DocumentKind::tebligat, DocumentKind::sozlesme, DocumentKind::vekaletname,
    DocumentKind::kimlik,   DocumentKind::bilirkisi, DocumentKind::fotograf, DocumentKind::tablo,    DocumentKind::makbuz,
    DocumentKind::kayit,    DocumentKind::icra,     DocumentKind::diger};
constexpr DocumentSource kListSourceOrder[] = {DocumentSource::yukleme, DocumentSource::kamera, DocumentSource::uyapAktarim,
                                               DocumentSource::yapayZeka};

// The filter icon with the number of filters in force in a small accent badge.
class DocumentFilterButton : public Tappable {
public:
    DocumentFilterButton(int count, std::function<void()> onTap) : m_count(count)
    {
        setOnTap(std::move(onTap));
        setToolTip(u"Filtrele"_s);
        setAccessibleName(count > 0 ? u"Filtrele, %1 filtre"_s.arg(count) : u"Filtrele"_s);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        kit::paintIcon(p, kListFilter, rect(), 22, AppColors::ink.resolved());
        if (m_count > 0) {
            const QRectF badge(width() - 17, 3, 15, 15);
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::accent.resolved());
            p.drawEllipse(badge);
            p.setPen(AppColors::onPrimary.resolved());
            p.setFont(kit::styleFont(AppText::caption, 9, 800));
            p.drawText(badge, Qt::AlignCenter, QString::number(m_count));
        }
        paintInteraction(p, rect(), 20, AppColors::ink.resolved());
    }

private:
    int m_count;
};

QPushButton *listChip(const QString &text, bool checked, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    b->setChecked(checked);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QWidget *listSheetLabel(const QString &text)
{
    auto *t = new KitText(text, AppText::overline.withColor(AppColors::muted));
    t->setSingleLine(true);
    return t;
}

QCoro::Task<> filterSheetFlow(QPointer<DocumentListScreen> screen, ContainerLink link)
{
    auto *sheet = new DocumentFilterSheet(link.get()->read(documentFilterProvider));
    QPointer<DocumentFilterSheet> alive(sheet);
    const int code = co_await showDocumentSheet(screen, u"documentFilterDialog"_s, sheet);
    ProviderContainer *container = link.get();
    const bool chosen = code == DocumentFilterSheet::cleared || code == DocumentFilterSheet::applied;
    if (!screen || !alive || !container || !chosen)
        co_return;
    container->set(documentFilterProvider, alive->result(code));
}

QCoro::Task<> addFromArchive(QWidget *screen, ProviderContainer *container)
{
    co_await addDocument(screen, *container, DocumentTarget{});
}

QCoro::Task<> openFromArchive(QWidget *screen, ProviderContainer *container, DocumentItem item)
{
    co_await openDocument(screen, *container, item);
}

} // namespace

QString documentEmptyMessage(const DocumentFilter &filter)
{
    if (filter.activeFilterCount() >= 1 || (filter.search && !filter.search->isEmpty()))
        return u"Bu filtrelere uyan belge yok."_s;
    if (filter.scope == u"shared")
        return u"Size gönderilmiş belge yok.\nMeslektaşınız belge gönderdiğinde burada görünür."_s;
    if (filter.scope == u"mine")
        return u"Henüz belge yüklemediniz."_s;
    return u"Görebileceğiniz belge yok."_s;
}

// ---- DocumentFilterSheet ------------------------------------------------------------------

DocumentFilterSheet::DocumentFilterSheet(DocumentFilter current, QWidget *parent)
    : QWidget(parent), m_draft(std::move(current))
{
    setObjectName(u"documentFilterSheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new KitText(u"Filtrele"_s, AppText::heading.withSize(18));
    column->addWidget(title);
    column->addWidget(listSheetLabel(u"Belge türü"_s));
    auto *kinds = new QWidget;
    auto *kindFlow = new FlowLayout(kinds, 8, Qt::AlignLeft);
    for (DocumentKind k : kListKindOrder) {
        QPushButton *chip = listChip(label(k), false, u"filterKind:"_s + toApi(k));
        connect(chip, &QPushButton::clicked, this, [this, k] {
            if (m_draft.kind == k)
                m_draft.kind.reset(); // the chosen chip again: no kind
            else
                m_draft.kind = k;
            sync();
        });
        kindFlow->addWidget(chip);
    }
    column->addWidget(kinds);
    column->addSpacing(4);
    column->addWidget(listSheetLabel(u"Nereden geldi"_s));
    auto *sources = new QWidget;
    auto *sourceFlow = new FlowLayout(sources, 8, Qt::AlignLeft);
    for (DocumentSource s : kListSourceOrder) {
        QPushButton *chip = listChip(label(s), false, u"filterSource:"_s + toApi(s));
        connect(chip, &QPushButton::clicked, this, [this, s] {
            if (m_draft.source == s)
                m_draft.source.reset();
            else
                m_draft.source = s;
            sync();
        });
        sourceFlow->addWidget(chip);
    }
    column->addWidget(sources);
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *clear = new QPushButton(u"Temizle"_s);
    clear->setObjectName(u"filterClear"_s);
    clear->setProperty("kind", u"outlined"_s);
    connect(clear, &QPushButton::clicked, this, [this] { closeDocumentSheet(this, cleared); });
    auto *apply = new QPushButton(u"Uygula"_s);
    apply->setObjectName(u"filterApply"_s);
    connect(apply, &QPushButton::clicked, this, [this] { closeDocumentSheet(this, applied); });
    buttons->addWidget(clear, 1);
    buttons->addWidget(apply, 1);
    column->addLayout(buttons);
    sync();
}

void DocumentFilterSheet::sync()
{
    for (DocumentKind k : kListKindOrder)
        if (auto *chip = findChild<QPushButton *>(u"filterKind:"_s + toApi(k)))
            chip->setChecked(m_draft.kind == k);
    for (DocumentSource s : kListSourceOrder)
        if (auto *chip = findChild<QPushButton *>(u"filterSource:"_s + toApi(s)))
            chip->setChecked(m_draft.source == s);
}

DocumentFilter DocumentFilterSheet::result(int code) const
{
    if (code == cleared)
        return m_draft.copyWith({.page = 1, .clearKind = true, .clearSource = true});
    return m_draft.copyWith({.page = 1});
}

// ---- DocumentListScreen -------------------------------------------------------------------

DocumentListScreen::DocumentListScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"documentListScreen"_s);
    new ScreenRefresh(container, this, [this] { return refresh(); }, u"Belgeler yenilenemedi: "_s);
    // The search field starts closed and empty on every visit; a search kept in the filter shows
    // as its chip.
    m_searchOpen = false;
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // A watch reports the value it starts with at once: those first reports are what build()
    // shows, so they build nothing (the bar and the cards would be made several times over).
    // Only the rights this screen tests rebuild the bar.
    auto rightsKey = std::make_shared<QString>();
    container.watch(authControllerProvider, this, [this, rightsKey](const AuthState &s) {
        const QString key = QString::number(s.has(u"documents.readAll"_s)) + QString::number(s.has(u"documents.write"_s));
        if (key == *rightsKey)
            return;
        *rightsKey = key;
        if (!m_built)
            return;
        renderToolbar();
        renderList();
        renderFab();
    });
    container.watch(documentInboxCountProvider, this, [this](const auto &) {
        if (m_built)
            renderToolbar();
    });
    container.watch(documentFilterProvider, this, [this](const auto &) {
        if (!m_built)
            return;
        renderToolbar();
        renderChips();
    });
    container.watch(documentListProvider, this, [this](const auto &) {
        if (m_built)
            renderList();
    });
    build();
    renderFab();
    m_built = true;
}

DocumentListScreen::~DocumentListScreen() { m_debouncer.cancel(); }

void DocumentListScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const bool wide = AppLayout::hasSidebar(this);
    if (wide != m_wide) {
        m_wide = wide;
        const int side = wide ? 28 : 16;
        for (QVBoxLayout *slot : {m_toolbarSlot, m_searchSlot, m_chipsSlot})
            if (slot)
                slot->setContentsMargins(side, slot->contentsMargins().top(), side, slot->contentsMargins().bottom());
    }
    updateTileMargins();
    placeFab();
}

void DocumentListScreen::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

void DocumentListScreen::build()
{
    m_wide = AppLayout::hasSidebar(this);
    auto *root = static_cast<QVBoxLayout *>(layout());
    const int side = m_wide ? 28 : 16;
    m_toolbarSlot = new QVBoxLayout;
    m_toolbarSlot->setContentsMargins(side, 16, side, 8);
    root->addLayout(m_toolbarSlot);
    m_searchSlot = new QVBoxLayout;
    m_searchSlot->setContentsMargins(side, 0, side, 0);
    root->addLayout(m_searchSlot);
    m_chipsSlot = new QVBoxLayout;
    m_chipsSlot->setContentsMargins(side, 0, side, 0);
    root->addLayout(m_chipsSlot);
    m_listSlot = new QVBoxLayout;
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_listSlot, 1);
    renderToolbar();
    renderChips();
    renderList();
}

void DocumentListScreen::renderToolbar()
{
    if (!m_toolbarSlot)
        return;
    clearLayout(m_toolbarSlot);
    const DocumentFilter filter = m_container.read(documentFilterProvider);
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const auto inbox = m_container.read(documentInboxCountProvider);
    std::map<QString, int> counts;
    if (inbox.isData() && inbox.value() > 0)
        counts[u"shared"_s] = int(std::min<qint64>(inbox.value(), 999));
    const QList<SegmentItem<QString>> items{
        {std::nullopt, u"Gelen"_s, u"shared"_s},
        {std::nullopt, u"Yüklediğim"_s, u"mine"_s},
        {std::nullopt, auth.has(u"documents.readAll"_s) ? u"Ofis"_s : u"Tümü"_s, u"all"_s}};
    auto *tabs = new SegmentTabs<QString>(
        items, filter.scope,
        [this](const QString &scope) {
            updateFilter(m_container.read(documentFilterProvider).copyWith({.scope = scope, .page = 1}));
        },
        counts);
    tabs->setObjectName(u"documentScopes"_s);
    const QStringList scopes{u"shared"_s, u"mine"_s, u"all"_s};
    for (int i = 0; i < tabs->items().size(); ++i)
        tabs->items()[i]->setObjectName(u"scope:"_s + scopes[i]);
    OgreticiHedefi::isaretle(tabs, u"belgeler.kapsam"_s);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(tabs, 1);
    auto *search = new KitIconButton(m_searchOpen ? kListSearchOff : AppIcons::search, 22, u"Ara"_s, [this] { toggleSearch(); });
    search->setObjectName(u"documentSearchToggle"_s);
    OgreticiHedefi::isaretle(search, u"belgeler.ara"_s);
    row->addWidget(search);
    auto *filterButton = new DocumentFilterButton(filter.activeFilterCount(), [this] { openFilterSheet(); });
    filterButton->setObjectName(u"documentFilterButton"_s);
    filterButton->setProperty("count", filter.activeFilterCount());
    OgreticiHedefi::isaretle(filterButton, u"belgeler.filtre"_s);
    row->addWidget(filterButton);
    m_toolbarSlot->addLayout(row);

    // The field stays while open; only its slot follows the toggle.
    if (m_searchOpen && !m_search) {
        m_search = new AppSearchField(u"Dosya adı, açıklama, dosya no, müvekkil…"_s, {},
                                      [this](const QString &t) { submitSearch(t); }, true);
        m_search->setObjectName(u"documentSearch"_s);
        m_search->setText(m_searchText);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { m_searchText = t; });
        // As the case and client lists do: the list follows the typing once it pauses.
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString &) {
            m_debouncer.run([this] {
                if (m_container.read(documentFilterProvider).search.value_or(QString()) != m_searchText)
                    submitSearch(m_searchText);
            });
        });
        m_searchSlot->setContentsMargins(m_searchSlot->contentsMargins().left(), 0, m_searchSlot->contentsMargins().right(), 8);
        m_searchSlot->addWidget(m_search);
        m_search->setFocus();
    } else if (!m_searchOpen && m_search) {
        clearLayout(m_searchSlot);
        m_searchSlot->setContentsMargins(m_searchSlot->contentsMargins().left(), 0, m_searchSlot->contentsMargins().right(), 0);
        m_search = nullptr;
    }
}

void DocumentListScreen::renderChips()
{
    if (!m_chipsSlot)
        return;
    clearLayout(m_chipsSlot);
    const DocumentFilter f = m_container.read(documentFilterProvider);
    const bool hasSearch = f.search && !f.search->isEmpty();
    if (!f.kind && !f.source && !hasSearch) {
        m_chipsSlot->setContentsMargins(m_chipsSlot->contentsMargins().left(), 0, m_chipsSlot->contentsMargins().right(), 0);
        return; // no room taken
    }
    auto *strip = new QWidget;
    strip->setObjectName(u"documentActiveFilters"_s);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto chip = [this, row](const QString &text, const QString &name, DocumentFilter::Changes change) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setProperty("kind", u"chip"_s);
        b->setCheckable(true);
        b->setChecked(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(u"Kaldır"_s);
        setThemedIcon(b, [] { return documentButtonIcon(kListClose, AppColors::onPrimary.resolved(), 14, false); });
        b->setIconSize(iconSizeWithGap(14));
        b->setLayoutDirection(Qt::RightToLeft); // the cross after the text
        b->setMaximumWidth(320);
        connect(b, &QPushButton::clicked, this, [this, change] {
            DocumentFilter::Changes c = change;
            c.page = 1;
            updateFilter(m_container.read(documentFilterProvider).copyWith(c));
        });
        row->addWidget(b);
    };
    if (f.kind)
        chip(label(*f.kind), u"chip:kind"_s, {.clearKind = true});
    if (f.source)
        chip(label(*f.source), u"chip:source"_s, {.clearSource = true});
    if (hasSearch) {
        QString shown = *f.search;
        shown.replace(u'\n', u' ');
        // "&" doubled: a button would read it as a shortcut mark.
        chip(u"\""_s + kit::elided(shown, font(), 260).replace(u'&', u"&&"_s) + u"\""_s, u"chip:search"_s,
             {.search = QString()});
    }
    row->addStretch(1);
    m_chipsSlot->setContentsMargins(m_chipsSlot->contentsMargins().left(), 0, m_chipsSlot->contentsMargins().right(), 8);
    m_chipsSlot->addWidget(strip);
}

void DocumentListScreen::updateFilter(const DocumentFilter &filter) { m_container.set(documentFilterProvider, filter); }

void DocumentListScreen::toggleSearch()
{
    m_searchOpen = !m_searchOpen;
    if (!m_searchOpen) {
        m_debouncer.cancel();
        const DocumentFilter f = m_container.read(documentFilterProvider);
        if (f.search && !f.search->isEmpty()) {
            m_searchText.clear();
            updateFilter(f.copyWith({.search = QString(), .page = 1}));
        }
    }
    renderToolbar();
}

void DocumentListScreen::submitSearch(const QString &text)
{
    m_debouncer.cancel();
    m_searchText = text;
    updateFilter(m_container.read(documentFilterProvider).copyWith({.search = text, .page = 1}));
}

void DocumentListScreen::openFilterSheet()
{
    startDetached(filterSheetFlow(QPointer<DocumentListScreen>(this), m_container), u"Filtre açılamadı: "_s);
}

void DocumentListScreen::onScroll(int value)
{
    if (!m_scroll)
        return;
    if (value < m_scroll->verticalScrollBar()->maximum() - kListNextPageReach)
        return;
    const auto state = m_container.read(documentListProvider)->state();
    if (state.isData() && m_shown.size() < state.value().items.size())
        return; // the loaded page is still being laid out
    auto controller = m_container.read(documentListProvider);
    startDetached(controller->loadMore(), u"Sonraki sayfa alınamadı: "_s);
}

void DocumentListScreen::placeFab()
{
    if (!m_fab)
        return;
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - 24, height() - m_fab->height() - 24);
    m_fab->raise();
}

void DocumentListScreen::ensureListArea()
{
    if (m_scroll)
        return;
    // One scroll area for the screen's life: a new list only changes its cards.
    auto *scroll = new KitScrollArea;
    scroll->setObjectName(u"documentScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    column->setObjectName(u"documentTiles"_s);
    auto *tiles = new QVBoxLayout(column);
    tiles->setContentsMargins(m_wide ? 28 : 16, 4, m_wide ? 28 : 16, 96); // room for the floating button
    tiles->setSpacing(8);
    scroll->setWidget(column);
    column->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &DocumentListScreen::onScroll);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DocumentListScreen::givePlaceBack);
    m_listSlot->addWidget(scroll, 1);
    m_scroll = scroll;
    m_tiles = tiles;
    updateTileMargins();
    m_stateBox = new QWidget;
    auto *box = new QVBoxLayout(m_stateBox);
    box->setContentsMargins(0, 0, 0, 0);
    m_listSlot->addWidget(m_stateBox, 1);
}

void DocumentListScreen::updateTileMargins()
{
    if (!m_tiles)
        return;
    // Cards no wider than 1040 on very wide windows, centred.
    const int side = m_wide ? 28 : 16;
    const int extra = std::max(0, (width() - 2 * side - 1040) / 2);
    m_tiles->setContentsMargins(side + extra, 4, side + extra, 96); // room for the floating button
}

void DocumentListScreen::showState(QWidget *w)
{
    m_placeToKeep = 0;
    setUpdatesEnabled(false);
    clearLayout(m_tiles);
    m_footer = nullptr;
    m_shown.clear();
    clearLayout(m_stateBox->layout());
    m_stateBox->layout()->addWidget(w);
    m_scroll->setVisible(false);
    m_stateBox->setVisible(true);
    setUpdatesEnabled(true);
}

QCoro::Task<> DocumentListScreen::refresh()
{
    ProviderContainer *c = &m_container;
    c->invalidate(documentInboxCountProvider);
    co_await c->read(documentListProvider)->refresh();
}

namespace {

// The height a card or the footer asks for at a width, as the list's layout gives it.
int naturalHeight(QWidget *w, int width)
{
    w->ensurePolished();
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

} // namespace

void DocumentListScreen::renderList()
{
    if (!m_listSlot)
        return;
    ensureListArea();
    auto controller = m_container.read(documentListProvider);
    const auto state = controller->state();
    const DocumentFilter filter = m_container.read(documentFilterProvider);
    const AuthState auth = m_container.read(authControllerProvider)->state();

    if (state.isError()) {
        auto *error = new ErrorView(state.errorMessage(), [this] {
            startDetached(m_container.read(documentListProvider)->refresh(), u"Belgeler yüklenemedi: "_s);
        });
        error->setObjectName(u"documentListError"_s);
        m_shownFilter.reset();
        showState(error);
        return;
    }
    if (!state.isData()) {
        // The same query loading again (a refresh after a change) keeps the rows on screen.
        if (m_shownFilter == filter && !m_shown.empty())
            return;
        auto *holder = new QWidget;
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        auto *skeletons = new SkeletonList(5, QMargins(m_wide ? 28 : 16, 8, m_wide ? 28 : 16, 8));
        skeletons->setObjectName(u"documentSkeletons"_s);
        l->addWidget(skeletons);
        l->addStretch(1);
        m_shownFilter.reset();
        showState(holder);
        return;
    }
    const ListState<DocumentItem> &list = state.value();
    const bool canWrite = auth.has(u"documents.write"_s);
    if (list.items.empty()) {
        auto *empty = canWrite ? new EmptyView(documentEmptyMessage(filter), kListFolderOpen, u"Belge ekle"_s,
                                               [this] { startAdd(); })
                               : new EmptyView(documentEmptyMessage(filter), kListFolderOpen);
        empty->setObjectName(u"documentListEmpty"_s);
        m_shownFilter = filter;
        showState(empty);
        return;
    }

    const bool samePrefix = !m_shown.empty() && m_shownFilter == filter && list.items.size() >= m_shown.size()
                            && std::equal(m_shown.begin(), m_shown.end(), list.items.begin());
    int keepScroll = -1;
    // Updates come back on as a repaint of the whole screen: a page appended below the cards in
    // view needs none.
    if (!samePrefix)
        setUpdatesEnabled(false);
    if (!samePrefix) {
        keepScroll = m_shownFilter == filter ? std::max(m_placeToKeep, m_scroll->verticalScrollBar()->value()) : 0;
        m_placeToKeep = 0;
        clearLayout(m_tiles);
        m_footer = nullptr;
        m_shown.clear();
        m_stateBox->setVisible(false);
        clearLayout(m_stateBox->layout());
        m_scroll->setVisible(true);
        m_scroll->verticalScrollBar()->setValue(0);
    }
    if (m_footer) {
        m_tiles->removeWidget(m_footer);
        m_footer->deleteLater();
        m_footer = nullptr;
    }
    // The cards that fit on screen are built now, the rest a few at a time after the next
    // frames, so that a page shows within a frame of its answer.
    const bool shownNow = isVisible();
    // Before the page has its place its viewport has no height yet: the window bounds it, or
    // the screen while the page is not yet in a shown window.
    const int viewport = m_scroll->viewport()->height() > 50 ? m_scroll->viewport()->height()
                         : window()->isVisible()            ? window()->height()
                         : screen()                         ? screen()->availableGeometry().height()
                                                            : 900;
    std::vector<QWidget *> added;
    size_t batch = m_shown.empty() ? size_t(std::max(4, viewport / 120 + 1)) : size_t(12);
    // A page made before it had its place may find it taller than it guessed: only what is
    // missing from view is added now, with it.
    if (m_filling)
        batch = size_t(std::max(0, (viewport + m_placeToKeep - shownBottom()) / 120 + 1));
    // Cards built again where the reader had scrolled (a reload after a change) go down to the
    // foot of the view there, so that the place is given back at once: a shorter list would cut
    // it, and the cards that follow later would not bring it back.
    const int reach = keepScroll > 0 && shownNow ? keepScroll + viewport : 0;
    const int cardWidth = m_scroll->viewport()->width() - m_tiles->contentsMargins().left() - m_tiles->contentsMargins().right();
    int reached = m_tiles->contentsMargins().top();
    size_t end = std::min(list.items.size(), m_shown.size() + batch);
    for (size_t i = m_shown.size(); i < list.items.size() && (i < end || reached < reach); ++i) {
        const DocumentItem &item = list.items[i];
        DocumentTile::Options o;
        o.showContext = true;
        const qint64 id = item.id;
        o.onTap = [this, id] { push(u"/documents/"_s + QString::number(id)); };
        o.onLongPress = [this, item] {
            startDetached(openFromArchive(this, &m_container, item), u"Belge açılamadı: "_s);
        };
        auto *tile = new DocumentTile(item, std::move(o));
        ++m_tilesBuilt;
        if (i == 0)
            OgreticiHedefi::isaretle(tile, u"belgeler.ilk"_s);
        m_tiles->addWidget(tile);
        added.push_back(tile);
        end = std::max(end, i + 1);
        if (reach > 0)
            reached += naturalHeight(tile, cardWidth) + m_tiles->spacing();
    }
    m_shown.assign(list.items.begin(), list.items.begin() + qsizetype(end));
    m_shownFilter = filter;
    if (end < list.items.size() && !m_continuing) {
        m_continuing = true;
        // After the next frame (one with the first cards) has been painted: the list's paint
        // queues the rest; a list that is not painted (its page not shown) goes on in a while.
        QTimer::singleShot(200, this, [this] { continueList(); });
    }

    auto *footer = new QWidget;
    footer->setObjectName(u"documentFooter"_s);
    auto *f = new QVBoxLayout(footer);
    f->setContentsMargins(0, 8, 0, 8);
    if (end < list.items.size()) {
        footer->setFixedHeight(24); // the rest of the page is on its way
    } else if (list.loadingMore) {
        auto *spinner = new KitSpinner(22, 2.5);
        spinner->setObjectName(u"documentLoadingMore"_s);
        f->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (list.hasNextPage) {
        footer->setFixedHeight(24);
    } else {
        auto *total = new KitText(u"Toplam "_s + QString::number(list.totalCount) + u" belge"_s,
                                  AppText::small.withColor(AppColors::muted));
        total->setObjectName(u"documentTotal"_s);
        total->setSingleLine(true);
        f->addWidget(total, 0, Qt::AlignHCenter);
    }
    m_footer = footer;
    m_tiles->addWidget(footer);
    added.push_back(footer);
    // Now, not on the next turn, so the cards are in this frame. A page not yet on screen shows
    // its cards with itself: showing them now would style them twice, here and again when the
    // page is put in its place.
    if (shownNow) {
        // The scroll area shown again takes its place first: the cards are measured in it.
        if (!samePrefix)
            layout()->activate();
        showAdded(added);
    }
    if (!samePrefix)
        setUpdatesEnabled(true);
    // The list has its new height now: the place is given back before anything is painted.
    if (keepScroll > 0 && shownNow)
        m_scroll->verticalScrollBar()->setValue(keepScroll);
    else if (keepScroll > 0)
        m_placeToKeep = keepScroll;
}

void DocumentListScreen::givePlaceBack()
{
    if (m_placeToKeep <= 0 || !m_scroll->isVisible())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(std::min(m_placeToKeep, bar->maximum()));
    // Until the list is as tall as the place, or whole: a list now shorter ends at its foot.
    if (bar->maximum() >= m_placeToKeep || (!m_continuing && m_footer && m_footer->isVisible()))
        m_placeToKeep = 0;
}

int DocumentListScreen::shownBottom() const
{
    // Measured, not read from their places: a list shorter than its viewport stretches its cards.
    int bottom = m_tiles->contentsMargins().top();
    for (int i = 0; i < m_tiles->count(); ++i)
        if (QWidget *w = m_tiles->itemAt(i)->widget(); w && w != m_footer && !w->isHidden())
            bottom += naturalHeight(w, w->width()) + m_tiles->spacing();
    return bottom;
}

void DocumentListScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_continuing && m_scroll && m_scroll->isVisible()
        && shownBottom() < m_scroll->viewport()->height() + m_placeToKeep) {
        m_filling = true;
        renderList();
        m_filling = false;
    }
    if (m_scroll)
        givePlaceBack(); // else on the change of range the layout brings
}

void DocumentListScreen::continueList()
{
    if (!m_continuing)
        return;
    m_continuing = false;
    renderList();
}

bool DocumentListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A moment after the paint, so that the frame is out and what waits behind it is done first.
    if (event->type() == QEvent::Paint && m_continuing && !m_continueAsked && m_scroll && watched == m_scroll->widget()) {
        m_continueAsked = true;
        QTimer::singleShot(10, this, [this] {
            m_continueAsked = false;
            continueList();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentListScreen::showAdded(const std::vector<QWidget *> &added)
{
    // Left to Qt, a card shown in a visible list is laid out at its default size, lays out every
    // card before it again (Qt activates the layouts above a widget it shows), the list is laid
    // out at its old height, and once more when the scroll bar appears and narrows it. Here each
    // card is placed where it will stand and laid out once, at its width.
    QWidget *column = m_scroll->widget();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const QMargins margins = m_tiles->contentsMargins();
    const int spacing = m_tiles->spacing();
    // Below the cards already shown.
    const int top = shownBottom();
    const int viewportHeight = m_scroll->viewport()->height();
    int width = m_scroll->viewport()->width() - margins.left() - margins.right();
    bool barComes = false;
    if (!bar->isVisible() && m_scroll->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        // Measured with the scroll bar: a list that needs it gets it before it is laid out.
        const int narrow = width - bar->sizeHint().width();
        int bottom = top;
        for (QWidget *w : added)
            bottom += naturalHeight(w, narrow) + spacing;
        if (bottom - spacing + margins.bottom() > viewportHeight) {
            barComes = true;
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            width = m_scroll->viewport()->width() - margins.left() - margins.right();
        }
    }
    m_tiles->setEnabled(false);
    int y = top;
    for (QWidget *w : added) {
        const int h = naturalHeight(w, width);
        w->setGeometry(margins.left(), y, width, h);
        y += h + spacing;
    }
    for (QWidget *w : added)
        w->setVisible(true);
    m_tiles->setEnabled(true);
    // The list takes the height the cards need before it lays them out: at its old height the
    // layout would squeeze them first.
    column->resize(m_scroll->viewport()->width(), std::max(viewportHeight, y - spacing + margins.bottom()));
    m_tiles->activate();
    if (barComes)
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DocumentListScreen::startAdd() { startDetached(addFromArchive(this, &m_container), u"Belge eklenemedi: "_s); }

void DocumentListScreen::renderFab()
{
    const bool canWrite = m_container.read(authControllerProvider)->state().has(u"documents.write"_s);
    if (!canWrite) {
        delete m_fab.data();
        return;
    }
    if (m_fab)
        return;
    auto *fab = new QPushButton(u"Belge ekle"_s, this);
    fab->setObjectName(u"documentAddFab"_s);
    fab->setCursor(Qt::PointingHandCursor);
    setThemedIcon(fab, [] { return documentButtonIcon(kListAttach, AppColors::onPrimary.resolved(), 18); });
    fab->setIconSize(iconSizeWithGap(18));
    fab->setStyleSheet(u"QPushButton { min-height: 48px; padding: 0 22px; border-radius: 16px; }"_s);
    connect(fab, &QPushButton::clicked, this, [this] { startAdd(); });
    OgreticiHedefi::isaretle(fab, u"belgeler.ekle"_s);
    m_fab = fab;
    fab->show();
    placeFab();
}

} // namespace kovnel

/*
 * Shows past AI conversations as rows under day headings and lets the user open or remove them.
 * The list keeps the latest value of the conversations provider and, on a new value, query or
 * selection, throws its widgets away and builds them again: filter first, then group by day, then
 * one row per conversation. Opening goes to the caller's callback. Removing runs a coroutine that
 * asks, deletes through the repository and invalidates the provider, so the change comes back to
 * the list through its watch.
 */
#include "app/features/home/ai_history_list.h"

#include "app/core/json.h"

#include "app/core/app_icon.h"
#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/ai_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_menu.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

// Keeps the input order. The case filter and the text filter must both pass; within the text
// filter a hit in the title, the kind's label or the case number is enough.
std::vector<AiConversationItem> filterAiHistory(const std::vector<AiConversationItem> &items, const QString &query,
                                                std::optional<qint64> caseId)
{
    // A query of spaces becomes empty here and filters nothing, which agrees with how
    // aiHistoryEmptyText() picks its text.
    const QString needle = Fmt::lowerTr(query.trimmed());
    std::vector<AiConversationItem> out;
    for (const auto &item : items) {
        // With a case given, a conversation that belongs to no case is dropped too.
        if (caseId && item.caseId != caseId)
            continue;
        if (!needle.isEmpty() && !Fmt::lowerTr(item.title).contains(needle)
            && !Fmt::lowerTr(label(item.kind)).contains(needle)
            && !(item.caseFileNumber && item.caseFileNumber->toLower().contains(needle)))
            continue;
        out.push_back(item);
    }
    return out;
}

// Takes the vector by value because it sorts it and moves the items out into their groups.
std::vector<AiHistoryDay> groupAiConversations(std::vector<AiConversationItem> items, const Clock &clock)
{
    // Sorting before grouping is what keeps each group newest first, since items are appended in
    // this order. Conversations with equal times keep the order they came in.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return a.updatedAt > b.updatedAt; // instants: the zone plays no part
    });
    // Calendar days of the local zone; a day later than today (a clock set wrong somewhere)
    // counts as this week.
    const QDate today = inLocalZone(clock.now()).date();
    const QString labels[] = {u"Bugün"_s, u"Dün"_s, u"Bu hafta"_s, u"Daha eski"_s};
    std::vector<AiConversationItem> groups[4];
    for (auto &item : items) {
        const QDate day = inLocalZone(item.updatedAt).date();
        // The tests run in order, so yesterday never reaches the week test. With today the 15th:
        // the 15th is group 0, the 14th is 1, the 9th to the 13th are 2, and the 8th or earlier is
        // 3. The 16th also gives 2, being later than the 8th.
        const int group = day == today ? 0 : day == today.addDays(-1) ? 1 : day > today.addDays(-7) ? 2 : 3;
        groups[group].push_back(std::move(item));
    }
    std::vector<AiHistoryDay> out;
    // Group numbers index both arrays, so labels and groups must stay in the same order.
    for (int g = 0; g < 4; ++g)
        if (!groups[g].empty())
            out.push_back({Fmt::upperTr(labels[g]), std::move(groups[g])});
    return out;
}

QString aiHistoryEmptyText(const QString &query, std::optional<qint64> caseId)
{
    // The search text wins over the case text: with both a query and a case given, the message
    // speaks of the search.
    if (!query.trimmed().isEmpty())
        return u"Bu aramaya uyan çalışma yok."_s;
    return caseId ? u"Bu dosyada henüz AI çalışması yok."_s : u"Henüz AI çalışması yok."_s;
}

// ---- AiHistoryRow --------------------------------------------------------------------------

namespace {

constexpr AppIcon kHistoryChatBubble{0xe0cb, "chat_bubble_outline"};
constexpr AppIcon kHistoryTravelExplore{0xe2db, "travel_explore"};
constexpr AppIcon kHistoryEditNote{0xe745, "edit_note"};
constexpr AppIcon kHistoryFactCheck{0xf0c5, "fact_check"};
constexpr AppIcon kHistoryDescription{0xe873, "description"};
constexpr AppIcon kHistoryRuleFolder{0xf1c9, "rule_folder"};
constexpr AppIcon kHistorySearch{0xe8b6, "search"};
constexpr AppIcon kHistorySummarize{0xf071, "summarize"};
constexpr AppIcon kHistoryFindInPage{0xe880, "find_in_page"};
constexpr AppIcon kHistoryMoreHoriz{0xe5d3, "more_horiz"};

// Title and icon of a selected row share one ink, chosen to lie on this fill; the constructor,
// titleColor() and iconColor() must agree on it.
constexpr AdaptiveColor kHistorySelectedFill{0xFFE6EBF8, 0xFF1D2748};
constexpr AdaptiveColor kHistorySelectedInk{0xFF23419A, 0xFFA9BDFF};

} // namespace

AppIcon aiConversationKindIcon(AiConversationKind kind)
{
    switch (kind) {
    case AiConversationKind::genel:
        return kHistoryChatBubble;
    case AiConversationKind::derinArastirma:
        return kHistoryTravelExplore;
    case AiConversationKind::dilekceHazirlama:
        return kHistoryEditNote;
    case AiConversationKind::dilekceAnalizi:
        return kHistoryFactCheck;
    case AiConversationKind::sozlesmeHazirlama:
        return kHistoryDescription;
    case AiConversationKind::sozlesmeAnalizi:
        return kHistoryRuleFolder;
    case AiConversationKind::arama:
        return kHistorySearch;
    case AiConversationKind::ozetleme:
        return kHistorySummarize;
    case AiConversationKind::belgeInceleme:
        return kHistoryFindInPage;
    }
    // The switch has no default, so the compiler can warn when a kind is added without an icon. A
    // value outside the listed cases ends here.
    return kHistoryChatBubble;
}

QString aiHistoryMeta(const AiConversationItem &item, const Clock &clock)
{
    // A plain chat without a case number gives two parts, the kind and the age; a missing or empty
    // number leaves no stray separator.
    QStringList parts{item.kind == AiConversationKind::genel ? u"Sohbet"_s : label(item.kind)};
    if (item.caseFileNumber && !item.caseFileNumber->isEmpty())
        parts << *item.caseFileNumber;
    parts << Fmt::ago(item.updatedAt, clock);
    return parts.join(u" · "_s);
}

// Shorthand that packs its arguments into Options and delegates, so the row is set up in one
// place.
AiHistoryRow::AiHistoryRow(const AiConversationItem &item, bool selected, std::function<void()> onTap,
                           std::function<void()> onDelete, QWidget *parent)
    : AiHistoryRow(item, Options{selected, std::move(onTap), std::move(onDelete)}, parent)
{
}

// The look is fixed here from the options: a change of selection reaches a row only when the list
// builds a new one. The item is copied, so the row does not depend on the caller's vector.
AiHistoryRow::AiHistoryRow(const AiConversationItem &item, Options options, QWidget *parent)
    : ShellRow(parent), m_item(item), m_options(std::move(options))
{
    setObjectName(u"ai.gecmis."_s + QString::number(item.id));
    setSelectable(true);
    setSelected(m_options.selected);
    setOnTap(m_options.onTap);
    const QString title = item.title.isEmpty() ? u"Adsız çalışma"_s : item.title;
    setAccessibleName(title);
    setToolTip(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // With removal on offer the menu button takes the right edge, so the margin there falls away.
    row->setContentsMargins(10, 7, m_options.onDelete ? 0 : 10, 7);
    row->setSpacing(10);
    auto *icon = new KitIcon(aiConversationKindIcon(item.kind), 17,
                             m_options.selected ? kHistorySelectedInk : AppColors::muted, this);
    icon->setObjectName(u"ai.gecmis.simge"_s);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleText = new KitText(title, AppText::title.withSize(13).withWeight(700), this);
    titleText->setObjectName(u"ai.gecmis.baslik"_s);
    titleText->setSingleLine(true);
    titleText->setColor(m_options.selected ? kHistorySelectedInk : AppColors::ink);
    // Ignored lets the layout make the text narrower than its natural width; a long title would
    // otherwise widen the whole row.
    titleText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleText);
    TextStyle metaStyle = AppText::caption.withSize(11);
    metaStyle.color = &AppColors::muted;
    m_meta = new KitText(aiHistoryMeta(item, Fmt::systemClock()), metaStyle, this);
    m_meta->setObjectName(u"ai.gecmis.ozet"_s);
    m_meta->setSingleLine(true);
    m_meta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_meta);
    row->addLayout(texts, 1);
    if (m_options.onDelete) {
        m_menuButton = new KitIconButton(kHistoryMoreHoriz, 18, u"Diğer"_s, [this] { openMenu(); }, this);
        m_menuButton->setObjectName(objectName() + u".diger"_s);
        m_menuButton->setFixedSize(28, 28);
        row->addWidget(m_menuButton, 0, Qt::AlignVCenter);
        // The request may remove this very row: the action runs once the signal has returned.
        connect(this, &AiHistoryRow::removeRequested, this,
                [onDelete = m_options.onDelete] { onDelete(); }, Qt::QueuedConnection);
    }
}

// Besides its return value, this is what the button's tap calls. A row without onDelete has no
// button to place the menu at, hence the early return.
QMenu *AiHistoryRow::openMenu()
{
    if (!m_options.onDelete)
        return nullptr;
    // The list makes its rows again whenever the conversations change (one started or renamed
    // elsewhere): the menu is the list's, and its entry removes the conversation it was opened for.
    QWidget *owner = parentWidget() ? parentWidget() : this;
    // Looks for the nearest AiHistoryList above the row. Outside such a list the owner stays the
    // direct parent, or the row itself when it has none.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<AiHistoryList *>(w)) {
            owner = w;
            break;
        }
    // Copied out of the row, so the menu entry still works after a rebuild has deleted the row it
    // was opened from.
    const std::function<void()> onDelete = m_options.onDelete;
    return popScreenMenu(owner, m_menuButton, u"ai.gecmis.menu"_s, [owner, onDelete](QMenu *menu) {
        QAction *remove = menu->addAction(u"Geçmişten kaldır"_s);
        remove->setObjectName(u"ai.gecmis.kaldir"_s);
        // Once the menu's signal has returned: removing rebuilds the list.
        connect(remove, &QAction::triggered, owner, [onDelete] { onDelete(); }, Qt::QueuedConnection);
    });
}

QString AiHistoryRow::metaText() const { return m_meta->text(); }

// Computes the line against the current time and touches the label only when the wording has
// changed.
void AiHistoryRow::refreshMeta()
{
    const QString text = aiHistoryMeta(m_item, Fmt::systemClock());
    if (text != m_meta->text())
        m_meta->setText(text);
}

QColor AiHistoryRow::titleColor() const
{
    return m_options.selected ? kHistorySelectedInk.resolved() : AppColors::ink.resolved();
}

QColor AiHistoryRow::iconColor() const
{
    return m_options.selected ? kHistorySelectedInk.resolved() : AppColors::muted.resolved();
}

// The selection fill goes down first, and the interaction paint uses the same rectangle and radius
// over it.
void AiHistoryRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (isSelected()) {
        p.setPen(Qt::NoPen);
        p.setBrush(kHistorySelectedFill.resolved());
        kit::drawRoundedRect(p, r, 9);
    }
    paintInteraction(p, r, 9, AppColors::ink);
}

void AiHistoryRow::contextMenuEvent(QContextMenuEvent *e)
{
    // A right click stands for the long press of touch screens.
    if (!m_options.onDelete) {
        // Ignoring the event lets Qt offer it to the parent widget instead.
        e->ignore();
        return;
    }
    e->accept();
    Q_EMIT removeRequested();
}

namespace {

// The chat of the AI tab while it shows the conversation `id` and holds a question the user has
// not sent (or a document they attached); nullptr otherwise. The tab shows the selection's
// conversation, so only that one can be shown with a draft.
QWidget *shownChatWithDraft(QWidget *context, ProviderContainer &container, qint64 id)
{
    // The selection is checked first, so the widget search runs only for the conversation the tab
    // is showing.
    const std::optional<AiLaunch> selection = container.read(aiSelectionProvider);
    if (!context || !selection || selection->conversationId != id)
        return nullptr;
    // Searches the whole window, since the history list and the tab need not be related.
    // isHidden() is false for a chat whose tab is merely out of sight, so a draft waiting there
    // counts as well.
    for (QWidget *tab : context->window()->findChildren<QWidget *>(u"aiTab"_s))
        for (QWidget *chat : tab->findChildren<QWidget *>(u"aiChatView"_s, Qt::FindDirectChildrenOnly))
            if (!chat->isHidden() && UnsavedChanges::pageHasChanges(chat))
                return chat;
    return nullptr;
}

} // namespace

// The parameters are taken by value because they must live across the waits, when the row that
// started this may be deleted. The container is fetched from the link again after each wait, and a
// null result ends the work.
QCoro::Task<> confirmDeleteAiConversation(QWidget *context, ContainerLink link, AiConversationItem item)
{
    QPointer<QWidget> guard(context);
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    // Removing the conversation the AI tab shows also drops what the user is writing there: the
    // one question says so, and the tab does not ask again when it gives the chat up.
    QPointer<QWidget> draft = shownChatWithDraft(context, *c, item.id);
    QString text = u"\""_s + item.title + u"\" geçmişten kaldırılacak."_s;
    if (draft)
        text += u" Sohbette yazıp göndermediğiniz soru da silinecek."_s;
    const bool yes = co_await confirm(context, u"Çalışmayı kaldır"_s, text, u"Kaldır"_s, u"Vazgeç"_s, true);
    c = link.get();
    if (!yes || !guard || !c)
        co_return;
    auto repository = c->read(aiRepositoryProvider);
    const qint64 id = item.id;
    // Held in a local, so the repository captured here stays alive until runGuarded() has
    // finished.
    std::function<QCoro::Task<>()> action = [repository, id] { return repository->delete_(id); };
    co_await runGuarded(context, action, u"Çalışma kaldırıldı."_s);
    // Whether or not it went: the list shows what the server holds now, and the AI tab must not
    // keep showing a conversation that may be gone.
    c = link.get();
    if (!c)
        co_return;
    // Watchers of the provider get the new list from here, the history list among them.
    c->invalidate(aiConversationsProvider);
    // Read afresh after the waits: if the user has opened another conversation meanwhile, that one
    // stays open.
    const std::optional<AiLaunch> selection = c->read(aiSelectionProvider);
    if (selection && selection->conversationId == id) {
        // Must come before the selection is cleared, because clearing it is what makes the tab
        // give the chat up.
        if (draft)
            for (UnsavedChanges *changes : draft->findChildren<UnsavedChanges *>())
                changes->release();
        c->set(aiSelectionProvider, std::optional<AiLaunch>());
    }
}

// ---- AiHistoryList -------------------------------------------------------------------------

AiHistoryList::AiHistoryList(ProviderContainer &container, Options options, QWidget *parent)
    : QWidget(parent), m_container(container), m_options(std::move(options))
{
    setObjectName(u"aiHistoryList"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Starts without a parent; both branches below give it an owner, either this widget or the
    // scroll area.
    m_content = new QWidget;
    m_content->setObjectName(u"aiHistoryContent"_s);
    if (m_options.shrinkWrap) {
        m_content->setParent(this);
        outer->addWidget(m_content);
        // Maximum makes the size hint the upper limit, so the list does not grow past its rows
        // inside the outer column.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    } else {
        m_scroll = new KitScrollArea(this);
        m_scroll->setObjectName(u"aiHistoryScroll"_s);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // the list lies on whatever surface holds it
        m_scroll->setStyleSheet(u"QScrollArea, QWidget#aiHistoryContent { background: transparent; }"_s);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(m_content);
        outer->addWidget(m_scroll);
    }
    // The value is kept so that a new query or selection can rebuild without asking the provider
    // again.
    container.watch(aiConversationsProvider, this, [this](const AsyncValue<std::vector<AiConversationItem>> &v) {
        m_value = v;
        rebuild();
    });
}

// Setting the same query again is free; a real change replaces all the row widgets, so pointers
// from rows() do not survive it.
void AiHistoryList::setQuery(const QString &query)
{
    if (query == m_options.query)
        return;
    m_options.query = query;
    rebuild();
}

void AiHistoryList::setSelectedId(std::optional<qint64> id)
{
    if (id == m_options.selectedId)
        return;
    m_options.selectedId = id;
    rebuild();
}

// Widgets replaced by rebuild() leave m_content at once, so a row waiting for deletion is not
// listed here.
QList<AiHistoryRow *> AiHistoryList::rows() const
{
    QList<AiHistoryRow *> out;
    for (auto *row : m_content->findChildren<AiHistoryRow *>())
        if (!row->isHidden())
            out << row;
    return out;
}

// Changes only the meta lines: the rows and their day groups stay as the last rebuild() made them.
void AiHistoryList::refreshTimes()
{
    for (AiHistoryRow *row : m_content->findChildren<AiHistoryRow *>(Qt::FindDirectChildrenOnly))
        row->refreshMeta();
}

QStringList AiHistoryList::headings() const
{
    QStringList out;
    for (auto *text : m_content->findChildren<KitText *>())
        if (!text->isHidden() && text->objectName() == u"ai.gecmis.gun")
            out << text->text();
    return out;
}

// A scrolling list asks for at least 120 in height: content of 80 gives 120, content of 300 gives
// 300. A shrink-wrapped one asks for exactly its content.
QSize AiHistoryList::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    return {240, m_options.shrinkWrap ? content.height() : std::max(content.height(), 120)};
}

void AiHistoryList::rebuild()
{
    // A tap on a row can lead here while the row is still handling it: let rows go later.
    const QObjectList children = m_content->children();
    // A copy of the child list, because setParent() below changes the original during the loop.
    // The layout is a child too, but not a widget, so the cast skips it.
    for (QObject *child : children)
        if (auto *old = qobject_cast<QWidget *>(child)) {
            // Comes before hide(), since Qt hands the focus of a widget being hidden to the next
            // one in the focus chain.
            dropFocusWithin(old);
            old->hide();
            // Detached at once, so that lookups through m_content find just the new widgets while
            // the old ones wait for deletion.
            old->setParent(nullptr);
            old->deleteLater();
        }
    // A widget holds one layout at a time, so the old one must go before the new one is installed.
    delete m_content->layout();
    m_emptyText.clear();

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(m_options.padding);
    column->setSpacing(2);

    // Data comes first: an error is shown only when there is no value to list, and the spinner
    // when there is neither. Both end the rebuild early, so they repeat the closing steps.
    if (!m_value.hasData()) {
        if (m_value.isError()) {
            // Trying again only invalidates the provider; the outcome arrives through the watch,
            // which rebuilds.
            auto *error = new ErrorView(m_value.errorMessage(), [this] { m_container.invalidate(aiConversationsProvider); },
                                        m_content);
            error->setObjectName(u"ai.gecmis.hata"_s);
            column->addWidget(error);
        } else {
            auto *spinner = new KitSpinner(22, 2.5, m_content);
            spinner->setObjectName(u"ai.gecmis.yukleniyor"_s);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
        }
        if (!m_options.shrinkWrap)
            column->addStretch();
        showRowsNow();
        updateGeometry();
        return;
    }

    // Filtering before grouping means a day without a match gets no heading.
    const auto days =
        groupAiConversations(filterAiHistory(m_value.value(), m_options.query, m_options.caseId), Fmt::systemClock());
    if (days.empty()) {
        m_emptyText = aiHistoryEmptyText(m_options.query, m_options.caseId);
        auto *emptyRow = new QWidget(m_content);
        auto *emptyLayout = new QHBoxLayout(emptyRow);
        emptyLayout->setContentsMargins(10, 12, 10, 12);
        auto *empty = new KitText(m_emptyText, AppText::small, emptyRow);
        empty->setObjectName(u"ai.gecmis.bos"_s);
        emptyLayout->addWidget(empty, 1);
        column->addWidget(emptyRow);
    }
    for (const auto &day : days) {
        TextStyle style = AppText::overline;
        style.size = 10;
        style.letterSpacing = 0.9;
        // The heading lines up with the rows' icons.
        auto *headingRow = new QWidget(m_content);
        auto *headingLayout = new QHBoxLayout(headingRow);
        headingLayout->setContentsMargins(10, 12, 10, 4);
        auto *heading = new KitText(day.heading, style, headingRow);
        heading->setObjectName(u"ai.gecmis.gun"_s);
        heading->setSingleLine(true);
        headingLayout->addWidget(heading, 1);
        column->addWidget(headingRow);
        for (const auto &item : day.items) {
            // The callbacks copy the item, because days is gone once this method returns while the
            // row lives on.
            auto *row = new AiHistoryRow(
                item, m_options.selectedId == item.id,
                [this, item] {
                    if (m_options.onOpen)
                        m_options.onOpen(item);
                },
                [this, item] {
                    // The list, not the row, is the dialog's context: a rebuild while the question
                    // is open would destroy the row and end the removal.
                    startDetached(confirmDeleteAiConversation(this, m_container, item), u"Çalışma kaldırılamadı: "_s);
                },
                m_content);
            column->addWidget(row);
        }
    }
    // The scroll area stretches the content to its own height; the stretch takes up the rest, so a
    // few rows stay at the top.
    if (!m_options.shrinkWrap)
        column->addStretch();
    showRowsNow();
    updateGeometry();
}

void AiHistoryList::showRowsNow()
{
    // Shown now rather than on Qt's later turn: until then the list measures without its rows,
    // and the scroll area around it would take that for a shrink and clamp its place.
    if (!m_content->isVisible())
        return;
    // Direct children are enough, as showing a widget shows its children with it. A widget hidden
    // on purpose carries the explicit attribute and is left alone.
    for (QWidget *w : m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
}

} // namespace kovnel

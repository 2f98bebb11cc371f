#include "app/features/home/sidebar.h"

#include <QApplication>

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/form_manners.h"
#include "app/data/ai_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/home/ai_history_list.h"
#include "app/features/home/shell_icons.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/illustrations.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AdaptiveColor sidebarFill{0xFFFFFFFF, 0xFF1B1E28};
constexpr AdaptiveColor sidebarEdge{0xFFE3E5EA, 0x00000000};
constexpr AdaptiveColor rowSelectedIcon{0xFF2F52C2, 0xFF8FA9FF};
constexpr AdaptiveColor rowIcon{0xFF7A8090, 0xFF7A8093};
constexpr AdaptiveColor rowLabel{0xFF4B5160, 0xFF9AA0B2};
constexpr AdaptiveColor badgeFill{0xFFC23A5E, 0xFFFF6B8A};
constexpr AdaptiveColor barFill{0xFF14161C, 0xFF1B1E28};
constexpr AdaptiveColor barItemSelected{0xFF2F52C2, 0xFF3558D6};
constexpr AdaptiveColor barItemIcon{0xFFB9BDCB, 0xFF9AA0B2};

void paintBadge(QPainter &p, const QString &text, qreal right, qreal centreY)
{
    QFont f = kit::styleFont(AppText::tag, 10, 800);
    const QFontMetricsF fm(f);
    const qreal w = fm.horizontalAdvance(text) + 14;
    const qreal h = fm.height() + 2;
    const QRectF pill(right - w, centreY - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeFill.resolved());
    kit::drawRoundedRect(p, pill, 6);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, text);
}

class GroupLabel : public QWidget {
public:
    explicit GroupLabel(const QString &name, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"group:"_s + name);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(10, 18, 0, 7);
        TextStyle style = AppText::overline;
        style.size = 10;
        style.weight = 700;
        style.letterSpacing = 0.9;
        m_text = new KitText(Fmt::upperTr(name), style, this);
        m_text->setSingleLine(true);
        l->addWidget(m_text);
    }
    KitText *m_text;
};

// The user's initials, name and "Hesabım"; opens the account page.
class AccountRow : public ShellRow {
public:
    AccountRow(const AppUser &user, bool selected, std::function<void()> onTap, QWidget *parent = nullptr)
        : ShellRow(parent)
    {
        setObjectName(u"menu.hesap"_s);
        OgreticiHedefi::isaretle(this, objectName());
        setSelected(selected);
        setOnTap(std::move(onTap));
        setAccessibleName(user.fullName);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 10, 8);
        row->setSpacing(10);
        row->addWidget(new InitialsBox(user.summary().initials(), 32, AppColors::onPrimary, AppColors::primary, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *name = new KitText(user.fullName, AppText::title.withSize(13), this);
        name->setObjectName(u"accountName"_s);
        texts->addWidget(name);
        texts->addWidget(new KitText(u"Hesabım"_s, AppText::caption, this));
        row->addLayout(texts, 1);
        row->addWidget(new KitIcon(ShellIcons::settings, 18, selected ? AppColors::accent : AppColors::faint, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintRowBackground(p);
    }
};

} // namespace

// ---- Tab order ----------------------------------------------------------------------------

namespace {
bool tabStop(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }
} // namespace

void tabBefore(QWidget *widget, QWidget *next)
{
    QList<QWidget *> stops;
    QWidget *nextFirst = nullptr;
    for (QWidget *w = next->nextInFocusChain(); w != next; w = w->nextInFocusChain()) {
        if (!tabStop(w))
            continue;
        if (widget->isAncestorOf(w))
            stops << w;
        else if (!nextFirst && next->isAncestorOf(w))
            nextFirst = w;
    }
    if (stops.isEmpty() || !nextFirst)
        return;
    // The last stop before next's first that is not the widget's: the widget's go after it.
    QWidget *before = nextFirst->previousInFocusChain();
    while (before != nextFirst && (!tabStop(before) || widget->isAncestorOf(before)))
        before = before->previousInFocusChain();
    if (before == nextFirst)
        return;
    for (QWidget *stop : std::as_const(stops)) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

// ---- SidebarRow ----------------------------------------------------------------------------

SidebarRow::SidebarRow(const AppIcon &icon, const QString &label, bool selected, std::optional<QString> badge,
                       std::function<void()> onTap, QWidget *parent)
    : ShellRow(parent), m_icon(icon), m_label(label), m_badge(std::move(badge))
{
    setSelectable(true);
    setSelected(selected);
    setOnTap(std::move(onTap));
    setAccessibleName(label);
    setToolTip(label);
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setBadge(std::optional<QString> badge)
{
    if (badge == m_badge)
        return;
    m_badge = std::move(badge);
    update();
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRowBackground(p);
    const QRectF r(rect());
    kit::paintIcon(p, m_icon, QRectF(10, (r.height() - 18) / 2, 18, 18), 18,
                   (isSelected() ? rowSelectedIcon : rowIcon).resolved());
    qreal right = r.width() - 8;
    if (m_badge) {
        paintBadge(p, *m_badge, right, r.height() / 2);
        right -= QFontMetricsF(kit::styleFont(AppText::tag, 10, 800)).horizontalAdvance(*m_badge) + 14 + 8;
    }
    const QFont f = kit::styleFont(AppText::tabSelected, 13, isSelected() ? 700 : 600);
    p.setFont(f);
    p.setPen((isSelected() ? AppColors::ink : rowLabel).resolved());
    const QRectF textBox(39, 0, right - 39, r.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, kit::elided(m_label, f, textBox.width()));
}

// ---- Sidebar -------------------------------------------------------------------------------

Sidebar::Sidebar(ProviderContainer &container, std::vector<HomeDestination> destinations, QString selected,
                 std::function<void(const QString &)> onSelect, QWidget *parent)
    : QWidget(parent),
      m_container(container),
      m_destinations(std::move(destinations)),
      m_selected(std::move(selected)),
      m_onSelect(std::move(onSelect))
{
    setObjectName(u"sidebar"_s);
    setFixedWidth(272);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 6);
    header->setSpacing(10);
    header->addWidget(new BrandMark(30, std::nullopt, this));
    auto *name = new KitText(u"Kovnel"_s, AppText::heading.withSize(19).withWeight(800), this);
    name->setSingleLine(true);
    header->addWidget(name);
    header->addStretch();
    column->addLayout(header);

    // Below 720 px the groups and the history scroll together; header and footer stay.
    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"sidebarScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sidebar paints its own fill; the scroll area and its page must not cover it.
    m_scroll->setStyleSheet(
        u"QScrollArea, QWidget#sidebarViewport, QWidget#sidebarGroups, QWidget#sidebarScrolled { background: transparent; }"_s);
    m_scroll->viewport()->setObjectName(u"sidebarViewport"_s);
    m_scrolled = new QWidget;
    m_scrolled->setObjectName(u"sidebarScrolled"_s);
    auto *scrolled = new QVBoxLayout(m_scrolled);
    scrolled->setContentsMargins(0, 0, 0, 0);
    scrolled->setSpacing(0);
    m_scroll->setWidget(m_scrolled);
    m_groups = new QWidget(this);
    m_groups->setObjectName(u"sidebarGroups"_s);
    // The history is made by the first arrange(), once it is known whether it scrolls by itself:
    // its list differs in each arrangement, and one made for the other would be made twice.
    column->addWidget(m_scroll, 1);
    m_column = column;

    column->addWidget(new KitDivider(Qt::Horizontal, this));
    m_footer = new QWidget(this);
    column->addWidget(m_footer);

    container.watch(aiSelectionProvider, this, [this](const std::optional<AiLaunch> &launch) {
        m_aiSelection = launch;
        updateHistorySelection();
    });
    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        m_auth = s;
        // Only users who may see the court events ask the server for their unseen count.
        if (!m_watchingCourt && s.has(u"courtSync.read"_s)) {
            m_watchingCourt = true;
            m_container.watch(courtUnseenCountProvider, this, [this](const AsyncValue<qint64> &v) {
                const qint64 unseen = v.hasData() ? v.value() : 0;
                if (unseen != m_unseen) {
                    m_unseen = unseen;
                    updateBadges();
                }
            });
        }
        // at once the first time: the groups and the history are placed for the rows' height
        rebuild();
    });
    container.watch(unreadNotificationCountProvider, this, [this](const AsyncValue<qint64> &v) {
        // A count from before a reload still counts; an error alone shows none.
        const qint64 unread = v.hasData() ? v.value() : 0;
        if (unread != m_unread) {
            m_unread = unread;
            updateBadges();
        }
    });
}

void Sidebar::setDestinations(std::vector<HomeDestination> destinations)
{
    m_destinations = std::move(destinations);
    rebuild();
}

void Sidebar::setSelected(const QString &key)
{
    if (key == m_selected)
        return;
    m_selected = key;
    rebuild();
    updateHistorySelection();
}

void Sidebar::updateHistorySelection()
{
    // The open conversation is highlighted only while the AI tab shows it.
    std::optional<qint64> id;
    if (m_selected == u"AI" && m_aiSelection)
        id = m_aiSelection->conversationId;
    if (m_history)
        m_history->setSelectedConversationId(id);
}

void Sidebar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    arrange();
}

void Sidebar::arrange()
{
    // From 720 px the history takes the height the groups leave and scrolls by itself; but when
    // that is too little to show a few conversations (a short window, many destinations), the
    // groups and the history scroll together as below 720, and the history keeps its rows.
    constexpr int historyRoom = 250;
    const QMargins m = m_column->contentsMargins();
    const int header = m_column->itemAt(0) ? m_column->itemAt(0)->sizeHint().height() : 0;
    // Before its first layout the sidebar is judged by the window it will stand the height of:
    // its unplaced size would put the groups and the history in the scrolling column only to
    // move them back once it is laid out, and a move restyles everything inside.
    const int h = testAttribute(Qt::WA_Resized) || window() == this ? height() : window()->height();
    const int left = h - m.top() - m.bottom() - header - m_groups->sizeHint().height() - 1
                     - m_footer->sizeHint().height();
    const bool tall = h >= 720 && left >= historyRoom;
    if (m_tall == tall)
        return;
    m_tall = tall;
    auto *scrolled = static_cast<QVBoxLayout *>(m_scrolled->layout());
    while (QLayoutItem *item = scrolled->takeAt(0))
        delete item;
    m_column->removeWidget(m_groups);
    if (!m_history) {
        // made where it stands, with the list of that arrangement
        std::optional<qint64> selectedId;
        if (m_selected == u"AI" && m_aiSelection)
            selectedId = m_aiSelection->conversationId;
        m_history = new SidebarHistory(m_container, tall, selectedId, tall ? this : m_scrolled);
        // made after the rows, it still comes between the groups and the footer when tabbing
        tabBefore(m_history, m_footer);
    }
    m_column->removeWidget(m_history);
    if (tall) {
        // groups at their height, the history takes the rest and scrolls by itself
        m_scroll->hide();
        if (m_groups->parentWidget() != this)
            m_groups->setParent(this);
        if (m_history->parentWidget() != this)
            m_history->setParent(this);
        // keep the children in reading order: groups, history, footer
        m_history->stackUnder(m_footer);
        m_groups->stackUnder(m_history);
        m_column->insertWidget(1, m_groups, 0);
        m_column->insertWidget(2, m_history, 1);
        m_column->setStretchFactor(m_scroll, 0);
    } else {
        m_groups->setParent(m_scrolled);
        if (m_history->parentWidget() != m_scrolled)
            m_history->setParent(m_scrolled);
        scrolled->addWidget(m_groups);
        scrolled->addWidget(m_history);
        scrolled->addStretch();
        m_column->setStretchFactor(m_scroll, 1);
        m_scroll->show();
    }
    m_history->setExpanded(tall);
    m_groups->show();
    m_history->show();
}

QList<SidebarRow *> Sidebar::rows() const { return findChildren<SidebarRow *>(); }

std::optional<QString> Sidebar::uyapBadge() const
{
    const qint64 unseen = m_auth.has(u"courtSync.read"_s) ? m_unseen : 0;
    return unseen > 0 ? std::optional<QString>(QString::number(unseen)) : std::nullopt;
}

std::optional<QString> Sidebar::bellBadge() const
{
    return m_unread != 0 ? std::optional<QString>(QString::number(m_unread)) : std::nullopt;
}

void Sidebar::updateBadges()
{
    // A count only changes a badge: the rows stay, and with them hover and keyboard focus.
    if (auto *uyap = findChild<SidebarRow *>(u"nav.UYAP"_s))
        uyap->setBadge(uyapBadge());
    if (auto *bell = findChild<SidebarRow *>(u"menu.bildirimler"_s))
        bell->setBadge(bellBadge());
}

void Sidebar::rebuild()
{
    // A tap on a row can lead here while the row is still handling it: let rows go later.
    auto clear = [](QWidget *w) {
        // a copy: unparenting a child changes the list being walked
        const QObjectList children = w->children();
        for (QObject *child : children)
            if (auto *old = qobject_cast<QWidget *>(child)) {
                old->hide();
                old->setParent(nullptr);
                old->deleteLater();
            }
        delete w->layout();
    };
    // A tab chosen elsewhere or a change of rights may come while someone is moving through the
    // rows with the keyboard: the row that had the focus gets it back in its new form.
    QString focused;
    if (QWidget *f = QApplication::focusWidget(); f && (m_groups->isAncestorOf(f) || m_footer->isAncestorOf(f)))
        focused = f->objectName();
    clear(m_groups);
    clear(m_footer);

    auto *groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 4, 0, 4);
    groups->setSpacing(0);
    for (const QString &group : {QString(), u"Ofis"_s, u"Çalışma"_s}) {
        QList<QWidget *> items;
        for (const auto &d : m_destinations) {
            if (d.group != group)
                continue;
            const auto badge = d.key == u"UYAP" ? uyapBadge() : std::nullopt;
            auto *row = new SidebarRow(d.icon, d.title, d.key == m_selected, badge,
                                       [this, key = d.key] { m_onSelect(key); });
            row->setObjectName(u"nav."_s + d.key);
            OgreticiHedefi::isaretle(row, row->objectName());
            items << row;
        }
        const bool reports = group == u"Ofis" && m_auth.has(u"reports.read"_s);
        if (reports) {
            auto *row = new SidebarRow(ShellIcons::barChart, u"Raporlar"_s, m_selected == u"Raporlar", std::nullopt,
                                       [this] { openPageOnce(this, u"/raporlar"_s); });
            row->setObjectName(u"menu.raporlar"_s);
            items << row;
        }
        if (items.isEmpty())
            continue;
        auto *box = new QWidget(m_groups);
        if (!group.isEmpty()) {
            box->setObjectName(u"menu.grup."_s + group);
            OgreticiHedefi::isaretle(box, box->objectName());
        }
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        if (!group.isEmpty())
            l->addWidget(new GroupLabel(group, box));
        for (QWidget *w : items) {
            w->setParent(box);
            l->addWidget(w);
        }
        groups->addWidget(box);
        // Shown now rather than when the layout gets to it: arrange() below measures the rows.
        box->show();
    }

    auto *footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 8, 0, 0);
    footer->setSpacing(4);
    auto *bell = new SidebarRow(ShellIcons::notifications, u"Bildirimler"_s, m_selected == u"Bildirimler",
                                bellBadge(),
                                [this] { openPageOnce(this, u"/notifications"_s); }, m_footer);
    bell->setObjectName(u"menu.bildirimler"_s);
    OgreticiHedefi::isaretle(bell, bell->objectName());
    footer->addWidget(bell);
    bell->show();
    if (m_auth.status == AuthStatus::signedIn && m_auth.user) {
        auto *account = new AccountRow(*m_auth.user, m_selected == u"Hesap",
                                       [this] { openPageOnce(this, u"/hesap"_s); }, m_footer);
        footer->addWidget(account);
        account->show();
    }
    // The groups' height decides how much is left for the history; arranging may move the rows
    // into or out of the scrolling column, so the focus comes back only after it.
    arrange();
    if (!focused.isEmpty())
        if (QWidget *again = findChild<QWidget *>(focused))
            again->setFocus(Qt::OtherFocusReason);
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), sidebarFill.resolved());
    p.fillRect(QRect(width() - 1, 0, 1, height()), sidebarEdge.resolved());
}

// ---- SidebarHistory ------------------------------------------------------------------------

namespace {

// The chat of the home page's AI tab while another tab is in front of it and the chat holds a
// question the user has not sent (or a document they attached); nullptr otherwise.
QWidget *hiddenAiDraft(const QWidget *page)
{
    if (!page)
        return nullptr;
    for (QWidget *tab : page->findChildren<QWidget *>(u"aiTab"_s))
        if (!tab->isVisible())
            for (QWidget *chat : tab->findChildren<QWidget *>(u"aiChatView"_s, Qt::FindDirectChildrenOnly))
                if (!chat->isHidden() && UnsavedChanges::pageHasChanges(chat))
                    return chat;
    return nullptr;
}

QCoro::Task<> showAiAfterAsking(QPointer<QWidget> draft, std::function<void()> show)
{
    if (!co_await confirmReplace(draft) || !draft)
        co_return;
    // The user let the question go: the tab swaps the chat without asking again.
    for (UnsavedChanges *changes : draft->findChildren<UnsavedChanges *>())
        changes->release();
    show();
}

} // namespace

void showAiInHome(QWidget *context, ProviderContainer &container, std::optional<AiLaunch> launch,
                  std::function<void()> taken)
{
    ContainerLink link(container);
    const auto show = [link, launch = std::move(launch), taken = std::move(taken)] {
        if (ProviderContainer *c = link.get()) {
            c->set(aiSelectionProvider, launch);
            goToHomeTab(*c, u"AI"_s);
            if (taken)
                taken();
        }
    };
    Router *router = Router::of(context);
    // Only the home page open: it shows the tab already. Behind another tab, the tab's chat may
    // hold a question not sent: that is asked about over the tab the user is on, which stays in
    // front on "Vazgeç".
    if (!router || (!router->canPop() && QUrl(router->location()).path() == u"/")) {
        if (QWidget *draft = hiddenAiDraft(router ? router->currentPage() : nullptr)) {
            startDetached(showAiAfterAsking(draft, show), u"Sohbet açılamadı: "_s);
            return;
        }
        show();
        return;
    }
    // The conversation is chosen only once the pages above the home shell may go.
    router->go(u"/"_s, {}, show);
}

SidebarHistory::SidebarHistory(ProviderContainer &container, bool expanded, std::optional<qint64> selectedConversationId,
                               QWidget *parent)
    : QWidget(parent), m_container(container), m_expanded(expanded), m_selectedId(selectedConversationId)
{
    setObjectName(u"sidebarHistory"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 14, 0, 0);
    m_column->setSpacing(0);

    auto *top = new QWidget(this);
    top->setObjectName(u"menu.gecmis"_s);
    OgreticiHedefi::isaretle(top, top->objectName());
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 6);
    topColumn->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 0, 0, 0);
    TextStyle style = AppText::overline;
    style.size = 10;
    style.letterSpacing = 0.9;
    auto *label = new KitText(u"Geçmiş çalışmalarım"_s, style, top);
    label->setSingleLine(true);
    header->addWidget(label, 1);
    auto *add = new KitIconButton(ShellIcons::add, 18, u"Yeni AI çalışması"_s,
                                  [this] { showAiInHome(this, m_container, std::nullopt); }, top);
    add->setObjectName(u"ai.gecmis.yeni"_s);
    header->addWidget(add);
    topColumn->addLayout(header);
    auto *search = new AppSearchField(
        u"Çalışmalarımda ara"_s,
        [this](const QString &text) {
            m_query = text.trimmed();
            if (m_list)
                m_list->setQuery(m_query);
        },
        {}, true, top);
    search->setObjectName(u"ai.gecmis.ara"_s);
    topColumn->addWidget(search);
    m_column->addWidget(top);
    buildList();
}

void SidebarHistory::buildList()
{
    if (m_list) {
        m_column->removeWidget(m_list);
        m_list->hide();
        m_list->setParent(nullptr);
        m_list->deleteLater();
    }
    AiHistoryList::Options options;
    options.query = m_query;
    options.selectedId = m_selectedId;
    options.shrinkWrap = !m_expanded;
    options.onOpen = [this](const AiConversationItem &item) {
        AiLaunch launch;
        launch.conversationId = item.id;
        showAiInHome(this, m_container, launch);
    };
    m_list = new AiHistoryList(m_container, std::move(options), this);
    m_column->addWidget(m_list, m_expanded ? 1 : 0);
    setSizePolicy(QSizePolicy::Preferred, m_expanded ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

void SidebarHistory::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    buildList();
}

void SidebarHistory::setSelectedConversationId(std::optional<qint64> id)
{
    m_selectedId = id;
    if (m_list)
        m_list->setSelectedId(id);
}

// ---- BottomBar -----------------------------------------------------------------------------

namespace {

class BottomItem : public Tappable {
public:
    BottomItem(const HomeDestination &d, bool selected, std::function<void()> onTap, QWidget *parent)
        : Tappable(parent), m_destination(d)
    {
        setObjectName(u"nav."_s + d.key);
        OgreticiHedefi::isaretle(this, objectName());
        setSelectable(true);
        setSelected(selected);
        setOnTap(std::move(onTap));
        setToolTip(d.title);
        setAccessibleName(d.title);
        setFixedHeight(46);
    }
    QSize sizeHint() const override
    {
        qreal w = (isSelected() ? 32 : 26) + 21;
        if (isSelected())
            w += 8 + QFontMetricsF(labelFont()).horizontalAdvance(m_destination.title);
        return {qCeil(w), 46};
    }

protected:
    QFont labelFont() const { return kit::styleFont(AppText::tabSelected, 13, 800); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (isSelected()) {
            p.setPen(Qt::NoPen);
            p.setBrush(barItemSelected.resolved());
            kit::drawRoundedRect(p, r, r.height() / 2);
        }
        paintInteraction(p, r, r.height() / 2, Qt::white);
        const qreal side = isSelected() ? 16 : 13;
        kit::paintIcon(p, m_destination.icon, QRectF(side, (r.height() - 21) / 2, 21, 21), 21,
                       isSelected() ? QColor(Qt::white) : barItemIcon.resolved());
        if (isSelected()) {
            p.setFont(labelFont());
            p.setPen(Qt::white);
            p.drawText(QRectF(side + 29, 0, r.width() - side - 29, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       m_destination.title);
        }
    }

private:
    HomeDestination m_destination;
};

} // namespace

BottomBar::BottomBar(std::vector<HomeDestination> destinations, QString selected,
                     std::function<void(const QString &)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"bottomBar"_s);
    setFixedHeight(64 + 6 + 12);
    auto *row = new QHBoxLayout(this);
    // The bar's own margin, then the items inside it.
    row->setContentsMargins(14 + 9, 6 + 9, 14 + 9, 12 + 9);
    row->setSpacing(0);
    row->addStretch();
    for (const auto &d : destinations) {
        row->addWidget(new BottomItem(d, d.key == selected, [onSelect, key = d.key] { onSelect(key); }, this));
        row->addStretch();
    }
}

QList<Tappable *> BottomBar::items() const
{
    QList<Tappable *> out;
    for (auto *t : findChildren<Tappable *>())
        out << t;
    return out;
}

void BottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::canvas.resolved());
    const QRectF bar = QRectF(rect()).adjusted(14, 6, -14, -12);
    // A soft drop shadow 6 below, approximated by a few widening veils.
    for (int i = 0; i < 4; ++i) {
        QColor c = QColor::fromRgba(0x3314161C);
        c.setAlphaF(c.alphaF() / (i + 2));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const QRectF s = bar.translated(0, 3 + i).adjusted(-i, -i, i, i);
        kit::drawRoundedRect(p, s, s.height() / 2);
    }
    p.setBrush(barFill.resolved());
    p.setPen(QPen(QColor::fromRgba(0xFF2A2F3D), 1));
    kit::drawRoundedRect(p, bar.adjusted(0.5, 0.5, -0.5, -0.5), bar.height() / 2);
}

} // namespace kovnel

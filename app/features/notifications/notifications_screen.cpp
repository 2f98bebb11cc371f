/*
 * Shows the shared notification list as tappable cards and keeps them in step with
 * notificationsProvider. A change of the provider runs render(), which first lets refill() reuse
 * the cards recorded in m_shown and otherwise replaces m_content with a skeleton, an error, an
 * empty view or a fresh list. Taps and the "read all" button write through the repository and then
 * invalidate the notification providers, so the new state comes back through the same watch
 * instead of being patched into the cards. The coroutines may resume after the page is gone and
 * check for that before touching it.
 */
#include "app/features/notifications/notifications_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/data/home_providers.h"
#include "app/data/notification_repositories.h"
#include "app/data/notification_sync.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kBildirimAssigned{0xe85e, "assignment_ind"};
constexpr AppIcon kBildirimEditNote{0xe745, "edit_note"};
constexpr AppIcon kBildirimComment{0xe0cb, "chat_bubble_outline"};
constexpr AppIcon kBildirimAlarm{0xe855, "alarm"};
constexpr AppIcon kBildirimVerified{0xef76, "verified"};
constexpr AppIcon kBildirimTaskDone{0xf075, "task_alt"};
constexpr AppIcon kBildirimGavel{0xe90e, "gavel"};
constexpr AppIcon kBildirimAttach{0xe226, "attach_file"};
constexpr AppIcon kBildirimNoteAdd{0xe89c, "note_add"};
constexpr AppIcon kBildirimUnreadMail{0xf18a, "mark_email_unread"};
constexpr AppIcon kBildirimEventRepeat{0xeb7b, "event_repeat"};
constexpr AppIcon kBildirimSync{0xe627, "sync"};
constexpr AppIcon kBildirimSyncProblem{0xe629, "sync_problem"};
constexpr AppIcon kBildirimOfficeClosed{0xe0ef, "domain_disabled"};
constexpr AppIcon kBildirimFlag{0xe153, "flag"};
constexpr AppIcon kBildirimBell{0xe7f5, "notifications_none"};

// The primary container's tint laid on the card, opaque: a translucent fill lets the card's
// shadow grey it in the light theme and vanishes on the dark surface.
constexpr AdaptiveColor kBildirimUnreadBackground{0xFFEBF0FC, 0xFF1D2540};

// The tone is a pointer because NotificationIconSquare keeps a reference to the colour behind it;
// that colour has to outlive the widget, as the AppColors constants used here do.
struct NotificationTone {
    AppIcon icon;
    const AdaptiveColor *tone;
};

// The switch has no default, so a compiler can warn when a new type is not handled. A type that
// breaks out, as aiBildirimi does, gets the slate flag below.
NotificationTone bildirimTone(NotificationType t)
{
    switch (t) {
    case NotificationType::isAtandi:
        return {kBildirimAssigned, &AppColors::accent};
    case NotificationType::isGuncellendi:
        return {kBildirimEditNote, &AppColors::accent};
    case NotificationType::yorum:
        return {kBildirimComment, &AppColors::teal};
    case NotificationType::sureHatirlatma:
        return {kBildirimAlarm, &AppColors::alert};
    case NotificationType::onayBekliyor:
        return {kBildirimVerified, &AppColors::violet};
    case NotificationType::isTamamlandi:
        return {kBildirimTaskDone, &AppColors::success};
    case NotificationType::durusmaHatirlatma:
    case NotificationType::kararCikti:
        return {kBildirimGavel, &AppColors::danger};
    case NotificationType::belgePaylasildi:
        return {kBildirimAttach, &AppColors::teal};
    case NotificationType::belgeEklendi:
        return {kBildirimNoteAdd, &AppColors::teal};
    case NotificationType::tebligat:
        return {kBildirimUnreadMail, &AppColors::danger};
    case NotificationType::durusmaGuncellendi:
        return {kBildirimEventRepeat, &AppColors::violet};
    case NotificationType::dosyaHareketi:
        return {kBildirimSync, &AppColors::accent};
    case NotificationType::uyapGuncelGerekli:
        return {kBildirimSyncProblem, &AppColors::alert};
    case NotificationType::buroKapatildi:
        return {kBildirimOfficeClosed, &AppColors::slate};
    case NotificationType::aiBildirimi:
        break;
    }
    return {kBildirimFlag, &AppColors::slate};
}

// The type's icon on a square tinted with its own colour.
class NotificationIconSquare : public QWidget {
public:
    // The reference binds to the colour that the tone points at, not to the NotificationTone, so
    // buildCard() can pass a temporary.
    NotificationIconSquare(const NotificationTone &tone, QWidget *parent = nullptr) : QWidget(parent), m_tone(*tone.tone)
    {
        setFixedSize(36, 36);
        auto *box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new KitIcon(tone.icon, 19, *tone.tone), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // At 14 % opacity the card's own background shows through, so the square looks slightly
        // different on read and unread cards.
        p.setBrush(KitColor(m_tone).withAlphaF(0.14));
        kit::drawRoundedRect(p, rect(), 10);
    }

private:
    const AdaptiveColor &m_tone;
};

// A coroutine taking the repository by value: its frame then owns a share until markAllRead() has
// finished. A coroutine lambda would keep its captures in the lambda object instead, which may be
// gone on resumption.
QCoro::Task<> bildirimHepsiniOku(std::shared_ptr<NotificationRepository> repository)
{
    co_await repository->markAllRead();
}

} // namespace

NotificationsScreen::NotificationsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"notificationsScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Bildirimler yenilenemedi: "_s);
    auto *refreshButton = reload->createButton(u"bildirimler.yenile"_s);
    auto *readAll = new QPushButton(u"Tümünü okundu yap"_s);
    readAll->setProperty("kind", u"text"_s);
    readAll->setObjectName(u"bildirimler.tumunuOku"_s);
    connect(readAll, &QPushButton::clicked, this,
            [this] { startDetached(markAllRead(), u"Bildirimler okundu yapılamadı: "_s); });
    // The back action looks the router up at the time of the click and does nothing when there is
    // no router or no page to pop.
    auto *bar = new WideTopBar(u"Bildirimler"_s, std::nullopt, {},
                               [this] {
                                   if (Router *router = Router::of(this); router && router->canPop())
                                       router->pop();
                               },
                               {refreshButton, readAll});
    bar->titleText()->setObjectName(u"pageTitle"_s);
    root->addWidget(bar);

    auto *scroll = new KitScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);
    auto *list = new QWidget;
    scroll->setWidget(list);
    m_column = new QVBoxLayout(list);
    m_column->setContentsMargins(16, 16, 16, 32);
    m_column->setSpacing(0);
    // The watch comes last because render() adds to m_column. The callback ignores the value it is
    // handed, and render() reads the provider itself.
    container.watch(notificationsProvider, this, [this](const auto &) { render(); });
}

std::optional<QString> NotificationsScreen::route(const AppNotification &n)
{
    const QString record = NotificationSync::yolBul(n);
    // yolBul() answering "/notifications" counts as naming no record: pushing that path would only
    // stack this page on itself. A notification of type uyapGuncelGerekli with that answer leads
    // to "/uyap", while one with a record path leads to the record.
    if (record != u"/notifications")
        return record;
    if (n.type == NotificationType::uyapGuncelGerekli)
        return u"/uyap"_s;
    if (n.type == NotificationType::buroKapatildi)
        return u"/platform"_s;
    return std::nullopt;
}

// Tries to update the list in place, and otherwise rebuilds the page's content for the provider's
// current state.
void NotificationsScreen::render()
{
    const auto notes = m_container.read(notificationsProvider);
    // A reload that still holds the previous list passes this test, so the cards stay up while it
    // runs. An error fails it even when old data is held, and the error view then takes the list's
    // place.
    if (notes.hasData() && !notes.isError() && !notes.value().empty() && refill(notes.value()))
        return;
    // The records point at cards inside m_content, so they are cleared before it is discarded;
    // otherwise refill() could later reach deleted widgets.
    m_shown.clear();
    if (m_content) {
        // Focus is dropped before hiding, since Qt passes the focus of a widget being hidden on to
        // another one. The hidden content takes no room in m_column while it waits for deletion,
        // and deleteLater() lets a callback from inside it, such as the error view's retry, return
        // first.
        dropFocusWithin(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_column->addWidget(m_content, 1);
    // The skeleton is for a load with nothing to show yet.
    if (notes.isLoading() && !notes.hasData()) {
        col->addWidget(new SkeletonList(6));
        col->addStretch(1);
        return;
    }
    if (notes.isError()) {
        auto *e = new ErrorView(notes.errorMessage(), [this] { m_container.invalidate(notificationsProvider); });
        e->setObjectName(u"bildirimler.hata"_s);
        col->addWidget(e, 1);
        return;
    }
    const std::vector<AppNotification> &list = notes.value();
    if (list.empty()) {
        col->addSpacing(80);
        auto *empty = new EmptyView(u"Bildirim yok."_s, kBildirimBell);
        empty->setObjectName(u"bildirimler.bos"_s);
        col->addWidget(empty);
        col->addStretch(1);
        return;
    }
    // m_shown is filled in this branch and in refill(), so a non-empty m_shown means that a list
    // is on the page.
    m_shown.reserve(list.size());
    for (const AppNotification &n : list) {
        KitText *age = nullptr;
        QWidget *card = buildCard(n, &age);
        col->addWidget(card);
        m_shown.push_back({n, card, age});
    }
    col->addStretch(1);
}

// A list answered again keeps the cards whose notification is unchanged (only their age is
// brought up to date) and builds only the others: a read mark or a refresh costs a card or none.
bool NotificationsScreen::refill(const std::vector<AppNotification> &list)
{
    if (m_shown.empty() || !m_content)
        return false;
    // The cast holds because render() gives m_content a QVBoxLayout.
    auto *col = static_cast<QVBoxLayout *>(m_content->layout());
    std::vector<Shown> next;
    next.reserve(list.size());
    // Marks the old cards already reused, so two equal notifications in the answer cannot claim
    // the same card.
    std::vector<bool> kept(m_shown.size(), false);
    // With A, B, C on the page and D, A, changed B, C in the answer, A and C keep their cards, D
    // and the changed B get new ones, and the old B is left unmarked for removal below. The search
    // is linear for each notification, so the cost grows with the square of the list's length.
    for (const AppNotification &n : list) {
        const auto old = std::find_if(m_shown.begin(), m_shown.end(), [&](const Shown &s) {
            return !kept[size_t(&s - m_shown.data())] && s.note == n;
        });
        if (old != m_shown.end()) {
            kept[size_t(old - m_shown.begin())] = true;
            if (const QString age = Fmt::ago(n.createdAt); old->age->text() != age)
                old->age->setText(age);
            next.push_back(*old);
        } else {
            KitText *age = nullptr;
            QWidget *card = buildCard(n, &age);
            next.push_back({n, card, age});
        }
    }
    // The layout is touched only if a card was added, dropped or moved. Equal counts are not
    // enough: going from A, B to B, A reuses both cards, but position 0 already differs.
    bool sameCards = next.size() == m_shown.size();
    for (size_t i = 0; sameCards && i < next.size(); ++i)
        sameCards = next[i].card == m_shown[i].card;
    if (!sameCards) {
        for (size_t i = 0; i < m_shown.size(); ++i)
            if (!kept[i]) {
                dropFocusWithin(m_shown[i].card);
                m_shown[i].card->hide();
                m_shown[i].card->deleteLater();
            }
        // The layout's items only: the kept cards go back in the answer's order.
        while (QLayoutItem *item = col->takeAt(0))
            delete item;
        // addWidget() also gives newly built cards their parent.
        for (const Shown &s : next)
            col->addWidget(s.card);
        // takeAt() removed the old stretch along with the card items; without a new one the cards
        // would share the spare height of a short list.
        col->addStretch(1);
        // The new cards count from the next layout pass on (see showPlacedNow): one already asked
        // for would otherwise measure the list a card short and move a reader at its end.
        showPlacedNow(col);
    }
    // Replaced last, because the steps above still compare with the old records and discard cards
    // through them.
    m_shown = std::move(next);
    return true;
}

// Builds one card without a parent; the caller adds it to the layout. The age label is handed back
// through ageText, which must not be null, so that refill() can update it without rebuilding the
// card.
QWidget *NotificationsScreen::buildCard(const AppNotification &n, KitText **ageText)
{
    const QString id = QString::number(n.id);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *square = new NotificationIconSquare(bildirimTone(n.type));
    square->setObjectName(u"bildirim.simge:"_s + id);
    square->setProperty("icon", QString::fromLatin1(bildirimTone(n.type).icon.name));
    row->addWidget(square, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    TextStyle titleStyle = AppText::title;
    titleStyle.weight = n.isRead ? 600 : 800;
    auto *title = new KitText(n.title, titleStyle);
    title->setObjectName(u"bildirim.baslik:"_s + id);
    title->setMaxLines(2);
    first->addWidget(title, 1);
    auto *age = new KitText(Fmt::ago(n.createdAt), AppText::caption);
    age->setSingleLine(true);
    age->setObjectName(u"bildirim.zaman:"_s + id);
    first->addWidget(age, 0, Qt::AlignTop);
    *ageText = age;
    texts->addLayout(first);
    // An empty body gets no label, which would otherwise add spacing under the title.
    if (!n.body.isEmpty()) {
        auto *body = new KitText(n.body, AppText::small);
        body->setMaxLines(3);
        body->setObjectName(u"bildirim.metin:"_s + id);
        texts->addWidget(body);
    }
    row->addLayout(texts, 1);
    AppCardOptions o;
    o.padding = QMargins(14, 12, 14, 12);
    o.radius = 16;
    if (!n.isRead)
        o.color = kBildirimUnreadBackground;
    // The handler holds its own copy of the notification, since the provider's list may be
    // replaced before the tap.
    o.onTap = [this, n] { startDetached(open(n), u"Bildirim açılamadı: "_s); };
    auto *card = new AppCard(inner, o);
    card->setObjectName(u"bildirim:"_s + id);
    card->setProperty("okundu", n.isRead);
    return card;
}

// Marks an unread notification read, then navigates; one already read navigates at once. The
// parameter is taken by value so that it lives in the coroutine's frame: the card whose handler
// started this may be deleted during the wait.
QCoro::Task<> NotificationsScreen::open(AppNotification n)
{
    QPointer<NotificationsScreen> guard(this);
    // The guard tells whether the page still exists after the wait, the link whether the container
    // does. Neither this nor m_container may be used after the wait without them.
    const ContainerLink link(m_container);
    ProviderContainer *c = &m_container;
    if (!n.isRead) {
        const auto repository = c->read(notificationRepositoryProvider);
        try {
            co_await repository->markRead(n.id);
        } catch (...) {
            // the tap ends here: no message, no navigation
            co_return;
        }
        // The read mark counts whether or not the page is still there: the unread badges of
        // the pages that remain fetch their count again. The container outlives every page.
        c = link.get();
        if (!c)
            co_return;
        invalidateNotifications(*c);
    }
    if (!guard)
        co_return;
    // A kind without a page ends here, with the read mark as the tap's sole effect.
    if (const auto target = route(n))
        if (Router *router = Router::of(this))
            router->push(*target);
}

QCoro::Task<> NotificationsScreen::markAllRead()
{
    QPointer<NotificationsScreen> guard(this);
    const ContainerLink link(m_container);
    // Read before the wait, so the request does not depend on the page staying open.
    const auto repository = m_container.read(notificationRepositoryProvider);
    // The action is a plain lambda that returns the task, and it stays in this coroutine's frame
    // while runGuarded() is awaited.
    std::function<QCoro::Task<>()> action = [repository] { return bildirimHepsiniOku(repository); };
    const bool done = co_await runGuarded(this, action);
    ProviderContainer *c = link.get();
    if (done && c)
        invalidateNotifications(*c);
}

// Invalidates before awaiting, so that the wait is for the new fetch and not for the answer
// already held. A failure is caught here and reaches the page through the watch and render().
QCoro::Task<> NotificationsScreen::refresh()
{
    QPointer<NotificationsScreen> guard(this);
    ProviderContainer *c = &m_container;
    invalidateNotifications(*c);
    try {
        co_await c->future(notificationsProvider);
    } catch (...) {
        // the page shows the failure itself
    }
}

} // namespace kovnel

/*
 * Shows the office's staff as a scrolling column of cards and offers the actions on each person. A
 * watch on the auth state turns permissions into three flags, and the flags decide which other
 * providers are watched. Their notifications lead to rebuild(), which drops the old content and
 * has buildWorkload() or buildSimpleList() read the providers afresh. The cards keep no state for
 * later updates, so what a tap or menu handler needs is copied into its lambda. Closing an account
 * goes through a confirmation and a guarded call, then invalidates the lists, and the watches
 * bring the result back to the page.
 */
#include "app/features/team/team_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/dialogs.h"
#include "app/data/document_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_menu.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kTeamUpload{0xe2c6, "file_upload"};
constexpr AppIcon kTeamDownload{0xf090, "download"};
constexpr AppIcon kTeamSend{0xe163, "send"};
constexpr AppIcon kTeamPersonAdd{0xe7fe, "person_add"};

// Takes the repository by value, so the coroutine's own frame keeps it alive until the request has
// ended, whatever becomes of the screen. Nothing is invalidated afterwards, so sending an
// invitation does not reload the lists.
QCoro::Task<> inviteUser(std::shared_ptr<UserRepository> repo, qint64 id)
{
    co_await repo->invite(id);
}

// Works without a pointer to the screen, so it can finish after the screen has gone. If
// deactivate() throws, the invalidations below are skipped and the exception goes on to the
// caller.
QCoro::Task<> closeUser(ContainerLink link, std::shared_ptr<UserRepository> repo, qint64 id)
{
    co_await repo->deactivate(id);
    // Asked for only after the await, because the container may have disappeared while the request
    // ran; a pointer fetched earlier could be stale by now.
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    // A closed account changes several lists at once: it turns inactive in the full list and
    // leaves the list of active people, and workload and assignable people are loaded anew with
    // them. The two usersProvider variants are separate entries and have to be invalidated one by
    // one.
    c->invalidate(usersProvider(true));
    c->invalidate(usersProvider(false));
    c->invalidate(teamWorkloadProvider);
    c->invalidate(assignableUsersProvider);
}

// The text is created without a parent and belongs to whatever layout or widget it is added to.
// Without a colour setColor() is not called, and KitText keeps the one it starts with.
KitText *teamText(const QString &text, const TextStyle &style, std::optional<KitColor> color = std::nullopt)
{
    auto *t = new KitText(text, style);
    if (color)
        t->setColor(*color);
    return t;
}

// One of the five counters of a workload card: the number in its tone unless it is 0.
QWidget *counter(const QString &name, qint64 value, const QString &label, KitColor tone)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *number = teamText(QString::number(value), AppText::heading, value == 0 ? KitColor(AppColors::faint) : tone);
    number->setAlignment(Qt::AlignHCenter);
    number->setObjectName(name);
    col->addWidget(number);
    auto *caption = teamText(label, AppText::caption, KitColor(AppColors::muted));
    caption->setAlignment(Qt::AlignHCenter);
    col->addWidget(caption);
    return box;
}

} // namespace

// The order of the steps matters. m_column has to exist before the auth watch is set up, because
// its callback puts content there through rebuild(). The add button is made after the watch, which
// is why rebuild() tests m_fab for null and why the constructor sets the button's visibility
// itself at the end.
TeamScreen::TeamScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"teamScreen"_s);
    new ScreenRefresh(container, this, [this] { return refresh(); }, u"Ekip yenilenemedi: "_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll);
    auto *body = new QWidget;
    body->setObjectName(u"ekip.govde"_s);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 96);
    // The holder grows with the window up to 760 and is then centred in the wider row. The stretch
    // below it keeps short content at the top instead of spreading it over the height.
    auto *centre = new QHBoxLayout;
    auto *holder = new QWidget(body);
    holder->setMaximumWidth(760);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(holder, 1);
    outer->addLayout(centre);
    outer->addStretch(1);
    scroll->setWidget(body);

    container.watch(authControllerProvider, this, [this](const AuthState &auth) {
        const bool reports = auth.has(u"reports.read"_s);
        const bool manage = auth.has(u"users.manage"_s);
        const bool documents = auth.has(u"documents.readAll"_s);
        // Having no content yet counts as the first run. Without this test a user with none of the
        // three permissions would match the flags' initial false values, the callback would return
        // early and the page would stay empty.
        const bool first = !m_content;
        if (!first && reports == m_reports && manage == m_manage && documents == m_documents)
            return;
        m_reports = reports;
        m_manage = manage;
        m_documents = documents;
        // Only what the current view reads is watched. The document activity is tied to reports as
        // well, since only buildWorkload() shows it; documents.readAll alone changes nothing on
        // the plain list.
        if (m_reports) {
            m_container.watch(teamWorkloadProvider, this, [this](const auto &) { rebuild(); });
            m_container.watch(usersProvider(true), this, [this](const auto &) { rebuild(); });
            if (m_documents)
                m_container.watch(documentTeamActivityProvider, this, [this](const auto &) { rebuild(); });
        } else {
            m_container.watch(usersProvider(false), this, [this](const auto &) { rebuild(); });
        }
        rebuild();
    });

    auto *fab = new QPushButton(kTeamPersonAdd.text(), this);
    fab->setText(u"+  Çalışan"_s);
    fab->setObjectName(u"team-fab"_s);
    fab->setMinimumHeight(48);
    connect(fab, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->push(u"/team/new"_s);
    });
    m_fab = fab;
    // The button has a row of its own below the scroll area, so it does not lie over the cards.
    auto *fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(16, 8, 24, 16);
    fabRow->addStretch(1);
    fabRow->addWidget(fab);
    root->addLayout(fabRow);
    fab->setVisible(m_manage);
}

// Invalidates what the current view reads, then waits for the main list only. The staff list and
// the document activity reload on their own and reach the page through their watches.
QCoro::Task<> TeamScreen::refresh()
{
    ProviderContainer *c = &m_container;
    // Read once, so that the provider awaited below is the one that was invalidated above.
    const bool reports = m_reports;
    if (reports) {
        c->invalidate(teamWorkloadProvider);
        c->invalidate(usersProvider(true));
        if (m_documents)
            c->invalidate(documentTeamActivityProvider);
    } else {
        c->invalidate(usersProvider(false));
    }
    try {
        if (reports)
            co_await c->future(teamWorkloadProvider);
        else
            co_await c->future(usersProvider(false));
    } catch (...) {
        // the page shows the failure itself
    }
}

// Makes the content anew instead of patching it, so the builders need no code for updating
// existing cards. Scroll area, column and add button stay as they are.
void TeamScreen::rebuild()
{
    if (m_fab)
        m_fab->setVisible(m_manage);
    // Deletion is put off because the call may come from inside the old content, for example from
    // the retry of its error view, which invalidates a provider. Hiding it first keeps old and new
    // content from showing together until the event loop deletes the old one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    m_content->setObjectName(u"ekip.icerik"_s);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_column->addWidget(m_content);
    if (m_reports)
        buildWorkload(col);
    else
        buildSimpleList(col);
}

void TeamScreen::openWork(const UserSummary &user)
{
    // QUrlQuery takes its values as already percent-encoded, so the name is encoded before it goes
    // in and is not encoded twice on the way out. User 7 named "Ali Ak" gives
    // "/ekip/isler/7?ad=Ali%20Ak".
    QUrlQuery q;
    q.addQueryItem(u"ad"_s, QString::fromUtf8(QUrl::toPercentEncoding(user.fullName)));
    if (Router *router = Router::of(this))
        router->push(u"/ekip/isler/"_s + QString::number(user.id) + u"?"_s + q.toString(QUrl::FullyEncoded));
}

// The workload alone decides whether there is a page to show. Skeleton and error view appear only
// while there is no data at all; during a reload or after a failed one the previous figures stay
// visible. The staff list and the document activity only add to the page.
void TeamScreen::buildWorkload(QVBoxLayout *col)
{
    const auto workload = m_container.read(teamWorkloadProvider);
    const auto users = m_container.read(usersProvider(true));
    if (!workload.hasData() && workload.isLoading()) {
        col->addWidget(new SkeletonList(6));
        return;
    }
    if (workload.isError() && !workload.hasData()) {
        auto *e = new ErrorView(workload.errorMessage(), [this] { m_container.invalidate(teamWorkloadProvider); });
        e->setObjectName(u"ekip.hata"_s);
        col->addWidget(e);
        return;
    }
    // The cards do without the staff list if need be: they then lack the pending-invitation tag
    // and the menu, and the section of closed accounts is left out.
    const bool usersKnown = users.hasData() && !users.isError();
    col->addWidget(new SectionHeader(u"İş yükü dağılımı"_s));
    for (const TeamWorkload &w : workload.value()) {
        // Stays null when the staff list is not available or does not contain this person. The
        // workload entry carries only a summary, while the tag and the menu need the full AppUser.
        const AppUser *match = nullptr;
        if (usersKnown)
            for (const AppUser &u : users.value())
                if (u.id == w.user.id) {
                    match = &u;
                    break;
                }
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(12);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new UserAvatar(w.user, 21), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *name = teamText(w.user.fullName, AppText::title);
        name->setMaxLines(1);
        texts->addWidget(name);
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        chips->addWidget(new RoleChip(w.user.role, true));
        if (match && match->invitePending) {
            auto *tag = new AppTag(u"Davet bekliyor"_s, AppColors::slate, AppColors::surfaceHigh, true);
            tag->setObjectName(u"ekip.davet:"_s + QString::number(w.user.id));
            chips->addWidget(tag);
        }
        // Either the title or an empty stretch takes the rest of the row, so the chips stay at the
        // left in both cases.
        if (w.user.title) {
            auto *title = teamText(*w.user.title, AppText::small, KitColor(AppColors::muted));
            title->setMaxLines(1);
            chips->addWidget(title, 1);
        } else {
            chips->addStretch(1);
        }
        texts->addLayout(chips);
        head->addLayout(texts, 1);
        // The menu takes the chevron's place for those who manage users. It needs the full
        // AppUser, so a manager also sees the chevron when no match was found.
        if (m_manage && match)
            head->addWidget(userMenu(*match), 0, Qt::AlignTop);
        else {
            auto *chev = new KitIcon(AppIcons::chevronRight, 20, AppColors::faint);
            chev->setObjectName(u"ekip.ok:"_s + QString::number(w.user.id));
            head->addWidget(chev, 0, Qt::AlignVCenter);
        }
        v->addLayout(head);
        auto *numbers = new QHBoxLayout;
        numbers->setSpacing(4);
        const QString id = QString::number(w.user.id);
        numbers->addWidget(counter(u"ekip.acik:"_s + id, w.openCount, u"Açık"_s, AppColors::emphasis), 1);
        numbers->addWidget(counter(u"ekip.geciken:"_s + id, w.overdueCount, u"Geciken"_s, AppColors::danger), 1);
        numbers->addWidget(counter(u"ekip.bugun:"_s + id, w.dueTodayCount, u"Bugün"_s, AppColors::muted), 1);
        numbers->addWidget(counter(u"ekip.onayda:"_s + id, w.inReviewCount, u"Onayda"_s, AppColors::accent), 1);
        numbers->addWidget(counter(u"ekip.biten:"_s + id, w.completedLast30Days, u"30 günde biten"_s, AppColors::success),
                           1);
        v->addLayout(numbers);
        AppCardOptions o;
        // The loop variable refers to an entry of a list that is gone by the time someone taps the
        // card, so the handler gets its own copy.
        const UserSummary who = w.user;
        o.onTap = [this, who] { openWork(who); };
        auto *card = new AppCard(inner, o);
        card->setObjectName(u"ekip.kart:"_s + id);
        col->addWidget(card);
    }

    // Unlike the workload above, an error here replaces the list even when older data is still at
    // hand. The spinner shows only before the first data, and a failure in this section leaves the
    // cards above untouched.
    if (m_documents) {
        col->addSpacing(12);
        col->addWidget(new SectionHeader(u"Belge etkinliği"_s));
        const auto activity = m_container.read(documentTeamActivityProvider);
        if (activity.isLoading() && !activity.hasData()) {
            col->addWidget(new KitSpinner(20, 2), 0, Qt::AlignHCenter);
        } else if (activity.isError()) {
            auto *e = teamText(u"Belge etkinliği okunamadı: "_s + activity.errorMessage(), AppText::small,
                               KitColor(AppColors::danger));
            e->setObjectName(u"ekip.belgeHata"_s);
            col->addWidget(e);
        } else {
            // People whose four counts are all 0 are skipped. If that leaves nobody, or the list
            // was empty from the start, shown is still 0 and the hint text takes the place of the
            // cards.
            int shown = 0;
            for (const UserDocumentActivity &a : activity.value()) {
                if (a.uploadedCount == 0 && a.accessedCount == 0 && a.sharedOutCount == 0 && a.receivedCount == 0)
                    continue;
                ++shown;
                auto *inner = new QWidget;
                auto *row = new QHBoxLayout(inner);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(12);
                row->addWidget(new UserAvatar(a.user, 16));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(teamText(a.user.fullName, AppText::body));
                QString sub = label(a.user.role);
                if (a.lastActivityAt)
                    sub += u" · son erişim "_s + Fmt::ago(*a.lastActivityAt);
                texts->addWidget(teamText(sub, AppText::caption, KitColor(AppColors::muted)));
                row->addLayout(texts, 1);
                // Captures the row by reference, which holds because the lambda is called only
                // within this pass of the loop.
                const auto figure = [&](const AppIcon &icon, qint64 n, const QString &tip) {
                    auto *box = new QWidget;
                    box->setToolTip(tip);
                    auto *c = new QVBoxLayout(box);
                    c->setContentsMargins(6, 0, 6, 0);
                    c->setSpacing(1);
                    c->addWidget(new KitIcon(icon, 16, AppColors::muted), 0, Qt::AlignHCenter);
                    TextStyle bold = AppText::small;
                    bold.weight = 700;
                    auto *num = teamText(QString::number(n), bold, n == 0 ? KitColor(AppColors::faint) : KitColor(AppColors::ink));
                    num->setAlignment(Qt::AlignHCenter);
                    c->addWidget(num);
                    row->addWidget(box);
                };
                figure(kTeamUpload, a.uploadedCount, u"yükledi"_s);
                figure(kTeamDownload, a.accessedCount, u"erişti"_s);
                figure(kTeamSend, a.sharedOutCount, u"gönderdi"_s);
                AppCardOptions o;
                const UserSummary who = a.user;
                o.onTap = [this, who] {
                    // Starts from the current filter, so settings other than scope, uploader and
                    // page are kept. The page goes back to 1 because the old number belonged to a
                    // different result. The tap does not change the view; the message tells the
                    // user where the filtered documents are.
                    DocumentFilter f = m_container.read(documentFilterProvider);
                    f.scope = u"all"_s;
                    f.uploadedById = who.id;
                    f.page = 1;
                    m_container.set(documentFilterProvider, f);
                    showMessage(this, who.fullName + u" — yüklediği belgeler Belgeler sekmesinde"_s);
                };
                auto *card = new AppCard(inner, o);
                card->setObjectName(u"ekip.belge:"_s + QString::number(a.user.id));
                col->addWidget(card);
            }
            if (shown == 0) {
                auto *none = teamText(u"Henüz belge hareketi yok."_s, AppText::small, KitColor(AppColors::muted));
                none->setObjectName(u"ekip.belgeYok"_s);
                col->addWidget(none);
            }
        }
    }

    // Closed accounts come from the staff list, not from the workload. Their cards have no tap
    // handler, and their menu has no entry for closing.
    if (usersKnown) {
        QList<AppUser> inactive;
        for (const AppUser &u : users.value())
            if (!u.isActive)
                inactive << u;
        if (!inactive.isEmpty()) {
            col->addSpacing(12);
            col->addWidget(new SectionHeader(u"Pasif hesaplar"_s));
            for (const AppUser &u : inactive) {
                auto *inner = new QWidget;
                auto *row = new QHBoxLayout(inner);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(12);
                row->addWidget(new UserAvatar(u.summary(), 18));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(teamText(u.fullName, AppText::body));
                texts->addWidget(teamText(label(u.role) + u" · pasif"_s, AppText::caption, KitColor(AppColors::muted)));
                row->addLayout(texts, 1);
                if (m_manage)
                    row->addWidget(userMenu(u));
                auto *card = new AppCard(inner);
                card->setObjectName(u"ekip.pasif:"_s + QString::number(u.id));
                col->addWidget(card);
            }
        }
    }
}

// Follows the same rule as buildWorkload(): the skeleton and the error view show only without
// data, and a failed reload leaves the people already loaded on the page. The retry invalidates
// the provider, whose watch then leads back to rebuild().
void TeamScreen::buildSimpleList(QVBoxLayout *col)
{
    const auto users = m_container.read(usersProvider(false));
    if (users.isLoading() && !users.hasData()) {
        col->addWidget(new SkeletonList(6));
        return;
    }
    if (users.isError() && !users.hasData()) {
        auto *e = new ErrorView(users.errorMessage(), [this] { m_container.invalidate(usersProvider(false)); });
        e->setObjectName(u"ekip.hata"_s);
        col->addWidget(e);
        return;
    }
    for (const AppUser &u : users.value()) {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new UserAvatar(u.summary(), 19));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextStyle semi = AppText::body;
        semi.weight = 600;
        texts->addWidget(teamText(u.fullName, semi));
        // The title stands in for the role when there is one. Someone without a title whose
        // invitation is pending reads "Davet bekliyor · " followed by the role's label.
        QString sub = u.title.value_or(label(u.role));
        if (u.invitePending)
            sub = u"Davet bekliyor · "_s + sub;
        auto *subtitle = teamText(sub, AppText::caption, KitColor(AppColors::muted));
        subtitle->setObjectName(u"ekip.alt:"_s + QString::number(u.id));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        if (m_manage)
            row->addWidget(userMenu(u));
        else
            row->addWidget(new RoleChip(u.role, true));
        auto *card = new AppCard(inner, AppCardOptions{{14, 12, 14, 12}});
        card->setObjectName(u"ekip.kisi:"_s + QString::number(u.id));
        col->addWidget(card);
    }
}

QWidget *TeamScreen::userMenu(const AppUser &user)
{
    auto *button = new KitIconButton(AppIcons::moreVert, 20, u"İşlemler"_s, {});
    button->setObjectName(u"ekip.menu:"_s + QString::number(user.id));
    // A rebuild may delete the button while the closure still holds on to it; the QPointer then
    // turns null instead of dangling.
    QPointer<KitIconButton> anchor(button);
    // The rows are made again whenever the people or their workload change: the menu is the
    // page's, and its entries carry the person they were opened for.
    button->setOnTap([this, anchor, user] {
        // The reference to user means the copy inside the enclosing closure, so the menu has to be
        // filled while that closure exists. The triggered handlers run later and therefore take
        // copies of their own.
        popScreenMenu(this, anchor, u"ekip.menu.liste:"_s + QString::number(user.id), [this, &user](QMenu *menu) {
            QAction *edit = menu->addAction(u"Bilgileri düzenle"_s);
            edit->setObjectName(u"edit"_s);
            connect(edit, &QAction::triggered, this, [this, user] {
                if (Router *router = Router::of(this))
                    router->push(u"/team/edit"_s, user);
            });
            // Both wordings lead to the same invite() call; only the label depends on whether the
            // person has already accepted.
            QAction *inv =
                menu->addAction(user.invitePending ? u"Daveti yeniden gönder"_s : u"Şifre belirleme e-postası gönder"_s);
            inv->setObjectName(u"invite"_s);
            connect(inv, &QAction::triggered, this,
                    [this, user] { startDetached(invite(user), u"Davet gönderilemedi: "_s); });
            // An account that is already closed does not get this entry. Opening it again is done
            // with the active box of the edit form.
            if (user.isActive) {
                QAction *close = menu->addAction(u"Hesabı kapat"_s);
                close->setObjectName(u"deactivate"_s);
                connect(close, &QAction::triggered, this,
                        [this, user] { startDetached(deactivate(user), u"Hesap kapatılamadı: "_s); });
            }
        });
    });
    return button;
}

// The user is taken by value because a coroutine keeps its parameters across suspensions, while a
// reference could outlive the menu entry it came from.
QCoro::Task<> TeamScreen::invite(AppUser user)
{
    auto repo = m_container.read(userRepositoryProvider);
    const qint64 id = user.id;
    // The lambda is not a coroutine itself: it passes copies to inviteUser(), whose frame then
    // holds them. The captures of a coroutine lambda would go away with the closure.
    std::function<QCoro::Task<>()> action = [repo, id] { return inviteUser(repo, id); };
    co_await runGuarded(this, action, user.email + u" adresine e-posta gönderildi."_s);
}

QCoro::Task<> TeamScreen::deactivate(AppUser user)
{
    // The confirmation may stay open for any length of time, and the screen can be destroyed
    // meanwhile. No member may be touched after the await until the guard has been checked.
    QPointer<TeamScreen> guard(this);
    const bool yes = co_await confirm(this, u"Hesabı kapat"_s,
                                      user.fullName + u" artık giriş yapamayacak. Geçmiş iş kayıtları korunur."_s,
                                      u"Kapat"_s, u"Vazgeç"_s, true);
    if (!yes || !guard)
        co_return;
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(userRepositoryProvider);
    const qint64 id = user.id;
    // closeUser() gets a link instead of the container itself, so that after the request it can
    // find out whether the container still exists.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id] { return closeUser(link, repo, id); };
    co_await runGuarded(this, action, u"Hesap kapatıldı."_s);
}

} // namespace kovnel

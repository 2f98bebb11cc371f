/*
 * Lets the user share their calendar with colleagues and manage the subscription link for outside
 * calendar programs. The screen keeps no copy of the data: it watches the feed and sharing
 * providers and rebuilds the matching slot when one of them reports. Actions run as coroutines
 * that call the repository and then invalidate a provider, so a change reaches the page through
 * the same watch and no action edits the rows itself. The sheet holds the choice while it is open,
 * and share() has to read it before the sheet is deleted. Where members are used after a dialog or
 * a fetch, a guard pointer is checked first.
 */
#include "app/features/calendar/calendar_sharing_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/themed_style.h"
#include "app/data/calendar_providers.h"
#include "app/data/team_providers.h"
#include "app/features/calendar/calendar_form_parts.h"
#include "app/features/calendar/calendar_logic.h"
#include "app/features/calendar/calendar_sheet.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// A choice chip with a person's avatar and name.
class PersonChip final : public Tappable {
public:
    // The chosen state is fixed at construction. A chip is not switched later: renderChips()
    // builds a new set, so the selection flag, the colours and the border width cannot drift
    // apart.
    PersonChip(const UserSummary &user, bool chosen, std::function<void()> onTap, QWidget *parent = nullptr)
        : Tappable(parent), m_chosen(chosen)
    {
        setObjectName(u"shareSheet.user."_s + QString::number(user.id));
        setAccessibleName(user.fullName);
        setSelectable(true);
        setSelected(chosen);
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(5, 5, 14, 5);
        row->setSpacing(8);
        auto *avatar = new UserAvatar(user, 12, this);
        // The avatar and the name let the mouse through, so a click on either of them lands on the
        // chip and runs its tap callback.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto *name = new KitText(user.fullName, AppText::small.withWeight(700).withColor(AppColors::ink), this);
        name->setSingleLine(true);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each side so that the border, which is drawn centred on its
        // path, stays inside the widget. A chip 34 pixels high gives a rectangle of 33 and a
        // radius of 16.5, which makes the ends full half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = r.height() / 2;
        p.setPen(QPen(m_chosen ? AppColors::accent.resolved() : AppColors::line.resolved(), m_chosen ? 1.5 : 1));
        p.setBrush(m_chosen ? AppColors::accentSoft.resolved() : AppColors::surface.resolved());
        kit::drawRoundedRect(p, r, radius);
        paintInteraction(p, r, radius, AppColors::ink.resolved());
        if (showsFocusRing())
            kit::paintFocusRing(p, r, radius);
    }

private:
    bool m_chosen;
};

// The chips of a long staff list scroll inside the sheet instead of pushing "Paylaş" out of it.
class ChipScroll final : public KitScrollArea {
public:
    // Upper limit of the height in pixels; beyond it the chips scroll.
    static constexpr int maxHeight = 280;
    explicit ChipScroll(CalendarChipWrap *chips, QWidget *parent = nullptr) : KitScrollArea(parent), m_chips(chips)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
        // The scroll area takes ownership of the chips here. m_chips is a plain pointer kept for
        // measuring, and the sheet keeps another one for refilling.
        setWidget(chips);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The height is what the wrapped chips need at this width, up to the limit: chips needing 150
    // pixels get 150, chips needing 400 get 280 and a scroll bar.
    int heightForWidth(int width) const override { return std::min(m_chips->heightForWidth(width), maxHeight); }
    // Before the first layout the width says nothing useful, so the chips are measured at 320 or
    // more. Measuring at a tiny width would wrap them one to a line and ask for too much height.
    QSize sizeHint() const override { return {320, heightForWidth(std::max(width(), 320))}; }
    // Lets the layout squeeze the list down to 90 pixels when the window is low, but not below its
    // natural height when that is smaller: a single row needing 40 pixels asks for 40.
    QSize minimumSizeHint() const override { return {120, std::min(heightForWidth(std::max(width(), 320)), 90)}; }

private:
    CalendarChipWrap *m_chips;
};

// The repository and the choice are taken by value, so they live in the coroutine's frame for as
// long as the request runs, even if the page is gone by then. The link is asked for the container
// after the wait for the same reason. If the request throws, the invalidation is skipped and the
// exception goes on to the caller.
QCoro::Task<> postShare(ContainerLink link, std::shared_ptr<CalendarRepository> repo, ShareChoice choice)
{
    co_await repo->share(choice.viewerId, choice.canEdit);
    if (ProviderContainer *c = link.get())
        c->invalidate(calendarSharingProvider);
}

// Works as postShare() does: the list is fetched again after the repository has finished, so the
// reload cannot overtake the removal.
QCoro::Task<> deleteShare(ContainerLink link, std::shared_ptr<CalendarRepository> repo, qint64 viewerId)
{
    co_await repo->unshare(viewerId);
    if (ProviderContainer *c = link.get())
        c->invalidate(calendarSharingProvider);
}

// Invalidates the feed and not the shares, because a new link leaves the list of viewers as it
// was.
QCoro::Task<> renewFeed(ContainerLink link, std::shared_ptr<CalendarRepository> repo)
{
    co_await repo->rotateFeed();
    if (ProviderContainer *c = link.get())
        c->invalidate(calendarFeedProvider);
}

QPushButton *textButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// ---- CalendarShareSheet -------------------------------------------------------------------

CalendarShareSheet::CalendarShareSheet(const std::vector<UserSummary> &users, QWidget *context)
    : Sheet(context, u"calendar.shareSheet"_s, calendarSheetOptions()), m_users(users)
{
    QWidget *host = panel();
    QVBoxLayout *column = this->column();
    column->setContentsMargins(20, 10, 20, 18);
    column->setSpacing(10);
    column->addSpacing(4);
    column->addWidget(new KitText(u"Takvimi paylaş"_s, AppText::heading, host));
    auto *why = new KitText(u"Seçtiğiniz kişi duruşmalarınızı, iş teslim tarihlerinizi ve randevularınızı görebilir."_s,
                            AppText::small, host);
    why->setMaxLines(3);
    column->addWidget(why);
    column->addSpacing(4);
    m_chips = new CalendarChipWrap(8);
    m_chips->setObjectName(u"shareSheet.users"_s);
    column->addWidget(new ChipScroll(m_chips, host));
    column->addSpacing(4);
    // Starts switched off, so adding entries is a right the user has to grant on purpose. Its
    // state is not copied into a member; canEdit() asks the row itself.
    m_canEdit = new CalendarSwitchRow(u"shareSheet.canEdit"_s, u"Kayıt da ekleyebilsin"_s,
                                      u"Sekreterin sizin adınıza randevu girmesi için"_s, false, {}, host);
    column->addWidget(m_canEdit);
    m_share = new QPushButton(u"Paylaş"_s, host);
    m_share->setObjectName(u"shareSheet.share"_s);
    m_share->setProperty("kind", u"primary"_s);
    m_share->setMinimumHeight(46);
    m_share->setCursor(Qt::PointingHandCursor);
    // Closing with Accepted is what tells share() to use the choice; every other way of closing
    // counts as cancelled there. The test keeps the sheet from being accepted without a person.
    connect(m_share, &QPushButton::clicked, this, [this] {
        if (m_chosen)
            done(QDialog::Accepted);
    });
    column->addWidget(m_share);
    // Has to come last, since it fills m_chips and sets the enabled state of m_share. With nobody
    // chosen yet the button starts disabled.
    renderChips();
}

bool CalendarShareSheet::canEdit() const { return m_canEdit->isOn(); }

void CalendarShareSheet::tapUser(qint64 id)
{
    // With 7 chosen, a tap on 7 empties the choice and a tap on 9 replaces it with 9. An empty
    // optional never equals an id, so the first tap always selects.
    m_chosen = m_chosen == id ? std::nullopt : std::optional<qint64>(id);
    renderChips();
}

// Builds the whole row of chips from m_users and m_chosen and brings the share button in line with
// them. Any new code that changes m_chosen has to call this afterwards, or the chips and the
// button show the old choice.
void CalendarShareSheet::renderChips()
{
    QList<QWidget *> chips;
    for (const UserSummary &u : m_users) {
        // The id is copied because the callback runs long after this loop and must not refer to
        // the loop variable.
        const qint64 id = u.id;
        chips << new PersonChip(u, m_chosen == id, [this, id] {
            // Rebuilt after the tap has finished: the chip must outlive its own callback.
            QMetaObject::invokeMethod(this, [this, id] { tapUser(id); }, Qt::QueuedConnection);
        });
    }
    m_chips->setChips(chips);
    m_share->setEnabled(m_chosen.has_value());
}

// ---- CalendarSharingScreen ----------------------------------------------------------------

CalendarSharingScreen::CalendarSharingScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"calendarSharingScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *column = calendarFormColumn(this, u"Takvim paylaşımı"_s);
    QWidget *body = column->parentWidget();
    // The holder stays for the life of the page while its content is replaced on each render. That
    // keeps the place of the section in the column, and m_feedSlot stays valid.
    auto *feedHolder = new QWidget(body);
    m_feedSlot = new QVBoxLayout(feedHolder);
    m_feedSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(feedHolder);
    // The mark is put on the holder and not on the card, because renderFeed() throws the card away
    // and builds another one.
    OgreticiHedefi::isaretle(feedHolder, u"takvim.baglanti"_s);
    column->addSpacing(6);
    column->addWidget(new SectionHeader(u"Takvimimi görenler"_s, nullptr, body));
    auto *sharesHolder = new QWidget(body);
    m_sharesSlot = new QVBoxLayout(sharesHolder);
    m_sharesSlot->setContentsMargins(0, 0, 0, 0);
    m_sharesSlot->setSpacing(12);
    column->addWidget(sharesHolder);
    column->addStretch(1);

    // The window context makes the key work wherever the focus is in this window, for example in
    // the link text, and not just when the page itself has it.
    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WindowShortcut);
    connect(reload, &QShortcut::activated, this, [this] { startDetached(refresh(), u"Paylaşımlar yenilenemedi: "_s); });

    // These callbacks are the sole callers of renderFeed() and renderShares(). They are registered
    // after both slots exist, since a callback that came earlier would write through a null
    // layout.
    container.watch(calendarFeedProvider, this, [this](const auto &) { renderFeed(); });
    container.watch(calendarSharingProvider, this, [this](const auto &) { renderShares(); });
}

void CalendarSharingScreen::keyPressEvent(QKeyEvent *e)
{
    // The desktop's pull-down: F5 fetches the shares and the link again.
    if (e->matches(QKeySequence::Refresh)) {
        startDetached(refresh(), u"Paylaşımlar yenilenemedi: "_s);
        return;
    }
    // Other keys go to the base class, which ignores them so that they can travel on to the
    // parent.
    QWidget::keyPressEvent(e);
}

// Marks both providers stale before asking for the future, so the wait is for new data and not for
// the value already held. It ends with the shares; the link arrives through its own watch. Nothing
// of the page is touched after the wait, so no guard is needed.
QCoro::Task<> CalendarSharingScreen::refresh()
{
    m_container.invalidate(calendarSharingProvider);
    m_container.invalidate(calendarFeedProvider);
    try {
        co_await m_container.future(calendarSharingProvider);
    } catch (...) {
        // the page shows the failure itself
    }
}

// Rebuilds the link card from the provider's current state. The heading and the introduction are
// shown in each state; below them comes a spinner, an error or the link with its buttons.
void CalendarSharingScreen::renderFeed()
{
    clearLayout(m_feedSlot);
    const auto feed = m_container.read(calendarFeedProvider);
    auto *content = new QWidget;
    content->setObjectName(u"sharing.feedCard"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new KitIcon(CalendarIcons::calendar, 20, kCalendarAccent, content));
    head->addWidget(new KitText(u"Google / iPhone takvimine ekle"_s, AppText::title, content), 1);
    column->addLayout(head);
    auto *intro = new KitText(u"Aşağıdaki bağlantıyı takvim uygulamanıza ekleyin. Duruşmalarınız, iş teslim tarihleriniz "
                              u"ve randevularınız oraya da düşer ve kendiliğinden güncellenir."_s,
                              AppText::small, content);
    intro->setMaxLines(4);
    column->addWidget(intro);

    // The spinner is for the first load. During a reload that still holds the previous value the
    // test fails, so the old link stays readable and does not flicker.
    if (feed.isLoading() && !feed.hasData()) {
        auto *spinner = new KitSpinner(22, 2.5, content);
        spinner->setObjectName(u"sharing.feedLoading"_s);
        column->addWidget(spinner, 0, Qt::AlignLeft);
    } else if (feed.isError()) {
        auto *error = new KitText(u"Bağlantı alınamadı: "_s + feed.errorMessage(),
                                  AppText::small.withColor(AppColors::danger), content);
        error->setObjectName(u"sharing.feedError"_s);
        error->setMaxLines(4);
        column->addWidget(error);
    } else if (feed.hasData()) {
        // Refers into the local feed value, so it must not be captured by a callback that runs
        // after this method returns.
        const CalendarFeed &f = feed.value();
        auto *link = new QLabel(f.url, content);
        link->setObjectName(u"sharing.feedUrl"_s);
        // The address comes from outside the page; as plain text, characters such as & and < are
        // shown as they are and not read as markup.
        link->setTextFormat(Qt::PlainText);
        link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        link->setWordWrap(true);
        QFont mono(u"monospace"_s);
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        link->setFont(mono);
        // The style is handed over as a function, so the colours are looked up when it runs and
        // not frozen at the moment the card is built.
        setThemedStyleSheet(link, [] {
            return u"QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px 12px; }"_s.arg(
                cssColor(AppColors::surfaceHigh), cssColor(AppColors::ink));
        });
        column->addWidget(link);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto *copy = textButton(u"Kopyala"_s, u"sharing.copy"_s, content);
        setThemedIcon(copy, CalendarIcons::copy, AppColors::accentDeep, 18);
        setThemedStyleSheet(copy, [] {
            return u"QPushButton { background: %1; color: %2; border-radius: 12px; min-height: 48px;"
                                " padding: 0px 18px; } QPushButton:hover { background: %3; }"_s.arg(
                                    cssColor(AppColors::accentSoft), cssColor(AppColors::accentDeep),
                                    cssColor(AppColors::accentSoft.resolved().darker(106)));
        });
        // A copy for the click handler, because the provider value read above is gone by the time
        // the button is pressed.
        const QString url = f.url;
        connect(copy, &QPushButton::clicked, this, [this, url] {
            QGuiApplication::clipboard()->setText(url);
            showMessage(this, u"Bağlantı kopyalandı."_s);
        });
        buttons->addWidget(copy);
        auto *renew = textButton(u"Yenile"_s, u"sharing.rotate"_s, content);
        renew->setProperty("kind", u"outlined"_s);
        connect(renew, &QPushButton::clicked, this,
                [this] { startDetached(rotate(), u"Bağlantı yenilenemedi: "_s); });
        buttons->addWidget(renew);
        buttons->addStretch(1);
        column->addLayout(buttons);
        // An empty access time means that no program has fetched the link so far, which gets its
        // own sentence.
        auto *fetched = new KitText(f.lastAccessedAt ? u"Son çekilme: "_s + Fmt::ago(*f.lastAccessedAt)
                                                     : u"Bu bağlantı henüz hiçbir takvim uygulamasınca çekilmedi."_s,
                                    AppText::caption, content);
        fetched->setObjectName(u"sharing.lastAccessed"_s);
        column->addWidget(fetched);
        auto *warning = new KitText(u"Bağlantıyı bilen herkes takviminizi görebilir. Paylaştıysanız ya da telefonunuzu "
                                    u"kaybettiyseniz \"Yenile\" deyin; eskisi çalışmaz olur."_s,
                                    AppText::caption.withColor(AppColors::muted), content);
        warning->setMaxLines(4);
        column->addWidget(warning);
    }
    m_feedSlot->addWidget(new AppCard(content, AppCardOptions{QMargins(16, 16, 16, 16)}));
}

// Rebuilds the list of viewers, the button for adding one and the calendars shared with the user.
// The loading and error states return early, so the button does not appear until the current
// shares are known.
void CalendarSharingScreen::renderShares()
{
    clearLayout(m_sharesSlot);
    const auto sharing = m_container.read(calendarSharingProvider);
    if (sharing.isLoading() && !sharing.hasData()) {
        m_sharesSlot->addWidget(new SkeletonList(2, QMargins(0, 0, 0, 0)));
        return;
    }
    if (sharing.isError()) {
        // The retry just invalidates the provider; the outcome comes back through the watch and
        // replaces this view.
        auto *error = new ErrorView(sharing.errorMessage(), [this] { m_container.invalidate(calendarSharingProvider); });
        error->setObjectName(u"sharing.error"_s);
        m_sharesSlot->addWidget(error);
        return;
    }
    if (!sharing.hasData())
        return;
    const CalendarSharing &s = sharing.value();
    if (s.sharedByMe.empty()) {
        auto *none = new KitText(u"Takviminizi kimseyle paylaşmadınız."_s, AppText::small, nullptr);
        none->setObjectName(u"sharing.none"_s);
        m_sharesSlot->addWidget(none);
    } else {
        QList<QWidget *> rows;
        for (const CalendarShare &share : s.sharedByMe) {
            // The id is copied out because the remove callback outlives both the loop and the list
            // it walks over.
            const qint64 viewerId = share.viewer.id;
            // The row is not taken away here. It goes when deleteShare() has invalidated the
            // provider and the list is drawn again, so after a failed request it is still there.
            auto *remove = new KitIconButton(CalendarIcons::close, 20, u"Paylaşımı kaldır"_s, [this, viewerId] {
                startDetached(unshare(viewerId), u"Paylaşım kaldırılamadı: "_s);
            });
            remove->setObjectName(u"sharing.remove."_s + QString::number(viewerId));
            AppRowOptions o;
            o.subtitle = share.canEdit ? u"Görebilir ve kayıt ekleyebilir"_s : u"Yalnızca görebilir"_s;
            o.leading = new UserAvatar(share.viewer, 18);
            o.trailing = remove;
            auto *row = new AppRow(share.viewer.fullName, o);
            row->setObjectName(u"sharing.given."_s + QString::number(viewerId));
            rows << row;
        }
        m_sharesSlot->addWidget(new AppRowGroup(rows));
    }
    auto *add = textButton(u"Kişi ekle"_s, u"sharing.add"_s, nullptr);
    add->setProperty("kind", u"outlined"_s);
    setThemedIcon(add, CalendarIcons::personAdd, AppColors::ink, 18);
    connect(add, &QPushButton::clicked, this, [this] { startDetached(share(), u"Paylaşım açılamadı: "_s); });
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    m_sharesSlot->addLayout(addRow);

    // The whole section, heading included, is left out when nobody shares with the user.
    if (!s.sharedWithMe.empty()) {
        m_sharesSlot->addSpacing(8);
        m_sharesSlot->addWidget(new SectionHeader(u"Benimle paylaşılanlar"_s));
        for (const CalendarShare &share : s.sharedWithMe) {
            const qint64 ownerId = share.owner.id;
            AppRowOptions o;
            o.subtitle = share.canEdit ? u"Görebilir ve kayıt ekleyebilirsiniz"_s : u"Yalnızca görebilirsiniz"_s;
            o.leading = new UserAvatar(share.owner, 18);
            o.showChevron = true;
            // In this list the other person is the owner, so the owner's id is passed on; in the
            // list above it was the viewer's.
            o.onTap = [this, ownerId] { openColleague(ownerId); };
            auto *row = new AppRow(share.owner.fullName, o);
            row->setObjectName(u"sharing.received."_s + QString::number(ownerId));
            m_sharesSlot->addWidget(new AppCard(row, AppCardOptions{QMargins(0, 0, 0, 0)}));
        }
    }
}

// Fetches the people, shows the sheet, takes the choice out of it and posts it. The page or the
// sheet can be destroyed during the waits, so both are held by guard pointers and tested after
// them.
QCoro::Task<> CalendarSharingScreen::share()
{
    QPointer<CalendarSharingScreen> guard(this);
    std::vector<UserSummary> users;
    try {
        users = co_await m_container.future(assignableUsersProvider);
    } catch (...) {
        co_return; // without the list there is nobody to offer; the sheet stays closed
    }
    if (!guard)
        co_return;
    // The window may take the sheet down with it while it is open, so the pointer has to turn null
    // by itself and not dangle.
    QPointer<CalendarShareSheet> sheet = new CalendarShareSheet(users, this);
    QPointer<QDialog> asDialog = sheet.data();
    const int result = co_await openCalendarSheet(asDialog, this);
    std::optional<ShareChoice> choice;
    // The answer is copied out before deleteLater() below. A destroyed sheet, a cancelled one and
    // one without a person all leave the choice empty.
    if (sheet && result == QDialog::Accepted && sheet->chosen())
        choice = ShareChoice{*sheet->chosen(), sheet->canEdit()};
    // Runs before the test of the page, so that the sheet is released on the cancelled path as
    // well.
    if (sheet)
        sheet->deleteLater();
    if (!guard || !choice)
        co_return;
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(calendarRepositoryProvider);
    const ShareChoice chosen = *choice;
    // A plain lambda that starts a coroutine, not a coroutine itself: postShare() receives copies
    // of the captures, so its work does not depend on how long this function object lives. The
    // page is not captured.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, chosen] {
        return postShare(link, repo, chosen);
    };
    co_await runGuarded(this, action, u"Takvim paylaşıldı."_s);
}

QCoro::Task<> CalendarSharingScreen::unshare(qint64 viewerId)
{
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(calendarRepositoryProvider);
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, viewerId] {
        return deleteShare(link, repo, viewerId);
    };
    co_await runGuarded(this, action, u"Paylaşım kaldırıldı."_s);
}

// The old link stops working for every program that subscribed to it, so nothing is sent until the
// user confirms. The page may be closed while the question is open, hence the guard.
QCoro::Task<> CalendarSharingScreen::rotate()
{
    QPointer<CalendarSharingScreen> guard(this);
    const bool sure = co_await confirm(this, u"Bağlantıyı yenile"_s,
                                       u"Yeni bir bağlantı üretilecek ve eskisi çalışmayı bırakacak. Takvim "
                                       u"uygulamanıza eklediğiniz aboneliği yeni bağlantıyla değiştirmeniz gerekir."_s,
                                       u"Yenile"_s, u"Vazgeç"_s, false);
    if (!guard || !sure)
        co_return;
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(calendarRepositoryProvider);
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo] { return renewFeed(link, repo); };
    co_await runGuarded(this, action, u"Yeni bağlantı üretildi."_s);
}

void CalendarSharingScreen::openColleague(qint64 ownerId)
{
    // The owner is set before the view is invalidated, so that a reload started by the
    // invalidation already reads the new owner.
    m_container.set(calendarOwnerProvider, std::optional<qint64>(ownerId));
    m_container.invalidate(calendarViewProvider);
    Router *router = Router::of(this);
    if (!router)
        return;
    // Back to the calendar when it lies below; otherwise this page makes way for it, so that
    // going back from the calendar returns to the page that opened this one.
    const QStringList stack = router->locations();
    // The search starts below the top entry, which is this page, and goes down, so the nearest
    // calendar wins. Comparing the path alone lets an address with a query match too.
    for (int i = int(stack.size()) - 2; i >= 0; --i)
        if (QUrl(stack[i]).path() == u"/takvim") {
            // Pops until entry i is on top. With the calendar at 0 and this page at 1 the depth is
            // 2, so one pop leaves a depth of 1 and the loop ends. Only locals are used here, as
            // popping may take this page away.
            while (router->depth() - 1 > i)
                router->pop();
            return;
        }
    router->replace(u"/takvim"_s);
}

} // namespace kovnel

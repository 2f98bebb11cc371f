/*
 * Shows the bridge accounts and their recent runs as one scrolling column under a top bar, with an
 * add button floating over it. A change in either watched provider calls render(), which throws
 * the column's content away and builds it again from the current provider states, so cards must
 * not hold anything that has to outlast a reload. Only the last loaded status is kept between
 * renders. The menu and the add button start detached tasks and do not touch the cards themselves;
 * new data comes back through the providers.
 */
#include "app/features/courtsync/screens/bridge_accounts_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"
#include "app/features/courtsync/screens/bridge_actions.h"
#include "app/features/courtsync/screens/court_widgets.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_menu.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new status.
// The failed status leaves the switch and shares the danger colour with any value not listed.
const AdaptiveColor &runStatusColour(CourtSyncStatus status)
{
    switch (status) {
    case CourtSyncStatus::devamEdiyor:
        return AppColors::accent;
    case CourtSyncStatus::basarili:
        return AppColors::success;
    case CourtSyncStatus::kismenBasarili:
        return AppColors::slate;
    case CourtSyncStatus::hatali:
        break;
    }
    return AppColors::danger;
}

// The Ignored horizontal policy makes the layout disregard the text's own width. Without it a long
// name or error message could force the card wider than the column, as horizontal scrolling is
// switched off.
KitText *bridgeLine(const QString &text, const TextStyle &style, const QString &name, int maxLines = 1)
{
    auto *t = new KitText(text, style);
    t->setObjectName(name);
    t->setMaxLines(maxLines);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return t;
}

} // namespace

// Created and updated hearings are added into one number, while events keep the two apart. With 12
// files, 3 new and 1 updated event, 1 new and 1 updated hearing and no unmatched file the text is
// "12 dosya · 3 yeni hareket · 1 güncelleme · 2 duruşma"; the unmatched part appears from 1
// upwards.
QString bridgeRunCounts(const CourtSyncRun &r)
{
    QString text = QString::number(r.filesSeen) + u" dosya · "_s + QString::number(r.eventsCreated) + u" yeni hareket · "_s
                   + QString::number(r.eventsUpdated) + u" güncelleme · "_s
                   + QString::number(r.hearingsCreated + r.hearingsUpdated) + u" duruşma"_s;
    if (r.unmatchedFiles >= 1)
        text += u" · "_s + QString::number(r.unmatchedFiles) + u" eşleşmeyen"_s;
    return text;
}

// A missing lastSeenAt decides the whole line: the setup hint is returned even if a lastSyncAt is
// set. Otherwise the sync time is added only when there is one.
QString bridgeContactLine(const CourtSyncAccount &a)
{
    if (!a.lastSeenAt)
        return u"Ajan henüz hiç bağlanmadı. Ayar dosyasındaki anahtarı ve sunucu adresini kontrol edin."_s;
    QString text = u"Son bağlantı "_s + Fmt::ago(*a.lastSeenAt);
    if (a.lastSyncAt)
        text += u" · son veri "_s + Fmt::ago(*a.lastSyncAt);
    return text;
}

// Both providers are invalidated, but only the accounts are awaited, so the refresh can finish
// while the runs are still loading; they are drawn when their own watch fires. Since the load's
// exception stops here, the caller sees a normal end and the error view in render() is what
// reports it.
QCoro::Task<> BridgeListScreen::refreshAccounts()
{
    ProviderContainer *c = &m_container;
    c->invalidate(courtSyncAccountsProvider);
    c->invalidate(courtSyncStatusProvider);
    try {
        co_await c->future(courtSyncAccountsProvider);
    } catch (...) {
        // the page shows the failure itself
    }
}

// Builds the fixed parts once: bar, scroll area, empty column and add button. The watches are
// registered last because render() fills m_body, which has to exist by then.
BridgeListScreen::BridgeListScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"bridgeListScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *reload = new ScreenRefresh(container, this, [this] { return refreshAccounts(); }, u"Köprüler yenilenemedi: "_s);
    auto *bar = new WideTopBar(
        u"UYAP köprüleri"_s, std::nullopt, {},
        [this] {
            // The router is looked up at the tap, not while the screen is being constructed, and
            // without one the tap does nothing.
            if (Router *router = Router::of(this))
                router->pop();
        },
        {reload->createButton(u"bridgeRefresh"_s)});
    bar->setObjectName(u"bridgeBar"_s);
    root->addWidget(bar);

    auto *scroll = new KitScrollArea(this);
    scroll->setObjectName(u"bridgeScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll, 1);
    auto *column = new QWidget;
    m_body = new QVBoxLayout(column);
    m_body->setContentsMargins(20, 16, 20, 96); // room below for the floating button
    m_body->setSpacing(0);
    scroll->setWidget(centredColumn(column, 900, scroll));

    // The button is a child of the screen and belongs to no layout, so it stays put while the list
    // scrolls. In return nothing positions it but placeAddButton().
    m_add = new QPushButton(u"Köprü ekle"_s, this);
    m_add->setObjectName(u"bridgeAdd"_s);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setMinimumHeight(48);
    setThemedIcon(m_add, CourtIcons::addLink, AppColors::onPrimary, 20);
    m_add->setStyleSheet(u"QPushButton#bridgeAdd { border-radius: 16px; padding: 10px 20px; }"_s);
    ProviderContainer *c = &container;
    // The empty continuation drops the task's bool, so the outcome is not acted on here. The text
    // is the prefix for a failure of the detached task.
    connect(m_add, &QPushButton::clicked, this,
            [this, c] { startDetached(createBridge(this, *c).then([](bool) {}), u"Köprü eklenemedi: "_s); });
    OgreticiHedefi::isaretle(m_add, u"kopruler.ekle"_s);
    m_add->raise();

    container.watch(courtSyncAccountsProvider, this, [this](const auto &) { render(); });
    container.watch(courtSyncStatusProvider, this, [this](const auto &) { render(); });
}

void BridgeListScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeAddButton();
}

// Pins the button 24 pixels from the right and bottom edges, with a height of at least 48. In a
// 1000 by 700 screen a 140 by 48 button lands at x 836 and y 628. It then covers the lowest 72
// pixels, which the column's bottom margin of 96 exceeds, so the last card can be scrolled clear
// of it; keep the two in step.
void BridgeListScreen::placeAddButton()
{
    m_add->adjustSize();
    const QSize s = m_add->sizeHint().expandedTo(QSize(0, 48));
    m_add->setGeometry(width() - s.width() - 24, height() - s.height() - 24, s.width(), s.height());
    m_add->raise();
}

// Draws one of three pages: skeletons, an error, or the note with accounts and runs. Painting is
// off during the rebuild so that no half-filled column shows, and each return has to switch it on
// again or the screen stays frozen. The accounts alone choose the page; a failed status load only
// leaves the runs as they were.
void BridgeListScreen::render()
{
    const auto accounts = m_container.read(courtSyncAccountsProvider);
    const auto status = m_container.read(courtSyncStatusProvider);
    setUpdatesEnabled(false);
    clearLayout(m_body);

    // Skeletons appear only while there is neither data nor an error, so a reload that still has
    // its data keeps the list on screen.
    if (!accounts.hasData() && !accounts.isError()) {
        auto *skeletons = new SkeletonList(4);
        skeletons->setObjectName(u"bridgeSkeletons"_s);
        m_body->addWidget(skeletons);
        m_body->addStretch(1);
        setUpdatesEnabled(true);
        return;
    }
    if (accounts.isError()) {
        ProviderContainer *c = &m_container;
        // Retrying invalidates the accounts alone. The closure holds the container and not the
        // screen, and the watch brings the result back to render().
        auto *error = new ErrorView(accounts.errorMessage(), [c] { c->invalidate(courtSyncAccountsProvider); });
        error->setObjectName(u"bridgeError"_s);
        m_body->addWidget(error);
        m_body->addStretch(1);
        setUpdatesEnabled(true);
        return;
    }

    auto *info = new QFrame;
    info->setObjectName(u"bridgeInfo"_s);
    // Moves the tint's opacity towards solid without passing it: 0.5 becomes 0.4 * 0.5 + 0.6 =
    // 0.8, and 1 stays 1.
    info->setStyleSheet(u"QFrame#bridgeInfo { background: %1; border-radius: 14px; }"_s.arg(
        cssColor(AppColors::accentSoft.withOpacity(0.4 * AppColors::accentSoft.opacity() + 0.6))));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(14, 12, 14, 12);
    auto *infoText = new QLabel(u"Köprü, ofis bilgisayarında çalışan küçük bir programdır. E-imza o bilgisayara takılı olduğu "
                                u"için veri oradan gelir.\n\nKurulum: köprü ekleyip anahtarı kopyalayın, ajanın ayar "
                                u"dosyasına yazın. Ayrıntı: docs/uyap-koprusu.md"_s);
    infoText->setTextFormat(Qt::PlainText);
    infoText->setWordWrap(true);
    infoText->setObjectName(u"bridgeInfoText"_s);
    TextStyle infoStyle = AppText::small.withSize(12.5).withColor(AppColors::ink);
    infoStyle.lineHeight = 1.4;
    infoStyle.applyTo(infoText);
    infoLayout->addWidget(infoText);
    m_body->addWidget(info);
    m_body->addSpacing(14);

    const std::vector<CourtSyncAccount> &list = accounts.value();
    // An empty list does not end the page, as runs can still follow below this notice.
    if (list.empty()) {
        auto *empty = new EmptyView(u"Henüz köprü kurulmamış.\nKöprü olmadan da UYAP dökümünü uygulamadan aktarabilirsiniz."_s,
                                    CourtIcons::key);
        empty->setObjectName(u"bridgeEmpty"_s);
        m_body->addWidget(empty);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        m_body->addWidget(bridgeCard(list[i], i == 0));
        // The cards' shadow room is taken off the wanted gap of 8, so that the visible edges end
        // up that far apart. With 2 above and 3 below, the spacer would be 3; the runs below do
        // the same with a gap of 6.
        m_body->addSpacing(8 - kit::shadowRoom.top() - kit::shadowRoom.bottom());
    }

    // The runs come from the last state that loaded, even while it reloads or after a failure.
    if (status.hasData())
        m_lastStatus = status.value();
    // Null until a status has loaded once. The pointer refers to the member, so it holds for the
    // rest of this render. Without runs the heading is left out as well.
    const CourtSyncState *state = m_lastStatus ? &*m_lastStatus : nullptr;
    if (state && !state->recentRuns.empty()) {
        m_body->addSpacing(18);
        auto *header = new SectionHeader(u"Son aktarımlar"_s);
        header->setObjectName(u"bridgeRunsHeader"_s);
        m_body->addWidget(header);
        m_body->addSpacing(8);
        for (const CourtSyncRun &run : state->recentRuns) {
            m_body->addWidget(runCard(run));
            m_body->addSpacing(6 - kit::shadowRoom.top() - kit::shadowRoom.bottom());
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // view.
    m_body->addStretch(1);
    setUpdatesEnabled(true);
}

// Builds the card from a snapshot of the account; nothing in it updates later, as render()
// replaces the whole card. The name line and the user line have stretch 1 and take the width that
// icon, avatar and menu button leave.
QWidget *BridgeListScreen::bridgeCard(const CourtSyncAccount &a, bool first)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // Drives the icon, its colour and its object name together. It is separate from isActive,
    // which adds the "Kapalı" chip below, so a card can show both a live connection and a closed
    // account.
    const bool alive = a.isAlive();
    auto *cloud = new KitIcon(alive ? CourtIcons::cloudDone : CourtIcons::cloudOff, 20,
                              alive ? AppColors::success : AppColors::faint);
    cloud->setObjectName(alive ? u"bridgeAlive"_s : u"bridgeSilent"_s);
    top->addWidget(cloud);
    top->addWidget(bridgeLine(a.name, AppText::title.withSize(14.5), u"bridgeName"_s), 1);
    QPointer<BridgeListScreen> self(this);
    // The parameter refers into the provider's list, which a reload can replace, while the tap
    // comes much later. The handler therefore captures this copy, along with a guarded pointer to
    // the screen.
    const CourtSyncAccount account = a;
    auto *menu = new KitIconButton(CourtIcons::moreVert, 20, u"İşlemler"_s, {});
    menu->setObjectName(u"bridgeMenu"_s);
    // Set after construction because the handler needs the button itself as the menu's anchor. The
    // bare pointer is fine there, as the handler belongs to that button.
    menu->setOnTap([self, menu, account] {
        if (self)
            self->openMenu(menu, account);
    });
    top->addWidget(menu);
    column->addLayout(top);

    auto *who = new QHBoxLayout;
    who->setSpacing(6);
    who->addWidget(new UserAvatar(a.user, 10));
    who->addWidget(bridgeLine(a.user.fullName + u" adına"_s, AppText::small.withSize(12.5).withColor(AppColors::muted),
                              u"bridgeUser"_s),
                   1);
    column->addLayout(who);

    auto *chips = new QWidget;
    chips->setObjectName(u"bridgeChips"_s);
    auto *wrap = new ChipWrapLayout(chips, 6);
    const auto chip = [chips, wrap](const QString &text, KitColor colour, std::optional<AppIcon> icon, const QString &name) {
        auto *c = new StatusChip(text, colour, icon, true, chips);
        c->setObjectName(name);
        wrap->addWidget(c);
    };
    chip(label(a.provider), AppColors::emphasis, std::nullopt, u"chip:provider"_s);
    chip(u"anahtar "_s + a.tokenPrefix + u"…"_s, AppColors::faint, CourtIcons::key, u"chip:key"_s);
    chip(QString::number(a.linkedCaseCount) + u" dosya"_s, AppColors::faint, CourtIcons::folder, u"chip:cases"_s);
    if (!a.isActive)
        chip(u"Kapalı"_s, AppColors::danger, std::nullopt, u"chip:off"_s);
    column->addWidget(chips);
    column->addWidget(bridgeLine(bridgeContactLine(a), AppText::caption.withSize(11.5).withColor(AppColors::faint),
                                 u"bridgeContact"_s, 2));

    AppCard::Options o;
    o.padding = QMargins(16, 12, 8, 14);
    o.radius = 16;
    auto *card = new AppCard(content, o);
    card->setObjectName(u"bridge:"_s + QString::number(a.id));
    // Only the first card gets this mark, so the id occurs once on the page however many bridges
    // there are.
    if (first)
        OgreticiHedefi::isaretle(card, u"kopruler.ilk"_s);
    return card;
}

// Status, provider, start time and counts are on each card; source, the person who started it and
// the error get a row only when the run has them, so card heights differ.
QWidget *BridgeListScreen::runCard(const CourtSyncRun &r)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *status = new StatusChip(label(r.status), runStatusColour(r.status), std::nullopt, true);
    status->setObjectName(u"runStatus"_s);
    top->addWidget(status);
    top->addWidget(bridgeLine(label(r.provider), AppText::small.withSize(12.5).withWeight(600).withColor(AppColors::ink),
                              u"runProvider"_s),
                   1);
    auto *when = new KitText(Fmt::dateTime(r.startedAt), AppText::caption.withSize(11).withColor(AppColors::faint));
    when->setSingleLine(true);
    when->setObjectName(u"runStarted"_s);
    top->addWidget(when);
    column->addLayout(top);
    column->addWidget(bridgeLine(bridgeRunCounts(r), AppText::small.withSize(12).withColor(AppColors::muted), u"runCounts"_s, 2));
    if (r.sourceInfo)
        column->addWidget(bridgeLine(*r.sourceInfo, AppText::caption.withSize(11).withColor(AppColors::faint), u"runSource"_s));
    if (r.triggeredBy)
        column->addWidget(bridgeLine(r.triggeredBy->fullName + u" aktardı"_s,
                                     AppText::caption.withSize(11).withColor(AppColors::faint), u"runBy"_s));
    if (r.errorMessage) {
        auto *box = new QFrame;
        box->setObjectName(u"runError"_s);
        // The same lift towards solid as the note's background, with other weights: an opacity of
        // 0.5 becomes 0.35 * 0.5 + 0.65 = 0.825.
        box->setStyleSheet(u"QFrame#runError { background: %1; border-radius: 6px; }"_s.arg(
            cssColor(AppColors::dangerSoft.withOpacity(0.35 * AppColors::dangerSoft.opacity() + 0.65))));
        auto *b = new QVBoxLayout(box);
        b->setContentsMargins(10, 7, 10, 7);
        b->addWidget(bridgeLine(*r.errorMessage, AppText::caption.withSize(11.5).withColor(AppColors::dangerDeep),
                                u"runErrorText"_s, 4));
        column->addWidget(box);
    }
    AppCard::Options o;
    o.padding = QMargins(14, 11, 14, 12);
    o.radius = 14;
    auto *card = new AppCard(content, o);
    card->setObjectName(u"run"_s);
    return card;
}

// Fills the menu for one account. The actions are connected with the screen as context, so they
// are cut off if the screen is destroyed, and a card that vanishes while the menu is open does not
// affect them.
void BridgeListScreen::openMenu(QWidget *anchor, const CourtSyncAccount &account)
{
    // The cards are made again whenever the accounts or the runs change.
    popScreenMenu(this, anchor, u"bridgeActions"_s, [this, &account](QMenu *menu) {
        ProviderContainer *c = &m_container;
        QAction *rotate = menu->addAction(u"Anahtarı yenile"_s);
        rotate->setObjectName(u"rotate"_s);
        rotate->setData(u"rotate"_s);
        QAction *revoke = menu->addAction(u"Köprüyü kaldır"_s);
        revoke->setObjectName(u"revoke"_s);
        revoke->setData(u"revoke"_s);
        // Captures the account by value, unlike the enclosing lambda, because the action can fire
        // after the card that supplied the reference has been deleted. The same holds for the
        // removal below.
        connect(rotate, &QAction::triggered, this, [this, c, account] {
            startDetached(rotateBridgeToken(this, *c, account).then([](bool) {}), u"Anahtar yenilenemedi: "_s);
        });
        connect(revoke, &QAction::triggered, this, [this, c, account] {
            startDetached(revokeBridge(this, *c, account).then([](bool) {}), u"Köprü kaldırılamadı: "_s);
        });
    });
}

} // namespace kovnel

/*
 * Shows the signed-in user's details, the personal settings and a sign-out button, drawn afresh by
 * rebuild. Three watches lead there: the session, the notification switch and the program's
 * version; rebuild ignores which one fired and reads all three again. Taps on the linking rows
 * leave through the router, the notification switch goes to its controller, whose change comes
 * back through the watch, and signOut asks first.
 */
#include "app/features/account/profile_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"
#include "app/features/guncelleme/guncelleme.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/material_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kProfileBadge{0xea67, "badge"};

AppRow *profileRow(const QString &name, const QString &title, AppRowOptions o)
{
    auto *r = new AppRow(title, std::move(o));
    r->setObjectName(name);
    return r;
}

} // namespace

ProfileScreen::ProfileScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"profileScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    QVBoxLayout *outer = openedPageColumn(page, u"Hesabım"_s);
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    outer->setContentsMargins(16, 16, 16, 32);
    auto *holder = new QWidget(outer->parentWidget());
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);
    outer->addStretch(1);
    // Registered after m_column is set, since a watch can call back at once. One callback serves
    // the three watches and drops its argument, because the page needs the values together.
    const auto again = [this](const auto &) { rebuild(); };
    container.watch(authControllerProvider, this, again);
    container.watch(pushEnabledProvider, this, again);
    container.watch(uygulamaSurumuProvider, this, again);
}

void ProfileScreen::push(const QString &path)
{
    if (Router *router = Router::of(this))
        router->push(path);
}

void ProfileScreen::rebuild()
{
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const bool pushOn = m_container.read(pushEnabledProvider)->state();
    const auto version = m_container.read(uygulamaSurumuProvider);
    if (m_content) {
        // Deleted later, not here: switching notifications starts in a check box inside this
        // content, and the change may bring rebuild in while that box is still sending its signal.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    m_content->setObjectName(u"profil.icerik"_s);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_column->addWidget(m_content);

    // Without a user, the identity and detail cards are left out and the settings below still
    // appear.
    if (auth.user) {
        // A reference into the local copy auth, good until rebuild returns; what outlives this
        // call must copy the values.
        const AppUser &u = *auth.user;
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        row->addWidget(new UserAvatar(u.summary(), 28), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *name = new KitText(u.fullName, AppText::title);
        name->setObjectName(u"profil.ad"_s);
        texts->addWidget(name);
        auto *mail = new KitText(u.email, AppText::small);
        mail->setColor(AppColors::muted);
        mail->setObjectName(u"profil.eposta"_s);
        texts->addWidget(mail);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new RoleChip(u.role, true));
        // Either the title or a stretch fills the rest of the line, so the role chip keeps its
        // place at the start.
        if (u.title) {
            auto *title = new KitText(*u.title, AppText::small);
            title->setMaxLines(1);
            title->setObjectName(u"profil.unvan"_s);
            line->addWidget(title, 1);
        } else {
            line->addStretch(1);
        }
        texts->addSpacing(4);
        texts->addLayout(line);
        row->addLayout(texts, 1);
        auto *card = new AppCard(inner);
        card->setObjectName(u"profil.kimlik"_s);
        col->addWidget(card);

        QList<QWidget *> details;
        // Called just for the optional fields that are set, so a user with a phone but no bar
        // number and no login time gets a single row.
        const auto detail = [&details](const QString &rowName, const AppIcon &icon, const QString &label,
                                       const QString &value) {
            AppRowOptions o;
            o.leading = new KitIcon(icon, 20, AppColors::muted);
            o.subtitle = value;
            details << profileRow(rowName, label, o);
        };
        if (u.phone)
            detail(u"profil.telefon"_s, MaterialIcons::phone, u"Telefon"_s, *u.phone);
        if (u.barNumber)
            detail(u"profil.baro"_s, kProfileBadge, u"Baro sicil no"_s, *u.barNumber);
        if (u.lastLoginAt)
            detail(u"profil.sonGiris"_s, AppIcons::schedule, u"Son giriş"_s, Fmt::dateTime(*u.lastLoginAt));
        auto *detailCard = new AppRowGroup(details);
        detailCard->setObjectName(u"profil.ayrintilar"_s);
        // An empty card still keeps its place between the identity and the settings.
        if (details.isEmpty())
            detailCard->setMinimumHeight(24);
        col->addWidget(detailCard);
    }

    QList<QWidget *> settings;
    {
        auto *box = new QCheckBox;
        box->setObjectName(u"profil.bildirim"_s);
        // Set before toggled is connected; otherwise building the page with the switch on would
        // call set(true), and a rebuild would write the setting back.
        box->setChecked(pushOn);
        ProviderContainer *c = &m_container;
        // Captures the container, not the screen: the handler needs nothing else from the page.
        connect(box, &QCheckBox::toggled, this, [c](bool on) {
            startDetached(c->read(pushEnabledProvider)->set(on), u"Bildirim ayarı değiştirilemedi: "_s);
        });
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::notificationsNone, 20, AppColors::ink);
        o.subtitle = u"Size iş atandığında ve teslim tarihi yaklaştığında ekranın köşesinde bildirim çıkar."_s;
        o.trailing = box;
        // A tap on the row flips the box, so row and box share the one toggled handler.
        o.onTap = [box] { box->toggle(); };
        settings << profileRow(u"profil.bildirimSatiri"_s, u"Masaüstü bildirimleri"_s, o);
    }
    // The calendar and report rows depend on rights; notifications and password are there for
    // anyone.
    if (auth.has(u"hearings.read"_s)) {
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::calendarToday, 20, AppColors::ink);
        o.subtitle = u"Google / iPhone takvimine ekle, kişiyle paylaş"_s;
        o.showChevron = true;
        o.onTap = [this] { push(u"/takvim/paylasim"_s); };
        settings << profileRow(u"profil.takvim"_s, u"Takvim paylaşımı"_s, o);
    }
    // Same right and same path as the report row of the office page.
    if (auth.has(u"reports.read"_s)) {
        AppRowOptions o;
        o.leading = new KitIcon(MaterialIcons::barChart, 20, AppColors::ink);
        o.subtitle = u"Excel ve PDF olarak indir"_s;
        o.showChevron = true;
        o.onTap = [this] { push(u"/raporlar"_s); };
        settings << profileRow(u"profil.raporlar"_s, u"Raporlar"_s, o);
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(MaterialIcons::lock, 20, AppColors::ink);
        o.showChevron = true;
        o.onTap = [this] { push(u"/password"_s); };
        settings << profileRow(u"profil.sifre"_s, u"Şifre değiştir"_s, o);
    }
    auto *settingsCard = new AppRowGroup(settings);
    settingsCard->setObjectName(u"profil.ayarlar"_s);
    col->addWidget(settingsCard);

    col->addSpacing(8);
    auto *out = new QPushButton(AppIcons::logout.text() + u"  Çıkış yap"_s);
    out->setText(u"Çıkış yap"_s);
    out->setProperty("kind", u"outlined"_s);
    out->setObjectName(u"profil.cikis"_s);
    // signOut returns a task, which a click handler cannot await; startDetached runs it, with this
    // text for a failure.
    connect(out, &QPushButton::clicked, this, [this] { startDetached(signOut(), u"Çıkış yapılamadı: "_s); });
    col->addWidget(out);

    QString footer = u"Kovnel"_s;
    // While the version is loading or has failed, the footer is the program's name alone; with
    // surum "2.1" it ends in "sürüm 2.1".
    if (version.isData())
        footer += u" · sürüm "_s + version.value().surum;
    auto *foot = new KitText(footer, AppText::caption);
    foot->setColor(AppColors::faint);
    foot->setAlignment(Qt::AlignHCenter);
    foot->setObjectName(u"profil.surum"_s);
    col->addSpacing(8);
    col->addWidget(foot);
}

// The question is asked before anything changes, and declining leaves the session as it is. After
// the final await nothing touches the page, so it may be destroyed while the session ends.
QCoro::Task<> ProfileScreen::signOut()
{
    QPointer<ProfileScreen> guard(this);
    const bool yes = co_await confirm(this, u"Çıkış yap"_s, u"Oturumunuz bu bilgisayarda kapatılacak."_s, u"Çıkış yap"_s);
    // The page can be destroyed while the dialog is open; m_container is a member and is out of
    // reach then, so guard is tested first.
    if (!yes || !guard)
        co_return;
    co_await m_container.read(authControllerProvider)->signOut();
}

} // namespace kovnel

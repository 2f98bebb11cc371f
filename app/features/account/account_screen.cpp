/*
 * Shows the user's account page, offers the theme choice and the sign-out, and lists the licences
 * in a dialog. The constructor lays out a lasting outer frame and makes the rows that live as long
 * as the screen; rebuild replaces the content inside that frame when one of the watched providers
 * changes. Taps push a route, call a hook, open a dialog or start a coroutine. The lasting rows
 * are handed from the old content to the new one, which is what fixes the order of steps in
 * rebuild.
 */
#include "app/features/account/account_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/license_registry.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/files.h"
#include "app/core/ui/font_notices.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/guncelleme/guncelleme_ekrani.h"
#include "app/features/ses/okuma/okuma_sesi.h"
#include "app/features/ses/okuma/ses_secimi.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kAccountBuilding{0xe0af, "business"};
constexpr AppIcon kAccountDelete{0xe872, "delete"};
constexpr AppIcon kAccountAuto{0xe1ab, "brightness_auto"};
constexpr AppIcon kAccountSun{0xe518, "light_mode"};
constexpr AppIcon kAccountMoon{0xe51c, "dark_mode"};
constexpr int kAccountWidth = 640;

AppRow *accountRow(const QString &name, const QString &title, AppRowOptions o)
{
    auto *row = new AppRow(title, std::move(o));
    row->setObjectName(name);
    return row;
}

QWidget *trailingValue(const QString &text, const QString &name)
{
    auto *value = new KitText(text, AppText::small);
    value->setColor(AppColors::muted);
    value->setObjectName(name);
    return value;
}

} // namespace

// One of the four permissions is enough: a user with only reports.read gets the office row.
bool isOfficeManager(const AuthState &state)
{
    for (const QString &p : {u"users.read"_s, u"oversight.read"_s, u"courtSync.manage"_s, u"reports.read"_s})
        if (state.has(p))
            return true;
    return false;
}

QString appearanceLabel(ThemeMode mode)
{
    // There is no default case, so a compiler can warn when a mode is added. System leaves the
    // switch and gets "Otomatik", as would any value not listed.
    switch (mode) {
    case ThemeMode::light:
        return u"Açık"_s;
    case ThemeMode::dark:
        return u"Koyu"_s;
    case ThemeMode::system:
        break;
    }
    return u"Otomatik"_s;
}

AccountScreen::AccountScreen(ProviderContainer &container, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_container(container), m_hooks(std::move(hooks))
{
    setObjectName(u"accountScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    QVBoxLayout *outer = openedPageColumn(page, u"Hesabım"_s);
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    outer->setContentsMargins(16, 16, 16, 32);
    // The column keeps its width limit and stands in the middle of wide windows.
    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(outer->parentWidget());
    holder->setMaximumWidth(kAccountWidth);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The holder has the only stretch factor, so it takes the width first, up to its limit, and
    // the rest is split between the two sides. In a row 1000 wide it gets 640 and each side 180.
    centre->addStretch(0);
    centre->addWidget(holder, 1);
    centre->addStretch(0);
    outer->addLayout(centre);
    outer->addStretch(1);

    // Made once, and before the watches: rebuild relies on this row being there and moves it from
    // one content to the next, so the same widget lasts through every rebuild.
    m_updateRow = new GuncellemeSatiri(container, holder);
    // Both the hook and the row it returns may be absent. A row that comes with a name keeps it.
    if (m_hooks.consentRow) {
        m_consentRow = m_hooks.consentRow();
        if (m_consentRow) {
            m_consentRow->setParent(holder);
            if (m_consentRow->objectName().isEmpty())
                m_consentRow->setObjectName(u"hesap.yapayZekaIzni"_s);
        }
    }

    // The value handed in is ignored, since rebuild reads the providers itself; the generic
    // parameter lets one lambda serve watches of different types.
    const auto again = [this](const auto &) { rebuild(); };
    container.watch(authControllerProvider, this, again);
    container.watch(unreadNotificationCountProvider, this, again);
    container.watch(themeModeProvider, this, again);
    container.watch(okumaSesiProvider, this, again);
    container.watch(aiStatusProvider, this, again);
}

// Where no router is found, the tap does nothing.
void AccountScreen::push(const QString &path)
{
    if (Router *router = Router::of(this))
        router->push(path);
}

// Reads its sources first, then moves the kept rows out, retires the old content and fills a new
// one from top to bottom. Apart from the kept rows nothing is patched in place, so a row whose
// condition no longer holds is simply not made again.
void AccountScreen::rebuild()
{
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const auto unread = m_container.read(unreadNotificationCountProvider);
    const ThemeMode mode = m_container.read(themeModeProvider)->state();
    const OkumaSesi voice = m_container.read(okumaSesiProvider)->state();
    const auto ai = m_container.read(aiStatusProvider);

    // The kept rows leave the old group before it goes.
    for (QWidget *kept : {m_updateRow, m_consentRow})
        if (kept) {
            // A Qt parent deletes its children, so a kept row left inside the old content would be
            // destroyed with it and its member would dangle.
            kept->hide();
            kept->setParent(m_column->parentWidget());
        }
    if (m_content) {
        // The deletion waits for the event loop, as a row inside may still be handling an event.
        // Hidden, the old content takes no room in the column until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    m_content->setObjectName(u"hesap.icerik"_s);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_column->addWidget(m_content);

    // Works on its own copy of the options. The usage, sign-out and delete rows do not go through
    // it.
    const auto chevron = [](AppRowOptions o) {
        o.showChevron = true;
        return o;
    };

    // Without a signed-in user the card is left out, and the rows below are still built.
    if (auth.user) {
        const AppUser &u = *auth.user;
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        row->addWidget(new UserAvatar(u.summary(), 23));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new KitText(u.fullName, AppText::title);
        name->setMaxLines(1);
        name->setObjectName(u"hesap.kullanici.ad"_s);
        texts->addWidget(name);
        auto *role = new KitText(label(u.role), AppText::small);
        role->setColor(AppColors::muted);
        role->setObjectName(u"hesap.kullanici.rol"_s);
        texts->addWidget(role);
        row->addLayout(texts, 1);
        row->addWidget(new KitIcon(AppIcons::chevronRight, 20, AppColors::faint));
        AppCardOptions o;
        o.onTap = [this] { push(u"/profile"_s); };
        auto *card = new AppCard(inner, o);
        card->setObjectName(u"hesap.kullanici"_s);
        col->addWidget(card);
        col->addSpacing(12);
    }
    // Collected first, because the two rows have separate conditions: office rights for one, the
    // platform flag for the other. With neither, no empty group is added.
    QList<QWidget *> admin;
    if (isOfficeManager(auth)) {
        AppRowOptions o;
        o.subtitle = u"Ekip, UYAP, raporlar, belge arşivi"_s;
        o.leading = new TintIcon(kAccountBuilding, AppColors::accent, AppColors::accentSoft, 34);
        o.onTap = [this] { push(u"/ofis"_s); };
        admin << accountRow(u"hesap.ofis"_s, u"Ofis yönetimi"_s, chevron(o));
    }
    if (auth.user && auth.user->platformSahibi) {
        AppRowOptions o;
        o.subtitle = u"Yapay zekâ kullanımı ve sınırlar, deneme sohbetleri"_s;
        o.leading = new TintIcon(MaterialIcons::barChart, AppColors::violet, AppColors::violetSoft, 34);
        o.onTap = [this] { push(u"/platform"_s); };
        admin << accountRow(u"hesap.platform"_s, u"Platform"_s, chevron(o));
    }
    if (!admin.isEmpty())
        col->addWidget(new AppRowGroup(admin));
    col->addSpacing(20);
    col->addWidget(new SectionLabel(u"Hesap"_s));

    QList<QWidget *> rows;
    {
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::notificationsNone, 20, AppColors::ink);
        // While the count is loading or has failed it is taken as 0, and 0 shows no tag; a count
        // of 3 reads "3 yeni".
        const qint64 count = unread.isData() ? unread.value() : 0;
        if (count != 0) {
            auto *tag = new AppTag(QString::number(count) + u" yeni"_s, AppColors::alert, AppColors::dangerSoft, true);
            tag->setObjectName(u"hesap.bildirimler.etiket"_s);
            o.trailing = tag;
        }
        o.onTap = [this] { push(u"/notifications"_s); };
        rows << accountRow(u"hesap.bildirimler"_s, u"Bildirimler"_s, chevron(o));
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(MaterialIcons::lock, 20, AppColors::ink);
        o.onTap = [this] { push(u"/password"_s); };
        rows << accountRow(u"hesap.sifre"_s, u"Şifre ve güvenlik"_s, chevron(o));
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::personOutline, 20, AppColors::ink);
        o.onTap = [this] { push(u"/profile"_s); };
        rows << accountRow(u"hesap.profil"_s, u"Profilim"_s, chevron(o));
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(mode == ThemeMode::dark ? kAccountMoon : mode == ThemeMode::light ? kAccountSun : kAccountAuto,
                                20, AppColors::ink);
        o.trailing = trailingValue(appearanceLabel(mode), u"hesap.gorunum.deger"_s);
        // A tap handler cannot await, so the coroutine is started on its own, with the opening
        // words of a failure message.
        o.onTap = [this] { startDetached(pickTheme(), u"Görünüm değiştirilemedi: "_s); };
        rows << accountRow(u"hesap.gorunum"_s, u"Görünüm"_s, chevron(o));
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::micNoneOutlined, 20, AppColors::ink);
        o.trailing = trailingValue(gorunenAd(voice), u"hesap.okumaSesi.deger"_s);
        // The guarded pointer turns null when the screen is destroyed, and the handler then does
        // nothing.
        QPointer<AccountScreen> self(this);
        o.onTap = [self] {
            if (self)
                startDetached(okumaSesiSec(self, self->m_container), u"Ses seçimi açılamadı: "_s);
        };
        rows << accountRow(u"hesap.okumaSesi"_s, u"Okuma sesi"_s, chevron(o));
    }
    if (auth.has(u"hearings.read"_s)) {
        AppRowOptions o;
        o.subtitle = u"Takvim uygulamanıza ekleyin"_s;
        o.leading = new KitIcon(AppIcons::calendarToday, 20, AppColors::ink);
        o.onTap = [this] { push(u"/takvim/paylasim"_s); };
        rows << accountRow(u"hesap.takvim"_s, u"Takvim paylaşımı"_s, chevron(o));
    }
    // Undoes the hide above: Qt keeps an explicitly hidden widget hidden even when its new parent
    // is shown.
    m_updateRow->show();
    rows << m_updateRow;
    {
        AppRowOptions o;
        o.subtitle = u"Düğmeleri adım adım gösteren rehber"_s;
        o.leading = new KitIcon(MaterialIcons::help, 20, AppColors::ink);
        o.onTap = m_hooks.startTour;
        rows << accountRow(u"hesap.ogretici"_s, u"Bana uygulamayı öğret"_s, chevron(o));
    }
    if (m_consentRow) {
        m_consentRow->show();
        rows << m_consentRow;
    }
    // Needs both an answer and a usage record in it. The row only informs, so it has no tap
    // handler.
    if (ai.isData() && ai.value().kullanim) {
        AppRowOptions o;
        o.subtitle = ai.value().kullanim->ozet();
        o.leading = new KitIcon(MaterialIcons::barChart, 20, AppColors::ink);
        rows << accountRow(u"hesap.kullanim"_s, u"Yapay zekâ kullanımı"_s, o);
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::shieldOutlined, 20, AppColors::ink);
        o.onTap = [this] { AppLinks::ac(this); };
        rows << accountRow(u"hesap.gizlilik"_s, u"Gizlilik ve KVKK"_s, chevron(o));
    }
    {
        AppRowOptions o;
        o.subtitle = u"Uygulamadaki açık kaynak bileşenler ve ses modeli"_s;
        o.leading = new KitIcon(AppIcons::descriptionOutlined, 20, AppColors::ink);
        o.onTap = [this] { showLicences(this); };
        rows << accountRow(u"hesap.lisanslar"_s, u"Lisanslar"_s, chevron(o));
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::logout, 20, AppColors::danger);
        o.titleColor = AppColors::danger;
        o.onTap = [this] { startDetached(signOut(), u"Çıkış yapılamadı: "_s); };
        rows << accountRow(u"hesap.cikis"_s, u"Çıkış yap"_s, o);
    }
    {
        AppRowOptions o;
        o.leading = new KitIcon(kAccountDelete, 20, AppColors::danger);
        o.titleColor = AppColors::danger;
        o.onTap = [this] { push(u"/hesap-sil"_s); };
        rows << accountRow(u"hesap.sil"_s, u"Hesabı sil"_s, o);
    }
    auto *group = new AppRowGroup(rows);
    group->setObjectName(u"hesap.satirlar"_s);
    col->addWidget(group);
}

// Shows the modes with the current one ticked and stores a different choice through the theme
// controller, which this screen watches.
QCoro::Task<> AccountScreen::pickTheme()
{
    QPointer<AccountScreen> guard(this);
    const ThemeMode current = m_container.read(themeModeProvider)->state();
    const QList<ThemeMode> modes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};
    QList<bool> checked;
    for (ThemeMode m : modes)
        checked << (m == current);
    // Same order as modes, since the sheet answers with an index alone. With dark as the current
    // mode the ticks are false, false, true, and a pick of 1 means light.
    const QStringList labels{u"Otomatik — Bilgisayarın ayarına uyar"_s, u"Açık"_s, u"Koyu"_s};
    const std::optional<int> picked = co_await pickIndexFromSheet(this, u"Görünüm"_s, labels, checked);
    // The screen may have gone while the sheet was open, so guard is tested before m_container is
    // used again. No pick, or an index out of range, changes nothing.
    if (!guard || !picked || *picked < 0 || *picked >= modes.size())
        co_return;
    const ThemeMode chosen = modes.at(*picked);
    if (chosen == current)
        co_return;
    co_await m_container.read(themeModeProvider)->set(chosen);
}

QCoro::Task<> AccountScreen::signOut()
{
    QPointer<AccountScreen> guard(this);
    const bool yes = co_await confirm(this, u"Çıkış yap"_s,
                                      u"Oturumunuz bu bilgisayarda kapatılacak. Tekrar girerken şifreniz sorulur."_s,
                                      u"Çıkış yap"_s);
    // The next step reads a member, and the screen may be gone by the time the question is
    // answered, so a yes alone is not enough.
    if (!yes || !guard)
        co_return;
    // The router's sign-in redirect takes over from here.
    co_await m_container.read(authControllerProvider)->signOut();
}

// Collects the licence texts, then shows a list of names beside the text of the chosen one. The
// dialog is opened without blocking, so this returns while it is still on screen.
void showLicences(QWidget *context)
{
    LicenseRegistry registry;
    yaziTipiLisanslariniKaydet(registry);
    sesKitapligiLisanslariniKaydet(registry);
    sesModeliLisansiniKaydet(registry);
    registry.addCollector([](const LicenseRegistry::Sink &sink) {
        sink({u"Qt"_s, u"Qt 6, The Qt Company Ltd. ve katkıda bulunanlar.\nGNU Lesser General Public License, sürüm 3 "
                       u"(LGPL-3.0) koşullarıyla kullanılır."_s});
    });
    const QList<LicenseEntry> entries = registry.entries();

    // The parent is the whole window, or none without a context. With WA_DeleteOnClose the dialog
    // frees itself, so no pointer to it is kept.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(u"lisanslar"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(u"Lisanslar"_s);
    dialog->resize(760, 520);
    auto *column = new QVBoxLayout(dialog);
    auto *split = new QSplitter(dialog);
    auto *names = new QListWidget(split);
    names->setObjectName(u"lisanslar.liste"_s);
    auto *text = new QPlainTextEdit(split);
    text->setObjectName(u"lisanslar.metin"_s);
    text->setReadOnly(true);
    for (const LicenseEntry &e : entries)
        names->addItem(e.packageName);
    // The lambda holds its own copy of the entries, which lasts beyond this function. The list and
    // the entries share one order, so the row indexes both; row -1, no selection, clears the text.
    QObject::connect(names, &QListWidget::currentRowChanged, text, [text, entries](int row) {
        text->setPlainText(row >= 0 && row < entries.size() ? entries.at(row).text : QString());
    });
    // The text pane, index 1, takes the extra width; the name list has no stretch.
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(u"Kapat"_s);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(buttons);
    // Done after the connection is made, so that choosing the first row also fills the text pane.
    if (!entries.isEmpty())
        names->setCurrentRow(0);
    dialog->open();
}

} // namespace kovnel

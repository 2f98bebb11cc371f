#include "app/router_provider.h"

#include "app/features/auth/login_screen.h"
#include "app/features/auth/password_screens.h"
#include "app/features/auth/splash_screen.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/ogretici_baslat.h"

#include "app/core/async.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// A page whose screen comes with a later part of the program: its title in a top bar with the
// way back, nothing else. Reading the id first makes "/cases/x" fail like the real page will.
QWidget *titled(const QString &title, const RouteState &state, bool hasId)
{
    if (hasId)
        state.pathId();
    auto *page = new TitledPage(title, new QWidget, true);
    page->setObjectName(u"page:"_s + state.path);
    return page;
}

// The same inside a secondary page, whose own top bar carries the title and the way back.
QWidget *plain(const QString &title, const RouteState &state, bool hasId)
{
    if (hasId)
        state.pathId();
    return titledPlaceholder(title, u"page:"_s + state.path);
}

// The account page comes later; until then it offers the one row that already works: the tour.
QWidget *accountPlaceholder(ProviderContainer *c, const RouteState &state)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(32, 24, 32, 24);
    auto *tour = new QPushButton(u"Bana uygulamayı öğret"_s, body);
    tour->setObjectName(u"hesap.ogretici"_s);
    tour->setProperty("kind", u"outlined"_s);
    QObject::connect(tour, &QPushButton::clicked, tour, [c] { startDetached(ogreticiyiAc(*c), u"Rehber açılamadı: "_s); });
    auto *hint = new QLabel(u"Düğmeleri adım adım gösteren rehber"_s, body);
    hint->setTextFormat(Qt::PlainText);
    column->addWidget(tour, 0, Qt::AlignLeft);
    column->addWidget(hint);
    column->addStretch();
    auto *page = new TitledPage(u"Hesap"_s, body, true);
    page->setObjectName(u"page:"_s + state.path);
    return page;
}

} // namespace

std::vector<RouteDef> routeTable(ProviderContainer &container)
{
    ProviderContainer *c = &container;
    // The frames of the table: a card beside the sidebar, a titled page beside it, or the
    // sidebar alone (for the screens that frame themselves).
    auto card = [c](const QString &key, qreal maxWidth, QWidget *page) -> QWidget * {
        return new WidePageFrame(*c, key, page, maxWidth);
    };
    auto secondary = [c](const QString &key, const QString &title, QWidget *page) -> QWidget * {
        return new SecondaryPage(*c, key, title, page);
    };
    auto shell = [c](const QString &key, QWidget *page) -> QWidget * { return new WideShellFrame(*c, key, page); };
    auto login = [c](GirisModu mod, const RouteState &s, bool withQuery) -> QWidget * {
        if (!withQuery)
            return new LoginScreen(*c, mod, std::nullopt, false);
        return new LoginScreen(*c, mod, s.queryText(u"e"_s),
                               mod == GirisModu::giris && s.queryText(u"k"_s) == u"1"_s);
    };
    return {
        {u"/splash"_s, [c](const RouteState &) -> QWidget * { return new SplashScreen(*c); }},
        {u"/login"_s, [login](const RouteState &s) { return login(GirisModu::giris, s, true); }},
        {u"/kayit"_s, [login](const RouteState &s) { return login(GirisModu::kayit, s, false); }},
        {u"/sifre"_s, [login](const RouteState &s) { return login(GirisModu::sifre, s, true); }},
        {u"/kod"_s, [login](const RouteState &s) { return login(GirisModu::kodluGiris, s, true); }},
        {u"/sifre-belirle"_s, [c](const RouteState &) -> QWidget * { return new SetPasswordScreen(*c); }},
        {u"/server"_s, [c](const RouteState &) -> QWidget * { return new ServerSettingsScreen(*c); }},
        {u"/"_s, [c](const RouteState &) -> QWidget * { return OgreticiKendiliginden::sar(*c, new HomeScreen(*c)); }},
        {u"/notifications"_s, [card](const RouteState &s) { return card(u"Bildirimler"_s, 760, titled(u"Bildirimler"_s, s, false)); }},
        {u"/profile"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 760, titled(u"Profil"_s, s, false)); }},
        {u"/hesap"_s, [shell, c](const RouteState &s) { return shell(u"Hesap"_s, accountPlaceholder(c, s)); }},
        {u"/ofis"_s, [shell](const RouteState &s) { return shell(u"Hesap"_s, titled(u"Ofis"_s, s, false)); }},
        {u"/hesap-sil"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 560, titled(u"Hesabı sil"_s, s, false)); }},
        {u"/platform"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 760, titled(u"Platform"_s, s, false)); }},
        {u"/platform/sohbet/:id"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 760, titled(u"Sohbet"_s, s, true)); }},
        {u"/takvim"_s, [secondary](const RouteState &s) { return secondary(u"Takvim"_s, u"Takvim"_s, plain(u"Takvim"_s, s, false)); }},
        {u"/uyap"_s, [secondary](const RouteState &s) { return secondary(u"UYAP"_s, u"UYAP ve e-Tebligat"_s, plain(u"UYAP ve e-Tebligat"_s, s, false)); }},
        {u"/ekip"_s, [secondary](const RouteState &s) { return secondary(u"Ekip"_s, u"Ekip"_s, plain(u"Ekip"_s, s, false)); }},
        {u"/belgeler"_s, [secondary](const RouteState &s) { return secondary(u"Belgeler"_s, u"Belge arşivi"_s, plain(u"Belge arşivi"_s, s, false)); }},
        {u"/arama"_s, [](const RouteState &s) { return titled(u"Arama"_s, s, false); }},
        {u"/resmi-gazete"_s, [secondary](const RouteState &s) { return secondary(u"AI"_s, u"Resmî Gazete"_s, plain(u"Resmî Gazete"_s, s, false)); }},
        {u"/password"_s, [card, c](const RouteState &) { return card(u"Hesap"_s, 560, new ChangePasswordScreen(*c)); }},
        {u"/work/new"_s, [card](const RouteState &s) { return card(u"Ana Sayfa"_s, 760, titled(u"Yeni iş"_s, s, false)); }},
        {u"/work/:id"_s, [card](const RouteState &s) { return card(u"Ana Sayfa"_s, 900, titled(u"İş"_s, s, true)); }},
        {u"/work/:id/edit"_s, [card](const RouteState &s) { return card(u"Ana Sayfa"_s, 760, titled(u"İşi düzenle"_s, s, true)); }},
        {u"/cases/new"_s, [card](const RouteState &s) { return card(u"Dosyalar"_s, 760, titled(u"Yeni dosya"_s, s, false)); }},
        {u"/cases/:id"_s, [shell](const RouteState &s) { return shell(u"Dosyalar"_s, titled(u"Dosya"_s, s, true)); }},
        {u"/cases/:id/edit"_s, [card](const RouteState &s) { return card(u"Dosyalar"_s, 760, titled(u"Dosyayı düzenle"_s, s, true)); }},
        {u"/clients/new"_s, [card](const RouteState &s) { return card(u"Müvekkiller"_s, 760, titled(u"Yeni müvekkil"_s, s, false)); }},
        {u"/clients/:id"_s, [card](const RouteState &s) { return card(u"Müvekkiller"_s, 900, titled(u"Müvekkil"_s, s, true)); }},
        {u"/clients/:id/edit"_s, [card](const RouteState &s) { return card(u"Müvekkiller"_s, 760, titled(u"Müvekkili düzenle"_s, s, true)); }},
        {u"/hearings/new"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Yeni duruşma"_s, s, false)); }},
        {u"/hearings/edit"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Duruşmayı düzenle"_s, s, false)); }},
        {u"/documents/:id"_s, [card](const RouteState &s) { return card(u"Belgeler"_s, 960, titled(u"Belge"_s, s, true)); }},
        {u"/uyap/kopruler"_s, [card](const RouteState &s) { return card(QString(), 900, titled(u"Köprü hesapları"_s, s, false)); }},
        {u"/uyap/giris"_s, [secondary](const RouteState &s) { return secondary(QString(), u"UYAP"_s, plain(u"UYAP"_s, s, false)); }},
        {u"/cases/avukat/:id"_s, [card](const RouteState &s) { return card(QString(), 960, titled(u"Avukatın dosyaları"_s, s, true)); }},
        {u"/avukatlar"_s, [card](const RouteState &s) { return card(QString(), 960, titled(u"Avukatlar"_s, s, false)); }},
        {u"/raporlar"_s, [card](const RouteState &s) { return card(u"Raporlar"_s, 960, titled(u"Raporlar"_s, s, false)); }},
        {u"/takvim/paylasim"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Takvim paylaşımı"_s, s, false)); }},
        {u"/takvim/randevu/yeni"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Yeni randevu"_s, s, false)); }},
        // The id is not read: the form opens as for a new entry without a day.
        {u"/takvim/randevu/:id"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Yeni randevu"_s, s, false)); }},
        {u"/ai"_s, [shell](const RouteState &s) { return shell(u"AI"_s, titled(u"AI"_s, s, false)); }},
        {u"/ai/yeni"_s, [](const RouteState &s) { return titled(u"Yeni sohbet"_s, s, false); }},
        {u"/ai/sohbet"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, false); }},
        {u"/ai/:id"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, true); }},
        {u"/team/new"_s, [card](const RouteState &s) { return card(u"Ekip"_s, 640, titled(u"Yeni kullanıcı"_s, s, false)); }},
        {u"/team/edit"_s, [card](const RouteState &s) { return card(u"Ekip"_s, 640, titled(u"Kullanıcıyı düzenle"_s, s, false)); }},
        // The employee's work page frames itself as a secondary page of "Ekip", titled with the name.
        {u"/ekip/isler/:id"_s, [secondary](const RouteState &s) {
             const QString ad = s.queryText(u"ad"_s).value_or(u"Çalışan"_s);
             return secondary(u"Ekip"_s, ad, plain(ad, s, true));
         }},
    };
}

} // namespace kovnel

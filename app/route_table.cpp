#include "app/router_provider.h"

#include "app/core/ui/app_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// A page whose screen comes with a later part of the program: its title, nothing else.
// Reading the id first makes "/cases/x" fail like the real page will.
QWidget *titled(const QString &title, const RouteState &state, bool hasId)
{
    if (hasId)
        state.pathId();
    auto *page = new QWidget;
    page->setObjectName(u"page:"_s + state.path);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 28, 32, 28);
    auto *label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(u"pageTitle"_s);
    AppText::heading.applyTo(label);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

} // namespace

std::vector<RouteDef> routeTable(ProviderContainer &container)
{
    Q_UNUSED(container);
    return {
        {u"/splash"_s, [](const RouteState &s) { return titled(u"Kovnel"_s, s, false); }},
        {u"/login"_s, [](const RouteState &s) { return titled(u"Giriş"_s, s, false); }},
        {u"/kayit"_s, [](const RouteState &s) { return titled(u"Kayıt"_s, s, false); }},
        {u"/sifre"_s, [](const RouteState &s) { return titled(u"Şifremi unuttum"_s, s, false); }},
        {u"/kod"_s, [](const RouteState &s) { return titled(u"Kodla giriş"_s, s, false); }},
        {u"/sifre-belirle"_s, [](const RouteState &s) { return titled(u"Şifre belirle"_s, s, false); }},
        {u"/server"_s, [](const RouteState &s) { return titled(u"Sunucu ayarı"_s, s, false); }},
        {u"/"_s, [](const RouteState &s) { return titled(u"Ana Sayfa"_s, s, false); }},
        {u"/notifications"_s, [](const RouteState &s) { return titled(u"Bildirimler"_s, s, false); }},
        {u"/profile"_s, [](const RouteState &s) { return titled(u"Profil"_s, s, false); }},
        {u"/hesap"_s, [](const RouteState &s) { return titled(u"Hesap"_s, s, false); }},
        {u"/ofis"_s, [](const RouteState &s) { return titled(u"Ofis"_s, s, false); }},
        {u"/hesap-sil"_s, [](const RouteState &s) { return titled(u"Hesabı sil"_s, s, false); }},
        {u"/platform"_s, [](const RouteState &s) { return titled(u"Platform"_s, s, false); }},
        {u"/platform/sohbet/:id"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, true); }},
        {u"/takvim"_s, [](const RouteState &s) { return titled(u"Takvim"_s, s, false); }},
        {u"/uyap"_s, [](const RouteState &s) { return titled(u"UYAP ve e-Tebligat"_s, s, false); }},
        {u"/ekip"_s, [](const RouteState &s) { return titled(u"Ekip"_s, s, false); }},
        {u"/belgeler"_s, [](const RouteState &s) { return titled(u"Belge arşivi"_s, s, false); }},
        {u"/arama"_s, [](const RouteState &s) { return titled(u"Arama"_s, s, false); }},
        {u"/resmi-gazete"_s, [](const RouteState &s) { return titled(u"Resmî Gazete"_s, s, false); }},
        {u"/password"_s, [](const RouteState &s) { return titled(u"Şifre değiştir"_s, s, false); }},
        {u"/work/new"_s, [](const RouteState &s) { return titled(u"Yeni iş"_s, s, false); }},
        {u"/work/:id"_s, [](const RouteState &s) { return titled(u"İş"_s, s, true); }},
        {u"/work/:id/edit"_s, [](const RouteState &s) { return titled(u"İşi düzenle"_s, s, true); }},
        {u"/cases/new"_s, [](const RouteState &s) { return titled(u"Yeni dosya"_s, s, false); }},
        {u"/cases/:id"_s, [](const RouteState &s) { return titled(u"Dosya"_s, s, true); }},
        {u"/cases/:id/edit"_s, [](const RouteState &s) { return titled(u"Dosyayı düzenle"_s, s, true); }},
        {u"/clients/new"_s, [](const RouteState &s) { return titled(u"Yeni müvekkil"_s, s, false); }},
        {u"/clients/:id"_s, [](const RouteState &s) { return titled(u"Müvekkil"_s, s, true); }},
        {u"/clients/:id/edit"_s, [](const RouteState &s) { return titled(u"Müvekkili düzenle"_s, s, true); }},
        {u"/hearings/new"_s, [](const RouteState &s) { return titled(u"Yeni duruşma"_s, s, false); }},
        {u"/hearings/edit"_s, [](const RouteState &s) { return titled(u"Duruşmayı düzenle"_s, s, false); }},
        {u"/documents/:id"_s, [](const RouteState &s) { return titled(u"Belge"_s, s, true); }},
        {u"/uyap/kopruler"_s, [](const RouteState &s) { return titled(u"Köprü hesapları"_s, s, false); }},
        {u"/uyap/giris"_s, [](const RouteState &s) { return titled(u"UYAP"_s, s, false); }},
        {u"/cases/avukat/:id"_s, [](const RouteState &s) { return titled(u"Avukatın dosyaları"_s, s, true); }},
        {u"/avukatlar"_s, [](const RouteState &s) { return titled(u"Avukatlar"_s, s, false); }},
        {u"/raporlar"_s, [](const RouteState &s) { return titled(u"Raporlar"_s, s, false); }},
        {u"/takvim/paylasim"_s, [](const RouteState &s) { return titled(u"Takvim paylaşımı"_s, s, false); }},
        {u"/takvim/randevu/yeni"_s, [](const RouteState &s) { return titled(u"Yeni randevu"_s, s, false); }},
        {u"/takvim/randevu/:id"_s, [](const RouteState &s) { return titled(u"Randevu"_s, s, true); }},
        {u"/ai"_s, [](const RouteState &s) { return titled(u"AI"_s, s, false); }},
        {u"/ai/yeni"_s, [](const RouteState &s) { return titled(u"Yeni sohbet"_s, s, false); }},
        {u"/ai/sohbet"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, false); }},
        {u"/ai/:id"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, true); }},
        {u"/team/new"_s, [](const RouteState &s) { return titled(u"Yeni kullanıcı"_s, s, false); }},
        {u"/team/edit"_s, [](const RouteState &s) { return titled(u"Kullanıcıyı düzenle"_s, s, false); }},
        {u"/ekip/isler/:id"_s, [](const RouteState &s) { return titled(u"Çalışanın işleri"_s, s, true); }},
    };
}

} // namespace kovnel

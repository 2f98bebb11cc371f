// The composition root of the pages: every feature adds its pages and tab bodies here through
// its one registration call; the pages no feature owns yet are titled stand-ins.
#include "app/router_provider.h"

#include "app/features/account/account_routes.h"
#include "app/features/ai/ai_consent.h"
#include "app/features/ai/ai_routes.h"
#include "app/features/auth/auth_routes.h"
#include "app/features/calendar/calendar_routes.h"
#include "app/features/cases/case_routes.h"
#include "app/features/clients/client_routes.h"
#include "app/features/courtsync/courtsync_routes.h"
#include "app/features/courtsync/screens/court_import.h"
#include "app/features/courtsync/screens/courtsync_routes.h"
#include "app/features/documents/document_routes.h"
#include "app/features/gazete/gazete_routes.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/features/notifications/notification_routes.h"
#include "app/features/oversight/oversight_routes.h"
#include "app/features/platform/platform_routes.h"
#include "app/features/reports/report_routes.h"
#include "app/features/team/team_routes.h"
#include "app/features/udf/viewer/udf_ekrani.h"
#include "app/features/work/work_routes.h"
#include "app/ogretici_baslat.h"
#include "app/routing/route_registry.h"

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
QWidget *plain(const QString &, const RouteState &state, bool hasId)
{
    if (hasId)
        state.pathId();
    return emptyPlaceholder(u"page:"_s + state.path);
}

// The pages that come with later parts of the program; a feature that adds one of these
// patterns replaces its stand-in.
void addPlaceholders(RouteRegistry &r)
{
    auto card = r.frames().card;
    auto secondary = r.frames().secondary;
    auto shell = r.frames().shell;
    const auto add = [&r](const QString &pattern, PageBuilder build) { r.addPlaceholder(pattern, std::move(build)); };
    add(u"/profile"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 760, titled(u"Profil"_s, s, false)); });
    add(u"/ofis"_s, [shell](const RouteState &s) { return shell(u"Hesap"_s, titled(u"Ofis"_s, s, false)); });
    add(u"/hesap-sil"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 560, titled(u"Hesabı sil"_s, s, false)); });
    add(u"/platform"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 760, titled(u"Platform"_s, s, false)); });
    add(u"/platform/sohbet/:id"_s, [card](const RouteState &s) { return card(u"Hesap"_s, 760, titled(u"Sohbet"_s, s, true)); });
    add(u"/takvim"_s, [secondary](const RouteState &s) { return secondary(u"Takvim"_s, u"Takvim"_s, plain(u"Takvim"_s, s, false)); });
    add(u"/uyap"_s, [secondary](const RouteState &s) { return secondary(u"UYAP"_s, u"UYAP ve e-Tebligat"_s, plain(u"UYAP ve e-Tebligat"_s, s, false)); });
    add(u"/ekip"_s, [secondary](const RouteState &s) { return secondary(u"Ekip"_s, u"Ekip"_s, plain(u"Ekip"_s, s, false)); });
    add(u"/belgeler"_s, [secondary](const RouteState &s) { return secondary(u"Belgeler"_s, u"Belge arşivi"_s, plain(u"Belge arşivi"_s, s, false)); });
    add(u"/arama"_s, [](const RouteState &s) { return titled(u"Arama"_s, s, false); });
    add(u"/work/new"_s, [card](const RouteState &s) { return card(u"Ana Sayfa"_s, 760, titled(u"Yeni iş"_s, s, false)); });
    add(u"/work/:id"_s, [card](const RouteState &s) { return card(u"Ana Sayfa"_s, 900, titled(u"İş"_s, s, true)); });
    add(u"/work/:id/edit"_s, [card](const RouteState &s) { return card(u"Ana Sayfa"_s, 760, titled(u"İşi düzenle"_s, s, true)); });
    add(u"/cases/:id"_s, [shell](const RouteState &s) { return shell(u"Dosyalar"_s, titled(u"Dosya"_s, s, true)); });
    add(u"/clients/:id"_s, [card](const RouteState &s) { return card(u"Müvekkiller"_s, 900, titled(u"Müvekkil"_s, s, true)); });
    add(u"/hearings/new"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Yeni duruşma"_s, s, false)); });
    add(u"/hearings/edit"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Duruşmayı düzenle"_s, s, false)); });
    add(u"/documents/:id"_s, [card](const RouteState &s) { return card(u"Belgeler"_s, 960, titled(u"Belge"_s, s, true)); });
    add(u"/uyap/kopruler"_s, [card](const RouteState &s) { return card(QString(), 900, titled(u"Köprü hesapları"_s, s, false)); });
    add(u"/uyap/giris"_s, [secondary](const RouteState &s) { return secondary(QString(), u"UYAP"_s, plain(u"UYAP"_s, s, false)); });
    add(u"/cases/avukat/:id"_s, [card](const RouteState &s) { return card(QString(), 960, titled(u"Avukatın dosyaları"_s, s, true)); });
    add(u"/avukatlar"_s, [card](const RouteState &s) { return card(QString(), 960, titled(u"Avukatlar"_s, s, false)); });
    add(u"/takvim/paylasim"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Takvim paylaşımı"_s, s, false)); });
    add(u"/takvim/randevu/yeni"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Yeni randevu"_s, s, false)); });
    // The id is not read: the form opens as for a new entry without a day.
    add(u"/takvim/randevu/:id"_s, [card](const RouteState &s) { return card(u"Takvim"_s, 760, titled(u"Yeni randevu"_s, s, false)); });
    add(u"/ai"_s, [shell](const RouteState &s) { return shell(u"AI"_s, titled(u"AI"_s, s, false)); });
    add(u"/ai/yeni"_s, [](const RouteState &s) { return titled(u"Yeni sohbet"_s, s, false); });
    add(u"/ai/sohbet"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, false); });
    add(u"/ai/:id"_s, [](const RouteState &s) { return titled(u"Sohbet"_s, s, true); });
    add(u"/team/new"_s, [card](const RouteState &s) { return card(u"Ekip"_s, 640, titled(u"Yeni kullanıcı"_s, s, false)); });
    add(u"/team/edit"_s, [card](const RouteState &s) { return card(u"Ekip"_s, 640, titled(u"Kullanıcıyı düzenle"_s, s, false)); });
}

} // namespace

std::vector<RouteDef> routeTable(ProviderContainer &container)
{
    RouteRegistry r(container, homePageFrames(container));

    // Each feature's pages and tab bodies: one line per feature.
    registerAuthRoutes(r);
    registerCaseRoutes(r);
    registerClientRoutes(r);
    registerDocumentRoutes(r);
    registerAiRoutes(r);
    registerGazeteRoutes(r);
    registerUdfRoutes(r);
    registerCourtSyncRoutes(r);
    registerCourtEventRoutes(r);
    registerCalendarRoutes(r);
    registerWorkRoutes(r);
    registerTeamRoutes(r);
    registerPlatformRoutes(r);
    registerOversightRoutes(r);
    registerNotificationRoutes(r);
    registerReportRoutes(r);
    ProviderContainer *root = &container;
    registerAccountRoutes(r, {{[root] { startDetached(ogreticiyiAc(*root), u"Rehber açılamadı: "_s); },
                               [root]() -> QWidget * { return new YapayZekaIzniSatiri(*root); }},
                              [root](QWidget *from) {
                                  // The import tells the user its outcome itself.
                                  auto import = [](QWidget *context, ProviderContainer *c) -> QCoro::Task<> {
                                      co_await importCourtExport(context, c);
                                  };
                                  startDetached(import(from, root), u"Döküm yüklenemedi: "_s);
                              }});

    // The home shell, with the tab bodies the features gave.
    ProviderContainer *c = &container;
    r.add(u"/"_s, [c, tabs = r.tabs()](const RouteState &) -> QWidget * {
        return OgreticiKendiliginden::sar(*c, new HomeScreen(*c, tabs));
    });
    addPlaceholders(r);
    return r.routes();
}

} // namespace kovnel

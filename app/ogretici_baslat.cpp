/*
 * Shows the guided tour on request and, through an object attached to the home page, once by
 * itself. ogreticiyiAc moves to the home page, lays the overlay over the window and waits until
 * the overlay is destroyed. The automatic start waits for the page's first show, checks two
 * records of who has had the tour, pauses, and calls the same function if the page is still on
 * top. Every wait can outlast the page or the container, so they are checked again afterwards.
 */
#include "app/ogretici_baslat.h"

#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/ogretici/ogretici_katmani.h"
#include "app/router_provider.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPromise>
#include <QTimer>

namespace kovnel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QCoro::Task<> ogreticiyiAc(ContainerLink link)
{
    std::shared_ptr<Router> router = link.get()->read(routerProvider);
    link.get()->set(homeTabProvider, u"Ana Sayfa"_s);
    router->go(u"/"_s);
    // The waits let the event loop carry out the move to the home page before the window's layout
    // is read. The container can end meanwhile, so it is looked up again.
    co_await QCoro::sleepFor(0ms);
    co_await QCoro::sleepFor(350ms);
    ProviderContainer *c = link.get();
    if (!c)
        co_return;

    QWidget *gorunum = router->view();
    QWidget *pencere = gorunum ? gorunum->window() : nullptr;
    if (!pencere || !pencere->isVisible())
        co_return; // nothing to lay the tour over; not marked as seen either

    const bool genis = AppLayout::hasSidebar(gorunum);
    const AuthState yetki = c->read(authControllerProvider)->state();
    std::vector<OgreticiAdimi> adimlar = ogreticiAdimlari(OgreticiPlatformu::bilgisayar, genis,
                                                          [yetki](const QString &y) { return yetki.has(y); });
    const auto kullanici = yetki.user;
    std::shared_ptr<SessionStore> oturum = c->read(sessionStoreProvider);
    // Stays empty when nobody is signed in, so closing records nothing. Otherwise it holds the
    // store and the id by value and marks the user who started the tour, even if the sign-in has
    // changed by then.
    std::function<void()> kapaninca;
    if (kullanici) {
        const qint64 id = kullanici->id;
        kapaninca = [oturum, id] { startDetached(oturum->setOgreticiGoruldu(id), u"Rehber kaydedilemedi: "_s); };
    }
    // Runs later, while the overlay is up, so it asks the link for the container on each call.
    std::function<void(const QString &)> sekmeAc = [link](const QString &sekme) {
        ProviderContainer *container = link.get();
        if (!container)
            return;
        // The AI tab shows its home during the tour, not an open conversation.
        if (sekme == u"AI")
            container->set(aiSelectionProvider, std::optional<AiLaunch>());
        container->set(homeTabProvider, sekme);
    };
    auto *katman = new OgreticiKatmani(*c, std::move(adimlar), std::move(kapaninca), std::move(sekmeAc), pencere);
    // The overlay lies above every page, so a page opened meanwhile (a notification, say) would
    // come up under the curtain: the tour gives way to it, as it does to a pop.
    QObject::connect(router.get(), &Router::locationChanged, katman, [katman] { katman->kapat(); });

    // Turns the overlay's destruction into something to await. It finishes however the overlay
    // goes, including along with its window. The promise is shared with the slot, which has to
    // keep it alive until then.
    auto bitti = std::make_shared<QPromise<void>>();
    bitti->start();
    QFuture<void> bitis = bitti->future();
    QObject::connect(katman, &QObject::destroyed, [bitti] { bitti->finish(); });
    co_await bitis;
}

namespace {
// Kept in a provider instead of a static variable, so each container has its own set and a new one
// starts empty.
const Provider<std::shared_ptr<std::set<qint64>>> tourStartedForProvider{
    "tourStartedFor", [](Ref) { return std::make_shared<std::set<qint64>>(); }};
} // namespace

std::set<qint64> &OgreticiKendiliginden::acilanlar(ProviderContainer &container)
{
    return *container.read(tourStartedForProvider);
}

OgreticiKendiliginden::OgreticiKendiliginden(ProviderContainer &container, QWidget *child)
    : QObject(child), m_container(container), m_child(child)
{
    setObjectName(u"ogreticiKendiliginden"_s);
    child->installEventFilter(this);
}

QWidget *OgreticiKendiliginden::sar(ProviderContainer &container, QWidget *child)
{
    new OgreticiKendiliginden(container, child);
    return child;
}

bool OgreticiKendiliginden::eventFilter(QObject *watched, QEvent *event)
{
    // m_baktim lets only the first show count; coming back to the same page does not start another
    // check.
    if (watched == m_child && event->type() == QEvent::Show && !m_baktim) {
        m_baktim = true;
        // After the first frame of the page.
        QTimer::singleShot(0, this, [this] { startDetached(bak(), u"Rehber açılamadı: "_s); });
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> OgreticiKendiliginden::bak()
{
    QPointer<OgreticiKendiliginden> self(this);
    const auto kullanici = m_container.read(authControllerProvider)->state().user;
    if (!kullanici)
        co_return;
    const qint64 id = kullanici->id;
    // Either record is enough to stop: the set covers this run, the session store a tour that was
    // marked as seen.
    if (acilanlar(m_container).count(id) || m_container.read(sessionStoreProvider)->ogreticiGoruldu(id))
        co_return;
    // Entered before the pause, so a second home page shown within those 900 ms finds the id and
    // does not start a tour too.
    acilanlar(m_container).insert(id);
    co_await QCoro::sleepFor(900ms);
    if (!self)
        co_return;
    // Covered by another page or a dialog meanwhile: the next home page checks again.
    Router *router = Router::of(m_child);
    const bool ustte = router && router->currentPage() == m_child && m_child->isVisible() && !QApplication::activeModalWidget();
    if (!ustte) {
        // The tour did not open, so the id is taken out again; left in, it would block later
        // attempts in this run.
        acilanlar(m_container).erase(id);
        co_return;
    }
    ProviderContainer *c = &m_container;
    // No member is touched after this wait, so the page may go while the tour is still open.
    co_await ogreticiyiAc(*c);
}

} // namespace kovnel

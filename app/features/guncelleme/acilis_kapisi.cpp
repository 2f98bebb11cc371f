/*
 * Keeps a three-way start state that follows sign-in and the update state. Each change between
 * signed out and signed in resets it to denetleniyor, and a sign-in starts denetle. That run waits
 * on one future which three sources can settle: the update state leaving Guncel, the end of the
 * start check, or the timer. The answer is then read from the update state, not from the signal.
 */
#include "app/features/guncelleme/acilis_kapisi.h"

#include "app/core/async.h"
#include "app/data/session_providers.h"
#include "app/features/guncelleme/guncelleme.h"

#include <QCoroFuture>
#include <QTimer>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Runs the controller's start check and gives the sign when it ends, whatever its outcome.
QCoro::Task<> isaretle(std::shared_ptr<Guncelleme> guncelleme, FirstOutcome<bool> isaret)
{
    try {
        co_await guncelleme->acilistaDenetle();
    } catch (...) {
    }
    isaret(true);
}

} // namespace

AcilisKapisiDenetcisi::AcilisKapisiDenetcisi(Ref ref) : Notifier<AcilisKapisi>(AcilisKapisi::denetleniyor), m_ref(ref) {}

void AcilisKapisiDenetcisi::baslat()
{
    std::weak_ptr<AcilisKapisiDenetcisi> weak = weak_from_this();
    ProviderContainer *container = m_ref.container();
    container->listen(authControllerProvider, &m_baglam, [weak](const AuthState &onceki, const AuthState &simdi) {
        auto self = weak.lock();
        if (!self || girisYapilmis(onceki) == girisYapilmis(simdi))
            return;
        // Outdates a run that is still waiting. If it started with 1, signing out and in again
        // makes this 3, and the old run ends without setting a state.
        ++self->m_kusak;
        self->setState(AcilisKapisi::denetleniyor);
        if (girisYapilmis(simdi))
            startDetached(self->denetle(), u"Açılış denetimi başarısız: "_s);
    });
    if (girisYapilmis(container->read(authControllerProvider)->state())) {
        // Waits for the event loop, so that denetle starts after the provider's factory, which
        // calls this method, has returned.
        QTimer::singleShot(0, &m_baglam, [weak] {
            if (auto self = weak.lock())
                startDetached(self->denetle(), u"Açılış denetimi başarısız: "_s);
        });
    }
}

void AcilisKapisiDenetcisi::devamEt() { setState(AcilisKapisi::acik); }

QCoro::Task<> AcilisKapisiDenetcisi::denetle()
{
    auto self = shared_from_this();
    const quint64 kusak = m_kusak;
    ProviderContainer *container = m_ref.container();
    if (!container)
        co_return;
    auto guncelleme = container->read(guncellemeProvider);
    const FirstOutcome<bool> isaret;
    QFuture<bool> bekle = isaret.future();
    {
        auto abonelik = std::make_unique<QObject>();
        container->listen(guncellemeProvider, abonelik.get(), [isaret](const GuncellemeDurumu &, const GuncellemeDurumu &yeni) {
            if (!yeni.is<Guncel>())
                isaret(true);
        });
        // Covers a state that had left Guncel before the listener above was attached.
        if (!guncelleme->state().is<Guncel>())
            isaret(true);
        startDetached(isaretle(guncelleme, isaret), u"Güncelleme denetlenemedi: "_s);
        QTimer sinir;
        sinir.setSingleShot(true);
        // A coarse timer may end up to 5 % early; the wait is a promise of 4 seconds.
        sinir.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sinir, &QTimer::timeout, &sinir, [isaret] { isaret(false); });
        sinir.start(guncelleme->platform().kapiSiniri);
        co_await bekle;
    }
    // Anything may have changed during the wait: the container may be gone, the sign-in may have
    // flipped, or devamEt may have opened the pages already.
    container = m_ref.container();
    if (!container || kusak != m_kusak || state() != AcilisKapisi::denetleniyor)
        co_return;
    if (!girisYapilmis(container->read(authControllerProvider)->state()))
        co_return;
    // After a timeout with the state still Guncel the pages open, so a slow check doesn't hold the
    // user.
    setState(container->read(guncellemeProvider)->state().is<Guncel>() ? AcilisKapisi::acik : AcilisKapisi::guncelleme);
}

const ControllerProvider<AcilisKapisiDenetcisi> acilisKapisiProvider{"acilisKapisi", [](Ref ref) {
                                                                         auto k = std::make_shared<AcilisKapisiDenetcisi>(ref);
                                                                         k->baslat();
                                                                         return k;
                                                                     }};

} // namespace kovnel

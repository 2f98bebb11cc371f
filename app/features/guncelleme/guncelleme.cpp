/*
 * Drives an update from the question to the server up to the end of the program, and publishes
 * each step as a state. Timers, a sign-in and the public calls lead to denetle, which lets one
 * check run at a time; the check reads the notice, compares builds and either offers the package
 * in the store or downloads it. A finished download is prepared for installation at exit, while
 * kur verifies it again, records the attempt and hands it to the platform. The attempt record ties
 * the two paths together: a build that was tried is not offered again until yenidenDene removes
 * the record.
 */
#include "app/features/guncelleme/guncelleme.h"

#include "app/core/async.h"
#include "app/core/build_settings.h"
#include "app/data/session_providers.h"

#include <QCoroFuture>
#include <QDebug>
#include <QPromise>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

void gunlukle(const QString &onek, std::exception_ptr e)
{
    qWarning().noquote() << onek + describeException(e);
}

} // namespace

std::optional<QString> GuncellemeDurumu::surum() const
{
    if (const auto *i = as<GuncellemeIndiriliyor>())
        return i->surum;
    if (const auto *h = as<GuncellemeHazir>())
        return h->surum;
    if (const auto *k = as<GuncellemeKuruluyor>())
        return k->surum;
    return std::nullopt;
}

Guncelleme::Guncelleme(Ref ref)
    : Notifier<GuncellemeDurumu>(GuncellemeDurumu{}), m_ref(ref), m_platform(ref.read(guncellemePlatformuProvider))
{
    m_saatlikZamanlayici.setInterval(m_platform->saatlik);
    m_birazSonraZamanlayici.setSingleShot(true);
    m_birazSonraZamanlayici.setInterval(m_platform->birazSonra);
}

Guncelleme::~Guncelleme() = default;

// Must run after a shared_ptr owns the object: in the constructor weak_from_this would be empty
// and the callbacks below would do nothing.
void Guncelleme::baslat()
{
    m_ref.onDispose([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->m_saatlikZamanlayici.stop();
            self->m_birazSonraZamanlayici.stop();
        }
    });
    std::weak_ptr<Guncelleme> weak = weak_from_this();
    ProviderContainer *container = m_ref.container();
    // Reacts to the change from signed out to signed in; other changes of the sign-in state are
    // ignored. A session that already exists is covered by the read below.
    container->listen(authControllerProvider, &m_baglam, [weak](const AuthState &onceki, const AuthState &simdi) {
        auto self = weak.lock();
        if (self && girisYapilmis(simdi) && !girisYapilmis(onceki))
            self->birazSonra();
    });
    if (girisYapilmis(container->read(authControllerProvider)->state()))
        birazSonra();

    QObject::connect(&m_saatlikZamanlayici, &QTimer::timeout, &m_baglam, [weak] {
        if (auto self = weak.lock())
            startDetached(self->denetle(), u"Güncelleme denetlenemedi: "_s);
    });
    m_saatlikZamanlayici.start();
    QObject::connect(&m_birazSonraZamanlayici, &QTimer::timeout, &m_baglam, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Skips the delayed check when another one began within the last minute: after 40 seconds
        // nothing happens, after 61 the check runs.
        if (self->m_sonDenetim && self->saniyeBeri(*self->m_sonDenetim) <= 60)
            return;
        startDetached(self->denetle(), u"Güncelleme denetlenemedi: "_s);
    });
    startDetached(m_platform->paketAdiniDuzelt(), u"Uygulamanın klasör adı düzeltilemedi: "_s);
    startDetached(m_platform->kalintilariTemizle(), u"Güncelleme kalıntıları silinemedi: "_s);
    setState(GuncellemeDurumu{});
}

qint64 Guncelleme::saniyeBeri(const QDateTime &t) const { return t.secsTo(m_platform->saat->now()); }

// Each state carries the mandatory flag, except Guncel, which reports false. The kind is read
// before the move, because hal must not be relied on afterwards.
void Guncelleme::durum(GuncellemeDurumu::State hal)
{
    const bool guncel = std::holds_alternative<Guncel>(hal);
    setState(GuncellemeDurumu{std::move(hal), guncel ? false : m_zorunlu});
}

bool Guncelleme::sorulabilir() const
{
    auto *container = m_ref.container();
    return container && girisYapilmis(container->read(authControllerProvider)->state());
}

// Starts the wait afresh, so several calls in a row lead to one check, counted from the last call.
void Guncelleme::birazSonra()
{
    m_birazSonraZamanlayici.stop();
    m_birazSonraZamanlayici.start();
}

// Joins a check that is already running instead of starting a second; the running check's own elle
// then decides what a failure shows. Errors are logged here and do not reach the caller.
QCoro::Task<> Guncelleme::denetle(bool elle)
{
    // Keeps the object alive while the coroutine is suspended; the other coroutines here do the
    // same.
    auto self = shared_from_this();
    if (m_suruyor) {
        // A copy, because m_suruyor is reset when the running check ends, while this caller still
        // waits on it.
        QFuture<void> ortak = *m_suruyor;
        co_await ortak;
        co_return;
    }
    auto bitti = std::make_shared<QPromise<void>>();
    bitti->start();
    m_suruyor = bitti->future();
    try {
        co_await denetleIc(elle);
    } catch (...) {
        gunlukle(u"Güncelleme denetlenemedi: "_s, std::current_exception());
    }
    // Reset before finish: a waiter that wakes up and asks again must start a new check, not find
    // the finished one.
    m_suruyor.reset();
    bitti->finish();
}

// Takes the place of the delayed check, which is therefore cancelled.
QCoro::Task<> Guncelleme::acilistaDenetle()
{
    m_birazSonraZamanlayici.stop();
    return denetle();
}

QCoro::Task<> Guncelleme::uygulamaDondu()
{
    // At most one check an hour on return to the program: 3600 seconds after the last one is still
    // too early, 3601 is enough. A call made while signed out does not count, as denetleIc sets
    // the time after that test.
    if (m_sonDenetim && saniyeBeri(*m_sonDenetim) <= 3600)
        return []() -> QCoro::Task<> { co_return; }();
    return denetle();
}

QCoro::Task<std::optional<GuncellemeBildirisi>> Guncelleme::bildiriyiAl()
{
    auto self = shared_from_this();
    auto api = m_ref.read(apiClientProvider);
    Json cevap;
    try {
        cevap = co_await api->get(u"/api/uygulama/guncelleme"_s, {}, false);
    } catch (const ApiException &e) {
        // No notice on the server is a normal answer and is treated like having no update; other
        // errors go to the caller.
        if (e.statusCode() == 404)
            co_return std::nullopt;
        throw;
    }
    const std::optional<QByteArray> anahtar = base64Coz(m_platform->genelAnahtar());
    co_return GuncellemeBildirisi::dogrula(cevap, anahtar.value_or(QByteArray()));
}

QCoro::Task<> Guncelleme::denetleIc(bool elle)
{
    auto self = shared_from_this();
    // A check now would overwrite the progress or installation state.
    if (state().is<GuncellemeIndiriliyor>() || state().is<GuncellemeKuruluyor>())
        co_return;
    if (!sorulabilir()) {
        // Without a session nothing can be asked, so a shown "checking" state is ended here; other
        // states stay as they are.
        if (state().is<GuncellemeDenetleniyor>())
            durum(Guncel{});
        co_return;
    }
    // Set before the request, so a failed check also counts against the time limits.
    m_sonDenetim = m_platform->saat->now();

    // The error is carried out of the handler because co_await is not allowed inside a catch
    // block.
    std::exception_ptr hata;
    try {
        const qint64 calisan = m_platform->calisanDerleme();
        const std::optional<GuncellemeBildirisi> bildiri = co_await bildiriyiAl();
        const QString platform = m_platform->platform();
        std::optional<GuncellemePaketi> paket;
        if (bildiri)
            if (const GuncellemePaketi *p = bildiri->paket(platform))
                paket = *p;
        GuncellemeDeposu depo = co_await m_platform->depo(u"api"_s);

        if (paket && paket->derleme > calisan) {
            // With build 120 running and 125 offered, a minimum of 122 makes the update mandatory
            // and a minimum of 118 leaves it optional.
            m_zorunlu = calisan < bildiri->enAzDerleme;
            // Nothing is downloaded or offered that could not be installed here; the message
            // says what the user can do instead.
            if (const std::optional<QString> sebep = m_platform->kurulamazSebebi()) {
                durum(GuncellemeHatasi{*sebep});
                co_return;
            }
            const std::optional<HazirGuncelleme> hazir = depo.hazir();
            // Number and hash must both match, so a package published again under the same build
            // number is downloaded anew. A build already tried shows an error instead of being
            // offered in a loop.
            if (hazir && hazir->derleme == paket->derleme && hazir->sha256 == paket->sha256) {
                if (depo.denendi(hazir->derleme))
                    durum(GuncellemeHatasi{u"Güncelleme kurulamadı."_s});
                else
                    durum(GuncellemeHazir{paket->surum, false});
                co_return;
            }
            co_await indir(*paket, depo, platform);
            co_return;
        }
        m_zorunlu = false;
        durum(Guncel{});
        const std::optional<HazirGuncelleme> hazir = depo.hazir();
        // The stored package has served its purpose once its build is running: at build 125 a
        // stored 125 is removed, a stored 126 is kept.
        if (hazir && hazir->derleme <= calisan)
            co_await depo.temizle();
        co_return;
    } catch (...) {
        hata = std::current_exception();
    }

    gunlukle(u"Güncelleme denetlenemedi: "_s, hata);
    std::optional<HazirGuncelleme> onceki;
    try {
        onceki = co_await indirilmisGuncelleme();
    } catch (...) {
    }
    // A failed check falls back to a package already downloaded. Without one, the error is shown
    // if the user asked; an automatic check merely leaves the "checking" state.
    if (onceki)
        durum(GuncellemeHazir{onceki->surum, false});
    else if (elle)
        durum(GuncellemeHatasi{u"Güncelleme denetlenemedi."_s});
    else if (state().is<GuncellemeDenetleniyor>())
        durum(Guncel{});
}

// The arguments are taken by value, since they must outlive the suspensions.
QCoro::Task<> Guncelleme::indir(GuncellemePaketi paket, GuncellemeDeposu depo, QString platform)
{
    auto self = shared_from_this();
    durum(GuncellemeIndiriliyor{paket.surum, 0});
    std::weak_ptr<Guncelleme> weak = self;
    // Starts at -1 so that 0 percent is reported too. With 1000 bytes in total, 250 gives 25
    // percent, 254 is dropped as the same percent, and 260 is reported as 26.
    auto sonYuzde = std::make_shared<qint64>(-1);
    const QString surum = paket.surum;
    const GuncellemeDeposu::ProgressFn ilerleme = [weak, sonYuzde, surum](qint64 alinan, qint64 toplam) {
        auto s = weak.lock();
        if (!s || toplam <= 0)
            return;
        const qint64 yuzde = alinan * 100 / toplam;
        if (yuzde == *sonYuzde)
            return;
        *sonYuzde = yuzde;
        s->durum(GuncellemeIndiriliyor{surum, double(alinan) / double(toplam)});
    };
    std::optional<HazirGuncelleme> kayit;
    try {
        kayit = co_await depo.indir(paket, ilerleme, platform);
    } catch (...) {
        gunlukle(u"Güncelleme indirilemedi: "_s, std::current_exception());
        durum(GuncellemeHatasi{u"Güncelleme indirilemedi."_s});
        co_return;
    }
    // A failed preparation does not lose the download: the package is still offered, with the flag
    // saying that it will not install itself at exit.
    bool hazirlandi = false;
    try {
        co_await m_platform->kapanistaKur(*kayit, depo);
        hazirlandi = true;
    } catch (...) {
        gunlukle(u"Güncelleme kapanışta kurulmak üzere hazırlanamadı: "_s, std::current_exception());
    }
    durum(GuncellemeHazir{paket.surum, hazirlandi});
}

QCoro::Task<std::optional<HazirGuncelleme>> Guncelleme::indirilmisGuncelleme()
{
    auto self = shared_from_this();
    const GuncellemeDeposu depo = co_await m_platform->depo(u"api"_s);
    const std::optional<HazirGuncelleme> kayit = depo.hazir();
    // Offers the stored package if it is newer than the running build, has not been tried and can
    // be installed here.
    if (kayit && kayit->derleme > m_platform->calisanDerleme() && !depo.denendi(kayit->derleme) &&
        !m_platform->kurulamazSebebi())
        co_return kayit;
    co_return std::nullopt;
}

QCoro::Task<> Guncelleme::kur()
{
    auto self = shared_from_this();
    GuncellemeDeposu depo = co_await m_platform->depo(u"api"_s);
    const std::optional<HazirGuncelleme> kayit = depo.hazir();
    // Nothing is stored, so a check runs, which may download a package; installing it takes
    // another call.
    if (!kayit) {
        co_await denetle(true);
        co_return;
    }
    durum(GuncellemeKuruluyor{kayit->surum});
    std::exception_ptr hata;
    try {
        // The file may have changed since the download. A damaged one is deleted, so that the next
        // check fetches it again.
        const bool saglam = co_await depo.dogrula(*kayit);
        if (!saglam) {
            co_await depo.temizle();
            durum(GuncellemeHatasi{u"Güncelleme dosyası bozulmuş."_s});
            co_return;
        }
        // Written before the program ends: if the swap fails afterwards, the next start still runs
        // the old build and recognises the attempt by this record.
        co_await depo.denemeyiYaz(kayit->derleme);
        const KurulumSonucu sonuc = co_await m_platform->kur(*kayit, depo);
        if (sonuc == KurulumSonucu::kapat)
            m_platform->kapat();
        co_return;
    } catch (...) {
        hata = std::current_exception();
    }
    gunlukle(u"Güncelleme kurulamadı: "_s, hata);
    try {
        // The installation did not get under way, so the record must not block the next offer. A
        // failure here is swallowed to keep the first error for the message.
        co_await depo.denemeyiSil();
    } catch (...) {
    }
    QString mesaj = u"Güncelleme kurulamadı."_s;
    try {
        std::rethrow_exception(hata);
    } catch (const GuncellemeKurulumHatasi &e) {
        // This type's text is meant for the user; other errors show the general sentence and are
        // detailed in the log.
        mesaj = e.mesaj();
    } catch (...) {
    }
    durum(GuncellemeHatasi{mesaj});
}

QCoro::Task<> Guncelleme::yenidenDene()
{
    auto self = shared_from_this();
    GuncellemeDeposu depo = co_await m_platform->depo(u"api"_s);
    // Must come before the check, which would otherwise answer with the same error for a build
    // already tried.
    co_await depo.denemeyiSil();
    durum(GuncellemeDenetleniyor{});
    co_await denetle(true);
    // The check may also end in an error or find nothing new; then there is nothing to install.
    if (state().is<GuncellemeHazir>())
        co_await kur();
}

// ---- providers -------------------------------------------------------------------------------

const Provider<std::shared_ptr<UpdatePlatform>> guncellemePlatformuProvider{
    "guncellemePlatformu", [](Ref) { return std::make_shared<UpdatePlatform>(); }};

const ControllerProvider<Guncelleme> guncellemeProvider{"guncelleme", [](Ref ref) {
                                                            auto g = std::make_shared<Guncelleme>(ref);
                                                            // Called once make_shared has returned, as baslat
                                                            // needs the owning pointer.
                                                            g->baslat();
                                                            return g;
                                                        }};

const Provider<bool> guncellemeRozetiProvider{
    "guncellemeRozeti", [](Ref ref) { return ref.watch(guncellemeProvider).is<GuncellemeHazir>(); }};

const FutureProvider<AppVersion> uygulamaSurumuProvider{
    "uygulamaSurumu", [](Ref ref) -> QCoro::Task<AppVersion> {
        auto platform = ref.read(guncellemePlatformuProvider);
        co_return AppVersion{applicationVersion(), platform->calisanDerleme()};
    },
    Freshness::kept};

} // namespace kovnel

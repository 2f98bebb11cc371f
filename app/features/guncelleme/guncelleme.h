#pragma once

#include "app/core/clock.h"
#include "app/core/provider.h"
#include "app/data/auth_controller.h"
#include "app/features/guncelleme/engine/guncelleme_bildirisi.h"
#include "app/features/guncelleme/engine/guncelleme_deposu.h"
#include "app/features/guncelleme/engine/guncelleme_yerel.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace kovnel {

// A user is signed in: the one condition the update's checks and screens follow.
inline bool girisYapilmis(const AuthState &s) { return s.status == AuthStatus::signedIn && s.user.has_value(); }

// ---- the update state ------------------------------------------------------------------------

struct Guncel {
    bool operator==(const Guncel &) const = default;
};
struct GuncellemeDenetleniyor {
    bool operator==(const GuncellemeDenetleniyor &) const = default;
};
struct GuncellemeIndiriliyor {
    QString surum;
    double oran = 0; // 0 to 1
    bool operator==(const GuncellemeIndiriliyor &) const = default;
};
struct GuncellemeHazir {
    QString surum;
    bool kapanistaKurulur = false; // the swap is staged for when the program ends
    bool operator==(const GuncellemeHazir &) const = default;
};
struct GuncellemeKuruluyor {
    QString surum;
    bool operator==(const GuncellemeKuruluyor &) const = default;
};
struct GuncellemeHatasi {
    QString mesaj;
    bool operator==(const GuncellemeHatasi &) const = default;
};

struct GuncellemeDurumu {
    using State = std::variant<Guncel, GuncellemeDenetleniyor, GuncellemeIndiriliyor, GuncellemeHazir,
                             GuncellemeKuruluyor, GuncellemeHatasi>;
    State hal = Guncel{};
    // The running build may no longer be used.
    bool zorunlu = false;

    template<typename T>
    bool is() const
    {
        return std::holds_alternative<T>(hal);
    }
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&hal);
    }
    // The version the state carries (downloading, ready, installing).
    std::optional<QString> surum() const;
    bool operator==(const GuncellemeDurumu &) const = default;
};

// ---- what the controller uses of the platform ------------------------------------------------

// The installer, the store, the running build and the schedule. The program uses the real ones;
// tests replace the parts that would end the process or wait for an hour.
class UpdatePlatform {
public:
    virtual ~UpdatePlatform() = default;
    virtual QCoro::Task<GuncellemeDeposu> depo(QString kaynak) { return GuncellemeYerel::depo(std::move(kaynak)); }
    virtual QCoro::Task<> kapanistaKur(HazirGuncelleme kayit, GuncellemeDeposu depo)
    {
        return GuncellemeYerel::kapanistaKur(std::move(kayit), std::move(depo));
    }
    virtual QCoro::Task<KurulumSonucu> kur(HazirGuncelleme kayit, GuncellemeDeposu depo)
    {
        return GuncellemeYerel::kur(std::move(kayit), std::move(depo));
    }
    virtual void kapat() { GuncellemeYerel::kapat(); }
    virtual QCoro::Task<> paketAdiniDuzelt() { return GuncellemeYerel::paketAdiniDuzelt(); }
    virtual QCoro::Task<> kalintilariTemizle() { return GuncellemeYerel::kalintilariTemizle(); }
    // Why an update cannot be installed here (a message for the user), none when it can.
    virtual std::optional<QString> kurulamazSebebi() const { return GuncellemeYerel::kurulamazSebebi(); }
    virtual qint64 calisanDerleme() const { return kovnel::calisanDerleme(); }
    // Base64 of the public key; decoded at each check.
    virtual QString genelAnahtar() const { return guncellemeGenelAnahtari(); }
    virtual QString platform() const { return guncellemePlatformu(); }

    std::shared_ptr<const Clock> saat = std::make_shared<SystemClock>();
    std::chrono::milliseconds saatlik{3600 * 1000};
    std::chrono::milliseconds birazSonra{5000};
    std::chrono::milliseconds kapiSiniri{4000};
};

// ---- the controller --------------------------------------------------------------------------

// Checks the signed manifest on sign-in, every hour, on return to the foreground and on request;
// downloads a newer package at once, stages it for when the program ends, and installs at once
// on request. UI thread only.
class Guncelleme : public Notifier<GuncellemeDurumu>, public std::enable_shared_from_this<Guncelleme> {
public:
    explicit Guncelleme(Ref ref);
    ~Guncelleme() override;
    // Starts the schedule; called once by the provider.
    void baslat();

    // A check; a check already in flight is joined (and this caller's flag ignored). Never throws.
    QCoro::Task<> denetle(bool elle = false);
    // The start gate's check after sign-in: it replaces the 5-second one.
    QCoro::Task<> acilistaDenetle();
    QCoro::Task<> kur();
    QCoro::Task<> yenidenDene();
    QCoro::Task<> uygulamaDondu();

    bool zorunlu() const { return m_zorunlu; }
    std::optional<QDateTime> sonDenetim() const { return m_sonDenetim; }
    bool birazSonraBekliyor() const { return m_birazSonraZamanlayici.isActive(); }
    const UpdatePlatform &platform() const { return *m_platform; }

private:
    QCoro::Task<> denetleIc(bool elle);
    QCoro::Task<> indir(GuncellemePaketi paket, GuncellemeDeposu depo, QString platform);
    QCoro::Task<std::optional<HazirGuncelleme>> indirilmisGuncelleme();
    QCoro::Task<std::optional<GuncellemeBildirisi>> bildiriyiAl();
    void birazSonra();
    bool sorulabilir() const;
    void durum(GuncellemeDurumu::State hal);
    qint64 saniyeBeri(const QDateTime &t) const;

    Ref m_ref;
    std::shared_ptr<UpdatePlatform> m_platform;
    bool m_zorunlu = false;
    std::optional<QDateTime> m_sonDenetim;
    std::optional<QFuture<void>> m_suruyor;
    QTimer m_saatlikZamanlayici;
    QTimer m_birazSonraZamanlayici;
    QObject m_baglam;
};

// The application's version text and build number.
struct AppVersion {
    QString surum;
    qint64 derleme = 0;
    bool operator==(const AppVersion &) const = default;
};

// Given by start-up in tests; the program uses the real platform.
extern const Provider<std::shared_ptr<UpdatePlatform>> guncellemePlatformuProvider;
extern const ControllerProvider<Guncelleme> guncellemeProvider;
// True while an update is ready (the dashboard's and the sidebar's dot).
extern const Provider<bool> guncellemeRozetiProvider;
extern const FutureProvider<AppVersion> uygulamaSurumuProvider;

} // namespace kovnel

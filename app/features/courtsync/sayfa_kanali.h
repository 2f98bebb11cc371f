#pragma once

// Portal requests made from inside the portal page the lawyer signed in to: a script starts a
// fetch in the page and leaves the answer in a page global, a second script picks it up.

#include "app/core/clock.h"
#include "app/features/courtsync/portal/uyap_kanallari.h"
#include "app/features/courtsync/tarayici/gomulu_tarayici.h"

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <memory>
#include <optional>

namespace kovnel {

// The page's network activity as the probe script sees it.
struct NetworkState {
    std::optional<QDateTime> son; // latest resource the page loaded, none when none
    bool uyapCagrisiVar = false;  // whether it loaded anything with ".ajx" or ".uyap" in its address
};

// The page scripts. Every value goes in as a JSON string literal, never pasted as text.
namespace sayfa_betikleri {
QString baslat(const QString &anahtar, const QString &yol, const QString &govdeMetni);
QString oku(const QString &anahtar);
QString agDurumu();
inline const QString kKaydet = QStringLiteral("document.documentElement.outerHTML");
// A JavaScript string literal of the text (JSON string, with U+2028 and U+2029 escaped).
QString dizgi(const QString &text);
} // namespace sayfa_betikleri

class SayfaKanali final : public UyapPortalKanali {
public:
    struct Seams {
        std::chrono::milliseconds yoklama{400};
        std::chrono::milliseconds sure{std::chrono::seconds(90)};
        std::shared_ptr<const Clock> clock;
    };

    explicit SayfaKanali(std::shared_ptr<GomuluTarayici> tarayici);
    SayfaKanali(std::shared_ptr<GomuluTarayici> tarayici, Seams seams);

    QCoro::Task<UyapYaniti> istek(QString yol, OrderedJson govde) override;
    // The time of agDurumu(); none when the page gives nothing usable or cannot be asked.
    QCoro::Task<std::optional<QDateTime>> sonEtkinlik() override;
    // Runs the probe; none when the page gives nothing usable. A failing evaluation throws.
    QCoro::Task<std::optional<NetworkState>> agDurumu();

    // Decodes the probe's text (exposed for tests).
    static std::optional<NetworkState> agDurumuOku(const QString &text);
    // Decodes an answer slot's text; throws UyapAgHatasi for a page-side failure and AppError
    // for text that is not a JSON object.
    static UyapYaniti yanitOku(const QString &text);

    int sayac() const { return m_sayac; }

private:
    std::shared_ptr<GomuluTarayici> m_tarayici;
    Seams m_seams;
    int m_sayac = 0;
};

} // namespace kovnel

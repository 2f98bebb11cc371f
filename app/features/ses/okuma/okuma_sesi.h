#pragma once

#include "app/core/license_registry.h"
#include "app/core/provider.h"

#include <QCoroTask>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace kovnel {

class SessionStore;

// The voice model's six ready voices, in the order the voice choice lists them. The engine
// number is what the speech worker gets; it differs from the list order.
enum class OkumaSesi { zeynep, elif, defne, murat, can, emre };

inline constexpr std::array<OkumaSesi, 6> kOkumaSesleri = {OkumaSesi::zeynep, OkumaSesi::elif, OkumaSesi::defne,
                                                          OkumaSesi::murat,  OkumaSesi::can,  OkumaSesi::emre};

int motorNumarasi(OkumaSesi ses);
QString uyeAdi(OkumaSesi ses);   // the stored form: "zeynep", "elif", ...
QString gorunenAd(OkumaSesi ses); // "Zeynep"
bool kadinMi(OkumaSesi ses);
QString aciklama(OkumaSesi ses);
// "Merhaba, ben Zeynep. Metinleriniz bu sesle okunur."
QString ornekCumle(OkumaSesi ses);
// The member with exactly this stored name; zeynep for anything else.
OkumaSesi okumaSesiBul(const std::optional<QString> &ad);

// The chosen reading voice, read once from the preference "okuma_sesi".
class OkumaSesiSecimi : public Notifier<OkumaSesi> {
public:
    explicit OkumaSesiSecimi(std::shared_ptr<SessionStore> store);
    // Publishes the voice at once, then stores its name.
    QCoro::Task<> sec(OkumaSesi ses);

private:
    std::shared_ptr<SessionStore> m_store;
};

// Lives for the whole run.
extern const ControllerProvider<OkumaSesiSecimi> okumaSesiProvider;

// The voice model's licence notice for the licences page; start-up calls it once.
void sesModeliLisansiniKaydet(LicenseRegistry &registry);
// The speech library's licence notices (the engine and the runtime it bundles).
void sesKitapligiLisanslariniKaydet(LicenseRegistry &registry);

} // namespace kovnel

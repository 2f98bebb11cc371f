#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kovnel {

// The platform whose wording the tour's texts use. This program always speaks as `mac`.
// `bilgisayar`: a desktop without a maker's name to it (the program on Linux).
enum class OgreticiPlatformu { android, bilgisayar, iphone, mac, tarayici, windows };

// "OgreticiPlatformu." followed by the member's name.
QString toString(OgreticiPlatformu platformu);
// Where the welcome step says the program runs ("Mac'inizde", ...).
QString konumIfadesi(OgreticiPlatformu platformu);

// One card of the tour.
struct OgreticiAdimi {
    QString id;     // the card and its reading are keyed by it ("ogretici-" + id)
    QString baslik;
    QString metin;
    std::optional<QString> hedef; // target key; none: a centred card without a hole
    QString sekme;  // home tab that must be open for the target to exist

    friend bool operator==(const OgreticiAdimi &, const OgreticiAdimi &) = default;
};

// The steps in order, for the wide layout (with the sidebar) or the narrow one (bottom bar), for
// a user holding every right.
std::vector<OgreticiAdimi> ogreticiAdimlari(OgreticiPlatformu platformu, bool genis);

// The same for a user whose rights `yetkili` answers ("cases.write", ...): the steps whose
// control that user's screens do not show are left out, and the texts name only the buttons
// that user has, so the counter runs 1..N over what the user is shown.
std::vector<OgreticiAdimi> ogreticiAdimlari(OgreticiPlatformu platformu, bool genis,
                                            const std::function<bool(const QString &)> &yetkili);

} // namespace kovnel

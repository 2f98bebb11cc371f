#pragma once

#include "app/core/app_error.h"
#include "app/core/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

namespace kovnel {

// Every fault of a manifest; the message is meant for the user.
class GuncellemeBildirisiHatasi : public AppError {
public:
    using AppError::AppError;
    const QString &mesaj() const { return message(); }
};

// One platform's release package as the signed manifest names it.
struct GuncellemePaketi {
    QString surum;
    qint64 derleme = 0;
    QUrl adres;
    qint64 boyut = 0;
    QString sha256; // 64 lower-case hexadecimal digits

    // The last segment of the address's path: the package's file name.
    QString dosyaAdi() const;

    // Throws GuncellemeBildirisiHatasi when the values break the package rules, DecodeError
    // when a key is missing or of the wrong type.
    static GuncellemePaketi fromJson(const OrderedJson &object);
    OrderedJson toJson() const;
    bool operator==(const GuncellemePaketi &) const = default;
};

// The manifest (read with its keys in order): the lowest build still allowed and one package per platform key, in the
// order of the JSON object.
struct GuncellemeBildirisi {
    qint64 enAzDerleme = 0;
    std::vector<std::pair<QString, GuncellemePaketi>> paketler;

    const GuncellemePaketi *paket(const QString &platform) const;

    static GuncellemeBildirisi fromJson(const OrderedJson &object);
    OrderedJson toJson() const;

    // Checks the server's envelope {"icerik", "imza"} against the public key's bytes and only
    // then decodes the signed text. Throws GuncellemeBildirisiHatasi with the message of the
    // first stage that fails.
    static GuncellemeBildirisi dogrula(const Json &answer, const QByteArray &publicKey);
};

// The platform key this build reads from the manifest.
QString guncellemePlatformu();
// The public key the manifest must be signed with, as base64 (a build setting).
QString guncellemeGenelAnahtari();
// The running program's build number (a build setting); a text that is not a number gives 0.
qint64 calisanDerleme();
// Decodes standard base64 strictly: none for invalid text.
std::optional<QByteArray> base64Coz(const QString &text);

} // namespace kovnel

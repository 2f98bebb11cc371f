// The update manifest from the server's answer to the decoded packages. The first byte's low
// bit chooses what the rest is: the whole answer as the server sent it (shape, base64 and the
// signature check, against this harness's own key), or the signed text itself, which the
// harness signs so that the content decoder is reached. A manifest that is accepted must
// survive its own writing and reading back; a signature with one bit changed must be refused.
// The only failure allowed is GuncellemeBildirisiHatasi.
#include "app/features/guncelleme/engine/guncelleme_bildirisi.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kovnel;

namespace {

struct Keys {
    unsigned char open[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

const Keys &keys()
{
    static const Keys k = [] {
        Keys made;
        unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        if (sodium_init() < 0 || crypto_sign_seed_keypair(made.open, made.secret, seed) != 0)
            std::abort();
        return made;
    }();
    return k;
}

QByteArray publicKey() { return QByteArray(reinterpret_cast<const char *>(keys().open), crypto_sign_PUBLICKEYBYTES); }

std::string signatureOf(const std::string &text)
{
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(text.data()), text.size(), keys().secret);
    return std::string(reinterpret_cast<const char *>(sig), sizeof sig);
}

std::string base64(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    Json answer;
    std::string signature;
    if (data[0] & 1) {
        signature = signatureOf(rest);
        answer = Json::object();
        answer["icerik"] = rest;
        answer["imza"] = base64(signature);
    } else {
        try {
            answer = parseJson(QByteArray::fromStdString(rest));
        } catch (const DecodeError &) {
            return 0;
        }
    }

    std::optional<GuncellemeBildirisi> manifest;
    try {
        manifest = GuncellemeBildirisi::dogrula(answer, publicKey());
    } catch (const GuncellemeBildirisiHatasi &e) {
        if (e.mesaj().isEmpty())
            std::abort();
    }
    if (manifest) {
        const OrderedJson written = manifest->toJson();
        const GuncellemeBildirisi again = GuncellemeBildirisi::fromJson(written);
        if (again.toJson() != written)
            std::abort();
        (void)manifest->paket(guncellemePlatformu());
    }
    if (!signature.empty()) {
        // The same text under a signature with one bit changed.
        std::string broken = signature;
        broken[size % broken.size()] ^= char(1 << (size % 8));
        answer["imza"] = base64(broken);
        try {
            (void)GuncellemeBildirisi::dogrula(answer, publicKey());
            std::abort();
        } catch (const GuncellemeBildirisiHatasi &) {
        }
    }
    (void)base64Coz(QString::fromUtf8(rest.data(), qsizetype(rest.size())));
    return 0;
}

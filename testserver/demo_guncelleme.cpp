/*
 * Keeps one update release per platform in memory, describes them in a JSON manifest and signs
 * text with the demo office's Ed25519 key. The text from manifestText() goes to
 * signedUpdateEnvelope(), which wraps it together with its signature, and package() then hands out
 * the bytes the manifest named. Channel state is shared between threads behind one mutex, while
 * the key pair is made once and afterwards just read.
 */
#include "testserver/demo_guncelleme.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <stdexcept>

namespace kovnel::fake {

namespace {

// The demo office's signing seed. The program carries only the matching public key (its build
// setting's default); a real office keeps its own seed on its own server.
constexpr const char *kDemoSeedHex = "d126fe2823338e562d70d7037441ce2537d7486890baf7e154abe4ee1fecfae4";

struct KeyPair {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};

const KeyPair &demoKeys()
{
    // The language runs this initialiser once, even with several threads. A fixed seed yields the
    // same pair in each run, so the public key known elsewhere keeps matching.
    static const KeyPair keys = [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not start");
        unsigned char seed[crypto_sign_SEEDBYTES];
        size_t len = 0;
        sodium_hex2bin(seed, sizeof seed, kDemoSeedHex, 64, nullptr, &len, nullptr);
        KeyPair k;
        crypto_sign_seed_keypair(k.pk, k.sk, seed);
        return k;
    }();
    return keys;
}

std::string base64(const unsigned char *data, size_t size)
{
    // The encoded length includes a terminating NUL: 32 key bytes need 45 characters here and
    // leave 44 after the resize.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

UpdateRelease placeholder(const std::string &platform)
{
    // The build the demo program itself carries: nothing newer until one is published.
    UpdateRelease r;
    r.surum = "0.1.0";
    r.derleme = 1;
    r.fileName = platform == "macos" ? "Kovnel-0.1.0.zip" : "kovnel-0.1.0-linux.tar.gz";
    r.bytes = "Kovnel 0.1.0 " + platform;
    return r;
}

} // namespace

UpdateChannel::UpdateChannel()
{
    m_releases["linux"] = placeholder("linux");
    m_releases["macos"] = placeholder("macos");
}

void UpdateChannel::publish(const std::string &platform, UpdateRelease release)
{
    std::lock_guard lock(m_mutex);
    m_releases[platform] = std::move(release);
}

void UpdateChannel::setMinimumBuild(long long derleme)
{
    std::lock_guard lock(m_mutex);
    m_minimum = derleme;
}

void UpdateChannel::setWithdrawn(bool withdrawn)
{
    std::lock_guard lock(m_mutex);
    m_withdrawn = withdrawn;
}

std::optional<std::string> UpdateChannel::manifestText(const std::string &baseUrl) const
{
    std::lock_guard lock(m_mutex);
    if (m_withdrawn)
        return std::nullopt;
    nlohmann::ordered_json m;
    m["enAzDerleme"] = m_minimum;
    nlohmann::ordered_json paketler = nlohmann::ordered_json::object();
    // The map iterates in key order and ordered_json keeps insertion order, so equal state gives
    // identical text. The signature covers these exact bytes.
    for (const auto &[platform, r] : m_releases) {
        nlohmann::ordered_json p;
        p["surum"] = r.surum;
        p["derleme"] = r.derleme;
        p["adres"] = baseUrl + "/guncelleme/paket/" + platform + "/" + r.fileName;
        p["boyut"] = static_cast<long long>(r.bytes.size());
        p["sha256"] = sha256Hex(r.bytes);
        paketler[platform] = p;
    }
    m["paketler"] = paketler;
    return m.dump(2);
}

std::optional<std::string> UpdateChannel::package(const std::string &platform, const std::string &fileName) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_releases.find(platform);
    // The name must be that of the current release: after publish() replaces it, a request for the
    // former file finds nothing.
    if (it == m_releases.end() || it->second.fileName != fileName)
        return std::nullopt;
    return it->second.bytes;
}

std::string signUpdateText(const std::string &text)
{
    const KeyPair &k = demoKeys();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(text.data()), text.size(), k.sk);
    return base64(sig, sizeof sig);
}

std::string signedUpdateEnvelope(const std::string &icerik)
{
    nlohmann::ordered_json e;
    // The manifest travels as a JSON string, not as a nested object, so parsing the envelope gives
    // back the signed bytes unchanged.
    e["icerik"] = icerik;
    e["imza"] = signUpdateText(icerik);
    return e.dump();
}

std::string demoUpdatePublicKey() { return base64(demoKeys().pk, crypto_sign_PUBLICKEYBYTES); }

std::string sha256Hex(const std::string &bytes)
{
    // Repeated calls are harmless: sodium_init() returns 1 when already started, and a negative
    // value alone means failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace kovnel::fake

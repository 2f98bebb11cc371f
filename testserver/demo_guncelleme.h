#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

// The office's update channel for the demo and the tests: the signed manifest and the release
// packages it names. The private key of the demo office lives here and nowhere in the program.
namespace kovnel::fake {

struct UpdateRelease {
    std::string surum;
    long long derleme = 0;
    std::string fileName;
    std::string bytes;
};

class UpdateChannel {
public:
    UpdateChannel();

    // Makes `release` the newest package of a platform ("linux", "macos").
    void publish(const std::string &platform, UpdateRelease release);
    void setMinimumBuild(long long derleme);
    // No manifest at all: the server answers 404.
    void setWithdrawn(bool withdrawn);

    // The manifest's text as signed, with package addresses under `baseUrl`; none when withdrawn.
    std::optional<std::string> manifestText(const std::string &baseUrl) const;
    // The bytes of a published package by platform and file name.
    std::optional<std::string> package(const std::string &platform, const std::string &fileName) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, UpdateRelease> m_releases; // platform -> release, in key order
    long long m_minimum = 0;
    bool m_withdrawn = false;
};

// The demo office's signature (base64) of a text's bytes, and the envelope the server sends.
std::string signUpdateText(const std::string &text);
std::string signedUpdateEnvelope(const std::string &icerik);
// The demo office's public key, base64.
std::string demoUpdatePublicKey();
// SHA-256 of bytes as lower-case hexadecimal.
std::string sha256Hex(const std::string &bytes);

} // namespace kovnel::fake

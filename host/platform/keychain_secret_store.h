#pragma once

#include "app/core/secret_store.h"

#include <chrono>

namespace kovnel {

// The desktop keychain (Secret Service through QtKeychain). Never falls back to storing
// secrets in plain text. A keychain that does not answer in time (a locked keyring waiting
// on a prompt nobody sees) fails the call instead of hanging the program.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace kovnel

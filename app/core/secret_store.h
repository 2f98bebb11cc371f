#pragma once

#include "app/core/app_error.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace kovnel {

// The keychain failed, timed out or is not there. Never a missing item: that reads as nullopt.
class SecretStoreError : public AppError {
public:
    using AppError::AppError;
};

// A small secure key store (the desktop keychain). Every call completes or throws
// SecretStoreError within a bounded time; none of them may hang.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace kovnel

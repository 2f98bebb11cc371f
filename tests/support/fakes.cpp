/*
 * Keeps secrets and preferences in hashes, so tests can fill them and inspect them directly. The
 * secret store's calls are coroutines that log first, then check their failure switch, and only
 * then touch the items, so a failed call is logged but changes nothing.
 */
#include "tests/support/fakes.h"

namespace kovnel::test {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    log.append(QStringLiteral("read:") + key);
    // Thrown inside the coroutine, so the caller meets the error when it awaits the task.
    if (failReads)
        throw SecretStoreError(QStringLiteral("Anahtar zinciri okunamadı."));
    auto it = items.constFind(key);
    if (it == items.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecretStore::write(QString key, QString value)
{
    log.append(QStringLiteral("write:") + key);
    if (failWrites)
        throw SecretStoreError(QStringLiteral("Anahtar zincirine yazılamadı."));
    items.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key)
{
    log.append(QStringLiteral("remove:") + key);
    // Removal shares the write switch: with failWrites set, the item stays.
    if (failWrites)
        throw SecretStoreError(QStringLiteral("Anahtar zincirine yazılamadı."));
    items.remove(key);
    co_return;
}

std::optional<QVariant> MemoryPreferenceStore::value(const QString &key) const
{
    auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryPreferenceStore::setValue(const QString &key, const QVariant &value) { values.insert(key, value); }

void MemoryPreferenceStore::remove(const QString &key) { values.remove(key); }

} // namespace kovnel::test

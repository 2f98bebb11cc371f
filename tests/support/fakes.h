#pragma once

#include "app/core/clock.h"
#include "tests/support/printers.h"
#include "app/core/preference_store.h"
#include "app/core/secret_store.h"

#include <QHash>
#include <QStringList>

namespace kovnel::test {

// The keychain in memory, with switches to make reads or writes fail like a locked or
// missing keychain would.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    bool failReads = false;
    bool failWrites = false;
    QHash<QString, QString> items;
    QStringList log; // "read:key", "write:key", "remove:key" in call order
};

class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void reload() override { ++reloads; }

    QHash<QString, QVariant> values;
    int reloads = 0;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::LocalTime)) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

} // namespace kovnel::test

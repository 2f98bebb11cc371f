#pragma once

#include "app/core/app_error.h"
#include "app/core/clock.h"
#include "app/core/debouncer.h"
#include "app/core/local_notifications.h"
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

// A debouncer's timer on hand-moved time: advance() fires it once its delay has passed.
class ManualDebounceTimer final : public DebounceTimer {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        m_due = m_now + delay;
        m_onTimeout = std::move(onTimeout);
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        if (m_active && m_now >= m_due) {
            m_active = false;
            auto onTimeout = m_onTimeout; // the callback may start the timer again
            onTimeout();
        }
    }

private:
    std::chrono::milliseconds m_now{0};
    std::chrono::milliseconds m_due{0};
    std::function<void()> m_onTimeout;
    bool m_active = false;
};

// A desktop without a notification service: every call fails at once, as the real one does there.
class UnavailableNotifications final : public LocalNotifications {
public:
    QCoro::Task<> hazirla() override { throw AppError(QStringLiteral("Bildirim servisi yok.")); co_return; }
    QCoro::Task<> goster(qint64, QString, QString, QString) override { co_await hazirla(); }
    QCoro::Task<bool> izinIste() override { co_return false; }
    QCoro::Task<> hepsiniKaldir() override { co_await hazirla(); }
};

} // namespace kovnel::test

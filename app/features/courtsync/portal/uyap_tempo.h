#pragma once

// The pace of every request the program makes to the court portal: one at a time, in the order
// asked, with a random human-like gap between them, at most two a minute, and held back while
// the lawyer is busy in the portal page. The next allowed time survives restarts.

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/clock.h"
#include "app/core/preference_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kovnel {

// Where the next allowed request time is kept between runs of the program.
class TempoKaydi {
public:
    virtual ~TempoKaydi() = default;
    // The stored time, none when nothing is stored. May throw when the store cannot be read.
    virtual std::optional<QDateTime> oku() = 0;
    virtual void yaz(const QDateTime &zaman) = 0;
};

// The next allowed time in the preferences, as milliseconds since the epoch.
class TercihTempoKaydi final : public TempoKaydi {
public:
    static inline const QString kAnahtar = QStringLiteral("uyap_tempo_sonraki_istek");

    explicit TercihTempoKaydi(std::shared_ptr<PreferenceStore> tercihler) : m_tercihler(std::move(tercihler)) {}
    std::optional<QDateTime> oku() override;
    void yaz(const QDateTime &zaman) override;

private:
    std::shared_ptr<PreferenceStore> m_tercihler;
};

// A wait for the turn ended because the caller asked to stop; the request was not sent.
class UyapTempoIptal : public AppError {
public:
    UyapTempoIptal() : AppError(QStringLiteral("UYAP senkronu durduruldu.")) {}
};

class UyapTempo : public std::enable_shared_from_this<UyapTempo> {
public:
    // The time-dependent parts, replaceable so that tests run minutes of pacing in milliseconds.
    struct Seams {
        std::shared_ptr<const Clock> clock;                                 // default: the system clock
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;      // default: a timer
        std::function<qint64(qint64 highest)> random;                       // 0..highest inclusive; default: system-seeded
    };

    // Answers whether the caller wants to stop; an empty one never does.
    using StopTest = std::function<bool()>;
    // The time of the portal page's latest network activity, none when unknown; an empty source
    // never holds a request back.
    using ActivitySource = std::function<QCoro::Task<std::optional<QDateTime>>()>;

    static constexpr int kActivityQuietSeconds = 10;
    static constexpr int kHoldLimitSeconds = 180;
    static constexpr int kWindowWaitSeconds = 61;

    static std::shared_ptr<UyapTempo> create(std::shared_ptr<TempoKaydi> kayit, Seams seams = {});

    // The server's limits; it can only slow the pace down (gaps of at least 25 and 40 seconds,
    // at most two requests a minute). Each call replaces what an earlier one set.
    void ayarla(std::optional<qint64> dakikadaEnCok, std::optional<qint64> enAzSaniye, std::optional<qint64> enCokSaniye);

    int enAzSaniye() const { return m_enAzSaniye; }
    int enCokSaniye() const { return m_enCokSaniye; }
    int dakikadaEnCok() const { return m_dakikadaEnCok; }
    // None until the stored time was read or a request finished.
    std::optional<QDateTime> sonraki() const { return m_sonraki; }

    // Runs one request in its turn, after every earlier one has finished, and hands back its
    // result or failure. Raises UyapTempoIptal (without running the work) when stop answers yes
    // during the wait; the next allowed time then stays as it was.
    template<typename T>
    QCoro::Task<T> sirayla(std::function<QCoro::Task<T>()> work, StopTest stop, ActivitySource activity)
    {
        std::shared_ptr<UyapTempo> self = shared_from_this();
        co_await self->sirayaGir();
        Turn turn(self);
        co_await self->sirayiBekle(std::move(stop), std::move(activity));
        self->basladi();
        std::optional<T> result;
        std::exception_ptr failure;
        try {
            auto task = work();
            result.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        self->bitti();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }

private:
    UyapTempo(std::shared_ptr<TempoKaydi> kayit, Seams seams);

    // Hands the turn to the next queued request when it goes out of scope, whatever happened.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<UyapTempo> tempo) : m_tempo(std::move(tempo)) {}
        ~Turn() { m_tempo->siradanCik(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        std::shared_ptr<UyapTempo> m_tempo;
    };

    QCoro::Task<> sirayaGir();
    void siradanCik();
    QCoro::Task<> sirayiBekle(StopTest stop, ActivitySource activity);
    void basladi();
    void bitti();
    QDateTime now() const { return m_seams.clock->now(); }

    std::shared_ptr<TempoKaydi> m_kayit;
    Seams m_seams;
    int m_enAzSaniye = 25;
    int m_enCokSaniye = 40;
    int m_dakikadaEnCok = 2;
    bool m_busy = false;
    std::deque<FirstOutcome<bool>> m_queue; // requests waiting for their turn, first first
    bool m_loaded = false;
    std::optional<QDateTime> m_sonraki;
    std::deque<QDateTime> m_starts; // oldest first
};

} // namespace kovnel

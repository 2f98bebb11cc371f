#include "app/features/courtsync/portal/uyap_tempo.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QRandomGenerator>
#include <algorithm>

namespace kovnel {

std::optional<QDateTime> TercihTempoKaydi::oku()
{
    const std::optional<qint64> ms = m_tercihler->integer(kAnahtar);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

void TercihTempoKaydi::yaz(const QDateTime &zaman)
{
    m_tercihler->setValue(kAnahtar, QVariant::fromValue<qint64>(zaman.toMSecsSinceEpoch()));
}

std::shared_ptr<UyapTempo> UyapTempo::create(std::shared_ptr<TempoKaydi> kayit, Seams seams)
{
    return std::shared_ptr<UyapTempo>(new UyapTempo(std::move(kayit), std::move(seams)));
}

UyapTempo::UyapTempo(std::shared_ptr<TempoKaydi> kayit, Seams seams) : m_kayit(std::move(kayit)), m_seams(std::move(seams))
{
    if (!m_seams.clock)
        m_seams.clock = std::make_shared<SystemClock>();
    if (!m_seams.sleep)
        m_seams.sleep = [](std::chrono::milliseconds d) -> QCoro::Task<> { return QCoro::sleepFor(d); };
    if (!m_seams.random) {
        // One generator for the pacer's life, seeded by the system.
        auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded());
        m_seams.random = [generator](qint64 highest) { return highest <= 0 ? 0 : generator->bounded(highest + 1); };
    }
}

void UyapTempo::ayarla(std::optional<qint64> dakikadaEnCok, std::optional<qint64> enAzSaniye,
                       std::optional<qint64> enCokSaniye)
{
    // Clamped in 64 bits first: a server's absurd number must not wrap into a small one.
    constexpr qint64 kCeiling = 24 * 60 * 60;
    const qint64 least = std::clamp<qint64>(enAzSaniye.value_or(25), 25, kCeiling);
    const qint64 most = std::max<qint64>(std::clamp<qint64>(enCokSaniye.value_or(40), 40, kCeiling), least);
    m_enAzSaniye = int(least);
    m_enCokSaniye = int(most);
    m_dakikadaEnCok = int(std::clamp<qint64>(dakikadaEnCok.value_or(2), 1, 2));
}

QCoro::Task<> UyapTempo::sirayaGir()
{
    if (!m_busy && m_queue.empty()) {
        m_busy = true;
        co_return;
    }
    FirstOutcome<bool> turn;
    m_queue.push_back(turn);
    QFuture<bool> future = turn.future();
    co_await future;
    // The one who left handed the turn over with m_busy still set.
}

void UyapTempo::siradanCik()
{
    if (m_queue.empty()) {
        m_busy = false;
        return;
    }
    FirstOutcome<bool> next = m_queue.front();
    m_queue.pop_front();
    next(true);
}

QCoro::Task<> UyapTempo::sirayiBekle(StopTest stop, ActivitySource activity)
{
    using namespace std::chrono;
    if (!m_loaded) {
        m_loaded = true;
        const std::optional<QDateTime> stored = m_kayit->oku();
        if (stored && stored->isValid()) {
            // A time stored far ahead (a clock that jumped, a hand-edited file) must not lock
            // the portal out for longer than one ordinary gap.
            const QDateTime cap = now().addSecs(m_enCokSaniye);
            const QDateTime capped = std::min(*stored, cap);
            if (!m_sonraki || capped > *m_sonraki)
                m_sonraki = capped;
        }
    }
    const QDateTime deadline = now().addSecs(kHoldLimitSeconds);
    while (!(stop && stop())) {
        const QDateTime current = now();
        // A start counts until it is 61 s old, not 60: with the wait sliced into seconds, dropping
        // it at 60 s would let the third request of a minute out a second before the rule allows.
        while (!m_starts.empty() && m_starts.front().msecsTo(current) >= kWindowWaitSeconds * 1000)
            m_starts.pop_front();
        QDateTime target = m_sonraki.value_or(current);
        if (qsizetype(m_starts.size()) >= m_dakikadaEnCok)
            target = std::max(target, m_starts.front().addSecs(kWindowWaitSeconds));
        if (current < target) {
            const qint64 left = std::min<qint64>(current.msecsTo(target), 1000);
            co_await m_seams.sleep(milliseconds(left));
            continue;
        }
        if (current >= deadline)
            co_return;
        std::optional<QDateTime> latest;
        if (activity) {
            auto ask = activity();
            latest = co_await std::move(ask);
        }
        if (!latest || latest->msecsTo(current) >= kActivityQuietSeconds * 1000)
            co_return;
        co_await m_seams.sleep(milliseconds(1000));
    }
    throw UyapTempoIptal();
}

void UyapTempo::basladi()
{
    m_starts.push_back(now());
}

void UyapTempo::bitti()
{
    const qint64 spread = qint64(m_enCokSaniye - m_enAzSaniye) * 1000;
    m_sonraki = now().addSecs(m_enAzSaniye).addMSecs(m_seams.random(spread));
    try {
        m_kayit->yaz(*m_sonraki);
    } catch (...) {
        // The time in memory still holds for this run; only a restart could go out early.
    }
}

} // namespace kovnel

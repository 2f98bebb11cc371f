#pragma once

// One lawyer's court files from the portal to the office server: units, file lists, the next
// 30 days' hearings, then file by file the case histories and parties that are due, each
// portal request in its turn of the pacer, uploaded in batches.

#include "app/core/clock.h"
#include "app/features/courtsync/portal/okunan_dosyalar.h"
#include "app/features/courtsync/portal/uyap_kanallari.h"
#include "app/features/courtsync/portal/uyap_tempo.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

enum class UyapSenkronDurumu {
    bosta,           // idle
    girisBekleniyor, // the portal page is not signed in
    calisiyor,       // a run is in progress
    bitti,           // the last run finished; the message is its summary
    durdu,           // stopped by the user or an error; the message says why
    kapali,          // the office server has portal transfer switched off
};

class UyapPortalSenkronu : public std::enable_shared_from_this<UyapPortalSenkronu> {
public:
    static constexpr int kPageSize = 500;
    static constexpr int kMaxPages = 20;
    static constexpr int kHearingDays = 30;
    static constexpr int kUploadChunk = 400;
    static constexpr int kBatchSize = 10;
    static constexpr qint64 kHistoryDueSeconds = 12 * 60 * 60;
    static constexpr qint64 kPartiesDueSeconds = 30 * 24 * 60 * 60;

    // tempo: the program's one pacer (from uyapTempoProvider); clock: "now" for the read times
    // and the hearings window.
    static std::shared_ptr<UyapPortalSenkronu> create(std::shared_ptr<UyapPortalKanali> kanal, QString kaynak,
                                                      std::shared_ptr<OkunanDosyalar> okunanlar,
                                                      std::shared_ptr<UyapSunucuKanali> sunucu,
                                                      std::shared_ptr<UyapTempo> tempo,
                                                      std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // Runs one synchronisation unless one is running. Never throws: the outcome is left in
    // durum() and mesaj().
    QCoro::Task<> baslat();
    // Asks a running synchronisation to stop; it ends before its next portal request, or within
    // a second while waiting for its turn.
    void durdur();
    // Stops a run silently and calls no listener from now on.
    void dispose();

    using Listener = std::function<void()>;
    // Called after every state change, when the number of open files is known, after each
    // handled file and after each accepted upload. Returns an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

    UyapSenkronDurumu durum() const { return m_durum; }
    const std::optional<QString> &mesaj() const { return m_mesaj; }
    int acikDosya() const { return m_acikDosya; }
    int islenen() const { return m_islenen; }
    qint64 yeniHareket() const { return m_yeniHareket; }
    const std::optional<QDateTime> &bitis() const { return m_bitis; }
    std::optional<QDateTime> sonrakiIstek() const { return m_tempo->sonraki(); }
    const QString &kaynak() const { return m_kaynak; }

private:
    UyapPortalSenkronu(std::shared_ptr<UyapPortalKanali> kanal, QString kaynak, std::shared_ptr<OkunanDosyalar> okunanlar,
                       std::shared_ptr<UyapSunucuKanali> sunucu, std::shared_ptr<UyapTempo> tempo,
                       std::shared_ptr<const Clock> clock);

    QCoro::Task<> calis();
    QCoro::Task<OrderedJson> istek(QString yol, OrderedJson govde, bool deneme = false);
    QCoro::Task<> gonder(OrderedJson dosyalar, OrderedJson durusmalar);
    QString ozet() const;
    void notify();

    std::shared_ptr<UyapPortalKanali> m_kanal;
    std::shared_ptr<UyapSunucuKanali> m_sunucu;
    std::shared_ptr<UyapTempo> m_tempo;
    std::shared_ptr<OkunanDosyalar> m_okunanlar;
    std::shared_ptr<const Clock> m_clock;
    QString m_kaynak;

    UyapSenkronDurumu m_durum = UyapSenkronDurumu::bosta;
    std::optional<QString> m_mesaj;
    int m_acikDosya = 0;
    int m_islenen = 0;
    qint64 m_yeniHareket = 0;
    bool m_durdurulsun = false;
    std::optional<QDateTime> m_bitis;
    bool m_disposed = false;

    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListenerId = 1;
};

} // namespace kovnel

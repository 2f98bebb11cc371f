/*
 * Runs one portal synchronisation at a time: asks the office server for permission, collects court
 * units, file lists and hearings from the portal, uploads all open files, then reads the histories
 * and parties that are due and uploads them in batches. Portal requests go through istek, which
 * lets the tempo object pace and stop them; uploads go through gonder. Failures travel as
 * exceptions up to baslat, which turns them into a state and a message for the listeners. Read
 * times are saved only after the upload that carries the data.
 */
#include "app/features/courtsync/portal/uyap_portal_senkronu.h"

#include "app/data/api/api_client.h"
#include "app/features/courtsync/portal/uyap_yanit.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <exception>

namespace kovnel {

namespace {

const QString kUnitsPath = QStringLiteral("/yargiBirimleriSorgula_brd.ajx");
const QString kFileListPath = QStringLiteral("/search_phrase_detayli.ajx");
const QString kHearingsPath = QStringLiteral("/avukat_durusma_sorgula_brd.ajx");
const QString kHistoryPath = QStringLiteral("/dosya_safahat_bilgileri_brd.ajx");
const QString kPartiesPath = QStringLiteral("/dosya_taraf_bilgileri_brd.ajx");
const QString kTransferOff = QStringLiteral("UYAP aktarımı şu an kapalı.");

// One open file of the current run. `row` points into the run's file list, which must not change
// while these exist.
struct OpenFile {
    QString key;
    const OrderedJson *row;
    bool hasHearing;
    QDateTime historyRead;
};

OrderedJson fileItem(const OrderedJson &row)
{
    OrderedJson item = OrderedJson::object();
    item["satir"] = row;
    return item;
}

} // namespace

// Returns a shared_ptr because the coroutines call shared_from_this(), which needs an owning one
// to exist.
std::shared_ptr<UyapPortalSenkronu> UyapPortalSenkronu::create(std::shared_ptr<UyapPortalKanali> kanal, QString kaynak,
                                                               std::shared_ptr<OkunanDosyalar> okunanlar,
                                                               std::shared_ptr<UyapSunucuKanali> sunucu,
                                                               std::shared_ptr<UyapTempo> tempo,
                                                               std::shared_ptr<const Clock> clock)
{
    return std::shared_ptr<UyapPortalSenkronu>(new UyapPortalSenkronu(std::move(kanal), std::move(kaynak),
                                                                      std::move(okunanlar), std::move(sunucu),
                                                                      std::move(tempo), std::move(clock)));
}

UyapPortalSenkronu::UyapPortalSenkronu(std::shared_ptr<UyapPortalKanali> kanal, QString kaynak,
                                       std::shared_ptr<OkunanDosyalar> okunanlar,
                                       std::shared_ptr<UyapSunucuKanali> sunucu, std::shared_ptr<UyapTempo> tempo,
                                       std::shared_ptr<const Clock> clock)
    : m_kanal(std::move(kanal)), m_sunucu(std::move(sunucu)), m_tempo(std::move(tempo)),
      m_okunanlar(std::move(okunanlar)), m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      m_kaynak(std::move(kaynak))
{
}

// The id is what removeListener takes. After disposal nothing is stored and 0 comes back.
int UyapPortalSenkronu::addListener(Listener listener)
{
    if (m_disposed)
        return 0;
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void UyapPortalSenkronu::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

void UyapPortalSenkronu::notify()
{
    if (m_disposed)
        return;
    // A listener may add or remove listeners while being called.
    const auto listeners = m_listeners;
    // The loop runs over the copy, so a listener removed during the round may still be called
    // once. An exception from one is logged and does not keep the others from being called.
    for (const auto &[id, listener] : listeners) {
        try {
            listener();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("UYAP senkron dinleyicisi hata verdi: ") + QString::fromUtf8(e.what());
        }
    }
}

// Only sets a flag, which istek hands to the tempo object as its stop test. An upload under way is
// not interrupted by it.
void UyapPortalSenkronu::durdur()
{
    if (m_durum == UyapSenkronDurumu::calisiyor)
        m_durdurulsun = true;
}

// Silences the listeners for good and asks a running synchronisation to stop; the coroutine's own
// reference keeps the object alive until it ends.
void UyapPortalSenkronu::dispose()
{
    m_disposed = true;
    m_durdurulsun = true;
    m_listeners.clear();
}

QString UyapPortalSenkronu::ozet() const
{
    // With 12 open files and 3 new events: "12 açık dosya · 3 yeni hareket"; with no new events
    // only the first part.
    QString text = QString::number(m_acikDosya) + QStringLiteral(" açık dosya");
    if (m_yeniHareket > 0)
        text += QStringLiteral(" · ") + QString::number(m_yeniHareket) + QStringLiteral(" yeni hareket");
    return text;
}

QCoro::Task<> UyapPortalSenkronu::baslat()
{
    // There is no suspension between this test and setting the state below, so a second call
    // during a run returns without touching its counters.
    if (m_durum == UyapSenkronDurumu::calisiyor)
        co_return;
    const std::shared_ptr<UyapPortalSenkronu> self = shared_from_this();
    // Clears an earlier stop request, but after disposal the flag stays set.
    self->m_durdurulsun = self->m_disposed;
    self->m_mesaj.reset();
    self->m_acikDosya = 0;
    self->m_islenen = 0;
    self->m_yeniHareket = 0;
    self->m_durum = UyapSenkronDurumu::calisiyor;
    self->notify();

    std::exception_ptr failure;
    try {
        auto run = self->calis();
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        self->m_mesaj = self->ozet();
        self->m_durum = UyapSenkronDurumu::bitti;
    } else {
        const auto stopped = [&self](QString message) {
            self->m_mesaj = std::move(message);
            self->m_durum = UyapSenkronDurumu::durdu;
        };
        try {
            // The classes derived from AppError need their own handlers ahead of the AppError one,
            // which would otherwise catch them and lose the "kapali" and "girisBekleniyor" states.
            std::rethrow_exception(failure);
        } catch (const UyapTempoIptal &) {
            stopped(QStringLiteral("Durduruldu."));
        } catch (const UyapHatasi &e) {
            stopped(e.message());
        } catch (const UyapKapali &e) {
            self->m_mesaj = e.message();
            self->m_durum = UyapSenkronDurumu::kapali;
        } catch (const UyapOturumYok &) {
            // No message is set here; the one from the previous run was already cleared at the
            // start.
            self->m_durum = UyapSenkronDurumu::girisBekleniyor;
        } catch (const ApiException &e) {
            // The server may refuse with 503 in the middle of a run; that ends in the same state
            // and text as a permission answer that says transfer is off.
            if (e.statusCode() == 503) {
                self->m_mesaj = kTransferOff;
                self->m_durum = UyapSenkronDurumu::kapali;
            } else {
                stopped(e.message());
            }
        } catch (const AppError &e) {
            // The request limit outside a case history lands here with its own text.
            stopped(e.message());
        } catch (const std::exception &e) {
            stopped(QString::fromUtf8(e.what()));
        } catch (...) {
            stopped(QStringLiteral("Beklenmeyen bir hata oluştu."));
        }
    }
    // The end time is in place before the listeners hear of the outcome, so that a status line
    // never shows a new outcome beside the previous run's time.
    self->m_bitis = self->m_clock->now();
    self->notify();
}

// Sends one portal request through the tempo object and has the answer classified. `deneme` marks
// the trial request that shows whether the page is signed in.
QCoro::Task<OrderedJson> UyapPortalSenkronu::istek(QString yol, OrderedJson govde, bool deneme)
{
    const std::shared_ptr<UyapPortalSenkronu> self = shared_from_this();
    const std::shared_ptr<UyapPortalKanali> kanal = m_kanal;
    // The work holds its own copies of path and body, so it does not depend on this call's
    // parameters.
    std::function<QCoro::Task<UyapYaniti>()> work = [kanal, yol, govde] { return kanal->istek(yol, govde); };
    UyapTempo::StopTest stop = [self] { return self->m_durdurulsun; };
    UyapTempo::ActivitySource activity = [kanal] { return kanal->sonEtkinlik(); };

    UyapYaniti yanit;
    std::optional<QString> unreachable;
    try {
        auto turn = m_tempo->sirayla<UyapYaniti>(std::move(work), std::move(stop), std::move(activity));
        yanit = co_await std::move(turn);
    } catch (const UyapAgHatasi &e) {
        unreachable = e.message();
    }
    if (unreachable) {
        // A failed trial request is taken as a missing sign-in, so the user is asked to sign in;
        // the same failure later in the run is reported as an unreachable portal.
        if (deneme)
            throw UyapOturumYok();
        throw UyapHatasi(QStringLiteral("UYAP'a ulaşılamadı: ") + *unreachable);
    }
    co_return uyap::classifyAnswer(yanit, deneme);
}

QCoro::Task<> UyapPortalSenkronu::gonder(OrderedJson dosyalar, OrderedJson durusmalar)
{
    // Callers may pass two empty arrays; no request is made then.
    if (dosyalar.empty() && durusmalar.empty())
        co_return;
    const std::shared_ptr<UyapPortalSenkronu> self = shared_from_this();
    OrderedJson body = OrderedJson::object();
    body["kaynak"] = ss(m_kaynak);
    body["dosyalar"] = std::move(dosyalar);
    body["durusmalar"] = std::move(durusmalar);
    auto call = m_sunucu->gonder(std::move(body));
    const CourtSyncResult result = co_await std::move(call);
    // Adds up over the uploads of a run: answers with 3 and 2 created events leave 5.
    self->m_yeniHareket += result.eventsCreated;
    self->notify();
}

QCoro::Task<> UyapPortalSenkronu::calis()
{
    const std::shared_ptr<UyapPortalSenkronu> self = shared_from_this();

    auto askPermission = m_sunucu->izin();
    const UyapPortalIzni izin = co_await std::move(askPermission);
    if (!izin.acik)
        throw UyapKapali(kTransferOff);
    // The server's pacing limits have to be in place before the first portal request below.
    m_tempo->ayarla(izin.dakikadaEnCok, izin.enAzSaniye, izin.enCokSaniye);

    // Court units: (tablo, kind) pairs in the order found.
    std::vector<std::pair<QString, QString>> units;
    QSet<QString> unitSeen;
    for (const char *kind : {"0", "1", "2"}) {
        OrderedJson body = OrderedJson::object();
        body["yargiTuru"] = kind;
        // Only the first query, kind "0", is the trial request.
        auto ask = istek(kUnitsPath, std::move(body), QLatin1StringView(kind) == u"0");
        const OrderedJson answer = co_await std::move(ask);
        for (const OrderedJson *row : uyap::satirlar(answer)) {
            const std::optional<QString> tablo = uyap::metin(*row, {"tablo"});
            if (!tablo)
                continue;
            const QString kindText = QString::fromLatin1(kind);
            // The same `tablo` under two kinds makes two units, as the file list query needs both
            // values; only a repeated pair is dropped.
            if (unitSeen.contains(*tablo + u'\n' + kindText))
                continue;
            unitSeen.insert(*tablo + u'\n' + kindText);
            units.emplace_back(*tablo, kindText);
        }
    }
    if (units.empty())
        throw UyapHatasi(QStringLiteral("UYAP yargı birimleri okunamadı."));

    // File lists: the first row seen for a file key wins.
    std::vector<std::pair<QString, OrderedJson>> files;
    QSet<QString> fileKeys;
    for (const auto &[tablo, kind] : units) {
        for (int page = 1; page <= kMaxPages; ++page) {
            OrderedJson body = OrderedJson::object();
            body["dosyaDurumKod"] = 0;
            body["pageSize"] = kPageSize;
            body["pageNumber"] = page;
            body["dosyaYil"] = "";
            body["dosyaSira"] = "";
            body["birimId"] = "";
            body["birimTuru2"] = ss(tablo);
            body["birimTuru3"] = ss(kind);
            auto ask = istek(kFileListPath, std::move(body));
            const OrderedJson answer = co_await std::move(ask);
            const std::vector<const OrderedJson *> rows = uyap::satirlar(answer);
            for (const OrderedJson *row : rows) {
                // A row without "dosyaId" is left out, since the history and parties queries ask
                // by that id.
                if (!uyap::metin(*row, {"dosyaId"}))
                    continue;
                QString key = uyap::anahtar(*row);
                if (fileKeys.contains(key))
                    continue;
                fileKeys.insert(key);
                // The row is copied because `answer` is gone when the next page is fetched.
                files.emplace_back(std::move(key), *row);
            }
            // Counts the rows as received, before skipped and duplicate ones are taken out, so
            // duplicates cannot end the paging early. A list that exactly fills its last page
            // costs one more request, unless kMaxPages is reached.
            if (rows.size() < size_t(kPageSize))
                break;
        }
    }

    // Hearings of the next 30 days.
    const QDateTime today = m_clock->now();
    OrderedJson hearingBody = OrderedJson::object();
    hearingBody["baslangicTarihi"] = ss(uyap::gun(today.date()));
    hearingBody["bitisTarihi"] = ss(uyap::gun(today.addSecs(qint64(kHearingDays) * 24 * 60 * 60).date()));
    auto askHearings = istek(kHearingsPath, std::move(hearingBody));
    const OrderedJson hearingAnswer = co_await std::move(askHearings);
    OrderedJson hearings = OrderedJson::array();
    QSet<QString> hearingKeys;
    for (const OrderedJson *row : uyap::satirlar(hearingAnswer)) {
        hearings.push_back(*row);
        // Hearing rows get their key from the same function as file rows, which lets the lookup
        // below match the two.
        hearingKeys.insert(uyap::anahtar(*row));
    }

    std::vector<OpenFile> open;
    for (const auto &[key, row] : files)
        if (!uyap::kapaliMi(row))
            open.push_back({key, &row, hearingKeys.contains(key), {}});

    // Every open file and the hearings first, so the office sees all files even when the
    // histories take hours.
    if (open.empty()) {
        // Without open files the loop below does not run, so the hearings need an upload of their
        // own.
        auto send = gonder(OrderedJson::array(), hearings);
        co_await std::move(send);
    }
    for (size_t offset = 0; offset < open.size(); offset += kUploadChunk) {
        OrderedJson chunk = OrderedJson::array();
        for (size_t i = offset; i < std::min(open.size(), offset + kUploadChunk); ++i)
            chunk.push_back(fileItem(*open[i].row));
        // The hearings travel with the first chunk only. If the chunk size were 100, 250 open
        // files would go out as 100 with the hearings, then 100 and 50 without.
        auto send = gonder(std::move(chunk), offset == 0 ? hearings : OrderedJson::array());
        co_await std::move(send);
    }

    // Files with a coming hearing first, then the longest unread.
    const ReadTimesMap okunan = m_okunanlar->oku();
    const QDateTime never = OkunanDosya{}.yasZamani();
    for (OpenFile &f : open) {
        const OkunanDosya *entry = okunan.bul(f.key);
        // Uses the history time itself, not yasZamani(), which would fall back to the parties time
        // and make a file with an unread history look recently read.
        f.historyRead = entry && entry->safahat ? *entry->safahat : never;
    }
    // Files that tie, such as all those never read, keep the order in which the portal listed
    // them.
    std::stable_sort(open.begin(), open.end(), [](const OpenFile &a, const OpenFile &b) {
        if (a.hasHearing != b.hasHearing)
            return a.hasHearing;
        return a.historyRead < b.historyRead;
    });

    // The total is set before the loop so that listeners can show progress against it; m_islenen
    // grows to the same number in a complete run.
    m_acikDosya = int(open.size());
    notify();

    OrderedJson batch = OrderedJson::array();
    ReadTimesMap updates;
    for (const OpenFile &f : open) {
        // Taken anew for each file, as a run can last hours, and before the requests, so the saved
        // time is never later than the data it stands for.
        const QDateTime now = m_clock->now();
        const OkunanDosya *entry = okunan.bul(f.key);
        // A part that was never read is due, and so is one whose age is exactly the limit.
        const bool historyDue =
            !entry || !entry->safahat || entry->safahat->msecsTo(now) >= kHistoryDueSeconds * 1000;
        const bool partiesDue = !entry || !entry->taraf || entry->taraf->msecsTo(now) >= kPartiesDueSeconds * 1000;
        if (historyDue || partiesDue) {
            const QString id = uyap::metin(*f.row, {"dosyaId"}).value_or(QString());
            OrderedJson item = fileItem(*f.row);
            // Starts from the stored entry because isaretle replaces whole entries: if only the
            // history is due, an empty start would erase the stored parties time.
            OkunanDosya read = entry ? *entry : OkunanDosya{};
            if (historyDue) {
                OrderedJson body = OrderedJson::object();
                body["dosyaId"] = ss(id);
                bool limited = false;
                OrderedJson answer;
                try {
                    auto ask = istek(kHistoryPath, std::move(body));
                    answer = co_await std::move(ask);
                } catch (const UyapSiniri &) {
                    // Reaching the limit on a history does not end the run. The item goes out
                    // without "safahat" and the old read time stays, so the history is due again
                    // next time. The parties request below has no such handler, so the limit there
                    // ends the run in baslat.
                    limited = true;
                }
                if (!limited) {
                    item["safahat"] = std::move(answer);
                    read.safahat = now;
                }
            }
            if (partiesDue) {
                OrderedJson body = OrderedJson::object();
                body["dosyaId"] = ss(id);
                auto ask = istek(kPartiesPath, std::move(body));
                item["taraflar"] = co_await std::move(ask);
                read.taraf = now;
            }
            batch.push_back(std::move(item));
            updates.koy(f.key, read);
        }
        // Files with nothing due count as processed too.
        ++m_islenen;
        notify();
        if (batch.size() == size_t(kBatchSize)) {
            // Exchanging leaves a fresh empty array for the next batch; a moved-from JSON value
            // would no longer be an array.
            auto send = gonder(std::exchange(batch, OrderedJson::array()), OrderedJson::array());
            co_await std::move(send);
            // Has to follow the awaited upload: if that throws, these files keep their old times
            // and are read again in the next run.
            m_okunanlar->isaretle(std::exchange(updates, ReadTimesMap{}));
        }
    }
    // Sends what is left below a full batch, again with the upload before the read times are
    // saved.
    if (!batch.empty()) {
        auto send = gonder(std::move(batch), OrderedJson::array());
        co_await std::move(send);
        m_okunanlar->isaretle(updates);
    }
}

} // namespace kovnel

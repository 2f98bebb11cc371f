// One portal synchronisation over a scripted portal of 2,000 open files, every history and
// parties list due, with the pacer's waits taken off the clock: what is left is the engine's
// own work per file (building request bodies, reading and classifying answers, batching,
// writing uploads, recording read times), which must stay far below the pacer's 25 s gap.

#include "app/features/courtsync/portal/uyap_portal_senkronu.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <benchmark/benchmark.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 2000;

// Time stands still unless advance is called, so the engine sees the same dates on every run,
// however fast the machine is.
class BenchClock final : public Clock {
public:
    QDateTime now() const override { return m_now; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
};

// Starts empty in each iteration, so no file has a recorded read time and none is skipped as
// recently read.
class BenchPreferences final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString &key) const override
    {
        const auto it = m_values.constFind(key);
        // An absent key gives nullopt, which differs from a stored but null QVariant.
        return it == m_values.constEnd() ? std::nullopt : std::optional(*it);
    }
    void setValue(const QString &key, const QVariant &v) override { m_values.insert(key, v); }
    void remove(const QString &key) override { m_values.remove(key); }
    void reload() override {}

private:
    QHash<QString, QVariant> m_values;
};

UyapYaniti ok(const OrderedJson &body)
{
    return {200, QString::fromUtf8(dumpJson(body)), u"SUCCESS"_s, u"application/json;charset=UTF-8"_s};
}

// Answers shaped like the portal's: file rows of a dozen fields, histories of 12 steps,
// parties of 4 people.
class ScriptedPortal final : public UyapPortalKanali {
public:
    ScriptedPortal()
    {
        for (int i = 0; i < kFiles; ++i) {
            OrderedJson row = OrderedJson::object();
            row["dosyaId"] = ss(QString::number(900000000 + i));
            // Spreads the files over 40 courts, 50 files each: file 41 gets unit 1001 and the name
            // with court number 2.
            row["birimId"] = ss(QString::number(1000 + i % 40));
            row["birimAdi"] = ss(u"İstanbul %1. Asliye Hukuk Mahkemesi"_s.arg(i % 40 + 1));
            row["dosyaNo"] = ss(u"2025/%1 E."_s.arg(i + 1));
            row["dosyaYil"] = 2025;
            row["dosyaSira"] = i + 1;
            row["dosyaTurKodAciklama"] = "Hukuk Dava Dosyası";
            row["dosyaDurum"] = "Açık";
            row["dosyaAcilisTarihi"] = "12.02.2025 10:14";
            row["yargiTuru"] = 1;
            row["yargiBirimi"] = "ASLİYE HUKUK";
            m_rows.push_back(std::move(row));
        }
        OrderedJson history = OrderedJson::array();
        // The remainder keeps the day to one digit after the fixed 0: step 8 gives 09.03.2025 and
        // step 9 starts again at 01.03.2025.
        for (int s = 0; s < 12; ++s)
            history.push_back({{"islemTuru", "Ara karar"},
                               {"aciklama", "Tarafların delillerinin toplanmasına, bilirkişi incelemesine karar verildi."},
                               {"tarih", ss(u"0%1.03.2025 11:00"_s.arg(s % 9 + 1))},
                               {"birim", "İstanbul 3. Asliye Hukuk Mahkemesi"}});
        m_history = ok(history);
        OrderedJson parties = OrderedJson::array();
        for (const char *name : {"Ayşe Yılmaz", "Mehmet Demir", "Kovnel Hukuk Bürosu", "Ahmet Kaya"})
            parties.push_back({{"adi", name}, {"rol", "Davacı"}, {"vekil", "Av. Selin Aydın"}});
        m_parties = ok(parties);
    }

    QCoro::Task<UyapYaniti> istek(QString yol, OrderedJson govde) override
    {
        ++requests;
        // Only type 0 has a unit table. The other types get an empty list.
        if (yol == u"/yargiBirimleriSorgula_brd.ajx")
            co_return ok(govde.at("yargiTuru") == "0" ? OrderedJson::parse(R"([{"tablo":"HUKUK"}])") : OrderedJson::array());
        if (yol == u"/search_phrase_detayli.ajx") {
            // Pages count from 1 and hold 500 rows: page 4 gives rows 1500 to 1999, and page 5 is
            // empty.
            const size_t page = govde.at("pageNumber").get<size_t>();
            OrderedJson rows = OrderedJson::array();
            for (size_t i = (page - 1) * 500; i < m_rows.size() && i < page * 500; ++i)
                rows.push_back(m_rows[i]);
            co_return ok(rows);
        }
        if (yol == u"/avukat_durusma_sorgula_brd.ajx")
            co_return ok(OrderedJson::array({m_rows[5], m_rows[700]}));
        // A copy: g++ 12 moves from a member named in co_return.
        UyapYaniti answer = yol == u"/dosya_safahat_bilgileri_brd.ajx" ? m_history : m_parties;
        // Every path not matched above gets the parties answer, so a new endpoint in the engine
        // needs its own branch here.
        co_return answer;
    }
    QCoro::Task<std::optional<QDateTime>> sonEtkinlik() override { co_return std::nullopt; }

    int requests = 0;

private:
    std::vector<OrderedJson> m_rows;
    UyapYaniti m_history, m_parties;
};

// The office server's side in memory; the body is written out as the real client would send it.
class MemoryServer final : public UyapSunucuKanali {
public:
    QCoro::Task<UyapPortalIzni> izin() override { co_return UyapPortalIzni{true, {}, {}, {}}; }
    QCoro::Task<CourtSyncResult> gonder(OrderedJson govde) override
    {
        // Serialising is part of the measured work. The result is used only for its size, and the
        // body is not kept.
        bytes += size_t(dumpJson(govde).size());
        ++uploads;
        co_return CourtSyncResult{};
    }
    size_t bytes = 0;
    int uploads = 0;
};

// Finishes without suspending, so a wait costs the engine simulated time but hardly any measured
// time. The clock is taken by value so that the coroutine holds it itself.
QCoro::Task<> noWait(std::shared_ptr<BenchClock> clock, std::chrono::milliseconds d)
{
    clock->advance(d.count());
    co_return;
}

// Reads one field of the process status in kB. For "VmRSS:   123456 kB" it skips the name and the
// colon, trims, and takes 123456. Gives -1 if the file cannot be opened or the field is absent.
qint64 statusKb(const char *field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void WholeRunOverTwoThousandFiles(benchmark::State &state)
{
    auto portal = std::make_shared<ScriptedPortal>();
    // Taken after the portal is built, so its 2,000 rows are already in this figure.
    const qint64 rssBefore = statusKb("VmRSS");
    qint64 rssDuring = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = std::make_shared<BenchClock>();
        auto prefs = std::make_shared<BenchPreferences>();
        auto server = std::make_shared<MemoryServer>();
        auto tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs),
                                       {clock, [clock](std::chrono::milliseconds d) { return noWait(clock, d); },
                                        [](qint64) { return qint64(0); }});
        auto senkron = UyapPortalSenkronu::create(portal, u"Kovnel / Linux"_s, std::make_shared<OkunanDosyalar>(prefs),
                                                  server, tempo, clock);
        // Samples memory when 1,000 files are done. The maximum covers repeated notifications at
        // that count and all iterations. The captures are references to locals, so the engine must
        // not notify after this iteration ends.
        senkron->addListener([&] {
            if (senkron->islenen() == kFiles / 2)
                rssDuring = std::max(rssDuring, statusKb("VmRSS"));
        });
        state.ResumeTiming();

        test::runTask(senkron->baslat(), std::chrono::minutes(5));

        state.PauseTiming();
        // A run that stopped early would look fast, so a wrong end state or file count fails the
        // benchmark instead of giving a time.
        if (senkron->durum() != UyapSenkronDurumu::bitti || senkron->acikDosya() != kFiles) {
            const std::string why = "the run did not finish over every file: " + ss(senkron->mesaj().value_or(QString()));
            state.SkipWithError(why.c_str());
            break;
        }
        // Assigned anew in each iteration, so the report shows the last run's values and not a
        // sum.
        state.counters["uploads"] = server->uploads;
        state.counters["upload_MB"] = double(server->bytes) / 1e6;
        state.counters["stored_read_times_KB"] = double(prefs->string(OkunanDosyalar::kAnahtar)->size()) / 1024;
        state.ResumeTiming();
    }
    // The rate is files times iterations over elapsed time, then inverted into seconds per file: 3
    // runs in 6 s make 6000 / 6 = 1000 files a second, shown as 0.001.
    state.counters["per_file_s"] =
        benchmark::Counter(double(kFiles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rss_before_MB"] = double(rssBefore) / 1024;
    state.counters["rss_mid_run_MB"] = double(rssDuring) / 1024;
    // The highest value since the process started, so set-up counts too.
    state.counters["peak_rss_MB"] = double(statusKb("VmHWM")) / 1024;
}
// Wall time is used, and the iteration count is fixed at three so that the library does not pick
// its own.
BENCHMARK(WholeRunOverTwoThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs, which the library's ready-made main
    // would not provide.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Whole synchronisation runs against the scripted portal and the fake office server, on a
// hand-moved clock: what is read in which order, how it is uploaded, what is recorded, and how
// every kind of failure ends a run.

#include "app/features/courtsync/portal/uyap_portal_senkronu.h"
#include "tests/courtsync/fake_portal.h"
#include "tests/data/api_fixture.h"
#include "testserver/demo_courtsync.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

const QString kUnits = u"/yargiBirimleriSorgula_brd.ajx"_s;
const QString kFiles = u"/search_phrase_detayli.ajx"_s;
const QString kHearings = u"/avukat_durusma_sorgula_brd.ajx"_s;
const QString kHistory = u"/dosya_safahat_bilgileri_brd.ajx"_s;
const QString kParties = u"/dosya_taraf_bilgileri_brd.ajx"_s;
const std::string kUpload = "/api/court-sync/uyap-portal";

std::string text(const OrderedJson &body) { return body.dump(); }

class SyncTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        signIn();
        auto repo = std::make_shared<CourtSyncRepository>(client);
        tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, clockSleep(clock), [](qint64) { return qint64(0); }});
        okunanlar = std::make_shared<OkunanDosyalar>(prefs);
        senkron = UyapPortalSenkronu::create(portal, u"Kovnel / Linux"_s, okunanlar, std::make_shared<DepoSunucuKanali>(repo),
                                             tempo, clock);
        senkron->addListener([this] {
            seen.push_back(senkron->durum());
            endHeard = senkron->bitis();
        });
        portal->units[u"0"_s] = OrderedJson::parse(R"([{"tablo":"HUKUK","birimAdi":"Hukuk"}])");
        portal->units[u"1"_s] = OrderedJson::parse(R"({"data":[{"tablo":"CEZA"},{"tablo":"HUKUK"},{"ad":"tablosuz"}]})");
    }

    // Open files F1..Fn under (HUKUK, 0), named after the demo office's cases so the server
    // matches them; then `closed` closed files.
    void scriptFiles(int open, int closed = 0)
    {
        auto &rows = portal->files[{u"HUKUK"_s, u"0"_s}];
        for (int i = 1; i <= open + closed; ++i) {
            const QString id = u"F%1"_s.arg(i);
            rows.push_back(FakePortal::fileRow(id, u"İstanbul 3. Asliye Hukuk Mahkemesi"_s, u"2025/%1 E."_s.arg(900 + i),
                                               i > open ? u"Kapalı"_s : u"Açık"_s));
            portal->histories[id] = OrderedJson::parse(u"[{\"islemTuru\":\"Ara karar\",\"aciklama\":\"%1 için\"}]"_s.arg(id).toStdString());
            portal->parties[id] = OrderedJson::parse(R"([{"adi":"Ayşe","rol":"Davacı"}])");
        }
    }

    void run() { runTask(senkron->baslat(), std::chrono::seconds(60)); }

    // The file ids asked for, in order, on one path.
    QStringList idsAsked(const QString &path) const
    {
        QStringList out;
        for (const auto &s : portal->sentTo(path))
            out << qs(s.body.at("dosyaId").get<std::string>());
        return out;
    }

    std::vector<OrderedJson> uploads() const
    {
        std::vector<OrderedJson> out;
        for (const auto &r : server.requestsTo(kUpload))
            out.push_back(OrderedJson::parse(r.body));
        return out;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    std::shared_ptr<FakePortal> portal = std::make_shared<FakePortal>(clock);
    std::shared_ptr<UyapTempo> tempo;
    std::shared_ptr<OkunanDosyalar> okunanlar;
    std::shared_ptr<UyapPortalSenkronu> senkron;
    std::vector<UyapSenkronDurumu> seen;
    std::optional<QDateTime> endHeard; // the end time as the last listener call saw it
};

TEST_F(SyncTest, AWholeRunReadsInOrderUploadsInBatchesAndRecordsReadTimes)
{
    scriptFiles(23, 2);
    // F17 has a hearing soon, so it is read first.
    portal->hearings = OrderedJson::parse(
        R"({"rows":[{"birimId":"İstanbul 3. Asliye Hukuk Mahkemesi","dosyaNo":"2025/917 E.","durusmaTarihi":"20.03.2025 10:30"}]})");
    const QDateTime started = clock->now();
    run();

    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::bitti);
    EXPECT_EQ(senkron->acikDosya(), 23);
    EXPECT_EQ(senkron->islenen(), 23);
    // 23 files new to the office, one new history step each.
    EXPECT_EQ(senkron->mesaj(), u"23 açık dosya · 46 yeni hareket"_s);
    EXPECT_EQ(senkron->bitis(), clock->now());
    EXPECT_EQ(endHeard, senkron->bitis()) << "listeners hear of the outcome with its end time";

    // Units of three kinds (the "0" one probes the sign-in), one page per unit pair, hearings.
    const auto sent = portal->sent;
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(text(sent[0].body), R"({"yargiTuru":"0"})");
    EXPECT_EQ(text(sent[1].body), R"({"yargiTuru":"1"})");
    EXPECT_EQ(text(sent[2].body), R"({"yargiTuru":"2"})");
    EXPECT_EQ(text(sent[3].body),
              R"({"dosyaDurumKod":0,"pageSize":500,"pageNumber":1,"dosyaYil":"","dosyaSira":"","birimId":"","birimTuru2":"HUKUK","birimTuru3":"0"})");
    EXPECT_EQ(sent[4].body.at("birimTuru2"), "CEZA");
    EXPECT_EQ(sent[5].body.at("birimTuru2"), "HUKUK");
    EXPECT_EQ(sent[5].body.at("birimTuru3"), "1");
    EXPECT_EQ(sent[6].path, kHearings);
    EXPECT_EQ(text(sent[6].body), R"({"baslangicTarihi":"10.03.2025","bitisTarihi":"09.04.2025"})");
    // Then history and parties file by file, the file with a hearing first.
    QStringList wantIds{u"F17"_s};
    for (int i = 1; i <= 23; ++i)
        if (i != 17)
            wantIds << u"F%1"_s.arg(i);
    EXPECT_EQ(idsAsked(kHistory), wantIds);
    EXPECT_EQ(idsAsked(kParties), wantIds);
    EXPECT_EQ(portal->paths().mid(7, 4), (QStringList{kHistory, kParties, kHistory, kParties}));
    EXPECT_EQ(text(portal->sentTo(kHistory)[0].body), R"({"dosyaId":"F17"})");

    // Every request waited its turn: 25 s apart and never three within a minute.
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i - 1].at.msecsTo(sent[i].at), 25'000) << i;
    for (size_t i = 2; i < sent.size(); ++i)
        EXPECT_GE(sent[i - 2].at.msecsTo(sent[i].at), 61'000) << i;

    // All open files and the hearings at once, then batches of 10, 10 and 3.
    const auto up = uploads();
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up[0].at("kaynak"), "Kovnel / Linux");
    EXPECT_EQ(up[0].at("dosyalar").size(), 23u);
    EXPECT_EQ(up[0].at("dosyalar")[0].dump(), OrderedJson({{"satir", FakePortal::fileRow(u"F1"_s, u"İstanbul 3. Asliye Hukuk Mahkemesi"_s, u"2025/901 E."_s)}}).dump());
    EXPECT_EQ(up[0].at("durusmalar").size(), 1u);
    std::vector<size_t> batchSizes;
    for (size_t i = 1; i < up.size(); ++i) {
        batchSizes.push_back(up[i].at("dosyalar").size());
        EXPECT_TRUE(up[i].at("durusmalar").empty());
    }
    EXPECT_EQ(batchSizes, (std::vector<size_t>{10, 10, 3}));
    const OrderedJson &firstItem = up[1].at("dosyalar")[0];
    std::vector<std::string> keys;
    for (auto it = firstItem.begin(); it != firstItem.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"satir", "safahat", "taraflar"}));
    EXPECT_EQ(firstItem.at("satir").at("dosyaId"), "F17");
    EXPECT_EQ(firstItem.at("safahat"), portal->histories[u"F17"_s]);

    // Each file's read times are those of its own turn.
    const ReadTimesMap read = okunanlar->oku();
    EXPECT_EQ(read.size(), 23);
    const auto *f17 = read.bul(u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/917E."_s);
    ASSERT_TRUE(f17);
    EXPECT_TRUE(f17->safahat && f17->taraf);
    EXPECT_GT(*f17->safahat, started);
    EXPECT_LT(*f17->safahat, *read.bul(u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/901E."_s)->safahat);
    EXPECT_EQ(seen.front(), UyapSenkronDurumu::calisiyor);
    EXPECT_EQ(seen.back(), UyapSenkronDurumu::bitti);
    // running, 4 accepted uploads, the count of open files, 23 files handled, finished
    EXPECT_EQ(seen.size(), 1u + 4 + 1 + 23 + 1);

    // An hour later nothing is due: only the file list goes up, and the office already has it.
    portal->sent.clear();
    server.clearLog();
    clock->advance(3'600'000);
    run();
    EXPECT_EQ(senkron->mesaj(), u"23 açık dosya"_s);
    EXPECT_TRUE(idsAsked(kHistory).isEmpty());
    EXPECT_TRUE(idsAsked(kParties).isEmpty());
    EXPECT_EQ(uploads().size(), 1u);
}

TEST_F(SyncTest, WhatIsDueFollowsTheReadTimes)
{
    struct Case {
        const char *name;
        std::optional<qint64> historyAgeMs, partiesAgeMs; // none: no such time stored
        bool stored;                                       // an entry exists at all
        bool wantHistory, wantParties;
    };
    const qint64 hour = 3'600'000, day = 24 * hour;
    const Case cases[] = {
        {"never read", {}, {}, false, true, true},
        {"an empty entry", {}, {}, true, true, true},
        {"history 11 h, parties 29 days", 11 * hour, 29 * day, true, false, false},
        {"history 12 h", 12 * hour, 29 * day, true, true, false},
        {"parties 30 days", 11 * hour, 30 * day, true, false, true},
        {"parties never read", 1 * hour, {}, true, false, true},
    };
    scriptFiles(2);
    const QString key = u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/901E."_s;
    const QString fresh = u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/902E."_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock->advance(3 * day);
        const QDateTime now = clock->now();
        OrderedJson entries = OrderedJson::object();
        const auto ms = [&now](qint64 age) { return now.toMSecsSinceEpoch() - age; };
        if (c.stored) {
            OrderedJson e = OrderedJson::object();
            if (c.historyAgeMs)
                e["s"] = ms(*c.historyAgeMs);
            if (c.partiesAgeMs)
                e["t"] = ms(*c.partiesAgeMs);
            entries[ss(key)] = e;
        }
        // F2 was read just now, so it is never due here.
        entries[ss(fresh)] = {{"s", ms(0)}, {"t", ms(0)}};
        prefs->values.insert(OkunanDosyalar::kAnahtar, QString::fromStdString(entries.dump()));
        portal->sent.clear();
        server.clearLog();
        // The pacer's clock runs ahead of `now` while it waits; the due test takes its own now.
        run();
        EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::bitti);
        EXPECT_EQ(!idsAsked(kHistory).isEmpty(), c.wantHistory);
        EXPECT_EQ(!idsAsked(kParties).isEmpty(), c.wantParties);
        EXPECT_EQ(uploads().size(), c.wantHistory || c.wantParties ? 2u : 1u);
        // The one batch holds F1 only: a file that is not due adds nothing.
        if (uploads().size() == 2) {
            EXPECT_EQ(uploads()[1].at("dosyalar").size(), 1u);
        }
        const ReadTimesMap read = okunanlar->oku();
        const OkunanDosya *after = read.bul(key);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->safahat.has_value() && after->safahat->msecsTo(now) < 0, c.wantHistory);
    }
}

TEST_F(SyncTest, FileListsArePagedAndTheFirstRowOfAFileWins)
{
    auto &full = portal->files[{u"HUKUK"_s, u"0"_s}];
    for (int i = 0; i < 1000; ++i) // exactly two full pages: a third, empty one is asked for
        full.push_back(FakePortal::fileRow(u"H%1"_s.arg(i), u"B"_s, u"2024/%1"_s.arg(i), u"Kapalı"_s));
    full.push_back(FakePortal::fileRow(u"Y1"_s, u"B"_s, u"2099/1"_s)); // on page 3
    auto &endless = portal->files[{u"CEZA"_s, u"1"_s}];
    for (int i = 0; i < 25 * 500; ++i) {
        OrderedJson row = FakePortal::fileRow(u"C%1"_s.arg(i), u"C"_s, u"2023/%1"_s.arg(i), u"Kapanmış"_s);
        if (i % 2)
            row.erase("dosyaId"); // counted for the page size, never stored
        endless.push_back(row);
    }
    // The same court file again under another pair: the first row seen is kept.
    portal->files[{u"HUKUK"_s, u"1"_s}] = {FakePortal::fileRow(u"Y1-kopya"_s, u"B"_s, u"2099 / 1"_s),
                                           FakePortal::fileRow(u"Y2"_s, u"B"_s, u"2099/2"_s)};
    run();
    ASSERT_EQ(senkron->durum(), UyapSenkronDurumu::bitti) << senkron->mesaj().value_or(QString()).toStdString();
    QStringList pages;
    for (const auto &s : portal->sentTo(kFiles))
        pages << qs(s.body.at("birimTuru2").get<std::string>()) + u'/' + QString::number(s.body.at("pageNumber").get<int>());
    QStringList want{u"HUKUK/1"_s, u"HUKUK/2"_s, u"HUKUK/3"_s};
    for (int p = 1; p <= 20; ++p)
        want << u"CEZA/%1"_s.arg(p);
    want << u"HUKUK/1"_s;
    EXPECT_EQ(pages, want);
    EXPECT_EQ(senkron->acikDosya(), 2);
    EXPECT_EQ(idsAsked(kHistory), (QStringList{u"Y1"_s, u"Y2"_s}));
    EXPECT_EQ(uploads().front().at("dosyalar").size(), 2u);
}

TEST_F(SyncTest, EveryPortalFailureEndsTheRunWithItsState)
{
    struct Case {
        const char *name;
        QString path;       // where the portal misbehaves
        int nth;            // on its n-th request there (1-based); 0: every one
        std::optional<UyapYaniti> answer; // none: the page-side request fails
        UyapSenkronDurumu want;
        std::optional<QString> wantMessage;
    };
    const auto code = [](const char *rc) { return UyapYaniti{200, u"{}"_s, QString::fromLatin1(rc), u"application/json"_s}; };
    const QString unreachable = u"UYAP'a ulaşılamadı: Sayfa yanıt vermedi."_s;
    const QString limit = u"UYAP istek sınırına ulaşıldı; senkron durdu."_s;
    const Case cases[] = {
        {"probe unreachable", kUnits, 1, std::nullopt, UyapSenkronDurumu::girisBekleniyor, std::nullopt},
        {"probe warned", kUnits, 1, UyapYaniti{200, u"{\"errorCode\":\"E1\"}"_s, u"SUCCESS"_s, {}}, UyapSenkronDurumu::girisBekleniyor, std::nullopt},
        {"second kind unreachable", kUnits, 2, std::nullopt, UyapSenkronDurumu::durdu, unreachable},
        {"signed out on the hearings", kHearings, 1, code("PRTL_GNL_10002"), UyapSenkronDurumu::girisBekleniyor, std::nullopt},
        {"an HTML page for the file list", kFiles, 1, UyapYaniti{200, u"<html></html>"_s, {}, u"text/html"_s}, UyapSenkronDurumu::girisBekleniyor, std::nullopt},
        {"HTTP error on the file list", kFiles, 1, UyapYaniti{500, u"Hata"_s, {}, {}}, UyapSenkronDurumu::durdu, u"UYAP uyarı verdi (HTTP 500); senkron durdu."_s},
        {"request limit on the file list", kFiles, 1, code("PRTL_GNL_1-1"), UyapSenkronDurumu::durdu, limit},
        {"request limit on the parties", kParties, 1, code("PRTL_GNL_1-1"), UyapSenkronDurumu::durdu, limit},
        {"truncated history", kHistory, 2, UyapYaniti{200, u"[{\"islem"_s, u"SUCCESS"_s, {}}, UyapSenkronDurumu::durdu, u"UYAP beklenmeyen bir yanıt verdi; senkron durdu."_s},
        {"empty parties answer", kParties, 1, UyapYaniti{200, {}, u"SUCCESS"_s, {}}, UyapSenkronDurumu::durdu, u"UYAP beklenmeyen bir yanıt verdi; senkron durdu."_s},
        {"history error text", kHistory, 1, UyapYaniti{200, u"{\"error\":\"Yetkisiz erişim\"}"_s, u"SUCCESS"_s, {}}, UyapSenkronDurumu::durdu, u"UYAP uyarı verdi: Yetkisiz erişim"_s},
        {"units of the wrong shape", kUnits, 0, UyapYaniti{200, u"{\"rows\":{\"tablo\":1},\"tablo\":null}"_s, u"SUCCESS"_s, {}}, UyapSenkronDurumu::durdu, u"UYAP yargı birimleri okunamadı."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prefs->values.clear();
        portal->sent.clear();
        scriptFiles(3);
        auto counter = std::make_shared<int>(0);
        const bool failOnPage = !c.answer;
        const auto hit = [c, counter](const QString &path) { return path == c.path && (c.nth == 0 || ++*counter == c.nth); };
        portal->failRequest = [=](const QString &path, const OrderedJson &) { return failOnPage && hit(path); };
        portal->answerInstead = [=](const QString &path, const OrderedJson &) -> std::optional<UyapYaniti> {
            if (!failOnPage && hit(path))
                return c.answer;
            return std::nullopt;
        };
        run();
        EXPECT_EQ(senkron->durum(), c.want);
        EXPECT_EQ(senkron->mesaj(), c.wantMessage);
        EXPECT_EQ(portal->sent.back().path, c.path) << "nothing is asked after the failure";
        portal->files.clear();
    }
}

TEST_F(SyncTest, ARequestLimitOnAHistorySkipsThatHistoryOnly)
{
    scriptFiles(3);
    portal->answerInstead = [](const QString &path, const OrderedJson &body) -> std::optional<UyapYaniti> {
        if (path == kHistory && body.at("dosyaId") == "F2")
            return UyapYaniti{200, u"{}"_s, u"PRTL_GNL_1-1-2"_s, {}};
        return std::nullopt;
    };
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::bitti);
    EXPECT_EQ(idsAsked(kParties), (QStringList{u"F1"_s, u"F2"_s, u"F3"_s}));
    const OrderedJson batch = uploads().back().at("dosyalar");
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_TRUE(batch[0].contains("safahat"));
    EXPECT_FALSE(batch[1].contains("safahat"));
    EXPECT_TRUE(batch[1].contains("taraflar"));
    const ReadTimesMap read = okunanlar->oku();
    const OkunanDosya *f2 = read.bul(u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/902E."_s);
    ASSERT_TRUE(f2);
    EXPECT_FALSE(f2->safahat) << "its history is read again next time";
    EXPECT_TRUE(f2->taraf);
}

TEST_F(SyncTest, NumbersWhereTextsBelongAreSentAsDecimalText)
{
    portal->units.clear();
    portal->units[u"0"_s] = OrderedJson::parse(R"([{"tablo":7}])");
    portal->files[{u"7"_s, u"0"_s}] = {OrderedJson::parse(R"({"dosyaId":123456789,"birimId":1.0,"dosyaYil":2025,"dosyaSira":4})")};
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::bitti);
    EXPECT_EQ(portal->sentTo(kFiles).at(0).body.at("birimTuru2"), "7");
    EXPECT_EQ(text(portal->sentTo(kHistory).at(0).body), R"({"dosyaId":"123456789"})");
    EXPECT_TRUE(okunanlar->oku().bul(u"1|2025/4"_s));
}

TEST_F(SyncTest, TheOfficeServerDecidesWhetherAndHowFastToRun)
{
    scriptFiles(2);
    server.withOffice([](fake::DemoOffice &o) { o.courtSync->portalOpen = false; });
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::kapali);
    EXPECT_EQ(senkron->mesaj(), u"UYAP aktarımı şu an kapalı."_s);
    EXPECT_TRUE(portal->sent.empty());

    // Switched off between the permission and the upload: the server's 503.
    server.withOffice([](fake::DemoOffice &o) {
        o.courtSync->portalOpen = true;
        o.courtSync->enAzSaniye = 50;
        o.courtSync->enCokSaniye = 50;
        o.courtSync->dakikadaEnCok = 5;
    });
    portal->onRequest = [this](const FakePortal::Sent &s) {
        if (s.path == kHearings)
            server.withOffice([](fake::DemoOffice &o) { o.courtSync->portalOpen = false; });
    };
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::kapali);
    EXPECT_EQ(senkron->mesaj(), u"UYAP aktarımı şu an kapalı."_s);
    // The server's slower pace was applied, its faster cap was not.
    EXPECT_EQ(tempo->enAzSaniye(), 50);
    EXPECT_EQ(tempo->dakikadaEnCok(), 2);
    const auto sent = portal->sent;
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i - 1].at.msecsTo(sent[i].at), 50'000);

    // Any other server failure stops with the server's own message.
    portal->onRequest = {};
    server.withOffice([](fake::DemoOffice &o) { o.courtSync->portalOpen = true; });
    server.setFault("GET", "/api/court-sync/uyap-portal/izin",
                    {.status = 403, .body = R"({"title":"Bu işlem için yetkiniz yok."})"});
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::durdu);
    EXPECT_EQ(senkron->mesaj(), u"Bu işlem için yetkiniz yok."_s);
}

TEST_F(SyncTest, ReadTimesAreRecordedOnlyAfterTheServerAcceptedTheirBatch)
{
    scriptFiles(15);
    portal->onRequest = [this](const FakePortal::Sent &s) {
        // The second batch (files 11 to 15) will be refused.
        if (s.path == kHistory && s.body.at("dosyaId") == "F12")
            server.setFault("POST", kUpload, {.status = 500, .body = R"({"title":"Sunucuda bir hata oluştu."})"});
    };
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::durdu);
    EXPECT_EQ(senkron->mesaj(), u"Sunucuda bir hata oluştu."_s);
    EXPECT_EQ(senkron->islenen(), 15);
    const ReadTimesMap read = okunanlar->oku();
    EXPECT_EQ(read.size(), 10);
    EXPECT_TRUE(read.bul(u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/910E."_s));
    EXPECT_FALSE(read.bul(u"İstanbul 3. Asliye Hukuk Mahkemesi|2025/911E."_s));
}

TEST_F(SyncTest, StoppingAndDisposing)
{
    scriptFiles(5);
    // A stop asked while a request is on its way: that one completes, nothing more is asked.
    portal->onRequest = [this](const FakePortal::Sent &s) {
        if (s.path == kHistory && s.body.at("dosyaId") == "F3")
            senkron->durdur();
    };
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::durdu);
    EXPECT_EQ(senkron->mesaj(), u"Durduruldu."_s);
    EXPECT_EQ(portal->sent.back().path, kHistory);
    EXPECT_EQ(uploads().size(), 1u) << "the unsent batch is read again next time";
    EXPECT_TRUE(okunanlar->oku().empty());

    // A stop while waiting for the turn is seen within a second of the pacer's clock.
    portal->onRequest = {};
    portal->sent.clear();
    QDateTime stoppedAt;
    senkron->addListener([&] {
        if (senkron->islenen() == 1 && stoppedAt.isNull()) {
            stoppedAt = clock->now();
            senkron->durdur();
        }
    });
    run();
    EXPECT_EQ(senkron->mesaj(), u"Durduruldu."_s);
    EXPECT_LE(stoppedAt.msecsTo(clock->now()), 1000);

    // A second start while one runs returns at once; disposing stops the run silently.
    portal->sent.clear();
    seen.clear();
    auto first = senkron->baslat();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::calisiyor);
    runTask(senkron->baslat());
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::calisiyor);
    senkron->dispose();
    const size_t heard = seen.size();
    runTask(std::move(first));
    EXPECT_EQ(senkron->mesaj(), u"Durduruldu."_s);
    EXPECT_EQ(seen.size(), heard);
}

// A new case has no court number yet ("Esas no" left empty, stored as null or as an empty
// text): the office still takes the uploads, and such a case matches no court file.
TEST_F(SyncTest, CasesWithoutACourtNumberDoNotStopTheOffice)
{
    server.withOffice([](fake::DemoOffice &o) {
        o.cases[0]["courtFileNumber"] = fake::OJson();
        o.cases[1]["courtFileNumber"] = "";
    });
    scriptFiles(3);
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::bitti) << senkron->mesaj().value_or(QString()).toStdString();
    EXPECT_FALSE(uploads().empty());
}

TEST_F(SyncTest, NothingOpenAndNoHearingsUploadsNothing)
{
    scriptFiles(0, 3);
    run();
    EXPECT_EQ(senkron->durum(), UyapSenkronDurumu::bitti);
    EXPECT_EQ(senkron->mesaj(), u"0 açık dosya"_s);
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(idsAsked(kHistory).isEmpty());
}

} // namespace

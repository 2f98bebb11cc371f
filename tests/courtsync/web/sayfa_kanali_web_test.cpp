// The page channel and the portal screen in a real, headless web engine against the fake
// portal: requests made from inside the signed-in page, the ways a request ends, the activity
// probe, hostile answers, and one whole run from the sign-in form to the office's events.

#include "app/data/api/api_client.h"
#include "app/data/api/session_store.h"
#include "app/data/court_sync_providers.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/portal/uyap_tempo_provider.h"
#include "app/features/courtsync/sayfa_kanali.h"
#include "app/features/courtsync/tarayici/webengine_browser.h"
#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "testserver/demo_courtsync.h"
#include "testserver/fake_office_server.h"
#include "testserver/fake_uyap_portal.h"
#include "tests/courtsync/fake_portal.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <thread>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kBuyukBoyut = 50 * 1024 * 1024;

// Texts that end a string or a script when pasted into one.
const QString kKacis = u"\"); window.__pwned = 1; (\" '); window.__pwned = 2; (' `); window.__pwned = 3; (` "
                       "</script><script>window.__pwned = 4</script> C:\\dosya\\ \\\" \u2028 \u2029 "_s +
                       QChar(u'\0') + u" son"_s;

void reply(httplib::Response &res, int status, const std::string &body, const char *type, const char *rc = nullptr)
{
    res.status = status;
    if (rc)
        res.set_header("uyapfc_rc", rc);
    res.set_content(body, type);
}

// One fake office, one fake portal and one browser for the whole program: the web engine
// starts once per process.
struct Shared {
    fake::FakeOfficeServer office;
    fake::FakeUyapPortal portal;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<WebEngineBrowser> browser;

    Shared()
    {
        office.start();
        office.withOffice([this](fake::DemoOffice &o) { portal.seedFrom(o); });
        portal.route("POST", "/test/yanki\\.ajx", [](const httplib::Request &req, httplib::Response &res) {
            reply(res, 200, req.body, "application/json;charset=UTF-8", "SUCCESS");
        });
        portal.route("POST", "/test/yonlendir\\.ajx", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/", 302);
        });
        portal.route("POST", "/test/html500\\.ajx", [](const httplib::Request &, httplib::Response &res) {
            reply(res, 500, "<html><body>Sunucu hatası</body></html>", "text/html; charset=utf-8");
        });
        portal.route("POST", "/test/html\\.ajx", [](const httplib::Request &, httplib::Response &res) {
            reply(res, 200, "<!DOCTYPE html><title>Giriş</title><form></form>", "text/html; charset=utf-8");
        });
        portal.route("POST", "/test/kotu\\.ajx", [](const httplib::Request &, httplib::Response &res) {
            reply(res, 200, kKacis.toStdString(), "text/plain; charset=utf-8", "SUCCESS");
        });
        portal.route("POST", "/test/yavas\\.ajx", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            reply(res, 200, "{\"ok\":true}", "application/json", "SUCCESS");
        });
        portal.route("POST", "/test/buyuk\\.ajx", [](const httplib::Request &, httplib::Response &res) {
            std::string body = "[\"";
            body.append(size_t(kBuyukBoyut) - 4, 'a');
            body += "\"]";
            reply(res, 200, body, "application/json", "SUCCESS");
        });
        portal.start();
        browser = std::make_shared<WebEngineBrowser>();
        browser->kur();
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(browser->gorunum());
        window->resize(900, 600);
        window->show();
    }
    QString portalUrl() const { return QString::fromStdString(portal.baseUrl()); }
};

Shared *g_shared = nullptr;
Shared &shared()
{
    if (!g_shared)
        g_shared = new Shared;
    return *g_shared;
}

// The browser goes while the application still runs.
class SharedTeardown : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete g_shared;
        g_shared = nullptr;
    }
};
[[maybe_unused]] const auto *const kTeardown = ::testing::AddGlobalTestEnvironment(new SharedTeardown);

QString js(GomuluTarayici &b, const QString &script) { return runTask(b.metin(script)); }

// Waits until the page has loaded with one of the titles; gives the title.
QString waitForPage(GomuluTarayici &b, const QStringList &titles)
{
    QString title;
    (void)QTest::qWaitFor(
        [&] {
            try {
                const QString s = js(b, u"document.readyState + '|' + document.title"_s);
                if (s.startsWith(u"complete|"_s) && titles.contains(s.mid(9))) {
                    title = s.mid(9);
                    return true;
                }
            } catch (const std::exception &) {
                // between two pages
            }
            return false;
        },
        15000);
    return title;
}

const QString kGirisBasligi = u"UYAP Avukat Portal - Giriş"_s;
const QString kAnaBaslik = u"UYAP Avukat Portal"_s;

void submitSignIn(GomuluTarayici &b)
{
    js(b, u"document.getElementById('tckn').value = '12345678901';"
          "document.getElementById('sifre').value = 'gizli';"
          "document.getElementById('giris').submit(); 'ok'"_s);
}

// Marks the current page, so that a wait can tell the next page from it.
void markPage(GomuluTarayici &b)
{
    try {
        js(b, u"window.__eskiSayfa = true; 'ok'"_s);
    } catch (const std::exception &) {
        // nothing loaded yet
    }
}

QString waitForNewPage(GomuluTarayici &b, const QStringList &titles)
{
    if (!QTest::qWaitFor(
            [&] {
                try {
                    return js(b, u"String(window.__eskiSayfa === undefined)"_s) == u"true"_s;
                } catch (const std::exception &) {
                    return false;
                }
            },
            15000))
        return {};
    return waitForPage(b, titles);
}

// Opens the portal's start page in the browser and signs in when the form shows.
void signedIn(GomuluTarayici &b, const QString &url)
{
    markPage(b);
    b.ac(QUrl(url + u"/"_s));
    if (waitForNewPage(b, {kGirisBasligi, kAnaBaslik}) == kGirisBasligi) {
        markPage(b);
        submitSignIn(b);
        ASSERT_EQ(waitForNewPage(b, {kAnaBaslik}), kAnaBaslik);
    }
}

SayfaKanali::Seams fastPolling()
{
    SayfaKanali::Seams s;
    s.yoklama = std::chrono::milliseconds(20);
    s.sure = std::chrono::seconds(20);
    return s;
}

OrderedJson body(const char *text) { return OrderedJson::parse(text); }

TEST(SayfaKanaliWeb, AnswersComeBackAsThePortalGaveThem)
{
    Shared &sh = shared();
    signedIn(*sh.browser, sh.portalUrl());
    SayfaKanali kanal(sh.browser, fastPolling());

    struct Case {
        const char *name;
        QString path;
        int durum;
        std::optional<QString> rc;
        QString turContains; // empty: no content type
        std::function<bool(const QString &)> govde;
    };
    const OrderedJson sent = body(R"({"yargiTuru":"0","z":1,"a":[true,null],"Türkçe":"ığüşöç İ"})");
    const QString sentText = QString::fromUtf8(dumpJson(sent));
    const std::vector<Case> cases = {
        {"echo keeps the body and its key order", u"/test/yanki.ajx"_s, 200, u"SUCCESS"_s, u"application/json"_s,
         [&](const QString &g) { return g == sentText; }},
        {"redirect", u"/test/yonlendir.ajx"_s, 302, std::nullopt, QString(), [](const QString &g) { return g.isEmpty(); }},
        {"500 with HTML", u"/test/html500.ajx"_s, 500, std::nullopt, u"text/html"_s,
         [](const QString &g) { return g == u"<html><body>Sunucu hatası</body></html>"_s; }},
        {"HTML instead of data", u"/test/html.ajx"_s, 200, std::nullopt, u"text/html"_s,
         [](const QString &g) { return g.contains(u"<form>"_s); }},
        {"real units call", u"/yargiBirimleriSorgula_brd.ajx"_s, 200, u"SUCCESS"_s, u"application/json"_s,
         [](const QString &g) { return g.contains(u"\"tablo\":\"HUKUK\""_s); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const UyapYaniti y = runTask(kanal.istek(c.path, sent));
        EXPECT_EQ(y.durum, c.durum);
        EXPECT_EQ(y.rc, c.rc);
        if (c.turContains.isEmpty())
            EXPECT_FALSE(y.tur.has_value());
        else
            EXPECT_TRUE(y.tur.value_or(QString()).contains(c.turContains)) << y.tur.value_or(u"(yok)"_s).toStdString();
        EXPECT_TRUE(c.govde(y.govde)) << y.govde.left(200).toStdString() << " / " << sentText.toStdString();
    }
    // Every slot was read once and removed; keys were never reused.
    EXPECT_EQ(js(*sh.browser, u"JSON.stringify(Object.keys(window.__kovnel))"_s), u"[]"_s);
    EXPECT_EQ(kanal.sayac(), int(cases.size()));
    // The page's own cookie went with the requests.
    const auto units = sh.portal.requestsTo("/yargiBirimleriSorgula_brd.ajx");
    ASSERT_FALSE(units.empty());
    EXPECT_NE(units.back().header("Cookie").find("JSESSIONID="), std::string::npos);
    EXPECT_EQ(units.back().header("Content-Type"), "application/json; charset=UTF-8");

    // The fake portal's switches: its request limit, and the signed-out code once the session
    // has run out or was ended.
    sh.portal.setRequestLimit(0);
    EXPECT_EQ(runTask(kanal.istek(u"/search_phrase_detayli.ajx"_s, sent)).rc, QString::fromLatin1(fake::FakeUyapPortal::kLimitCode));
    sh.portal.setRequestLimit(std::nullopt);
    sh.portal.setSessionLifetime(std::chrono::milliseconds(1000));
    sh.portal.expireSessions();
    signedIn(*sh.browser, sh.portalUrl());
    EXPECT_EQ(runTask(kanal.istek(u"/yargiBirimleriSorgula_brd.ajx"_s, sent)).rc, u"SUCCESS"_s);
    QTest::qWait(1100);
    EXPECT_EQ(runTask(kanal.istek(u"/yargiBirimleriSorgula_brd.ajx"_s, sent)).rc, QString::fromLatin1(fake::FakeUyapPortal::kSignedOutCode));
    sh.portal.setSessionLifetime(std::chrono::minutes(30));
    signedIn(*sh.browser, sh.portalUrl());
    sh.portal.expireSessions();
    EXPECT_EQ(runTask(kanal.istek(u"/yargiBirimleriSorgula_brd.ajx"_s, sent)).rc, QString::fromLatin1(fake::FakeUyapPortal::kSignedOutCode));
}

TEST(SayfaKanaliWeb, HostileTextsNeverRunInThePage)
{
    Shared &sh = shared();
    signedIn(*sh.browser, sh.portalUrl());
    SayfaKanali kanal(sh.browser, fastPolling());
    js(*sh.browser, u"delete window.__pwned; 'ok'"_s);

    // An answer that would break out of a string, and a request whose file name and path would.
    const UyapYaniti answer = runTask(kanal.istek(u"/test/kotu.ajx"_s, body("{}")));
    EXPECT_EQ(answer.govde, kKacis);

    OrderedJson crafted = OrderedJson::object();
    crafted["dosyaId"] = ss(kKacis);
    crafted["dosyaNo"] = "\\\"}); window.__pwned = 9; //";
    const UyapYaniti echoed = runTask(kanal.istek(u"/test/yanki.ajx?'); window.__pwned = 7; ('"_s, crafted));
    EXPECT_EQ(echoed.durum, 200);
    EXPECT_EQ(echoed.govde, QString::fromUtf8(dumpJson(crafted)));
    const auto echoes = sh.portal.requestsTo("/test/yanki.ajx");
    ASSERT_FALSE(echoes.empty());
    EXPECT_EQ(OrderedJson::parse(echoes.back().body), crafted);

    EXPECT_EQ(js(*sh.browser, u"typeof window.__pwned"_s), u"undefined"_s);

    // The literal builder escapes what a script engine could take for the end of a line.
    const QString literal = sayfa_betikleri::dizgi(u"a\u2028b\u2029c"_s + QChar(u'\0'));
    EXPECT_FALSE(literal.contains(QChar(0x2028)) || literal.contains(QChar(0x2029)) || literal.contains(QChar(u'\0')));
    EXPECT_EQ(js(*sh.browser, literal), u"a\u2028b\u2029c"_s + QChar(u'\0'));
}

TEST(SayfaKanaliWeb, LeavingThePageMidRequestMeansSignedOut)
{
    Shared &sh = shared();
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"reload", [&] { sh.browser->yenile(); }},
        {"navigate", [&] { sh.browser->ac(QUrl(sh.portalUrl() + u"/?baska"_s)); }},
    };
    for (const auto &[name, leave] : ways) {
        SCOPED_TRACE(name);
        signedIn(*sh.browser, sh.portalUrl());
        SayfaKanali kanal(sh.browser, fastPolling());
        QTimer::singleShot(300, leave);
        EXPECT_THROW(runTask(kanal.istek(u"/test/yavas.ajx"_s, body("{}"))), UyapOturumYok);
    }
}

TEST(SayfaKanaliWeb, TimeOutsAndFailedFetchesAreNetworkFailures)
{
    Shared &sh = shared();
    signedIn(*sh.browser, sh.portalUrl());
    SayfaKanali::Seams s = fastPolling();
    s.sure = std::chrono::milliseconds(500);
    SayfaKanali slow(sh.browser, s);
    try {
        runTask(slow.istek(u"/test/yavas.ajx"_s, body("{}")));
        ADD_FAILURE() << "no time-out";
    } catch (const UyapAgHatasi &e) {
        EXPECT_EQ(e.message(), u"UYAP yanıt vermedi"_s);
    }

    SayfaKanali kanal(sh.browser, fastPolling());
    try {
        runTask(kanal.istek(u"http://127.0.0.1:1/kapali.ajx"_s, body("{}")));
        ADD_FAILURE() << "the fetch did not fail";
    } catch (const UyapAgHatasi &e) {
        EXPECT_TRUE(e.message().contains(u"TypeError"_s)) << e.message().toStdString();
    }
}

TEST(SayfaKanaliWeb, ProbeSeesPortalTrafficOnly)
{
    Shared &sh = shared();
    sh.portal.expireSessions();
    markPage(*sh.browser);
    sh.browser->ac(QUrl(sh.portalUrl() + u"/"_s));
    ASSERT_EQ(waitForNewPage(*sh.browser, {kGirisBasligi}), kGirisBasligi);
    SayfaKanali kanal(sh.browser, fastPolling());
    const auto before = runTask(kanal.agDurumu());
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->uyapCagrisiVar);

    const QDateTime signedInAt = QDateTime::currentDateTime();
    markPage(*sh.browser);
    submitSignIn(*sh.browser);
    ASSERT_EQ(waitForNewPage(*sh.browser, {kAnaBaslik}), kAnaBaslik);
    // The lawyer's page asks the portal for the lawyer's details as it loads.
    std::optional<NetworkState> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = runTask(kanal.agDurumu());
            return after && after->uyapCagrisiVar;
        },
        5000));
    ASSERT_TRUE(after->son.has_value());
    EXPECT_GE(after->son->msecsTo(QDateTime::currentDateTime()), 0);
    EXPECT_GE(signedInAt.msecsTo(*after->son), -1000);

    // The program's own requests count as activity too; the observer keeps counting between probes.
    QTest::qWait(50);
    runTask(kanal.istek(u"/test/yanki.ajx"_s, body("{}")));
    const auto later = runTask(kanal.sonEtkinlik());
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(*later, *after->son);
}

TEST(SayfaKanaliWeb, ScriptResultsAsText)
{
    Shared &sh = shared();
    signedIn(*sh.browser, sh.portalUrl());
    struct Case {
        QString script;
        std::optional<QString> text; // none: the evaluation fails
    };
    const std::vector<Case> cases = {
        {u"'düz metin'"_s, u"düz metin"_s},
        {u"'\"alıntı\"'"_s, u"alıntı"_s},       // a JSON-quoted text loses its quotes
        {u"'\"yarım'"_s, u"\"yarım"_s},          // unless it is not a JSON string
        {u"''"_s, QString()},
        {u"6 * 7"_s, u"42"_s},
        {u"true"_s, u"true"_s},
        {u"({a: 1, b: [true, 'x']})"_s, u"{\"a\":1,\"b\":[true,\"x\"]}"_s},
        {u"null"_s, std::nullopt},
        {u"undefined"_s, std::nullopt},
        {u"(function () { throw new Error('x'); })()"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        if (c.text)
            EXPECT_EQ(js(*sh.browser, c.script), *c.text);
        else
            EXPECT_THROW(js(*sh.browser, c.script), BrowserError);
    }
}

TEST(SayfaKanaliWeb, FiftyMegabyteAnswerArrivesWhole)
{
    Shared &sh = shared();
    signedIn(*sh.browser, sh.portalUrl());
    // What is checked is that the answer arrives whole, not how fast: a machine busy with other
    // test programs may need most of the program's own 90 s for it.
    SayfaKanali::Seams seams = fastPolling();
    seams.sure = std::chrono::seconds(90);
    SayfaKanali kanal(sh.browser, seams);
    QElapsedTimer timer;
    timer.start();
    const UyapYaniti y = runTask(kanal.istek(u"/test/buyuk.ajx"_s, body("{}")), std::chrono::seconds(100));
    EXPECT_EQ(y.govde.size(), kBuyukBoyut);
    EXPECT_TRUE(y.govde.startsWith(u"[\"aaa"_s) && y.govde.endsWith(u"aaa\"]"_s));
    std::printf("50 MB answer through the page: %lld ms\n", static_cast<long long>(timer.elapsed()));
}

QCoro::Task<> noRenewal() { co_return; }

// Sign in on the fake portal's form inside the screen; the check starts the run by itself; it
// reads every file and the office receives the uploads.
TEST(UyapGirisEkraniWeb, SignInThenARunCompletes)
{
    Shared &sh = shared();
    auto secrets = std::make_shared<MemorySecretStore>();
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    const auto [access, refresh] = sh.office.issueTokens(1);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    auto session = std::make_shared<SessionStore>(secrets, prefs);
    ApiClientOptions options;
    options.baseUrl = QString::fromStdString(sh.office.baseUrl());
    auto client = std::make_shared<ApiClient>(session, [] { return noRenewal(); }, options);
    // The real pacer on a clock that its own waits move half a minute at a time, so that each
    // wait (and the page probe that comes with each of its steps) is over at once.
    auto clock = std::make_shared<ManualClock>(QDateTime::currentDateTime());
    std::function<QCoro::Task<>(std::chrono::milliseconds)> oversleep = [clock](std::chrono::milliseconds) {
        return advanceClock(clock, std::chrono::seconds(30), nullptr);
    };
    auto tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, oversleep, [](qint64) { return qint64(0); }});
    ProviderContainer c;
    c.overrideWith(sessionStoreProvider, session);
    c.overrideWith(courtSyncRepositoryProvider, std::make_shared<CourtSyncRepository>(client));
    c.overrideWith(uyapTempoProvider, tempo);
    const size_t eventsBefore = sh.office.withOffice([](fake::DemoOffice &o) { return o.courtSync->events.size(); });
    const size_t uploadsBefore = sh.office.requestsTo("/api/court-sync/uyap-portal").size();
    // Two open files (one with a hearing), the closed one and the enforcement file: every portal
    // path once or more, and a run short enough for the pacer's page probes.
    const auto allFiles = sh.portal.files();
    std::vector<fake::FakeUyapPortal::File> few;
    for (const auto &f : allFiles)
        if ((f.tablo == "HUKUK" && f.dosyaDurum == "Açık" && few.size() < 2) || f.dosyaDurum != "Açık" || f.tablo == "ICRA")
            few.push_back(f);
    sh.portal.setFiles(few);
    const auto restore = qScopeGuard([&] { sh.portal.setFiles(allFiles); });

    // Someone shows the synchronisation status: every refresh the screen asks for is a new fetch.
    const size_t statusBefore = sh.office.requestsTo("/api/court-sync/status").size();
    QObject statusWatcher;
    c.watch(courtSyncStatusProvider, &statusWatcher, [](const auto &) {});

    QTemporaryDir folder;
    UyapGirisEkrani::Seams seams;
    seams.yoklamaAraligi = std::chrono::milliseconds(100);
    seams.kanal = fastPolling();
    seams.baslangic = QUrl(sh.portalUrl() + u"/"_s);
    seams.kayitKlasoru = folder.path();
    auto screen = std::make_unique<UyapGirisEkrani>(c, seams);
    screen->resize(1100, 700);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->yuklendi() && screen->sayfaAdresi().startsWith(sh.portalUrl()); }, 15000));
    GomuluTarayici &b = *screen->tarayici();
    ASSERT_EQ(waitForPage(b, {kGirisBasligi}), kGirisBasligi);
    // The sign-in form alone calls nothing of the portal: no run yet.
    QTest::qWait(350);
    EXPECT_EQ(screen->senkron()->durum(), UyapSenkronDurumu::bosta);
    EXPECT_TRUE(screen->serit()->isHidden());

    submitSignIn(b);
    // The pacer's clock a little ahead of the page's, so that the page's own activity is already
    // behind it and the hold for a busy page ends after the usual ten quiet seconds.
    clock->set(QDateTime::currentDateTime().addSecs(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->senkron()->durum() == UyapSenkronDurumu::calisiyor; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->senkron()->durum() != UyapSenkronDurumu::calisiyor; }, 60000));
    ASSERT_EQ(screen->senkron()->durum(), UyapSenkronDurumu::bitti) << screen->senkron()->mesaj().value_or(QString()).toStdString();
    EXPECT_EQ(screen->senkron()->acikDosya(), 3);
    EXPECT_EQ(screen->senkron()->islenen(), 3);
    EXPECT_TRUE(screen->serit()->metin().startsWith(u"UYAP dosyalarınız alındı · 3 açık dosya · "_s))
        << screen->serit()->metin().toStdString();

    const auto uploads = sh.office.requestsTo("/api/court-sync/uyap-portal");
    EXPECT_GE(uploads.size(), uploadsBefore + 2); // the file list with hearings, then the histories
    const size_t eventsAfter = sh.office.withOffice([](fake::DemoOffice &o) { return o.courtSync->events.size(); });
    EXPECT_GT(eventsAfter, eventsBefore);
    // Besides the reported new movements the office also notes each file seen for the first time.
    EXPECT_GT(screen->senkron()->yeniHareket(), 0);
    EXPECT_GE(qint64(eventsAfter - eventsBefore), screen->senkron()->yeniHareket());
    for (const char *path : {"/dosya_safahat_bilgileri_brd.ajx", "/dosya_taraf_bilgileri_brd.ajx"})
        for (const auto &r : sh.portal.requestsTo(path))
            EXPECT_NE(r.header("Cookie").find("JSESSIONID="), std::string::npos) << path;
    // The upload that brought new movements and the end of the run each refreshed the court data.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sh.office.requestsTo("/api/court-sync/status").size() >= statusBefore + 3; }, 15000))
        << sh.office.requestsTo("/api/court-sync/status").size() - statusBefore;

    // A finished run is not started again by the check, however busy the page.
    const auto end = screen->senkron()->bitis();
    js(b, u"fetch('/avukat_bilgileri.ajx', {method: 'POST', body: '{}'}); 'ok'"_s);
    QTest::qWait(400);
    EXPECT_EQ(screen->senkron()->durum(), UyapSenkronDurumu::bitti);
    EXPECT_EQ(screen->senkron()->bitis(), end);
}

} // namespace

/*
 * Drives the update checker through the fixture's fake platform, test server and on-disk store,
 * and compares the state it publishes. A check asks for the manifest, downloads a newer package
 * into the store, has the platform stage it and ends in a ready, up-to-date or error state;
 * installing starts from the stored record. The tests share that chain: most sign in first, since
 * a signed-out check does nothing, and request counts show when work was reused. Attempt markers
 * in the store carry the outcome of an installation over to the next start.
 */
#include "tests/guncelleme/update_fixture.h"

#include "app/core/async.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using CheckerTest = UpdateFixture;

// Builds an expected state; zorunlu is false unless a test publishes a minimum build that makes
// the update mandatory.
GuncellemeDurumu hal(GuncellemeDurumu::State h, bool zorunlu = false) { return GuncellemeDurumu{std::move(h), zorunlu}; }

TEST_F(CheckerTest, ANewerPackageIsDownloadedStagedAndLaterFoundReady)
{
    // The second argument is the minimum build. At 42 it lies above the running build, so the
    // states below are expected with zorunlu set.
    yayinla(42, 42);
    girisYap();
    std::vector<GuncellemeDurumu> durumlar;
    QObject baglam;
    // Records every published state, because the download percentages are gone from durum() once
    // the check has finished.
    container->listen(guncellemeProvider, &baglam, [&](const GuncellemeDurumu &, const GuncellemeDurumu &d) { durumlar.push_back(d); });
    runTask(guncelleme()->denetle());

    EXPECT_EQ(durum(), hal(GuncellemeHazir{u"1.2.0"_s, true}, true));
    EXPECT_EQ(platform->hazirlananlar, std::vector<qint64>{42});
    EXPECT_TRUE(container->read(guncellemeRozetiProvider));
    // Progress: whole percents only, each once, rising.
    std::vector<int> yuzdeler;
    for (const auto &d : durumlar)
        if (const auto *i = d.as<GuncellemeIndiriliyor>()) {
            EXPECT_TRUE(d.zorunlu);
            yuzdeler.push_back(int(i->oran * 100));
        }
    // Stops here with fewer than two entries, as front() needs at least one. The upper limit of
    // 101 is the number of whole percents from 0 to 100.
    ASSERT_GE(yuzdeler.size(), 2u);
    EXPECT_LE(yuzdeler.size(), 101u);
    EXPECT_EQ(yuzdeler.front(), 0);
    for (size_t i = 1; i < yuzdeler.size(); ++i)
        EXPECT_GT(yuzdeler[i], yuzdeler[i - 1]);
    ASSERT_TRUE(depo().hazir());

    // The next check finds it downloaded: ready again, not staged anew, nothing fetched.
    const size_t once = paketIstekleri();
    runTask(guncelleme()->denetle());
    // The second field of GuncellemeHazir is false this time: it tells whether this check staged
    // the package, not whether the package is usable.
    EXPECT_EQ(durum(), hal(GuncellemeHazir{u"1.2.0"_s, false}, true));
    EXPECT_EQ(paketIstekleri(), once);
    EXPECT_EQ(platform->hazirlananlar.size(), 1u);
}

TEST_F(CheckerTest, CheckOutcomes)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        bool elle;
        GuncellemeDurumu expected;
    };
    // The same server error has two outcomes: an automatic check falls back to Guncel, one asked
    // for by the user reports it. A withdrawn manifest is no error even when the user asked. A
    // package that fails to download is reported in an automatic check too, as by then a newer
    // build is known to exist.
    const std::vector<Case> cases{
        {"same build: up to date", [&] { platform->calisan = 42; }, false, hal(Guncel{})},
        {"minimum above the running build but nothing newer",
         [&] {
             // Running 42 with a minimum of 50 would call for an update, but the published package
             // is also 42. With nothing newer to install, the state is not mandatory either.
             platform->calisan = 42;
             yayinla(42, 50);
         },
         false, hal(Guncel{})},
        {"no manifest (404)", [&] { server.updates().setWithdrawn(true); }, true, hal(Guncel{})},
        {"server error, automatic: silent", [&] { server.setFault("GET", "/api/uygulama/guncelleme", {500}); }, false,
         hal(Guncel{})},
        {"server error, asked by the user",
         [&] { server.setFault("GET", "/api/uygulama/guncelleme", {500}); }, true,
         hal(GuncellemeHatasi{u"Güncelleme denetlenemedi."_s})},
        {"another key", [&] { platform->anahtar = QString::fromLatin1(QByteArray(32, 'k').toBase64()); }, true,
         hal(GuncellemeHatasi{u"Güncelleme denetlenemedi."_s})},
        {"a package that cannot be fetched",
         [&] { server.setFault("GET", "/guncelleme/paket/linux/kovnel-1.2.0.tar.gz", {404}); }, false,
         hal(GuncellemeHatasi{u"Güncelleme indirilemedi."_s})},
        {"staging fails: ready, not staged", [&] { platform->hazirlamaHatasi = u"Uygulamanın klasörüne yazılamıyor."_s; },
         false, hal(GuncellemeHazir{u"1.2.0"_s, false})},
        {"an attempt already made for this build",
         [&] {
             // The first check leaves a ready record for 42. With a marker for the same build
             // beside it, the next check concludes that the installation was tried and did not
             // take.
             runTask(guncelleme()->denetle());
             runTask(depo().denemeyiYaz(42));
         },
         false, hal(GuncellemeHatasi{u"Güncelleme kurulamadı."_s})},
        {"check fails but an earlier download is usable",
         [&] {
             // The download comes first, so when the manifest request fails there is a stored
             // package to offer, and it wins over the error even in a check the user asked for.
             runTask(guncelleme()->denetle());
             server.setFault("GET", "/api/uygulama/guncelleme", {500});
         },
         true, hal(GuncellemeHazir{u"1.2.0"_s, false})},
        // nothing offered that cannot work: no download, no "ready", the way out in the message
        {"cannot be installed here", [&] { platform->kurulamaz = u"Uygulamanın klasörüne yazılamıyor. Taşıyın."_s; },
         false, hal(GuncellemeHatasi{u"Uygulamanın klasörüne yazılamıyor. Taşıyın."_s})},
        {"cannot be installed here, though downloaded before",
         [&] {
             // A ready record exists before the platform refuses, which shows that the refusal
             // outranks a package already on disk.
             runTask(guncelleme()->denetle());
             platform->kurulamaz = u"Uygulamanın klasörüne yazılamıyor. Taşıyın."_s;
         },
         false, hal(GuncellemeHatasi{u"Uygulamanın klasörüne yazılamıyor. Taşıyın."_s})},
    };
    girisYap();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a new checker, an empty store, a working server and build 41
        // running. This has to come before setUp, since some rows run a check of their own there
        // and then change one condition.
        container->invalidate(guncellemeProvider);
        runTask(depo().temizle());
        server.clearFaults();
        server.updates().setWithdrawn(false);
        yayinla(42);
        platform->calisan = 41;
        platform->anahtar = guncellemeGenelAnahtari();
        platform->hazirlamaHatasi.reset();
        platform->kurulamaz.reset();
        c.setUp();
        // Counted after setUp, because a row may already have downloaded the package there; only
        // requests made by the check under test matter below.
        const size_t indirmeler = server.requestsTo("/guncelleme/paket/linux/kovnel-1.2.0.tar.gz").size();
        runTask(guncelleme()->denetle(c.elle));
        EXPECT_EQ(durum(), c.expected);
        if (platform->kurulamaz) {
            // An unchanged count proves that the platform is asked before the download starts, not
            // after it.
            EXPECT_EQ(server.requestsTo("/guncelleme/paket/linux/kovnel-1.2.0.tar.gz").size(), indirmeler);
        }
    }
}

TEST_F(CheckerTest, AnInstalledBuildClearsTheStore)
{
    girisYap();
    runTask(guncelleme()->denetle());
    ASSERT_TRUE(depo().hazir());
    platform->calisan = 42; // the program reopened in the new version
    runTask(guncelleme()->denetle());
    EXPECT_EQ(durum(), hal(Guncel{}));
    // Once the running build has reached the stored one, the package has no further use and the
    // whole folder goes, not just the record.
    EXPECT_FALSE(QDir(depo().klasor()).exists());
}

TEST_F(CheckerTest, InstallingAndItsFailures)
{
    girisYap();
    // No ready record: a user-asked check instead.
    server.setFault("GET", "/api/uygulama/guncelleme", {500});
    // The error state shows that the fallback check ran as a user's check; an automatic one would
    // have ended in Guncel.
    runTask(guncelleme()->kur());
    EXPECT_EQ(durum(), hal(GuncellemeHatasi{u"Güncelleme denetlenemedi."_s}));
    EXPECT_TRUE(platform->kurulanlar.empty());
    server.clearFaults();

    runTask(guncelleme()->denetle());
    platform->kurmaHatasi = u"Uygulamanın klasörüne yazılamıyor."_s;
    runTask(guncelleme()->kur());
    EXPECT_EQ(durum(), hal(GuncellemeHatasi{u"Uygulamanın klasörüne yazılamıyor."_s}));
    // If the marker stayed, the next check would report a failed installation for 42 and no longer
    // offer the package.
    EXPECT_FALSE(depo().denendi(42)) << "a failed installation removes its attempt marker";
    EXPECT_EQ(platform->kapatmalar, 0);

    platform->kurmaHatasi.reset();
    runTask(guncelleme()->kur());
    EXPECT_EQ(durum(), hal(GuncellemeKuruluyor{u"1.2.0"_s}));
    // After a successful hand-over the marker must stay: it is how the next start can tell that
    // the swap did not happen.
    EXPECT_TRUE(depo().denendi(42));
    // Both calls are listed, the failed one included, while only the second one closes the
    // program.
    EXPECT_EQ(platform->kurulanlar, (std::vector<qint64>{42, 42}));
    EXPECT_EQ(platform->kapatmalar, 1);

    // The program reopened in the old version after a failed swap: the attempt is recognised,
    // and a retry removes the marker and installs again.
    container->invalidate(guncellemeProvider);
    // The new checker has no memory of the installation. It finds the marker for 42 while an older
    // build is still running, and derives the failure from that.
    runTask(guncelleme()->denetle());
    EXPECT_EQ(durum(), hal(GuncellemeHatasi{u"Güncelleme kurulamadı."_s}));
    runTask(guncelleme()->yenidenDene());
    EXPECT_EQ(platform->kurulanlar.size(), 3u);
    EXPECT_EQ(platform->kapatmalar, 2);

    // A package gone from disk before installing.
    QFile::remove(depo().hazir()->dosya);
    container->invalidate(guncellemeProvider);
    runTask(guncelleme()->denetle());
    // With its file gone the record is unusable, so the check downloads again. A download clears
    // the rest of the store, the attempt marker included, so the state is ready and not failed.
    ASSERT_TRUE(guncelleme()->state().is<GuncellemeHazir>());
    // A length of 10 no longer matches the record. The checker still says ready, as nothing has
    // looked at the disk since.
    QFile::resize(tmp.path() + u"/guncelleme/42-kovnel-1.2.0.tar.gz"_s, 10);
    const size_t once = paketIstekleri();
    runTask(guncelleme()->kur());
    EXPECT_TRUE(durum().is<GuncellemeHazir>()) << "no usable record: a check that downloads again";
    EXPECT_EQ(paketIstekleri(), once + 1);
    // The repaired download is only offered; installing it takes another kur().
    EXPECT_EQ(platform->kurulanlar.size(), 3u);
}

TEST_F(CheckerTest, ChecksShareOneFlightAndNeverDisturbADownload)
{
    girisYap();
    fake::Fault yavas;
    yavas.status = 500;
    yavas.delayMs = 300;
    server.setFault("GET", "/api/uygulama/guncelleme", yavas);
    auto g = guncelleme();
    bool otomatikBitti = false;
    // The lambda captures nothing and takes its data as parameters, because a coroutine copies
    // parameters into its own frame, while captures stay in the lambda object. The shared_ptr
    // keeps the checker alive; the flag must outlive the task.
    auto otomatik = [](std::shared_ptr<Guncelleme> hedef, bool *bitti) -> QCoro::Task<> {
        co_await hedef->denetle(false);
        *bitti = true;
    };
    startDetached(otomatik(g, &otomatikBitti), u"test: "_s);
    runTask(g->denetle(true)); // joins: the automatic flag is in force
    // Both callers wait for the same check, but the detached one may be resumed after runTask has
    // returned.
    EXPECT_TRUE(waitUntil([&] { return otomatikBitti; }));
    EXPECT_EQ(manifestIstekleri(), 1u);
    // Had the user's call run by itself, the 500 would have given GuncellemeHatasi.
    EXPECT_EQ(durum(), hal(Guncel{}));

    // A user's check during a download joins it and leaves it alone.
    server.clearFaults();
    // Only a delay is set, so the package still arrives; the 400 ms leave time to see the
    // downloading state.
    fake::Fault yavasPaket;
    yavasPaket.delayMs = 400;
    server.setFault("GET", "/guncelleme/paket/linux/kovnel-1.2.0.tar.gz", yavasPaket);
    bool indirmeBitti = false;
    startDetached(otomatik(g, &indirmeBitti), u"test: "_s);
    // The second call must arrive during the download; any earlier it would join the manifest
    // request, which the first half has covered.
    ASSERT_TRUE(waitUntil([&] { return durum().is<GuncellemeIndiriliyor>(); }));
    const size_t once = manifestIstekleri();
    runTask(g->denetle(true));
    EXPECT_TRUE(indirmeBitti);
    EXPECT_TRUE(durum().is<GuncellemeHazir>());
    EXPECT_EQ(manifestIstekleri(), once);
}

TEST_F(CheckerTest, SignedOutChecksDoNothing)
{
    runTask(container->read(authControllerProvider)->restore());
    runTask(guncelleme()->denetle(true));
    EXPECT_EQ(manifestIstekleri(), 0u);
    EXPECT_EQ(durum(), hal(Guncel{}));
    // A skipped check leaves no time behind, so it cannot hold back the first real one after
    // signing in.
    EXPECT_FALSE(guncelleme()->sonDenetim());
}

TEST_F(CheckerTest, TheScheduleFollowsSignInAndTheForeground)
{
    auto g = guncelleme();
    girisYap();
    // Signing in schedules a check shortly after.
    EXPECT_TRUE(g->birazSonraBekliyor());
    ASSERT_TRUE(waitUntil([&] { return manifestIstekleri() == 1; }));
    // The manifest request is counted before the package has arrived, so the test also waits for
    // the ready state before it moves the clock.
    ASSERT_TRUE(waitUntil([&] { return durum().is<GuncellemeHazir>(); }));

    // The foreground: nothing within the hour, a check after it.
    platform->clock->advance(3600 * 1000);
    runTask(g->uygulamaDondu());
    EXPECT_EQ(manifestIstekleri(), 1u);
    platform->clock->advance(1000);
    runTask(g->uygulamaDondu());
    EXPECT_EQ(manifestIstekleri(), 2u);

    // The gate's check cancels the delayed one; a delayed one that fires within a minute of a
    // check skips.
    runTask(container->read(authControllerProvider)->signOut());
    girisYap();
    EXPECT_TRUE(g->birazSonraBekliyor());
    runTask(g->acilistaDenetle());
    EXPECT_FALSE(g->birazSonraBekliyor());
    const size_t sonra = manifestIstekleri();
    runTask(container->read(authControllerProvider)->signOut());
    girisYap();
    // Real time passes so that the delayed check can fire, but the test clock has not been
    // advanced since the last check, so less than a minute seems to have gone by and no request is
    // sent.
    QTest::qWait(400);
    EXPECT_EQ(manifestIstekleri(), sonra);
}

} // namespace

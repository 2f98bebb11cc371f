/*
 * Tests the on-disk store of update packages against a local server. A download is written to a
 * ".part" file, resumed with a range request where possible, checked for length and digest, and
 * only then recorded as ready in hazir.json. Besides the published package, the server offers
 * routes that answer ranges in unusual ways or send too much. The tests place files in the store's
 * folder by hand to imitate earlier runs, then look at the messages, the headers sent and what is
 * left on disk.
 */
#include "app/features/guncelleme/engine/guncelleme_deposu.h"
#include "testserver/fake_office_server.h"
#include "tests/support/printers.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <random>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The fixed seed gives the same bytes on every run, and since they follow no pattern, a piece
// written at the wrong offset changes the content and its digest.
std::string randomBytes(size_t n, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(gen() & 0xff);
    return s;
}

// Each test gets its own folder, server and store. The helpers derive names and paths as the store
// does, build number first, so tests can place or inspect its files directly.
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // 300 * 1024 is 307200 bytes, enough for several progress steps and for partial files of
        // 100000 bytes.
        bytes = randomBytes(300 * 1024);
        server.updates().publish("linux", {"1.2.0", 42, "kovnel-1.2.0.tar.gz", bytes});
        // Test routes for servers that answer ranges their own way.
        server.route("GET", "/tuhaf/tam", [this](const httplib::Request &, httplib::Response &res) {
            res.status = 200;
            // The provider runs after this handler has returned, so the body is held by a shared
            // pointer that the provider owns a share of.
            auto body = std::make_shared<std::string>(bytes);
            // Chunked: the server library leaves a "range" alone and the whole file comes back.
            res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink &sink) {
                if (offset < body->size())
                    sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
                else
                    sink.done();
                return true;
            });
        });
        server.route("GET", "/tuhaf/206", [this](const httplib::Request &, httplib::Response &res) {
            // Claims partial content but sends the whole body, even when no range was asked for.
            res.status = 206;
            res.set_content(bytes, "application/octet-stream");
        });
        server.route("GET", "/tuhaf/fazla", [this](const httplib::Request &, httplib::Response &res) {
            // The suffix is 8 bytes long, which the failure table relies on when it expects a
            // partial of 307208 bytes.
            res.set_content(bytes + "fazladan", "application/octet-stream");
        });
        ASSERT_GT(server.start(), 0);
        depo = std::make_unique<GuncellemeDeposu>(dir.path() + u"/guncelleme"_s, u"api"_s);
    }

    // Size and digest describe the published bytes whichever path is given, so the odd routes are
    // held to the same package. The path also decides the stored name: /tuhaf/tam becomes 42-tam.
    GuncellemePaketi paket(const QString &path = u"/guncelleme/paket/linux/kovnel-1.2.0.tar.gz"_s) const
    {
        GuncellemePaketi p;
        p.surum = u"1.2.0"_s;
        p.derleme = 42;
        p.adres = QUrl(QString::fromStdString(server.baseUrl()) + path);
        p.boyut = qint64(bytes.size());
        p.sha256 = QString::fromStdString(fake::sha256Hex(bytes));
        return p;
    }
    QString hedef() const { return depo->klasor() + u"/42-kovnel-1.2.0.tar.gz"_s; }
    QString yarim() const { return hedef() + u".part"_s; }
    // Creates missing folders first, as the store's folder does not exist before a download or
    // after temizle(). A failed ASSERT ends only this helper, not the calling test.
    void yaz(const QString &path, const std::string &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
    }
    std::string oku(const QString &path)
    {
        // A file that cannot be opened reads as empty, so comparing with the expected bytes also
        // catches a missing one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    QStringList girdiler() const
    {
        return QDir(depo->klasor()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The message of a failing download, "" when it succeeds.
    QString indir(const GuncellemePaketi &p)
    {
        try {
            runTask(depo->indir(p, {}, u"linux"_s));
            return {};
        } catch (const AppError &e) {
            return e.message();
        }
    }
    std::string range(const std::string &path)
    {
        const auto sent = server.requestsTo(path);
        return sent.empty() ? "<none>" : sent.back().header("range");
    }

    QTemporaryDir dir;
    fake::FakeOfficeServer server;
    std::string bytes;
    std::unique_ptr<GuncellemeDeposu> depo;
};

TEST_F(RepositoryTest, DownloadsVerifiesRecordsAndClearsEverythingElse)
{
    // Leftovers of build 41: its package, its attempt marker and its unpacked folder. All three
    // must be gone once 42 is complete.
    yaz(depo->klasor() + u"/41-kovnel-1.1.0.tar.gz"_s, "eski");
    yaz(depo->klasor() + u"/deneme.json"_s, R"({"derleme":41})");
    yaz(depo->klasor() + u"/acilan-41/kovnel/bin/kovnel"_s, "eski program");
    std::vector<std::pair<qint64, qint64>> ilerleme;
    const HazirGuncelleme kayit = runTask(depo->indir(
        paket(), [&](qint64 a, qint64 t) { ilerleme.emplace_back(a, t); }, u"linux"_s));

    EXPECT_EQ(kayit, (HazirGuncelleme{u"api"_s, u"linux"_s, u"1.2.0"_s, 42, hedef(), qint64(bytes.size()), paket().sha256}));
    EXPECT_EQ(oku(hedef()), bytes);
    EXPECT_EQ(girdiler(), (QStringList{u"42-kovnel-1.2.0.tar.gz"_s, u"hazir.json"_s}));
    ASSERT_FALSE(ilerleme.empty());
    EXPECT_EQ(ilerleme.back(), std::make_pair(qint64(bytes.size()), qint64(bytes.size())));
    for (size_t i = 1; i < ilerleme.size(); ++i)
        EXPECT_GT(ilerleme[i].first, ilerleme[i - 1].first);
    EXPECT_EQ(range("/guncelleme/paket/linux/kovnel-1.2.0.tar.gz"), "");
    // The package request must not carry the user's credentials.
    EXPECT_EQ(server.requestsTo("/guncelleme/paket/linux/kovnel-1.2.0.tar.gz").back().header("Authorization"), "");
    EXPECT_EQ(depo->hazir(), kayit);
    // only the owner reads what the program will run next
    for (const QString &yol : QStringList{depo->klasor(), hedef(), depo->klasor() + u"/hazir.json"_s}) {
        SCOPED_TRACE(yol.toStdString());
        // Qt gives each class of user one hex digit of the permissions, so 0x0077 covers group and
        // others, and the owner's bits are left out.
        EXPECT_EQ(QFileInfo(yol).permissions() & 0x0077, 0);
    }
    // The same package again replaces the file.
    EXPECT_EQ(indir(paket()), u""_s);
    EXPECT_EQ(girdiler().size(), 2);
}

TEST_F(RepositoryTest, ResumesWithARangeAndRestartsWhenItCannot)
{
    struct Case {
        const char *name;
        size_t partial;          // bytes already on disk
        std::string prefix;      // what they hold
        QString path;
        std::string range;       // the header sent
    };
    const std::string uzun = bytes + "x";
    // The filler 'z' matters: had the store kept it, the result would differ from bytes and fail
    // the digest. With a true prefix, 100000 bytes on disk and 207200 from the server make up the
    // full 307200. A partial of full length leaves nothing to ask for, so it is dropped and the
    // request goes out without a range.
    const std::vector<Case> cases{
        {"206 appends", 100000, bytes.substr(0, 100000), u"/guncelleme/paket/linux/kovnel-1.2.0.tar.gz"_s, "bytes=100000-"},
        {"200 starts over", 100000, std::string(100000, 'z'), u"/tuhaf/tam"_s, "bytes=100000-"},
        {"a partial as long as the package is dropped", bytes.size(), std::string(bytes.size(), 'z'),
         u"/guncelleme/paket/linux/kovnel-1.2.0.tar.gz"_s, ""},
        {"206 without a range is written from the start", 0, {}, u"/tuhaf/206"_s, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store and the log are emptied for each row, so neither a finished file nor an
        // earlier request can stand in for this one's result.
        runTask(depo->temizle());
        server.clearLog();
        GuncellemePaketi p = paket(c.path);
        if (c.partial > 0)
            yaz(depo->klasor() + u"/42-"_s + p.dosyaAdi() + u".part"_s, c.prefix);
        EXPECT_EQ(indir(p), u""_s);
        EXPECT_EQ(oku(depo->klasor() + u"/42-"_s + p.dosyaAdi()), bytes);
        EXPECT_EQ(range(c.path.toStdString()), c.range);
    }
}

TEST_F(RepositoryTest, FailuresAndWhatTheyLeave)
{
    struct Case {
        const char *name;
        std::function<GuncellemePaketi()> setUp;
        QString message;
        std::optional<qint64> partialLeft; // none: no partial file stays
    };
    // A partial stays after a cut, where it can be resumed, and after an oversized body, where the
    // next attempt discards it. A digest mismatch removes it. The last row's %2E%2E decodes to
    // "..", which would point out of a folder, so it is refused as a bad package.
    const std::vector<Case> cases{
        {"404", [&] { return paket(u"/guncelleme/paket/linux/yok.tar.gz"_s); }, u"Sunucu 404 döndü."_s, std::nullopt},
        {"more bytes than announced", [&] { return paket(u"/tuhaf/fazla"_s); }, u"Dosya bildiridekinden büyük."_s,
         qint64(bytes.size()) + 8},
        {"cut mid-body",
         [&] {
             fake::Fault f;
             f.dropMidBody = true;
             f.body = bytes.substr(0, 1000);
             f.contentType = "application/octet-stream";
             // One use is enough: the fault hits this request, and the digest row after it gets
             // the real package from the same path.
             f.times = 1;
             server.setFault("GET", "/guncelleme/paket/linux/kovnel-1.2.0.tar.gz", f);
             return paket();
         },
         u"İndirme yarım kaldı."_s, 1000},
        {"digest mismatch",
         [&] {
             GuncellemePaketi p = paket();
             // Has the right length and digits for a digest, so the package passes for well formed
             // and fails only when the downloaded bytes are compared.
             p.sha256 = QString(64, u'0');
             return p;
         },
         u"İndirilen dosya bildiriyle uyuşmuyor."_s, std::nullopt},
        {"a name that is not a plain name",
         [&] { return paket(u"/guncelleme/paket/linux/%2E%2E"_s); }, u"Bildirideki paket bilgisi geçersiz."_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(depo->temizle());
        const GuncellemePaketi p = c.setUp();
        EXPECT_EQ(indir(p), c.message);
        // Created after the download has ended, so that it reports the partial as the attempt left
        // it.
        const QFileInfo part(depo->klasor() + u"/42-"_s + p.dosyaAdi() + u".part"_s);
        if (c.partialLeft)
            EXPECT_EQ(part.size(), *c.partialLeft);
        else
            EXPECT_FALSE(part.exists());
        EXPECT_FALSE(depo->hazir());
    }
    // The oversized partial is dropped by the next attempt, which starts from 0 and succeeds.
    server.clearFaults();
    runTask(depo->temizle());
    // At 307208 bytes the partial is longer than the package, so it cannot be a beginning of it.
    yaz(yarim(), bytes + "fazladan");
    EXPECT_EQ(indir(paket()), u""_s);
    EXPECT_EQ(oku(hedef()), bytes);
    // A download resumed after the cut completes.
    runTask(depo->temizle());
    yaz(yarim(), bytes.substr(0, 1000));
    server.clearLog();
    EXPECT_EQ(indir(paket()), u""_s);
    EXPECT_EQ(range("/guncelleme/paket/linux/kovnel-1.2.0.tar.gz"), "bytes=1000-");
}

TEST_F(RepositoryTest, ReadyAndAttemptRecords)
{
    const HazirGuncelleme kayit = runTask(depo->indir(paket(), {}, u"linux"_s));
    EXPECT_TRUE(runTask(depo->dogrula(kayit)));
    // Opens the same folder under a different source tag. The files are intact, so the tag alone
    // makes the record invisible.
    EXPECT_FALSE(GuncellemeDeposu(depo->klasor(), QString()).hazir()) << "another source tag";

    EXPECT_FALSE(depo->denendi(42));
    runTask(depo->denemeyiYaz(42));
    EXPECT_TRUE(depo->denendi(42));
    // The marker counts for its own build only, so a failed 42 does not block a later 43.
    EXPECT_FALSE(depo->denendi(43));
    const Json deneme = Json::parse(oku(depo->klasor() + u"/deneme.json"_s));
    EXPECT_EQ(deneme.at("derleme"), 42);
    EXPECT_TRUE(QDateTime::fromString(qs(deneme.at("zaman").get<std::string>()), Qt::ISODateWithMs).isValid());
    runTask(depo->denemeyiSil());
    EXPECT_FALSE(depo->denendi(42));

    // The record itself is unchanged; hazir() notices the different file length, and dogrula()
    // answers false instead of throwing.
    yaz(hedef(), "kısa");
    EXPECT_FALSE(depo->hazir()) << "another length";
    EXPECT_FALSE(runTask(depo->dogrula(kayit)));
    QFile::remove(hedef());
    EXPECT_FALSE(depo->hazir()) << "file gone";
    yaz(depo->klasor() + u"/hazir.json"_s, "{bozuk");
    // A record that is not valid JSON is treated as no record and raises no exception.
    EXPECT_FALSE(depo->hazir());
    runTask(depo->temizle());
    EXPECT_FALSE(QDir(depo->klasor()).exists());
}

} // namespace

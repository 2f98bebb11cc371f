#include "app/features/guncelleme/engine/guncelleme_yerel.h"
#include "app/features/guncelleme/engine/package_unpack.h"
#include "tests/guncelleme/swap_kill_rig.h"
#include "tests/support/printers.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Input {
    std::string path;
    enum Kind { dosya, klasor, baglanti, sertBaglanti, fifo } tur = dosya;
    std::string icerik; // file content or link target
    int izin = 0644;
};

void tarYaz(const QString &path, const std::vector<Input> &girdiler)
{
    archive *a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Input &g : girdiler) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, g.path.c_str());
        archive_entry_set_perm(e, g.izin);
        switch (g.tur) {
        case Input::dosya:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, la_int64_t(g.icerik.size()));
            break;
        case Input::klasor:
            archive_entry_set_filetype(e, AE_IFDIR);
            break;
        case Input::baglanti:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, g.icerik.c_str());
            break;
        case Input::sertBaglanti:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, g.icerik.c_str());
            break;
        case Input::fifo:
            archive_entry_set_filetype(e, AE_IFIFO);
            break;
        }
        archive_write_header(a, e);
        if (g.tur == Input::dosya)
            archive_write_data(a, g.icerik.data(), g.icerik.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

QCoro::Task<> kurVeBitir(HazirGuncelleme kayit, GuncellemeDeposu depo) { co_await GuncellemeYerel::kur(kayit, depo); }

// A program that notes which build it is when it starts. The note appears whole (written aside,
// then moved), so a test that sees it may read it at once.
std::string program(int derleme)
{
    return "#!/bin/sh\necho " + std::to_string(derleme)
           + " > \"$KOVNEL_TEST_ISARET.yeni\" && mv \"$KOVNEL_TEST_ISARET.yeni\" \"$KOVNEL_TEST_ISARET\"\n";
}

std::vector<Input> surum(int derleme, const std::string &kok = "kovnel")
{
    return {{kok + "/", Input::klasor, {}, 0755},
            {kok + "/bin/kovnel", Input::dosya, program(derleme), 0755},
            {kok + "/share/kovnel/derleme", Input::dosya, std::to_string(derleme) + "\n"},
            {kok + "/share/kovnel/belgeler/OKUBENI", Input::dosya, "Kovnel"}};
}

QString oku(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

class LocalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        uygulamalar = tmp.path() + u"/uygulamalar"_s;
        kok = uygulamalar + u"/kovnel"_s;
        const QString eskiPaket = tmp.path() + u"/eski.tar.gz"_s;
        tarYaz(eskiPaket, surum(41));
        QDir().mkpath(kok);
        unpackPackage(eskiPaket, uygulamalar);
        isaret = tmp.path() + u"/isaret"_s;
        qputenv("KOVNEL_TEST_ISARET", QFile::encodeName(isaret));
        GuncellemeYerel::veriKlasorunuAyarla(tmp.path() + u"/veri"_s);
        depo = runTask(GuncellemeYerel::depo(u"api"_s));
        QDir().mkpath(depo->klasor());
        // The "running program": a process the script waits for.
        eski.start(u"/bin/sleep"_s, {u"60"_s});
        ASSERT_TRUE(eski.waitForStarted());
        GuncellemeYerel::yeriAyarla(InstallPlace{kok, u"bin/kovnel"_s, eski.processId()});
    }
    void TearDown() override
    {
        // A script left waiting must not outlive the test, nor swap anything while it ends.
        if (const auto pid = bekleyenPid())
            QProcess::execute(u"/bin/kill"_s, {QString::number(*pid)});
        eski.kill();
        eski.waitForFinished();
        GuncellemeYerel::yeriAyarla(std::nullopt);
        GuncellemeYerel::veriKlasorunuAyarla(std::nullopt);
        qunsetenv("KOVNEL_TEST_ISARET");
    }

    HazirGuncelleme hazirla(const std::vector<Input> &girdiler, qint64 derleme = 42)
    {
        const QString dosya = depo->klasor() + u"/"_s + QString::number(derleme) + u"-kovnel.tar.gz"_s;
        tarYaz(dosya, girdiler);
        return HazirGuncelleme{u"api"_s, u"linux"_s, u"1.2.0"_s, derleme, dosya, QFileInfo(dosya).size(),
                               runTask(dosyaOzeti(dosya))};
    }
    std::optional<qint64> bekleyenPid() const
    {
        QFile f(depo->klasor() + u"/bekleyen.json"_s);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Json::parse(f.readAll().toStdString()).at("pid").get<qint64>();
    }
    QString hata(QCoro::Task<> task)
    {
        try {
            runTask(std::move(task));
            return {};
        } catch (const AppError &e) {
            return e.message();
        }
    }
    QStringList kardesler() const { return QDir(uygulamalar).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir tmp;
    QString uygulamalar, kok, isaret;
    std::optional<GuncellemeDeposu> depo;
    QProcess eski;
};

TEST_F(LocalTest, StagedThenInstalledSwapsTheTreeAndReopensTheNewProgram)
{
    const HazirGuncelleme kayit = hazirla(surum(42));
    runTask(GuncellemeYerel::kapanistaKur(kayit, *depo));
    const auto ilk = bekleyenPid();
    ASSERT_TRUE(ilk);
    EXPECT_EQ(GuncellemeYerel::bekleyenBetik(depo->klasor()), 42);
    EXPECT_FALSE(QFile::exists(depo->klasor() + u"/ac"_s));
    EXPECT_EQ(oku(depo->klasor() + u"/kur.sh"_s), GuncellemeYerel::betikMetni().trimmed());
    for (const QString &f : {u"kur.sh"_s, u"bekleyen.json"_s})
        EXPECT_EQ(QFileInfo(depo->klasor() + u'/' + f).permissions() & 0x0077, 0) << qPrintable(f);

    // Installing the same build at once only sets the reopen marker for the waiting script.
    EXPECT_EQ(runTask(GuncellemeYerel::kur(kayit, *depo)), KurulumSonucu::kapat);
    EXPECT_EQ(bekleyenPid(), ilk);
    EXPECT_TRUE(QFile::exists(depo->klasor() + u"/ac"_s));
    EXPECT_EQ(oku(kok + u"/share/kovnel/derleme"_s), u"41"_s) << "nothing moves while the program runs";

    eski.kill();
    eski.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(isaret); }, 10s));
    EXPECT_EQ(oku(isaret), u"42"_s);
    EXPECT_EQ(oku(kok + u"/share/kovnel/derleme"_s), u"42"_s);
    EXPECT_EQ(kardesler(), QStringList{u"kovnel"_s}) << "the old tree is gone";
    EXPECT_FALSE(QFile::exists(depo->klasor() + u"/bekleyen.json"_s));
    EXPECT_FALSE(QFile::exists(depo->klasor() + u"/ac"_s));
}

// The staged tree was checked when it was unpacked; whatever became of it while the script
// waited, a tree that cannot start never takes the root's place, and the old version reopens.
TEST_F(LocalTest, AStagedTreeDamagedBeforeTheSwapIsNotSwappedIn)
{
    const HazirGuncelleme kayit = hazirla(surum(42));
    runTask(GuncellemeYerel::kur(kayit, *depo));
    ASSERT_TRUE(QFile::remove(uygulamalar + u"/.kovnel.acilan-42/kovnel/bin/kovnel"_s));

    eski.kill();
    eski.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(isaret); }, 10s));
    EXPECT_EQ(oku(isaret), u"41"_s) << "the old version reopens";
    EXPECT_EQ(oku(kok + u"/share/kovnel/derleme"_s), u"41"_s);
    EXPECT_EQ(QDir(uygulamalar).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"kovnel"_s});
}

TEST_F(LocalTest, RefusedPackagesLeaveNothingBehind)
{
    const QString disari = tmp.path() + u"/veri/guncelleme/kacak"_s;
    auto ile = [](std::vector<Input> g, Input extra) {
        g.push_back(std::move(extra));
        return g;
    };
    struct Case {
        const char *name;
        std::vector<Input> girdiler;
        QString message;
    };
    const QString bozuk = u"Güncelleme paketi bozuk."_s;
    const std::vector<Case> cases{
        {"../ entry", ile(surum(42), {"../kacak", Input::dosya, "x"}), bozuk},
        {"../ inside a path", ile(surum(42), {"kovnel/../../kacak", Input::dosya, "x"}), bozuk},
        {"absolute path", ile(surum(42), {QFile::encodeName(disari).toStdString(), Input::dosya, "x"}), bozuk},
        {"link leading outside", ile(surum(42), {"kovnel/lib", Input::baglanti, "../../kacak"}), bozuk},
        {"absolute link", ile(surum(42), {"kovnel/lib", Input::baglanti, "/etc"}), bozuk},
        {"write through a link",
         ile(ile(surum(42), {"kovnel/yol", Input::baglanti, "."}), {"kovnel/yol/x", Input::dosya, "x"}), bozuk},
        {"a chain of links that ends outside",
         ile(ile(surum(42), {"kovnel/a", Input::baglanti, "."}), {"kovnel/b", Input::baglanti, "a/../.."}), bozuk},
        {"hard link to outside", ile(surum(42), {"kovnel/sert", Input::sertBaglanti, "../kacak"}), bozuk},
        {"a device or pipe", ile(surum(42), {"kovnel/boru", Input::fifo}), bozuk},
        {"no install tree", {{"baska/OKUBENI", Input::dosya, "x"}}, bozuk},
        {"no program", {{"kovnel/share/kovnel/derleme", Input::dosya, "42"}}, bozuk},
        {"another build inside", surum(43), u"Güncelleme paketinin sürümü bildiriyle uyuşmuyor."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HazirGuncelleme kayit = hazirla(c.girdiler);
        EXPECT_EQ(hata(GuncellemeYerel::kapanistaKur(kayit, *depo)), c.message);
        EXPECT_FALSE(QFile::exists(disari));
        EXPECT_FALSE(bekleyenPid()) << "no script started";
        EXPECT_EQ(oku(kok + u"/share/kovnel/derleme"_s), u"41"_s);
    }
    // A links' target inside the tree is fine.
    const HazirGuncelleme iyi = hazirla(ile(surum(42), {"kovnel/bin/kovnel-baglanti", Input::baglanti, "../bin/kovnel"}));
    EXPECT_EQ(hata(GuncellemeYerel::kapanistaKur(iyi, *depo)), u""_s);
}

TEST_F(LocalTest, APackageChangedOnDiskOrAnUnwritableRootIsRefused)
{
    HazirGuncelleme kayit = hazirla(surum(42));
    {
        QFile f(kayit.dosya);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(20);
        const char c = f.read(1).at(0);
        f.seek(20);
        f.write(QByteArray(1, char(c ^ 0x5a)));
    }
    EXPECT_EQ(hata(kurVeBitir(kayit, *depo)), u"Güncelleme dosyası bozulmuş."_s);
    EXPECT_FALSE(QFile::exists(kayit.dosya)) << "the next check downloads it again";
    EXPECT_FALSE(bekleyenPid());

    kayit = hazirla(surum(42));
    // each says what the user can do instead
    const QString yazilamiyor = u"Uygulamanın klasörüne yazılamıyor. Yeni sürümü kurmak için Kovnel'i yazabildiğiniz "
                                "bir klasöre taşıyın ya da bilgisayarın yöneticisinden güncellemesini isteyin."_s;
    const QString kuruluDegil = u"Bu Kovnel kopyası kendini güncelleyemiyor. Yeni sürümü kurulum paketinden kurun."_s;
    QDir().mkpath(tmp.path() + u"/derleme-agaci/bin"_s); // a build tree: no version file
    const std::pair<QString, QString> yerler[] = {
        {tmp.path() + u"/derleme-agaci"_s, kuruluDegil}, {u"kovnel"_s, kuruluDegil}, {u"/usr"_s, yazilamiyor}};
    for (const auto &[k, mesaj] : yerler) {
        SCOPED_TRACE(k.toStdString());
        GuncellemeYerel::yeriAyarla(InstallPlace{k, u"bin/kovnel"_s, eski.processId()});
        EXPECT_EQ(GuncellemeYerel::kurulamazSebebi(), mesaj);
        EXPECT_EQ(hata(GuncellemeYerel::kapanistaKur(kayit, *depo)), mesaj);
    }
    GuncellemeYerel::yeriAyarla(InstallPlace{kok, u"bin/kovnel"_s, eski.processId()});
    EXPECT_EQ(GuncellemeYerel::kurulamazSebebi(), std::nullopt);
}

// Launchers, desktop files and links point at the folder the user chose: an update keeps its
// name, and nothing renames it at quit.
TEST_F(LocalTest, TheRootKeepsItsNameThroughAnUpdate)
{
    const QString adli = uygulamalar + u"/Kovnel-indirilen"_s;
    ASSERT_TRUE(QDir().rename(kok, adli));
    GuncellemeYerel::yeriAyarla(InstallPlace{adli, u"bin/kovnel"_s, eski.processId()});
    runTask(GuncellemeYerel::paketAdiniDuzelt());
    EXPECT_FALSE(bekleyenPid()) << "no rename is staged";

    runTask(GuncellemeYerel::kur(hazirla(surum(42)), *depo));
    eski.kill();
    eski.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(isaret); }, 10s));
    EXPECT_EQ(oku(isaret), u"42"_s);
    EXPECT_EQ(oku(adli + u"/share/kovnel/derleme"_s), u"42"_s);
    EXPECT_EQ(kardesler(), QStringList{u"Kovnel-indirilen"_s});
}

// The package is unpacked beside the install root, so that both moves of the swap are renames
// on one file system; nothing of it stays there once the swap is done.
TEST_F(LocalTest, TheNewTreeIsUnpackedBesideTheRoot)
{
    runTask(GuncellemeYerel::kapanistaKur(hazirla(surum(42)), *depo));
    const QString acilan = uygulamalar + u"/.kovnel.acilan-42"_s;
    EXPECT_TRUE(QFileInfo(acilan + u"/kovnel/bin/kovnel"_s).isExecutable());
    EXPECT_EQ(QFileInfo(acilan).permissions() & 0x0077, 0);
    EXPECT_FALSE(QFileInfo::exists(depo->klasor() + u"/acilan-42"_s));
    eski.kill();
    eski.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(depo->klasor() + u"/bekleyen.json"_s); }, 10s));
    EXPECT_EQ(oku(kok + u"/share/kovnel/derleme"_s), u"42"_s);
    EXPECT_EQ(QDir(uygulamalar).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"kovnel"_s});
}

// What an interrupted installation left (a half-unpacked tree, the old tree the clean-up did not
// finish) goes at the next start, unless a script still waits for it.
TEST_F(LocalTest, LeftoversOfAnInterruptedInstallationGoAtTheNextStart)
{
    const QStringList kalintilar{uygulamalar + u"/kovnel.eski-4711/bin/kovnel"_s,
                                 uygulamalar + u"/.kovnel.acilan-42/kovnel/bin/kovnel"_s,
                                 depo->klasor() + u"/acilan-42/kovnel/bin/kovnel"_s};
    const QString baskasi = uygulamalar + u"/baska-program.eski-1/dosya"_s;
    for (const QString &k : kalintilar + QStringList{baskasi}) {
        QDir().mkpath(QFileInfo(k).absolutePath());
        QFile f(k);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("yarım");
    }
    // a script still waiting keeps its tree
    runTask(GuncellemeYerel::kapanistaKur(hazirla(surum(42)), *depo));
    runTask(GuncellemeYerel::kalintilariTemizle());
    EXPECT_TRUE(QFileInfo::exists(uygulamalar + u"/.kovnel.acilan-42/kovnel/bin/kovnel"_s));
    QProcess::execute(u"/bin/kill"_s, {QString::number(*bekleyenPid())});
    ASSERT_TRUE(waitUntil([&] { return !GuncellemeYerel::bekleyenBetik(depo->klasor()); }, 10s));

    runTask(GuncellemeYerel::kalintilariTemizle());
    for (const QString &k : kalintilar) {
        SCOPED_TRACE(k.toStdString());
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(k).absolutePath()));
    }
    EXPECT_TRUE(QFileInfo::exists(baskasi)) << "another program's folder is not ours";
    EXPECT_EQ(oku(kok + u"/share/kovnel/derleme"_s), u"41"_s);
}

// The unpacked size counts a sparse file's holes: a small package must not fill the disk.
TEST_F(LocalTest, APackageThatUnpacksBeyondTheBoundIsRefusedBeforeWriting)
{
    const QString dosya = depo->klasor() + u"/42-kovnel.tar"_s;
    {
        archive *a = archive_write_new();
        archive_write_set_format_pax(a);
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(dosya).constData()), ARCHIVE_OK);
        for (const Input &g : surum(42)) {
            archive_entry *e = archive_entry_new();
            archive_entry_set_pathname(e, g.path.c_str());
            archive_entry_set_perm(e, g.izin);
            archive_entry_set_filetype(e, g.tur == Input::klasor ? AE_IFDIR : AE_IFREG);
            archive_entry_set_size(e, la_int64_t(g.icerik.size()));
            archive_write_header(a, e);
            archive_write_data(a, g.icerik.data(), g.icerik.size());
            archive_entry_free(e);
        }
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, "kovnel/share/kovnel/bosluk");
        archive_entry_set_perm(e, 0644);
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, 6LL * 1024 * 1024 * 1024);
        archive_entry_sparse_add_entry(e, 0, 4096);
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK);
        const std::string veri(4096, 'x');
        archive_write_data(a, veri.data(), veri.size());
        archive_entry_free(e);
        archive_write_close(a);
        archive_write_free(a);
    }
    const QString hedef = tmp.path() + u"/acilan"_s;
    QDir().mkpath(hedef);
    try {
        unpackPackage(dosya, hedef);
        ADD_FAILURE() << "a 6 GiB tree was unpacked";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), u"Güncelleme paketi bozuk."_s);
    }
    EXPECT_TRUE(QDir(hedef).isEmpty()) << "refused before anything was written";
}

// The unpacker is a library loaded on first use; without it an update fails with a reason the
// user can read, and the program goes on.
TEST_F(LocalTest, WithoutTheUnpackerLibraryThePackageIsRefusedWithATurkishReason)
{
    const QString dosya = depo->klasor() + u"/42-kovnel.tar.gz"_s;
    tarYaz(dosya, surum(42));
    const QString hedef = tmp.path() + u"/acilan"_s;
    QDir().mkpath(hedef);
    try {
        unpackPackage(dosya, hedef, {u"/nonexistent/libkovnel_guncelleme_unpack.so"_s});
        ADD_FAILURE() << "unpacked without the library";
    } catch (const GuncellemeKurulumHatasi &e) {
        EXPECT_EQ(e.mesaj(), u"Güncelleme bileşeni yüklenemedi: libkovnel_guncelleme_unpack.so bulunamadı"_s);
    }
    EXPECT_TRUE(QDir(hedef).isEmpty());
    unpackPackage(dosya, hedef);
    EXPECT_TRUE(QFileInfo(hedef + u"/kovnel/share/kovnel/derleme"_s).isFile()) << "the program's own copy unpacks it";
}

// Whenever the swap is cut short (kill -9, a logout, a power cut: nothing of it runs after that
// moment), the next start finds one whole version at the install root, and its clean-up removes
// whatever the swap left beside it. Every step boundary of the script, then random moments.
TEST(SwapUnderKillTest, EveryMomentOfTheSwapLeavesOneWholeVersionThatStarts)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SwapKillRig rig(tmp.path() + u"/uygulamalar"_s, tmp.path() + u"/veri"_s, tmp.path() + u"/sablon"_s);
    ASSERT_NO_THROW(rig.hazirla());

    // Starts what the run left and runs the clean-up; answers the build that started.
    auto baslatVeTemizle = [&rig]() -> QString {
        const SwapKillRig::Start ilk = rig.baslat();
        EXPECT_TRUE(ilk.started) << "nothing to start at the install root";
        EXPECT_TRUE(ilk.whole) << "exit " << ilk.exitCode << ", build " << ilk.derleme.toStdString();
        rig.temizle();
        EXPECT_EQ(rig.kardesler(), QStringList{u"kovnel"_s}) << "the clean-up leaves the install root alone";
        EXPECT_TRUE(rig.kurulu(ilk.derleme)) << "and the version that started";
        return ilk.derleme;
    };

    std::vector<std::chrono::microseconds> sureler;
    for (int i = 0; i < 3; ++i) {
        sureler.push_back(rig.calistir());
        EXPECT_EQ(baslatVeTemizle(), u"42"_s) << "an uninterrupted swap installs the new build";
    }
    std::sort(sureler.begin(), sureler.end());

    QStringList satirlar = rig.betikMetni().split(u'\n');
    while (!satirlar.isEmpty() && satirlar.last().isEmpty())
        satirlar.removeLast();
    QSet<QString> gorulen;
    for (qsizetype k = 1; k < satirlar.size(); ++k) {
        QStringList kesik = satirlar;
        kesik.insert(k, u"kill -KILL $$"_s);
        const QString metin = kesik.join(u'\n') + u'\n';
        SCOPED_TRACE("killed before: " + satirlar.at(k).toStdString());
        rig.calistir(std::nullopt, SwapKillRig::KillScope::grup, &metin);
        gorulen.insert(baslatVeTemizle());
    }
    EXPECT_TRUE(gorulen.contains(u"41"_s) && gorulen.contains(u"42"_s)) << "the kills fell on both sides of the swap";

    const unsigned tohum = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(tohum));
    std::mt19937 rastgele(tohum);
    // over the time a swap takes, and a little after
    std::uniform_int_distribution<qint64> an(0, sureler[1].count() * 3 / 2);
    for (int i = 0; i < 20; ++i) {
        const std::chrono::microseconds ne{an(rastgele)};
        SCOPED_TRACE("killed after " + std::to_string(ne.count()) + " µs");
        rig.calistir(ne, SwapKillRig::KillScope::grup);
        baslatVeTemizle();
    }
}

} // namespace

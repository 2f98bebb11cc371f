#include "app/features/guncelleme/engine/guncelleme_yerel.h"

#include "app/core/app_error.h"
#include "app/core/on_demand_library.h"
#include "app/features/guncelleme/engine/package_unpack.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

std::optional<InstallPlace> g_yer;
std::optional<QString> g_veriKlasoru;
std::function<void()> g_kapat;

const QString kYazilamiyor = u"Uygulamanın klasörüne yazılamıyor. Yeni sürümü kurmak için Kovnel'i yazabildiğiniz bir "
                             "klasöre taşıyın ya da bilgisayarın yöneticisinden güncellemesini isteyin."_s;
const QString kKuruluDegil = u"Bu Kovnel kopyası kendini güncelleyemiyor. Yeni sürümü kurulum paketinden kurun."_s;
const QString kBozuk = u"Güncelleme paketi bozuk."_s;

// Folders that belong to the system or hold more than this program: never moved aside, whatever
// the rights of the user.
bool sistemKlasoru(const QString &path)
{
    static const QStringList kokler{u"/usr"_s, u"/bin"_s, u"/sbin"_s, u"/lib"_s, u"/lib32"_s, u"/lib64"_s,
                                    u"/libx32"_s, u"/etc"_s, u"/var"_s, u"/boot"_s, u"/dev"_s, u"/proc"_s,
                                    u"/sys"_s, u"/run"_s, u"/snap"_s};
    static const QStringList tekler{u"/"_s, u"/opt"_s, u"/home"_s, u"/root"_s, u"/tmp"_s, u"/srv"_s, u"/mnt"_s,
                                    u"/media"_s};
    if (tekler.contains(path))
        return true;
    if (path == QDir::homePath() || path == QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
        return true;
    for (const QString &k : kokler)
        if (path == k || path.startsWith(k + u'/'))
            return true;
    return false;
}

// Writes and deletes an empty probe file: the only sure test of whether the folder takes a new
// entry. A file-system refusal answers false.
bool yazilabilir(const QString &folder)
{
    const QString probe = folder + u"/.kovnel-guncelleme-"_s + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    f.close();
    QFile::remove(probe);
    return true;
}

// Why the running program's install tree cannot be replaced; none when it can.
std::optional<QString> degistirilemezSebebi(const InstallPlace &yer)
{
    if (yer.kok.isEmpty() || !QFileInfo(yer.kok).isAbsolute())
        return kKuruluDegil;
    const QString kok = QDir::cleanPath(yer.kok);
    // Installed with the system (or for all users): only an administrator replaces it.
    if (sistemKlasoru(kok))
        return kYazilamiyor;
    // A program run from its build tree has no version file beside it.
    if (!QFileInfo(kok + u'/' + GuncellemeYerel::surumDosyasi()).isFile())
        return kKuruluDegil;
    if (!yazilabilir(QFileInfo(kok).absolutePath()))
        return kYazilamiyor;
    return std::nullopt;
}

bool kokDegistirilebilir(const InstallPlace &yer) { return !degistirilemezSebebi(yer).has_value(); }

// The folder the package is unpacked into: beside the install root, on its file system, so that
// the swap is a rename that cannot be cut half-way through a copy.
QString acilanKlasoru(const QString &kok, qint64 derleme)
{
    const QFileInfo k(kok);
    return k.absolutePath() + u"/."_s + k.fileName() + u".acilan-"_s + QString::number(derleme);
}

void yaz(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(u"Dosya yazılamadı: "_s + path + u" ("_s + f.errorString() + u")"_s);
    // the script is run through /bin/sh: it needs no execute right, and nobody else reads it
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList komutSatiri(qint64 pid)
{
    QFile f(u"/proc/"_s + QString::number(pid) + u"/cmdline"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &part : f.readAll().split('\0'))
        if (!part.isEmpty())
            out << QFile::decodeName(part);
    return out;
}

// Ends every earlier script of this folder, recognised by its script path on its command line.
void eskiBetikleriBitir(const QString &betik)
{
    const qint64 self = QCoreApplication::applicationPid();
    const auto girdiler = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &ad : girdiler) {
        bool ok = false;
        const qint64 pid = ad.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        if (komutSatiri(pid).contains(betik))
            ::kill(pid_t(pid), SIGTERM);
    }
}

qint64 baslat(const QStringList &args)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(u"/bin/sh"_s, args, u"/"_s, &pid) || pid <= 0)
        throw AppError(u"Güncelleme betiği başlatılamadı."_s);
    return pid;
}

void bekleyeniYaz(const QString &klasor, qint64 pid, qint64 derleme)
{
    OrderedJson o;
    o["pid"] = pid;
    o["derleme"] = derleme;
    yaz(klasor + u"/bekleyen.json"_s, dumpJson(o));
}

} // namespace

QString GuncellemeYerel::surumDosyasi() { return u"share/kovnel/derleme"_s; }

QString GuncellemeYerel::betikMetni()
{
    // The swap itself is one step of the helper, so that no moment of the script (a kill, a
    // logout, a power cut) leaves the install root without a whole tree: before it the old
    // tree is there, after it the new one. What follows only tidies up, and the next start
    // removes what it left.
    return u"#!/bin/sh\n"
           "# Kovnel güncellemesi (app/features/guncelleme/engine/guncelleme_yerel).\n"
           "PID=\"$1\"; YENI=\"$2\"; HEDEF=\"$3\"; KLASOR=\"$4\"; PROGRAM=\"$5\"; TAKAS=\"$6\"\n"
           "while kill -0 \"$PID\" 2>/dev/null; do sleep 1; done\n"
           "\"$TAKAS\" \"$YENI\" \"$HEDEF\" \"$PROGRAM\"\n"
           "rm -rf \"${YENI%/*}\"\n"
           "rm -f \"$KLASOR/bekleyen.json\"\n"
           "if [ -f \"$KLASOR/ac\" ]; then\n"
           "  rm -f \"$KLASOR/ac\"\n"
           "  \"$HEDEF/$PROGRAM\" >/dev/null 2>&1 &\n"
           "fi\n"_s;
}

QString GuncellemeYerel::takasYardimcisi()
{
    const QStringList adaylar = onDemandLibraryPlaces(u"kovnel-swap"_s, QString::fromUtf8(KOVNEL_SWAP_HELPER_PATH),
                                                      QString::fromUtf8(KOVNEL_BUILD_TREE));
    for (const QString &aday : adaylar) {
        const QFileInfo program(aday);
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

InstallPlace GuncellemeYerel::calisanYer()
{
    if (g_yer)
        return *g_yer;
    InstallPlace yer;
    yer.pid = QCoreApplication::applicationPid();
    const QFileInfo exe(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    const QDir dir = exe.absoluteDir();
    if (dir.dirName() == u"bin"_s) {
        yer.kok = QFileInfo(dir.absolutePath()).absolutePath();
        yer.program = u"bin/"_s + exe.fileName();
    } else {
        yer.kok = dir.absolutePath();
        yer.program = exe.fileName();
    }
    return yer;
}

void GuncellemeYerel::yeriAyarla(std::optional<InstallPlace> yer) { g_yer = std::move(yer); }
void GuncellemeYerel::veriKlasorunuAyarla(std::optional<QString> klasor) { g_veriKlasoru = std::move(klasor); }
void GuncellemeYerel::kapatmayiAyarla(std::function<void()> kapat) { g_kapat = std::move(kapat); }

std::optional<QString> GuncellemeYerel::kurulamazSebebi() { return degistirilemezSebebi(calisanYer()); }

QCoro::Task<GuncellemeDeposu> GuncellemeYerel::depo(QString kaynak)
{
    const QString veri = g_veriKlasoru ? *g_veriKlasoru : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (veri.isEmpty())
        throw AppError(u"Uygulama veri klasörü bulunamadı."_s);
    co_return GuncellemeDeposu(veri + u"/guncelleme"_s, kaynak);
}

std::optional<qint64> GuncellemeYerel::bekleyenBetik(const QString &klasor)
{
    QFile f(klasor + u"/bekleyen.json"_s);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return std::nullopt;
    try {
        const Json j = Json::parse(f.readAll().toStdString());
        const qint64 pid = j.at("pid").get<qint64>();
        const qint64 derleme = j.at("derleme").get<qint64>();
        if (pid <= 0)
            return std::nullopt;
        for (const QString &arg : komutSatiri(pid))
            if (arg.contains(u"kur.sh"_s))
                return derleme;
    } catch (...) {
        qWarning().noquote() << u"Bekleyen kurulum kaydı okunamadı: "_s + describeException(std::current_exception());
    }
    return std::nullopt;
}

QCoro::Task<> GuncellemeYerel::kapanistaKur(HazirGuncelleme kayit, GuncellemeDeposu depo)
{
    co_await betigiBaslat(std::move(kayit), std::move(depo), false);
}

QCoro::Task<KurulumSonucu> GuncellemeYerel::kur(HazirGuncelleme kayit, GuncellemeDeposu depo)
{
    co_await betigiBaslat(std::move(kayit), std::move(depo), true);
    co_return KurulumSonucu::kapat;
}

void GuncellemeYerel::kapat()
{
    if (g_kapat) {
        g_kapat();
        return;
    }
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
    else
        std::exit(0);
}

QCoro::Task<> GuncellemeYerel::betigiBaslat(HazirGuncelleme kayit, GuncellemeDeposu depo, bool ac)
{
    const InstallPlace yer = calisanYer();
    if (const auto sebep = degistirilemezSebebi(yer))
        throw GuncellemeKurulumHatasi(*sebep);
    const QString kok = QDir::cleanPath(yer.kok);
    const QString klasor = depo.klasor();
    if (!QDir().mkpath(klasor))
        throw AppError(u"Güncelleme klasörü oluşturulamadı: "_s + klasor);

    const QString acYolu = klasor + u"/ac"_s;
    if (ac)
        yaz(acYolu, QByteArray());
    else
        QFile::remove(acYolu);

    if (bekleyenBetik(klasor) == kayit.derleme)
        co_return;
    const QString takas = takasYardimcisi();
    if (takas.isEmpty())
        throw GuncellemeKurulumHatasi(u"Güncelleme bileşeni yüklenemedi: kovnel-swap bulunamadı"_s);
    const QString betik = klasor + u"/kur.sh"_s;
    eskiBetikleriBitir(betik);

    // The package may have changed on disk since it was downloaded and checked; nothing else
    // would notice before it replaces the program.
    const QFileInfo paket(kayit.dosya);
    bool ayni = paket.isFile() && paket.size() == kayit.boyut;
    if (ayni) {
        const QString ozet = co_await dosyaOzeti(kayit.dosya);
        ayni = ozet == kayit.sha256;
    }
    if (!ayni) {
        QFile::remove(kayit.dosya);
        throw GuncellemeKurulumHatasi(u"Güncelleme dosyası bozulmuş."_s);
    }

    const QString acilan = acilanKlasoru(kok, kayit.derleme);
    // Unpacking a large tree takes seconds: never on the UI thread.
    struct Result {
        std::optional<QString> hata;
        bool kurulumHatasi = false;
    };
    QFuture<Result> is = QtConcurrent::run([dosya = kayit.dosya, acilan]() -> Result {
        try {
            QDir(acilan).removeRecursively();
            if (!QDir().mkpath(acilan))
                return {u"Güncelleme klasörü oluşturulamadı: "_s + acilan, false};
            QFile::setPermissions(acilan, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            unpackPackage(dosya, acilan);
            return {};
        } catch (const GuncellemeKurulumHatasi &e) {
            QDir(acilan).removeRecursively();
            return {e.mesaj(), true};
        } catch (const std::exception &e) {
            // Nothing half-unpacked is left for anyone to pick up.
            QDir(acilan).removeRecursively();
            return {QString::fromUtf8(e.what()), false};
        }
    });
    const Result sonuc = co_await is;
    if (sonuc.hata && sonuc.kurulumHatasi)
        throw GuncellemeKurulumHatasi(*sonuc.hata);
    if (sonuc.hata)
        throw AppError(*sonuc.hata);

    QString yeni;
    const auto girdiler = QDir(acilan).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &g : girdiler) {
        if (!g.isSymLink() && QFileInfo(g.filePath() + u'/' + surumDosyasi()).isFile()) {
            yeni = g.filePath();
            break;
        }
    }
    const QFileInfo yeniProgram(yeni + u'/' + yer.program);
    if (yeni.isEmpty() || !yeniProgram.isFile() || yeniProgram.isSymLink() || !yeniProgram.isExecutable()) {
        QDir(acilan).removeRecursively();
        throw GuncellemeKurulumHatasi(kBozuk);
    }

    QFile surum(yeni + u'/' + surumDosyasi());
    const QString okunan = surum.open(QIODevice::ReadOnly) ? QString::fromUtf8(surum.read(64)).trimmed() : QString();
    if (okunan != QString::number(kayit.derleme)) {
        QDir(acilan).removeRecursively();
        throw GuncellemeKurulumHatasi(u"Güncelleme paketinin sürümü bildiriyle uyuşmuyor."_s);
    }

    yaz(betik, betikMetni().toUtf8());
    // The new tree takes the install root's own name, whatever the user named it; launchers and
    // links point there.
    const qint64 pid = baslat({betik, QString::number(yer.pid), yeni, kok, klasor, yer.program, takas});
    bekleyeniYaz(klasor, pid, kayit.derleme);
}

QCoro::Task<> GuncellemeYerel::paketAdiniDuzelt()
{
    // On Linux nothing needs the install folder to carry the program's name, while launchers,
    // desktop files and links point at the name the user chose: it is kept.
    co_return;
}

QCoro::Task<> GuncellemeYerel::kalintilariTemizle()
{
    QStringList silinecek;
    try {
        const InstallPlace yer = calisanYer();
        if (!kokDegistirilebilir(yer) || !QFileInfo(QDir::cleanPath(yer.kok) + u'/' + yer.program).isFile())
            co_return;
        const QString kok = QDir::cleanPath(yer.kok);
        const GuncellemeDeposu depo = co_await GuncellemeYerel::depo(u"api"_s);
        // A script still waiting needs its unpacked tree.
        if (bekleyenBetik(depo.klasor()))
            co_return;
        const QFileInfo k(kok);
        const QDir ust(k.absolutePath());
        const QStringList adlar{k.fileName() + u".eski-*"_s, u"."_s + k.fileName() + u".acilan-*"_s};
        for (const QFileInfo &g : ust.entryInfoList(adlar, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!g.isSymLink())
                silinecek << g.absoluteFilePath();
        for (const QFileInfo &g : QDir(depo.klasor()).entryInfoList({u"acilan-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (!g.isSymLink())
                silinecek << g.absoluteFilePath();
    } catch (...) {
        qWarning().noquote() << u"Yarım kalan kurulumun kalıntıları aranamadı: "_s + describeException(std::current_exception());
        co_return;
    }
    if (silinecek.isEmpty())
        co_return;
    QFuture<void> is = QtConcurrent::run([silinecek] {
        for (const QString &yol : silinecek)
            QDir(yol).removeRecursively();
    });
    co_await is;
}

} // namespace kovnel

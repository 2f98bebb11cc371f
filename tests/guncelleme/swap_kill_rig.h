#pragma once

// The swap of an update under kill -9: installs build 41 as a tree of stand-in files, prepares
// build 42 with the program's own installer, then runs the script that installer wrote, with
// the arguments it gave it, again and again from the same starting point, killing it at chosen
// moments. After each run the installed program is started and the next start's clean-up runs.
// Used by test_guncelleme (a few dozen kills) and bench_update_swap (the figures).

#include "app/features/guncelleme/engine/guncelleme_yerel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace kovnel::test {

class SwapKillRig {
public:
    // Who gets the kill: the script and whatever it runs at that moment, or the script alone
    // (what it started runs on to its end).
    enum class KillScope { grup, betik };

    // What a start of the installed program found.
    struct Start {
        bool started = false; // false: nothing to run at the install root
        int exitCode = -1;
        QString derleme;      // the build the program says it is
        bool whole = false;   // its tree holds every file of that build, and no other build's
    };

    // `uygulamalar`: the folder the install root "kovnel" goes in; `veri`: the application data
    // folder (the update store goes below it); `sablon`: where the starting point is kept.
    SwapKillRig(QString uygulamalar, QString veri, QString sablon)
        : m_uygulamalar(std::move(uygulamalar)), m_veri(std::move(veri)), m_sablon(std::move(sablon))
    {
        m_kok = m_uygulamalar + QStringLiteral("/kovnel");
    }
    ~SwapKillRig()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        GuncellemeYerel::yeriAyarla(std::nullopt);
        GuncellemeYerel::veriKlasorunuAyarla(std::nullopt);
    }

    const QString &kok() const { return m_kok; }

    // Installs 41, prepares 42 and stops the installer's script before it swaps anything; the
    // two trees as they then lie are the starting point of every run. Throws on any failure.
    void hazirla()
    {
        for (const QString &d : {m_uygulamalar, m_sablon})
            QDir(d).removeRecursively();
        for (const QString &d : {m_uygulamalar, m_veri, m_sablon})
            QDir().mkpath(d);
        paketYaz(m_sablon + QStringLiteral("/41.tar.gz"), 41);
        if (QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-xzf"), m_sablon + QStringLiteral("/41.tar.gz"),
                                                      QStringLiteral("-C"), m_uygulamalar})
            != 0)
            throw std::runtime_error("the old tree could not be installed");

        GuncellemeYerel::veriKlasorunuAyarla(m_veri);
        const GuncellemeDeposu depo = bekle(GuncellemeYerel::depo(QStringLiteral("api")));
        QDir().mkpath(depo.klasor());
        const QString paket = depo.klasor() + QStringLiteral("/42-kovnel.tar.gz");
        paketYaz(paket, 42);
        const HazirGuncelleme kayit{QStringLiteral("api"), QStringLiteral("linux"), QStringLiteral("1.2.0"), 42, paket,
                                    QFileInfo(paket).size(), bekle(dosyaOzeti(paket))};

        // The running program the script waits for: it never ends while the script is looked at.
        m_program.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        if (!m_program.waitForStarted())
            throw std::runtime_error("no stand-in program");
        GuncellemeYerel::yeriAyarla(InstallPlace{m_kok, QStringLiteral("bin/kovnel"), m_program.processId()});
        bekle(GuncellemeYerel::kapanistaKur(kayit, depo));

        // The script as the installer started it: its text, and its arguments with the program's
        // process id made one that no process can have, so that a run swaps at once.
        const auto pid = bekleyenPid(depo.klasor());
        if (!pid)
            throw std::runtime_error("no script was started");
        m_argumanlar = komutSatiri(*pid);
        ::kill(pid_t(*pid), SIGKILL);
        const QString programPid = QString::number(m_program.processId());
        const qsizetype i = m_argumanlar.indexOf(programPid);
        if (m_argumanlar.size() < 3 || i < 0)
            throw std::runtime_error("the script's command line names no program");
        m_argumanlar[i] = QString::number(olmayanPid());
        m_betik = m_argumanlar.at(1);
        QFile f(m_betik);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the script cannot be read");
        m_metin = QString::fromUtf8(f.readAll());
        m_program.kill();
        m_program.waitForFinished();

        kopyala(m_uygulamalar, m_sablon + QStringLiteral("/uygulamalar"));
        GuncellemeYerel::yeriAyarla(InstallPlace{m_kok, QStringLiteral("bin/kovnel"), olmayanPid()});
    }

    // The script's text as the installer wrote it.
    const QString &betikMetni() const { return m_metin; }

    // Puts both trees back as they were when the script was started.
    void geriAl()
    {
        QDir(m_uygulamalar).removeRecursively();
        kopyala(m_sablon + QStringLiteral("/uygulamalar"), m_uygulamalar);
    }

    // Runs the script (or `metin` in its place) from the starting point; with `oldurme`, sends
    // SIGKILL after that long. Returns once nothing it started runs any more, with the time from
    // its start to the kill or to its end.
    std::chrono::microseconds calistir(std::optional<std::chrono::microseconds> oldurme = std::nullopt,
                                       KillScope kapsam = KillScope::grup, const QString *metin = nullptr)
    {
        geriAl();
        QStringList args = m_argumanlar;
        if (metin) {
            const QString degisik = m_sablon + QStringLiteral("/degisik.sh");
            QFile f(degisik);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(metin->toUtf8()) < 0)
                throw std::runtime_error("the changed script cannot be written");
            args[1] = degisik;
        }
        std::vector<QByteArray> bytes;
        for (const QString &a : args)
            bytes.push_back(QFile::encodeName(a));
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        QElapsedTimer saat;
        saat.start();
        pid_t pid = 0;
        const int hata = posix_spawn(&pid, argv.front(), nullptr, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        if (hata != 0)
            throw std::runtime_error("the script could not be started");
        std::chrono::microseconds gecen{0};
        if (oldurme) {
            std::this_thread::sleep_for(*oldurme);
            gecen = std::chrono::microseconds(saat.nsecsElapsed() / 1000);
            ::kill(kapsam == KillScope::grup ? -pid : pid, SIGKILL);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!oldurme)
            gecen = std::chrono::microseconds(saat.nsecsElapsed() / 1000);
        // What the script started and left behind finishes first, as it would before anybody
        // could start the program again.
        while (grupYasiyor(pid))
            std::this_thread::yield();
        return gecen;
    }

    // Starts the installed program and waits for its end.
    Start baslat()
    {
        Start s;
        const QString program = m_kok + QStringLiteral("/bin/kovnel");
        QProcess p;
        p.start(program, {});
        if (!p.waitForStarted())
            return s;
        p.waitForFinished();
        s.started = true;
        s.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.derleme = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        s.whole = s.exitCode == 0 && agacButun(s.derleme);
        return s;
    }

    // Whether the install root holds one whole tree of `derleme`, looked at without starting it.
    bool kurulu(const QString &derleme) const
    {
        QFile f(m_kok + QStringLiteral("/share/kovnel/derleme"));
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).trimmed() == derleme
               && QFileInfo(m_kok + QStringLiteral("/bin/kovnel")).isExecutable()
               && QFileInfo::exists(m_kok + QStringLiteral("/share/kovnel/belgeler/OKUBENI-") + derleme) && agacButun(derleme);
    }

    // The clean-up the next start of the program runs.
    void temizle() { bekle(GuncellemeYerel::kalintilariTemizle()); }

    // Everything beside the install root, hidden entries included.
    QStringList kardesler() const
    {
        return QDir(m_uygulamalar).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    // A tree of the stand-in program: it refuses to run unless every file of its own build is
    // there, and prints its build.
    static void paketYaz(const QString &path, int derleme)
    {
        const std::string d = std::to_string(derleme);
        // shell built-ins only: a start costs one process
        const std::string program = "#!/bin/sh\nK=\"${0%/*}/..\"\n"
                                    "read d < \"$K/share/kovnel/derleme\" && [ \"$d\" = " + d + " ] || exit 4\n"
                                    "read l < \"$K/lib/kovnel/libkovnel.so\" && [ \"$l\" = " + d + " ] || exit 5\n"
                                    "[ -f \"$K/share/kovnel/belgeler/OKUBENI-" + d + "\" ] || exit 6\n"
                                    "echo " + d + "\n";
        struct Girdi {
            std::string yol, icerik;
            bool klasor = false;
            int izin = 0644;
        };
        const std::vector<Girdi> girdiler{{"kovnel/", {}, true, 0755},
                                          {"kovnel/bin/kovnel", program, false, 0755},
                                          {"kovnel/lib/kovnel/libkovnel.so", d + "\n"},
                                          {"kovnel/share/kovnel/derleme", d + "\n"},
                                          {"kovnel/share/kovnel/belgeler/OKUBENI-" + d, "Kovnel " + d}};
        archive *a = archive_write_new();
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
        if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
            throw std::runtime_error("the package cannot be written");
        for (const Girdi &g : girdiler) {
            archive_entry *e = archive_entry_new();
            archive_entry_set_pathname(e, g.yol.c_str());
            archive_entry_set_perm(e, g.izin);
            archive_entry_set_filetype(e, g.klasor ? AE_IFDIR : AE_IFREG);
            archive_entry_set_size(e, la_int64_t(g.icerik.size()));
            archive_write_header(a, e);
            archive_write_data(a, g.icerik.data(), g.icerik.size());
            archive_entry_free(e);
        }
        archive_write_close(a);
        archive_write_free(a);
    }

    // Folders and files with their rights (the trees hold nothing else).
    static void kopyala(const QString &kaynak, const QString &hedef)
    {
        if (!QDir().mkpath(hedef))
            throw std::runtime_error("cannot copy a tree");
        QFile::setPermissions(hedef, QFileInfo(kaynak).permissions());
        const auto girdiler = QDir(kaynak).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &g : girdiler) {
            const QString yeni = hedef + QLatin1Char('/') + g.fileName();
            if (g.isDir() && !g.isSymLink())
                kopyala(g.filePath(), yeni);
            else if (!QFile::copy(g.filePath(), yeni))
                throw std::runtime_error("cannot copy a tree");
        }
    }

    bool agacButun(const QString &derleme) const
    {
        if (derleme != QStringLiteral("41") && derleme != QStringLiteral("42"))
            return false;
        const QString baska = derleme == QStringLiteral("41") ? QStringLiteral("42") : QStringLiteral("41");
        return !QFileInfo::exists(m_kok + QStringLiteral("/share/kovnel/belgeler/OKUBENI-") + baska);
    }

    template<typename T>
    static T bekle(QCoro::Task<T> task)
    {
        QEventLoop loop;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> deger;
        std::exception_ptr hata;
        bool bitti = false;
        auto sar = [&]() -> QCoro::Task<> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await std::move(task);
                    deger = true;
                } else {
                    deger.emplace(co_await std::move(task));
                }
            } catch (...) {
                hata = std::current_exception();
            }
            bitti = true;
            loop.quit();
        };
        auto calisan = sar();
        if (!bitti)
            loop.exec();
        if (hata)
            std::rethrow_exception(hata);
        if constexpr (!std::is_void_v<T>)
            return std::move(*deger);
    }

    static std::optional<qint64> bekleyenPid(const QString &klasor)
    {
        QFile f(klasor + QStringLiteral("/bekleyen.json"));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray b = f.readAll();
        const qsizetype at = b.indexOf("\"pid\"");
        if (at < 0)
            return std::nullopt;
        qsizetype i = b.indexOf(':', at) + 1;
        while (i < b.size() && b.at(i) == ' ')
            ++i;
        qsizetype j = i;
        while (j < b.size() && b.at(j) >= '0' && b.at(j) <= '9')
            ++j;
        bool ok = false;
        const qint64 pid = b.mid(i, j - i).toLongLong(&ok);
        return ok ? std::optional<qint64>(pid) : std::nullopt;
    }

    static QStringList komutSatiri(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // every argument ends with a zero byte; an empty one is an argument too
        QList<QByteArray> parts = f.readAll().split('\0');
        if (!parts.isEmpty())
            parts.removeLast();
        for (const QByteArray &part : parts)
            out << QFile::decodeName(part);
        return out;
    }

    // A process id above the largest the kernel hands out.
    static qint64 olmayanPid()
    {
        QFile f(QStringLiteral("/proc/sys/kernel/pid_max"));
        const qint64 max = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
        return max > 0 ? max : 4194304;
    }

    // Whether a process of the group still runs (the dead ones that nobody reaped yet do not).
    static bool grupYasiyor(pid_t grup)
    {
        const auto girdiler = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &ad : girdiler) {
            bool ok = false;
            ad.toLongLong(&ok);
            if (!ok)
                continue;
            QFile f(QStringLiteral("/proc/") + ad + QStringLiteral("/stat"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray stat = f.readAll();
            // pid (comm) state ppid pgrp ...: the name may hold spaces and brackets
            const qsizetype kapa = stat.lastIndexOf(')');
            if (kapa < 0)
                continue;
            const QList<QByteArray> alanlar = stat.mid(kapa + 2).split(' ');
            if (alanlar.size() > 2 && alanlar.at(0) != "Z" && alanlar.at(2).toLongLong() == grup)
                return true;
        }
        return false;
    }

    QString m_uygulamalar, m_veri, m_sablon, m_kok;
    QStringList m_argumanlar;
    QString m_betik, m_metin;
    QProcess m_program;
};

} // namespace kovnel::test

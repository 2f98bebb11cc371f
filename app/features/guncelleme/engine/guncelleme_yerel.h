#pragma once

#include "app/core/app_error.h"
#include "app/features/guncelleme/engine/guncelleme_deposu.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace kovnel {

// A preparation of the installation that failed; the message is shown to the user unchanged.
class GuncellemeKurulumHatasi : public AppError {
public:
    using AppError::AppError;
    const QString &mesaj() const { return message(); }
};

// What an installation asks of the controller: end the program so that the script can proceed.
enum class KurulumSonucu { kapat };

// Where the running program is installed. The install root is the folder above the program's
// "bin" folder; an install tree carries the version file below it.
struct InstallPlace {
    QString kok;        // absolute path of the install root
    QString program;    // the program's path below the root, e.g. "bin/kovnel"
    qint64 pid = 0;     // the process the script waits for
};

// The installer: unpacks and checks the new install tree beside the install root while the program
// runs, then hands the swap to "kur.sh", a shell script started detached that outlives the
// program; once the program has ended, the script has the helper "kovnel-swap" exchange the two
// trees in one step. All operations run on the UI thread.
class GuncellemeYerel {
public:
    // The store under the user's application data folder + "/guncelleme" (not created here).
    static QCoro::Task<GuncellemeDeposu> depo(QString kaynak);

    // Prepares the swap for when the program ends, without reopening it.
    static QCoro::Task<> kapanistaKur(HazirGuncelleme kayit, GuncellemeDeposu depo);
    // Prepares the swap with the reopen marker; the caller then ends the program.
    static QCoro::Task<KurulumSonucu> kur(HazirGuncelleme kayit, GuncellemeDeposu depo);
    // Ends the process with exit code 0.
    static void kapat();
    // Kept for the controller's start; on Linux the install root keeps the name the user gave it,
    // so there is nothing to do. Never throws.
    static QCoro::Task<> paketAdiniDuzelt();
    // At start: removes what an interrupted installation left (an unpacked tree, the old tree
    // beside the root) unless a script still waits. Never throws.
    static QCoro::Task<> kalintilariTemizle();
    // Why an update cannot be installed over the running program, as a message that says what
    // the user can do; none when it can.
    static std::optional<QString> kurulamazSebebi();

    // The version file below an install root: the build number as decimal text.
    static QString surumDosyasi();
    // The script's text, exactly as written to "kur.sh".
    static QString betikMetni();
    // The helper that swaps the trees: the running program's own copy; empty when there is none.
    static QString takasYardimcisi();
    // The build a script recorded in "bekleyen.json" is installing, while that script still runs.
    static std::optional<qint64> bekleyenBetik(const QString &klasor);

    // The running program's place; a test gives its own (none: the real one again).
    static InstallPlace calisanYer();
    static void yeriAyarla(std::optional<InstallPlace> yer);
    // The application data folder the store lies in; a test gives its own.
    static void veriKlasorunuAyarla(std::optional<QString> klasor);
    // What kapat does instead of ending the process (tests).
    static void kapatmayiAyarla(std::function<void()> kapat);

private:
    static QCoro::Task<> betigiBaslat(HazirGuncelleme kayit, GuncellemeDeposu depo, bool ac);
};

} // namespace kovnel

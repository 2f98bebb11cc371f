#pragma once

#include "app/core/app_error.h"
#include "app/core/json.h"
#include "app/features/guncelleme/engine/guncelleme_bildirisi.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace kovnel {

// A download that failed for a reason of its own (not a transport or file error).
class GuncellemeIndirmeHatasi : public AppError {
public:
    using AppError::AppError;
    const QString &mesaj() const { return message(); }
};

// The package that is downloaded, verified and waiting to be installed ("hazir.json").
struct HazirGuncelleme {
    QString kaynak;
    QString platform;
    QString surum;
    qint64 derleme = 0;
    QString dosya; // absolute path of the package file
    qint64 boyut = 0;
    QString sha256;

    OrderedJson toJson() const;
    // Throws DecodeError when a key is missing or of the wrong type.
    static HazirGuncelleme fromJson(const Json &object);
    bool operator==(const HazirGuncelleme &) const = default;
};

// The download's time limits.
struct UpdateTimings {
    // Until the answer's head has arrived.
    std::chrono::milliseconds baglanti{20000};
    // Between two chunks of the body.
    std::chrono::milliseconds bosluk{60000};
};

// The one folder of the self-update: the package and its partial download, the ready record
// and the record of a started installation (the installer keeps its files there too).
// Everything runs on the UI thread.
class GuncellemeDeposu {
public:
    using Timings = UpdateTimings;
    using ProgressFn = std::function<void(qint64 alinan, qint64 toplam)>;

    GuncellemeDeposu(QString klasor, QString kaynak, Timings sureler = {});

    const QString &klasor() const { return m_klasor; }
    const QString &kaynak() const { return m_kaynak; }
    QString dosyaYolu(const QString &ad) const;

    // Downloads the package with resume, checks its size and digest and records it as ready;
    // everything else in the folder is removed. Throws GuncellemeIndirmeHatasi, or the
    // transport or file error as an AppError.
    QCoro::Task<HazirGuncelleme> indir(GuncellemePaketi paket, ProgressFn ilerleme, QString platform);
    // The ready record when its source matches and its file exists with the recorded size.
    std::optional<HazirGuncelleme> hazir() const;
    // Whether the record's package file exists with exactly the recorded size.
    QCoro::Task<bool> dogrula(HazirGuncelleme kayit) const;
    // Whether "deneme.json" names this build.
    bool denendi(qint64 derleme) const;
    QCoro::Task<> denemeyiYaz(qint64 derleme);
    QCoro::Task<> denemeyiSil();
    // Removes the whole folder.
    QCoro::Task<> temizle();

private:
    QString m_klasor;
    QString m_kaynak;
    Timings m_sureler;
};

// SHA-256 of a file's bytes as lower-case hexadecimal, read as a stream off the UI thread.
QCoro::Task<QString> dosyaOzeti(QString path);

// Whether a name from outside can be used as a file name inside a folder: not empty, not "."
// or "..", no separator, no control character.
bool duzDosyaAdi(const QString &name);

} // namespace kovnel

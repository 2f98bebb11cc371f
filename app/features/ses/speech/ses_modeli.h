#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace kovnel {

// Finds the folder that holds the on-device voice model. The packaged copy is used in place when
// it is complete; otherwise the files are copied out of the packaged assets into the user's
// application data folder under "ses/<version>", the manifest last, and older versions are
// deleted. "Complete" means every listed file has its listed size; nothing is downloaded.
class SesModeli {
public:
    // Reads a packaged asset ("assets/ses/manifest.json" and the like) by key; throws when it
    // cannot. May run on a worker thread.
    using AssetReader = std::function<QByteArray(const QString &anahtar)>;

    struct Places {
        AssetReader varlik;
        QString paketIci;  // the packaged model folder
        QString kopyaKoku; // where copies go, one sub-folder per version
    };

    explicit SesModeli(Places yerler) : m_yerler(std::move(yerler)) {}

    // The install tree's share/kovnel next to the program, or the build tree's one when run from
    // the build; the copy root under the application data folder.
    static Places varsayilanYerler();

    // The model folder. The first call starts the search; later calls share it. A failed search
    // is forgotten before its error reaches the callers, so the next call searches again.
    // Throws AppError.
    QCoro::Task<QString> klasor();

    // True when every (name, size) file is in `klasor` with exactly that size.
    static bool tamMi(const QString &klasor, const QList<std::pair<QString, qint64>> &dosyalar);

    struct Result {
        QString klasor;
        QString hata; // empty on success
    };
    // The search itself, synchronous (klasor() runs it off the UI thread).
    static Result bul(const Places &yerler);

private:
    Places m_yerler;
    std::optional<std::pair<quint64, QFuture<Result>>> m_arama;
    quint64 m_aramaNo = 0;
};

} // namespace kovnel

/*
 * Finds a folder that holds the complete voice model, copying the model there if need be. bul()
 * reads the manifest, prefers the packaged folder, then a finished copy under the manifest's
 * version, and otherwise writes that copy and deletes the other versions. It runs on a worker
 * thread and hands failures back as text in its Result. klasor() shares one search between its
 * callers and turns that text into an exception again.
 */
#include "app/features/ses/speech/ses_modeli.h"

#include "app/core/app_error.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

QString paylasimKlasoru()
{
    const QString kurulu = QCoreApplication::applicationDirPath() + u"/../share/kovnel"_s;
    if (QFileInfo::exists(kurulu))
        return QDir::cleanPath(kurulu);
    return QStringLiteral(KOVNEL_BUILD_SHARE_DIR);
}

// A manifest names files inside the model folder: plain names only, so that no entry can
// reach outside it.
bool duzDosyaAdi(const QString &ad)
{
    return !ad.isEmpty() && ad != u"."_s && ad != u".."_s && !ad.contains(u'/') && !ad.contains(u'\\') &&
           !ad.contains(QChar(0));
}

} // namespace

SesModeli::Places SesModeli::varsayilanYerler()
{
    const QString kok = paylasimKlasoru();
    Places y;
    y.paketIci = kok + u"/assets/ses"_s;
    // Captures the folder by value, because the function is called later, from the search's worker
    // thread.
    y.varlik = [kok](const QString &anahtar) {
        QFile f(kok + u'/' + anahtar);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(anahtar + u" okunamadı: "_s + f.errorString());
        return f.readAll();
    };
    y.kopyaKoku = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/ses"_s;
    return y;
}

// Compares presence and byte size, not content: a file cut short is noticed, a different one of
// equal length is not. An empty list counts as complete.
bool SesModeli::tamMi(const QString &klasor, const QList<std::pair<QString, qint64>> &dosyalar)
{
    for (const auto &[ad, boyut] : dosyalar) {
        const QFileInfo fi(klasor + u'/' + ad);
        if (!fi.isFile() || fi.size() != boyut)
            return false;
    }
    return true;
}

SesModeli::Result SesModeli::bul(const Places &yerler)
{
    try {
        const QByteArray manifestMetni = yerler.varlik(u"assets/ses/manifest.json"_s);
        QList<std::pair<QString, qint64>> dosyalar;
        QString surum;
        try {
            const auto j = nlohmann::json::parse(manifestMetni.constData(),
                                                 manifestMetni.constData() + manifestMetni.size());
            if (!j.is_object() || !j.contains("dosyalar") || !j["dosyalar"].is_array())
                throw AppError(u"ses modelinin listesi geçersiz"_s);
            for (const auto &e : j["dosyalar"]) {
                if (!e.is_object() || !e.contains("ad") || !e["ad"].is_string() || !e.contains("boyut") ||
                    !e["boyut"].is_number_integer())
                    throw AppError(u"ses modelinin listesinde geçersiz bir kayıt var"_s);
                const QString ad = QString::fromStdString(e["ad"].get<std::string>());
                if (!duzDosyaAdi(ad))
                    throw AppError(u"ses modelinin listesinde geçersiz dosya adı: "_s + ad);
                dosyalar.append({ad, e["boyut"].get<qint64>()});
            }
            const auto &s = j.contains("surum") ? j["surum"] : nlohmann::json();
            // A version that is not a string is used in its JSON form: the number 3 names the
            // folder "3", and a missing version gives "null".
            surum = QString::fromStdString(s.is_string() ? s.get<std::string>() : s.dump());
        } catch (const nlohmann::json::exception &e) {
            throw AppError(u"ses modelinin listesi okunamadı: "_s + QString::fromUtf8(e.what()));
        }
        // The version names a folder: the same rule as the file names.
        if (!duzDosyaAdi(surum))
            throw AppError(u"ses modelinin sürümü geçersiz: "_s + surum);

        // With the packaged files complete a copy is only wasted space. The result of the removal
        // is ignored, so a leftover copy does not fail the search.
        if (tamMi(yerler.paketIci, dosyalar)) {
            QDir(yerler.kopyaKoku).removeRecursively();
            return {yerler.paketIci, {}};
        }
        const QString surumKlasoru = yerler.kopyaKoku + u'/' + surum;
        // The manifest is the last file written to a copy, so its presence shows that the copying
        // reached its end.
        if (tamMi(surumKlasoru, dosyalar) && QFileInfo(surumKlasoru + u"/manifest.json"_s).isFile())
            return {surumKlasoru, {}};

        if (!QDir().mkpath(surumKlasoru))
            throw AppError(u"klasör oluşturulamadı: "_s + surumKlasoru);
        // A stale manifest would make a half-copied folder look complete.
        QFile::remove(surumKlasoru + u"/manifest.json"_s);
        // QSaveFile puts the file under its final name only at commit(), so a failed write leaves
        // no partial file there.
        auto yaz = [&](const QString &ad, const QByteArray &veri) {
            QSaveFile f(surumKlasoru + u'/' + ad);
            if (!f.open(QIODevice::WriteOnly) || f.write(veri) != veri.size() || !f.commit())
                throw AppError(ad + u" yazılamadı: "_s + f.errorString());
        };
        for (const auto &[ad, boyut] : dosyalar) {
            Q_UNUSED(boyut);
            yaz(ad, yerler.varlik(u"assets/ses/"_s + ad));
        }
        yaz(u"manifest.json"_s, manifestMetni);

        // Old versions go only after the new copy is finished, so a failed copy does not cost the
        // earlier ones. With folders "1" and "2" and version "2", "1" is deleted.
        const QDir kok(yerler.kopyaKoku);
        const QString hedef = QFileInfo(surumKlasoru).absoluteFilePath();
        for (const QFileInfo &fi : kok.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (fi.absoluteFilePath() == hedef)
                continue;
            if (!QDir(fi.absoluteFilePath()).removeRecursively())
                throw AppError(u"eski ses modeli silinemedi: "_s + fi.absoluteFilePath());
        }
        return {surumKlasoru, {}};
    } catch (const std::exception &e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}

QCoro::Task<QString> SesModeli::klasor()
{
    // A caller that arrives during a search waits for the same one, and after a success the
    // finished future answers at once. The worker gets its own copy of the places and does not
    // touch this object.
    if (!m_arama) {
        const Places y = m_yerler;
        m_arama = std::make_pair(++m_aramaNo, QtConcurrent::run([y] { return bul(y); }));
    }
    // Copied out because m_arama may be reset or replaced during the wait. If search 1 fails for
    // two callers, the first forgets it; should search 2 have started by the time the second
    // resumes, the numbers differ and search 2 stays.
    const auto [no, arama] = *m_arama;
    co_await arama;
    const Result s = arama.result();
    if (!s.hata.isEmpty()) {
        // Only the search that failed is forgotten, not a newer one started meanwhile.
        if (m_arama && m_arama->first == no)
            m_arama.reset();
        throw AppError(s.hata);
    }
    co_return s.klasor;
}

} // namespace kovnel

/*
 * Keeps one folder holding a downloaded release package and two small JSON records, and fills it
 * over the network. A download moves through a ".part" file that a later call can resume, then a
 * size and digest check, then a rename to the final name, and only then is the ready record
 * written and the rest of the folder swept. The record readers treat a missing or unreadable
 * record as absent, while the writers and the download throw. The network wait is a coroutine that
 * the download calls once for the response head and again whenever the body runs dry. State lives
 * on disk, so a new store object on the same folder and source picks up where an earlier one
 * stopped.
 */
#include "app/features/guncelleme/engine/guncelleme_deposu.h"

#include "app/core/app_error.h"
#include "app/core/async.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// This record survives the sweep at the end of indir; the attempt record below does not, so a
// completed download also forgets the last attempt.
const QString kHazir = u"hazir.json"_s;
const QString kDeneme = u"deneme.json"_s;

std::optional<Json> readJsonFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The records are tiny; a large file is not one of ours.
    if (f.size() > 64 * 1024)
        return std::nullopt;
    // A missing file returned above without a log line; broken JSON is logged, yet callers see the
    // same empty result for both.
    try {
        return Json::parse(f.readAll().toStdString());
    } catch (...) {
        qWarning().noquote() << u"Güncelleme kaydı okunamadı (%1): "_s.arg(path) + describeException(std::current_exception());
        return std::nullopt;
    }
}

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The store holds what the office's program will run next: only its owner may read or change it.
bool privateFolder(const QString &path)
{
    // mkpath also succeeds for a folder that already exists, so the rights are set again on each
    // call. The execute right is what lets the owner enter the folder.
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, kOwnerFile | QFileDevice::ExeOwner);
    return true;
}

void writeJsonFile(const QString &path, const OrderedJson &value)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // interrupted write leaves the previous record whole instead of a truncated one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(u"Dosya yazılamadı: "_s + path + u" ("_s + f.errorString() + u")"_s);
    const QByteArray bytes = dumpJson(value);
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(u"Dosya yazılamadı: "_s + path + u" ("_s + f.errorString() + u")"_s);
    QFile::setPermissions(path, kOwnerFile);
}

qint64 number(const Json &object, const char *key)
{
    // On a JSON value that is not an object, find() gives end(), so a record that is an array or a
    // bare number also ends as a DecodeError.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        throw DecodeError(QString::fromLatin1(key) + u" sayı değil."_s);
    // A number stored with a fraction is cut toward zero: 120.0 and 120.9 both give 120.
    if (it->is_number_float())
        return qint64(it->get<double>());
    return it->get<qint64>();
}

QString text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw DecodeError(QString::fromLatin1(key) + u" metin değil."_s);
    return qs(it->get_ref<const std::string &>());
}

// bitti says the reply has ended, not that its buffer is empty; the download loop still drains
// what is left.
enum class StreamEvent { veri, bitti, zamanAsimi };

// Waits for the next sign of the reply: bytes to read, its end, or the time running out.
QCoro::Task<StreamEvent> sonrakiOlay(QNetworkReply *reply, std::chrono::milliseconds sure, bool basliklar)
{
    // A finished reply will not emit its signal again, so waiting on it would only run into the
    // timeout. The same goes for data that has already arrived, hence both checks before
    // connecting.
    if (reply->isFinished())
        co_return StreamEvent::bitti;
    if (basliklar ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() : reply->bytesAvailable() > 0)
        co_return StreamEvent::veri;
    // The timer and both reply signals share this one outcome, and the coroutine resumes with
    // whichever reports.
    const FirstOutcome<StreamEvent> ilk;
    QFuture<StreamEvent> future = ilk.future();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [ilk] { ilk(StreamEvent::zamanAsimi); });
    const auto a = QObject::connect(reply, &QNetworkReply::finished, reply, [ilk] { ilk(StreamEvent::bitti); });
    const auto b = basliklar
                       ? QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [ilk] { ilk(StreamEvent::veri); })
                       : QObject::connect(reply, &QNetworkReply::readyRead, reply, [ilk] { ilk(StreamEvent::veri); });
    timer.start(sure);
    const StreamEvent olay = co_await future;
    // The reply outlives this call and is waited on many times; without the disconnects each wait
    // would leave two more handlers on it. The timer needs none, as it dies with the coroutine
    // frame.
    QObject::disconnect(a);
    QObject::disconnect(b);
    co_return olay;
}

// Closes the reply and the client at once, active connection included.
struct Client {
    QNetworkAccessManager *manager = new QNetworkAccessManager;
    QNetworkReply *reply = nullptr;
    ~Client()
    {
        // The reply is a child of the manager, so it must go first: deleting the manager would
        // delete it too and leave this pointer dangling. Being a destructor, this also runs when
        // the download throws midway.
        if (reply) {
            reply->abort();
            delete reply;
        }
        delete manager;
    }
};

} // namespace

// ---- HazirGuncelleme -----------------------------------------------------------------------

OrderedJson HazirGuncelleme::toJson() const
{
    // The keys must stay in step with fromJson, which requires all seven and throws at the first
    // one missing.
    OrderedJson o;
    o["kaynak"] = ss(kaynak);
    o["platform"] = ss(platform);
    o["surum"] = ss(surum);
    o["derleme"] = derleme;
    o["dosya"] = ss(dosya);
    o["boyut"] = boyut;
    o["sha256"] = ss(sha256);
    return o;
}

HazirGuncelleme HazirGuncelleme::fromJson(const Json &object)
{
    if (!object.is_object())
        throw DecodeError(u"Kayıt bir nesne değil."_s);
    HazirGuncelleme h;
    h.kaynak = text(object, "kaynak");
    h.platform = text(object, "platform");
    h.surum = text(object, "surum");
    h.derleme = number(object, "derleme");
    h.dosya = text(object, "dosya");
    h.boyut = number(object, "boyut");
    h.sha256 = text(object, "sha256");
    return h;
}

// ---- GuncellemeDeposu ----------------------------------------------------------------------

GuncellemeDeposu::GuncellemeDeposu(QString klasor, QString kaynak, Timings sureler)
    : m_klasor(std::move(klasor)), m_kaynak(std::move(kaynak)), m_sureler(sureler)
{
}

QString GuncellemeDeposu::dosyaYolu(const QString &ad) const { return m_klasor + u'/' + ad; }

// The arguments are taken by value because the coroutine continues after the caller's expression
// has ended. The store itself is used after each wait, so it must live until the task completes,
// and two downloads must not overlap in one folder because the last step deletes the other's
// files.
QCoro::Task<HazirGuncelleme> GuncellemeDeposu::indir(GuncellemePaketi paket, ProgressFn ilerleme, QString platform)
{
    // The name comes from the server: it must stay a name inside this folder.
    const QString ad = paket.dosyaAdi();
    if (!duzDosyaAdi(ad) || paket.boyut <= 0)
        throw GuncellemeIndirmeHatasi(u"Bildirideki paket bilgisi geçersiz."_s);
    if (!privateFolder(m_klasor))
        throw AppError(u"Güncelleme klasörü oluşturulamadı: "_s + m_klasor);
    // The build number keeps partial files of different builds apart: build 120 with kovnel.pkg
    // gives "120-kovnel.pkg" and "120-kovnel.pkg.part".
    const QString hedef = dosyaYolu(QString::number(paket.derleme) + u'-' + ad);
    const QString yarim = hedef + u".part"_s;

    qint64 konum = QFileInfo::exists(yarim) ? QFileInfo(yarim).size() : 0;
    // With a partial file of 1000 bytes for a package of 1000, a resume would ask for
    // "bytes=1000-", where nothing is left to send. Such a file, or a longer one, is dropped and
    // the download starts over.
    if (konum >= paket.boyut) {
        QFile::remove(yarim);
        konum = 0;
    }

    {
        // The block's end closes both the connection and the partial file before that file is
        // hashed and renamed.
        Client istemci;
        QNetworkRequest request(paket.adres);
        // An outside address: no session travels with it.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (konum > 0)
            request.setRawHeader("range", "bytes=" + QByteArray::number(konum) + '-');
        istemci.reply = istemci.manager->get(request);
        QNetworkReply *reply = istemci.reply;

        StreamEvent olay = co_await sonrakiOlay(reply, m_sureler.baglanti, true);
        if (olay == StreamEvent::zamanAsimi)
            throw AppError(u"Paket sunucusuna bağlanılamadı (zaman aşımı)."_s);
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The reply ended before any HTTP status came, as with an unknown host or a refused
        // connection.
        if (!statusAttr.isValid())
            throw AppError(u"Paket sunucusuna bağlanılamadı: "_s + reply->errorString());
        const int status = statusAttr.toInt();
        // 200 means the server sends the whole body despite the range, so the count returns to 0
        // and the file is truncated below. With 300 bytes on disk, a 206 keeps konum at 300 and
        // appends. Other statuses throw before the file is opened, leaving the partial data
        // intact.
        if (status == 200)
            konum = 0;
        else if (status != 206)
            throw GuncellemeIndirmeHatasi(u"Sunucu "_s + QString::number(status) + u" döndü."_s);

        QFile dosya(yarim);
        if (!dosya.open(konum > 0 ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate)))
            throw AppError(u"Dosya yazılamadı: "_s + yarim + u" ("_s + dosya.errorString() + u")"_s);
        dosya.setPermissions(kOwnerFile);
        for (;;) {
            while (reply->bytesAvailable() > 0) {
                const QByteArray parca = reply->read(256 * 1024);
                if (parca.isEmpty())
                    break;
                if (dosya.write(parca) != parca.size())
                    throw AppError(u"Dosya yazılamadı: "_s + yarim + u" ("_s + dosya.errorString() + u")"_s);
                konum += parca.size();
                // Stops a body that runs past the announced size instead of filling the disk. The
                // excess is already written, so the next call finds the partial file too long and
                // discards it.
                if (konum > paket.boyut)
                    throw GuncellemeIndirmeHatasi(u"Dosya bildiridekinden büyük."_s);
                // The count includes resumed bytes, so a download continued from 300 reports
                // values above 300 from the start.
                if (ilerleme)
                    ilerleme(konum, paket.boyut);
            }
            if (reply->isFinished() && reply->bytesAvailable() == 0)
                break;
            // The limit starts anew with each wait: it bounds silence between chunks, not the
            // length of the whole download.
            olay = co_await sonrakiOlay(reply, m_sureler.bosluk, false);
            if (olay == StreamEvent::zamanAsimi)
                throw AppError(u"İndirme zaman aşımına uğradı."_s);
        }
        // QFile buffers its writes, so a full disk may show only here; closing would not report
        // it.
        if (!dosya.flush())
            throw AppError(u"Dosya yazılamadı: "_s + yarim);
    }

    // A short file is kept, so the next call can resume from it.
    if (konum != paket.boyut)
        throw GuncellemeIndirmeHatasi(u"İndirme yarım kaldı."_s);
    // The digest is taken from the file on disk rather than from the chunks, because bytes from an
    // earlier run belong to it too.
    const QString ozet = co_await dosyaOzeti(yarim);
    if (ozet != paket.sha256) {
        QFile::remove(yarim);
        throw GuncellemeIndirmeHatasi(u"İndirilen dosya bildiriyle uyuşmuyor."_s);
    }
    // QFile::rename does not overwrite, so an earlier package of the same name has to go first.
    if (QFileInfo::exists(hedef) && !QFile::remove(hedef))
        throw AppError(u"Eski paket silinemedi: "_s + hedef);
    if (!QFile::rename(yarim, hedef))
        throw AppError(u"Paket yerine konamadı: "_s + hedef);

    HazirGuncelleme kayit{m_kaynak, platform, paket.surum, paket.derleme, hedef, paket.boyut, paket.sha256};
    // Written after the rename, so the new record never names a file that is still under its
    // partial name.
    writeJsonFile(dosyaYolu(kHazir), kayit.toJson());

    const QString hedefAdi = QFileInfo(hedef).fileName();
    QDir klasor(m_klasor);
    const auto girdiler = klasor.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &girdi : girdiler) {
        if (girdi.fileName() == hedefAdi || girdi.fileName() == kHazir)
            continue;
        // A link to a folder is removed as a link; recursing into it would delete files outside
        // this folder.
        if (girdi.isDir() && !girdi.isSymLink())
            QDir(girdi.filePath()).removeRecursively();
        else
            QFile::remove(girdi.filePath());
    }
    co_return kayit;
}

std::optional<HazirGuncelleme> GuncellemeDeposu::hazir() const
{
    const auto json = readJsonFile(dosyaYolu(kHazir));
    if (!json)
        return std::nullopt;
    try {
        HazirGuncelleme h = HazirGuncelleme::fromJson(*json);
        const QFileInfo info(h.dosya);
        // A record from another source, or one whose file is gone or has another size, counts as
        // no update; the record stays on disk.
        if (h.kaynak != m_kaynak || !info.isFile() || info.size() != h.boyut)
            return std::nullopt;
        return h;
    } catch (...) {
        qWarning().noquote() << u"Hazır güncelleme kaydı kullanılamadı: "_s + describeException(std::current_exception());
        return std::nullopt;
    }
}

QCoro::Task<bool> GuncellemeDeposu::dogrula(HazirGuncelleme kayit) const
{
    const QFileInfo info(kayit.dosya);
    co_return info.isFile() && info.size() == kayit.boyut;
}

bool GuncellemeDeposu::denendi(qint64 derleme) const
{
    const auto json = readJsonFile(dosyaYolu(kDeneme));
    if (!json)
        return false;
    try {
        // Only one build is remembered: with 120 recorded, asking for 121 gives false. An absent
        // or unusable record gives false as well.
        return number(*json, "derleme") == derleme;
    } catch (...) {
        qWarning().noquote() << u"Güncelleme denemesi kaydı kullanılamadı: "_s + describeException(std::current_exception());
        return false;
    }
}

QCoro::Task<> GuncellemeDeposu::denemeyiYaz(qint64 derleme)
{
    // An attempt can be recorded before the folder exists or after temizle removed it.
    if (!privateFolder(m_klasor))
        throw AppError(u"Güncelleme klasörü oluşturulamadı: "_s + m_klasor);
    OrderedJson o;
    o["derleme"] = derleme;
    o["zaman"] = ss(QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
    writeJsonFile(dosyaYolu(kDeneme), o);
    co_return;
}

QCoro::Task<> GuncellemeDeposu::denemeyiSil()
{
    const QString path = dosyaYolu(kDeneme);
    // A record that is already gone counts as success; only a failed removal throws.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw AppError(u"Dosya silinemedi: "_s + path);
    co_return;
}

QCoro::Task<> GuncellemeDeposu::temizle()
{
    QDir dir(m_klasor);
    if (dir.exists() && !dir.removeRecursively())
        throw AppError(u"Güncelleme klasörü silinemedi: "_s + m_klasor);
    co_return;
}

// ---- helpers ---------------------------------------------------------------------------------

QCoro::Task<QString> dosyaOzeti(QString path)
{
    // The worker gets its own copy of the path and reports failure as an empty string. That cannot
    // be mistaken for a digest, since even an empty file hashes to 64 digits. The exception is
    // raised after the wait, in the coroutine.
    QFuture<QString> future = QtConcurrent::run([path]() -> QString {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&f))
            return QString();
        return QString::fromLatin1(hash.result().toHex());
    });
    const QString ozet = co_await future;
    if (ozet.isEmpty())
        throw AppError(u"Dosya okunamadı: "_s + path);
    co_return ozet;
}

bool duzDosyaAdi(const QString &name)
{
    // The length counts UTF-16 units: 200 passes, 201 does not.
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.size() > 200)
        return false;
    // Both separators are refused on every platform, so "a/b" and "a\b" fail while "..a" passes as
    // an ordinary name.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace kovnel

#pragma once

// The platform operator's records, repository and providers. Every read bypasses the offline
// cache: the console shows the server's present state or an error, never older figures.

#include "app/core/json.h"
#include "app/core/provider.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

class ApiClient;

struct PlatformKisi {
    QString adSoyad;
    qint64 istek = 0;
    double usd = 0;
    double bugunUsd = 0;
    static PlatformKisi fromJson(const Json &json);
    bool operator==(const PlatformKisi &) const = default;
};

struct PlatformOfis {
    qint64 id = 0;
    QString ad;
    qint64 istek = 0;
    double usd = 0;
    std::optional<double> aylikSinirUsd;
    bool kendiSiniri = false;
    std::vector<PlatformKisi> kullanicilar;
    static PlatformOfis fromJson(const Json &json);
    bool operator==(const PlatformOfis &) const = default;
};

struct PlatformKullanim {
    qint64 toplamIstek = 0;
    double toplamUsd = 0;
    std::optional<double> varsayilanAylikSinirUsd;
    std::optional<double> kullaniciGunlukSinirUsd;
    std::vector<PlatformOfis> ofisler;
    static PlatformKullanim fromJson(const Json &json);
    bool operator==(const PlatformKullanim &) const = default;
};

struct PlatformBuroKapatma {
    qint64 id = 0;
    QString ofisAdi;
    QDateTime createdAt;
    QDateTime sonTarih;
    // Absent while the deletion is pending.
    std::optional<QDateTime> tamamlanmaAt;
    static PlatformBuroKapatma fromJson(const Json &json);
    bool operator==(const PlatformBuroKapatma &) const = default;
};

struct PlatformSohbet {
    qint64 id = 0;
    QString baslik;
    AiConversationKind tur = AiConversationKind::genel;
    QDateTime updatedAt;
    bool silindi = false;
    qint64 mesajSayisi = 0;
    static PlatformSohbet fromJson(const Json &json);
    bool operator==(const PlatformSohbet &) const = default;
};

struct PlatformMesaj {
    AiMessageRole rol = AiMessageRole::asistan;
    QString icerik;
    std::optional<QString> arac;
    QDateTime createdAt;
    static PlatformMesaj fromJson(const Json &json);
    bool operator==(const PlatformMesaj &) const = default;
};

struct PlatformSohbetDetay {
    QString baslik;
    QString hesap;
    bool silindi = false;
    std::vector<PlatformMesaj> mesajlar;
    static PlatformSohbetDetay fromJson(const Json &json);
    bool operator==(const PlatformSohbetDetay &) const = default;
};

// A date of these records: text or null; a text that does not read as an ISO 8601 date-time
// (or is empty or missing) gives 1 January 2000, 00:00 local time. Another JSON type fails.
QDateTime platformDate(const Json &object, const char *record, const char *key);
// The month text of the usage query: "2025-03".
QString platformMonthText(const QDate &month);

class PlatformRepository {
public:
    explicit PlatformRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<PlatformKullanim> aiKullanim(QString ay);
    // A limit of none puts the office back on the default limit.
    QCoro::Task<> aiSiniri(qint64 ofisId, std::optional<double> aylikUsd);
    QCoro::Task<std::vector<PlatformBuroKapatma>> buroKapatmalari();
    QCoro::Task<> buroKapatmaTamamlandi(qint64 id);
    QCoro::Task<std::vector<PlatformSohbet>> izlenenSohbetler();
    QCoro::Task<PlatformSohbetDetay> izlenenSohbet(qint64 id);

private:
    std::shared_ptr<ApiClient> m_api;
};

extern const Provider<std::shared_ptr<PlatformRepository>> platformRepositoryProvider;
// The month the console shows: its first day at 00:00 local time.
extern const StateProvider<QDate> platformMonthProvider;
extern const FutureFamily<PlatformKullanim, QString> platformUsageProvider;
extern const FutureProvider<std::vector<PlatformBuroKapatma>> platformClosingsProvider;
extern const FutureProvider<std::vector<PlatformSohbet>> watchedChatsProvider;
extern const FutureFamily<PlatformSohbetDetay, qint64> watchedChatProvider;

} // namespace kovnel

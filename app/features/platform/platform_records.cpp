/*
 * Fetches the console's data from the server, decodes it into plain records and offers it to the
 * screens through providers. A provider runs its fetch function, which takes the repository from
 * another provider; the repository makes the request and passes the JSON to the matching fromJson.
 * Decoding is strict about the outer shape and the ids that later requests need, and lenient about
 * missing counts, amounts and unreadable date texts. A shape error is thrown out of the fetch
 * coroutine to whoever awaits it. The month text made here is both the query value and the key
 * under which a month's usage is held.
 */
#include "app/features/platform/platform_records.h"

#include "app/core/app_error.h"
#include "app/data/api/api_client.h"
#include "app/data/models/decoding.h"
#include "app/data/session_providers.h"

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// A dollar amount: any JSON number, null or missing as 0.
double platformAmount(const JsonReader &r, const char *key) { return r.numberOr(key, 0); }

// Never returns, so callers can go straight on after their check without an else branch.
[[noreturn]] void platformShapeError(const char *what)
{
    throw DecodeError(u"Sunucu yanıtı okunamadı: "_s + QString::fromUtf8(what) + u" bekleniyordu."_s);
}

// All or nothing: a single element that is not an object fails the whole list, so a partly read
// list is never shown as complete. An empty array is valid and gives an empty vector.
template<typename T>
std::vector<T> platformList(const Json &answer)
{
    if (!answer.is_array())
        platformShapeError("liste");
    std::vector<T> out;
    out.reserve(answer.size());
    for (const Json &element : answer) {
        if (!element.is_object())
            platformShapeError("nesne listesi");
        out.push_back(T::fromJson(element));
    }
    return out;
}

// Hands back the same reference it was given, so the check can sit inside a reader's constructor
// call. The JSON must outlive whatever uses the result.
const Json &platformObject(const Json &answer)
{
    if (!answer.is_object())
        platformShapeError("nesne");
    return answer;
}

} // namespace

// Tries the formats from the most to the least detailed and stops at the first that reads. The
// result is always a valid date, so callers can format it without checking.
QDateTime platformDate(const Json &object, const char *record, const char *key)
{
    JsonReader r(object, record);
    const QString text = r.stringOr(key); // fails for a non-text value
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) {
        // Last attempt: the text as a bare day, taken as midnight local time.
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            t = localDateTime(day, QTime(0, 0));
    }
    if (!t.isValid())
        return localDateTime(QDate(2000, 1, 1), QTime(0, 0));
    // A text with its own offset, such as one ending in "Z", is moved to local time; the instant
    // stays the same but the day shown can differ.
    return inLocalZone(t);
}

// Pads to four and two digits, so March 2025 gives "2025-03"; the day is ignored. The console also
// compares these texts to tell months apart, so every caller has to build them here.
QString platformMonthText(const QDate &month)
{
    return u"%1-%2"_s.arg(month.year(), 4, 10, QChar(u'0')).arg(month.month(), 2, 10, QChar(u'0'));
}

PlatformKisi PlatformKisi::fromJson(const Json &json)
{
    JsonReader r(json, "PlatformKisi");
    PlatformKisi k;
    k.adSoyad = r.stringOr("adSoyad");
    k.istek = r.intOr("istek", 0);
    k.usd = platformAmount(r, "usd");
    k.bugunUsd = platformAmount(r, "bugunUsd");
    return k;
}

// The id is required because the limit request is addressed with it; the name and figures may be
// missing.
PlatformOfis PlatformOfis::fromJson(const Json &json)
{
    JsonReader r(json, "PlatformOfis");
    PlatformOfis o;
    o.id = r.requiredInt("id");
    o.ad = r.stringOr("ad");
    o.istek = r.intOr("istek", 0);
    o.usd = platformAmount(r, "usd");
    // Stays empty when there is no limit, which keeps "no limit" apart from a limit of 0.
    o.aylikSinirUsd = r.optNumber("aylikSinirUsd");
    o.kendiSiniri = r.flagOr("kendiSiniri", false);
    o.kullanicilar = r.list("kullanicilar", PlatformKisi::fromJson);
    return o;
}

// This is a whole server answer and not a list element, so its shape is checked here first.
PlatformKullanim PlatformKullanim::fromJson(const Json &json)
{
    JsonReader r(platformObject(json), "PlatformKullanim");
    PlatformKullanim k;
    k.toplamIstek = r.intOr("toplamIstek", 0);
    k.toplamUsd = platformAmount(r, "toplamUsd");
    k.varsayilanAylikSinirUsd = r.optNumber("varsayilanAylikSinirUsd");
    k.kullaniciGunlukSinirUsd = r.optNumber("kullaniciGunlukSinirUsd");
    k.ofisler = r.list("ofisler", PlatformOfis::fromJson);
    return k;
}

PlatformBuroKapatma PlatformBuroKapatma::fromJson(const Json &json)
{
    JsonReader r(json, "PlatformBuroKapatma");
    PlatformBuroKapatma k;
    k.id = r.requiredInt("id");
    k.ofisAdi = r.stringOr("ofisAdi");
    // platformDate makes its own reader from the JSON, so the record name is passed again for its
    // error messages.
    k.createdAt = platformDate(json, "PlatformBuroKapatma", "createdAt");
    k.sonTarih = platformDate(json, "PlatformBuroKapatma", "sonTarih");
    // Missing or null: pending. Any text, even one that does not read as a date: done.
    if (r.has("tamamlanmaAt"))
        k.tamamlanmaAt = platformDate(json, "PlatformBuroKapatma", "tamamlanmaAt");
    return k;
}

// A deleted conversation is decoded like the others and only flagged, so it stays in the list.
PlatformSohbet PlatformSohbet::fromJson(const Json &json)
{
    JsonReader r(json, "PlatformSohbet");
    PlatformSohbet s;
    s.id = r.requiredInt("id");
    s.baslik = r.stringOr("baslik");
    s.tur = readEnum<AiConversationKind>(r, "tur");
    s.updatedAt = platformDate(json, "PlatformSohbet", "updatedAt");
    s.silindi = r.flagOr("silindi", false);
    s.mesajSayisi = r.intOr("mesajSayisi", 0);
    return s;
}

PlatformMesaj PlatformMesaj::fromJson(const Json &json)
{
    JsonReader r(json, "PlatformMesaj");
    PlatformMesaj m;
    m.rol = readEnum<AiMessageRole>(r, "rol");
    m.icerik = r.stringOr("icerik");
    m.arac = r.optString("arac");
    m.createdAt = platformDate(json, "PlatformMesaj", "createdAt");
    return m;
}

// A whole answer again, so it goes through platformObject; the messages keep the order in which
// they were sent by the server.
PlatformSohbetDetay PlatformSohbetDetay::fromJson(const Json &json)
{
    JsonReader r(platformObject(json), "PlatformSohbetDetay");
    PlatformSohbetDetay d;
    d.baslik = r.stringOr("baslik");
    d.hesap = r.stringOr("hesap");
    d.silindi = r.flagOr("silindi", false);
    d.mesajlar = r.list("mesajlar", PlatformMesaj::fromJson);
    return d;
}

// The client pointer is copied into the coroutine frame before the first wait, so the request can
// finish even if the repository is released meanwhile. The other calls do the same.
QCoro::Task<PlatformKullanim> PlatformRepository::aiKullanim(QString ay)
{
    auto api = m_api;
    Query query;
    query.emplace_back(u"ay"_s, ay);
    const Json answer = co_await api->get(u"/api/platform/ai-kullanim"_s, std::move(query), false);
    co_return PlatformKullanim::fromJson(answer);
}

QCoro::Task<> PlatformRepository::aiSiniri(qint64 ofisId, std::optional<double> aylikUsd)
{
    auto api = m_api;
    OrderedJson body = OrderedJson::object();
    // "None" is sent as an explicit null and not by leaving the key out, so the body always
    // contains aylikUsd.
    body["aylikUsd"] = aylikUsd ? OrderedJson(*aylikUsd) : OrderedJson();
    co_await api->put(u"/api/platform/ofisler/"_s + QString::number(ofisId) + u"/ai-sinir"_s, body);
}

QCoro::Task<std::vector<PlatformBuroKapatma>> PlatformRepository::buroKapatmalari()
{
    auto api = m_api;
    const Json answer = co_await api->get(u"/api/platform/buro-kapatma"_s, {}, false);
    co_return platformList<PlatformBuroKapatma>(answer);
}

// Sends only the id in the path, with no body; the caller has to reload the closings to see the
// result.
QCoro::Task<> PlatformRepository::buroKapatmaTamamlandi(qint64 id)
{
    auto api = m_api;
    co_await api->post(u"/api/platform/buro-kapatma/"_s + QString::number(id) + u"/tamamlandi"_s);
}

QCoro::Task<std::vector<PlatformSohbet>> PlatformRepository::izlenenSohbetler()
{
    auto api = m_api;
    const Json answer = co_await api->get(u"/api/platform/izlenen-sohbetler"_s, {}, false);
    co_return platformList<PlatformSohbet>(answer);
}

// Answers with one object, so the shape check is in fromJson and not in platformList.
QCoro::Task<PlatformSohbetDetay> PlatformRepository::izlenenSohbet(qint64 id)
{
    auto api = m_api;
    const Json answer = co_await api->get(u"/api/platform/izlenen-sohbetler/"_s + QString::number(id), {}, false);
    co_return PlatformSohbetDetay::fromJson(answer);
}

namespace {

// Day 1, like every value the month provider is given; the picker's comparison with the current
// month relies on it.
QDate platformThisMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

// Takes the month by value, so the text lives in the coroutine frame for as long as the request
// runs.
QCoro::Task<PlatformKullanim> fetchPlatformUsage(Ref ref, QString month)
{
    co_return co_await ref.watch(platformRepositoryProvider)->aiKullanim(month);
}

QCoro::Task<std::vector<PlatformBuroKapatma>> fetchPlatformClosings(Ref ref)
{
    co_return co_await ref.watch(platformRepositoryProvider)->buroKapatmalari();
}

QCoro::Task<std::vector<PlatformSohbet>> fetchWatchedChats(Ref ref)
{
    co_return co_await ref.watch(platformRepositoryProvider)->izlenenSohbetler();
}

QCoro::Task<PlatformSohbetDetay> fetchWatchedChat(Ref ref, qint64 id)
{
    co_return co_await ref.watch(platformRepositoryProvider)->izlenenSohbet(id);
}

} // namespace

// The fetch functions name this provider only when they run, so its place among the definitions
// here doesn't matter to them.
const Provider<std::shared_ptr<PlatformRepository>> platformRepositoryProvider{
    "platformRepository", [](Ref ref) { return std::make_shared<PlatformRepository>(ref.watch(apiClientProvider)); }};
const StateProvider<QDate> platformMonthProvider{"platformMonth", [](Ref) { return platformThisMonth(); }};
// One entry per month text: months load, fail and are invalidated separately, or all together when
// no month is named.
const FutureFamily<PlatformKullanim, QString> platformUsageProvider{"platformUsage", fetchPlatformUsage};
const FutureProvider<std::vector<PlatformBuroKapatma>> platformClosingsProvider{"platformClosings",
                                                                                 fetchPlatformClosings};
const FutureProvider<std::vector<PlatformSohbet>> watchedChatsProvider{"watchedChats", fetchWatchedChats};
// Keyed by conversation id, so each opened conversation has its own state.
const FutureFamily<PlatformSohbetDetay, qint64> watchedChatProvider{"watchedChat", fetchWatchedChat};

} // namespace kovnel

/*
 * Runs requests through an embedded page by handing it JavaScript, then turns the text that comes
 * back into typed answers. istek() evaluates the start script, which returns before its fetch is
 * done, and then polls the read script under the same key until the slot holds an envelope for
 * yanitOku(). The slots hang on the page's window object, so loading another document drops them
 * and the poll finds the key gone. The activity probe is separate: agDurumu() evaluates it,
 * agDurumuOku() decodes it, and sonEtkinlik() reduces it to a time and swallows failures.
 */
#include "app/features/courtsync/sayfa_kanali.h"

#include "app/core/app_error.h"
#include "app/core/json.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace sayfa_betikleri {

QString dizgi(const QString &text)
{
    // The JSON writer escapes quotes, backslashes and control characters (NUL included); the
    // two separators are legal in JSON strings but ended a line in older script engines.
    QString literal = QString::fromUtf8(dumpJson(OrderedJson(ss(text))));
    // Both replacements must follow the JSON writer: done before it, their backslash would be
    // escaped too and the page would get six plain characters instead of the separator.
    literal.replace(QChar(0x2028), u"\\u2028"_s);
    literal.replace(QChar(0x2029), u"\\u2029"_s);
    return literal;
}

// The slot is set to null before the fetch, so oku() can tell a pending request from an unknown
// key. The body is encoded twice: govdeMetni is JSON already and dizgi() makes a literal of it, so
// {"a":1} is pasted as "{\"a\":1}" and sent as {"a":1} again. With manual redirects fetch reports
// status 0, hence the fixed 302.
QString baslat(const QString &anahtar, const QString &yol, const QString &govdeMetni)
{
    return u"(function () {\n"
           "  var k = "_s + dizgi(anahtar) + u";\n"
           "  var s = window.__kovnel || (window.__kovnel = {});\n"
           "  s[k] = null;\n"
           "  fetch("_s + dizgi(yol) + u", {\n"
           "    method: 'POST', credentials: 'same-origin', redirect: 'manual',\n"
           "    headers: { 'Content-Type': 'application/json; charset=UTF-8',\n"
           "               'Accept': 'application/json, text/plain, */*' },\n"
           "    body: "_s + dizgi(govdeMetni) + u"\n"
           "  }).then(function (r) {\n"
           "    if (r.type === 'opaqueredirect') { s[k] = JSON.stringify({ durum: 302 }); return; }\n"
           "    return r.text().then(function (t) {\n"
           "      s[k] = JSON.stringify({ durum: r.status, rc: r.headers.get('uyapfc_rc'),\n"
           "                              tur: r.headers.get('content-type'), govde: t });\n"
           "    });\n"
           "  }).catch(function (e) { s[k] = JSON.stringify({ hata: String(e) }); });\n"
           "  return 'ok';\n"
           "})()"_s;
}

// Gives '__yok__' for a missing key, an empty string while the fetch is pending, else the
// envelope. Reading deletes the slot, so an answer can be picked up once and its body does not
// stay in the page.
QString oku(const QString &anahtar)
{
    return u"(function () {\n"
           "  var k = "_s + dizgi(anahtar) + u";\n"
           "  var s = window.__kovnel;\n"
           "  if (!s) return '__yok__';\n"
           "  if (!Object.prototype.hasOwnProperty.call(s, k)) return '__yok__';\n"
           "  var v = s[k];\n"
           "  if (v === null || v === undefined) return '';\n"
           "  delete s[k];\n"
           "  return String(v);\n"
           "})()"_s;
}

// The first call in a document installs the observer and replays the entries already recorded;
// later calls just report. An entry seen twice does no harm, since son is a maximum and ajx only
// ever turns true. Times are epoch milliseconds: a timeOrigin of 1000000 and a responseEnd of 2500
// give 1002500.
QString agDurumu()
{
    return u"(function () {\n"
           "  var a = window.__kovnelAg;\n"
           "  if (!a) {\n"
           "    a = window.__kovnelAg = { son: 0, ajx: false };\n"
           "    var isle = function (list) {\n"
           "      for (var i = 0; i < list.length; i++) {\n"
           "        var e = list[i];\n"
           "        var t = performance.timeOrigin + (e.responseEnd || e.startTime);\n"
           "        if (t > a.son) a.son = t;\n"
           "        var n = String(e.name || '');\n"
           "        if (n.indexOf('.ajx') >= 0 || n.indexOf('.uyap') >= 0) a.ajx = true;\n"
           "      }\n"
           "    };\n"
           "    try { performance.setResourceTimingBufferSize(5000); } catch (e) {}\n"
           "    try {\n"
           "      isle(performance.getEntriesByType('resource'));\n"
           "      new PerformanceObserver(function (l) { isle(l.getEntries()); }).observe({ entryTypes: ['resource'] });\n"
           "    } catch (e) {}\n"
           "  }\n"
           "  return JSON.stringify({ son: a.son, ajx: a.ajx });\n"
           "})()"_s;
}

} // namespace sayfa_betikleri

namespace {

// A header the response lacks arrives as JSON null and becomes nullopt, which keeps it apart from
// a header that is present but empty.
std::optional<QString> envelopeText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return QString::fromUtf8((v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray())).toJson(QJsonDocument::Compact));
}

} // namespace

SayfaKanali::SayfaKanali(std::shared_ptr<GomuluTarayici> tarayici) : SayfaKanali(std::move(tarayici), Seams()) {}

SayfaKanali::SayfaKanali(std::shared_ptr<GomuluTarayici> tarayici, Seams seams)
    : m_tarayici(std::move(tarayici)), m_seams(std::move(seams))
{
    // istek() uses the clock without a null check, so a Seams without one gets the system clock
    // here.
    if (!m_seams.clock)
        m_seams.clock = std::make_shared<SystemClock>();
}

UyapYaniti SayfaKanali::yanitOku(const QString &text)
{
    // The envelope is our own script's JSON.stringify of four fields, not the portal's data (the
    // body inside stays the exact text the portal sent). Qt's reader takes it because it is built
    // optimised: a 50 MB body passes through it in a fraction of the time of the debug build's.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw AppError(u"UYAP yanıtı çözülemedi: "_s + (doc.isNull() ? error.errorString() : u"nesne değil"_s));
    const QJsonObject o = doc.object();
    // Checked first because a failed fetch leaves an envelope with this field alone, which would
    // otherwise pass as an answer with no status.
    if (const auto hata = envelopeText(o, u"hata"_s))
        throw UyapAgHatasi(*hata);
    UyapYaniti y;
    if (const QJsonValue d = o.value(u"durum"_s); d.isDouble()) {
        const double v = d.toDouble();
        // The range is tested before the cast, as converting a double that does not fit an int is
        // undefined. Values outside it become 0.
        y.durum = std::isfinite(v) && std::fabs(v) < 1e6 ? int(v) : 0;
    }
    if (const QJsonValue g = o.value(u"govde"_s); g.isString())
        y.govde = g.toString();
    y.rc = envelopeText(o, u"rc"_s);
    y.tur = envelopeText(o, u"tur"_s);
    return y;
}

// The browser and the seams are copied into the coroutine, and no member is used after the first
// co_await.
QCoro::Task<UyapYaniti> SayfaKanali::istek(QString yol, OrderedJson govde)
{
    const std::shared_ptr<GomuluTarayici> tarayici = m_tarayici;
    const Seams seams = m_seams;
    const QString anahtar = u"i"_s + QString::number(m_sayac++);

    auto start = tarayici->metin(sayfa_betikleri::baslat(anahtar, yol, QString::fromUtf8(dumpJson(govde))));
    co_await std::move(start);

    // The time limit starts once the start script has returned. With the defaults, 90 s at 400 ms
    // a pause, that is at most about 225 reads.
    const QDateTime sonZaman = seams.clock->now().addMSecs(seams.sure.count());
    const QString okuBetigi = sayfa_betikleri::oku(anahtar);
    while (seams.clock->now() < sonZaman) {
        co_await QCoro::sleepFor(seams.yoklama);
        auto read = tarayici->metin(okuBetigi);
        const QString text = co_await std::move(read);
        if (text == u"__yok__")
            throw UyapOturumYok();
        if (text.isEmpty() || text == u"null")
            continue;
        co_return yanitOku(text);
    }
    throw UyapAgHatasi(u"UYAP yanıt vermedi"_s);
}

std::optional<NetworkState> SayfaKanali::agDurumuOku(const QString &text)
{
    if (text.isEmpty() || text == u"null")
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // Parsing without exceptions gives a discarded value for bad text, so text over the limits and
    // broken text leave by the same return.
    const Json o = withinJsonLimits(bytes) ? Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false)
                                           : Json(Json::value_t::discarded);
    if (o.is_discarded() || !o.is_object())
        return std::nullopt;
    NetworkState d;
    if (const auto it = o.find("son"); it != o.end() && it->is_number()) {
        const double ms = std::round(it->get<double>());
        // Zero is the probe's starting value and means nothing was loaded. The upper bound keeps
        // the conversion to qint64 in range.
        if (std::isfinite(ms) && ms != 0 && std::fabs(ms) < 1e15)
            d.son = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::LocalTime);
    }
    if (const auto it = o.find("ajx"); it != o.end() && it->is_boolean())
        d.uyapCagrisiVar = it->get<bool>();
    return d;
}

QCoro::Task<std::optional<NetworkState>> SayfaKanali::agDurumu()
{
    const std::shared_ptr<GomuluTarayici> tarayici = m_tarayici;
    auto probe = tarayici->metin(sayfa_betikleri::agDurumu());
    const QString text = co_await std::move(probe);
    co_return agDurumuOku(text);
}

QCoro::Task<std::optional<QDateTime>> SayfaKanali::sonEtkinlik()
{
    try {
        auto probe = agDurumu();
        const std::optional<NetworkState> d = co_await std::move(probe);
        co_return d ? d->son : std::nullopt;
    } catch (const std::exception &) {
        // A page that cannot be asked counts as a quiet one; the request itself will tell.
        co_return std::nullopt;
    }
}

} // namespace kovnel

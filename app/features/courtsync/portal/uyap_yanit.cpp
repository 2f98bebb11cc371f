/*
 * Turns a raw portal reply into JSON or a thrown failure, then picks rows and fields out of that
 * JSON. classifyAnswer comes first, since the other functions take decoded values and do not look
 * for error replies. satirlar then yields pointers to the rows, and metin reads single fields from
 * a row for anahtar and kapaliMi. No state is kept between calls, but the row pointers refer into
 * the answer, which must outlive them unchanged.
 */
#include "app/features/courtsync/portal/uyap_yanit.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kovnel::uyap {

namespace {

const QString kSessionLost1 = QStringLiteral("PRTL_GNL_10000-2");
const QString kSessionLost2 = QStringLiteral("PRTL_GNL_10002");
const QString kLimitPrefix = QStringLiteral("PRTL_GNL_1-1");

bool tooDeep(const QByteArray &text)
{
    return !withinJsonLimits(text, {.maxDepth = kMaxDepth});
}

// The text of an "error" or "errorCode" value as the user should read it.
QString valueText(const OrderedJson &value)
{
    if (value.is_string())
        return qs(value.get_ref<const std::string &>()).trimmed();
    if (value.is_number())
        return numberText(value);
    if (value.is_null())
        return {};
    // An object, array or boolean has no plain text form, so its JSON is shown.
    return QString::fromUtf8(dumpJson(value));
}

bool asciiKeyEquals(const std::string &key, std::string_view wanted)
{
    // Equal lengths let the loop index both strings with one counter.
    if (key.size() != wanted.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(key[i]);
        unsigned char b = static_cast<unsigned char>(wanted[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + ('a' - 'A'));
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + ('a' - 'A'));
        if (a != b)
            return false;
    }
    return true;
}

bool keyMatches(const std::string &key, std::string_view wanted)
{
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return asciiKeyEquals(key, wanted);
    // A key outside ASCII can still lower-case onto an ASCII one (the Kelvin sign, dotted I).
    return qs(key).toLower() == QString::fromUtf8(wanted.data(), qsizetype(wanted.size())).toLower();
}

} // namespace

QString numberText(const OrderedJson &number)
{
    // Unsigned is tested first because is_number_integer() is also true for it, and a value above
    // the signed 64-bit maximum would not survive get<qint64>().
    if (number.is_number_unsigned())
        return QString::number(number.get<quint64>());
    if (number.is_number_integer())
        return QString::number(number.get<qint64>());
    if (!number.is_number_float())
        return {};
    const double d = number.get<double>();
    if (!std::isfinite(d))
        return {};
    // The bound keeps the cast inside qint64, whose maximum is about 9.2e18. Larger whole numbers
    // and fractions take the 'f' format below, so 42.5 gives "42.5".
    if (d == std::floor(d) && std::fabs(d) < 1e18)
        return QString::number(qint64(d));
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

OrderedJson classifyAnswer(const UyapYaniti &yanit, bool deneme)
{
    if (yanit.rc && (*yanit.rc == kSessionLost1 || *yanit.rc == kSessionLost2))
        throw UyapOturumYok();
    if (yanit.durum == 401 || yanit.durum == 302 || yanit.tur.value_or(QString()).contains(u"text/html"))
        throw UyapOturumYok();
    // Tested before the general code check, which would otherwise turn the limit into an ordinary
    // failure, or into a lost session during the probe.
    if (yanit.rc && yanit.rc->startsWith(kLimitPrefix))
        throw UyapSiniri();
    // A missing code is no failure by itself: status 200 without one goes on to the body, while
    // 200 with a code other than SUCCESS stops here.
    if (yanit.durum >= 400 || (yanit.rc && *yanit.rc != u"SUCCESS")) {
        if (deneme)
            throw UyapOturumYok();
        const QString what = yanit.rc ? *yanit.rc : QStringLiteral("HTTP ") + QString::number(yanit.durum);
        throw UyapHatasi(QStringLiteral("UYAP uyarı verdi (") + what + QStringLiteral("); senkron durdu."));
    }
    const QByteArray body = yanit.govde.toUtf8();
    // Text that is too deep is never parsed. It gets the same discarded value that the parser,
    // with exceptions off, returns for malformed text, so one branch handles both.
    OrderedJson decoded = tooDeep(body) ? OrderedJson(OrderedJson::value_t::discarded)
                                        : OrderedJson::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (decoded.is_discarded()) {
        if (deneme)
            throw UyapOturumYok();
        throw UyapHatasi(QStringLiteral("UYAP beklenmeyen bir yanıt verdi; senkron durdu."));
    }
    if (!decoded.is_object())
        return decoded;
    const auto error = decoded.find("error");
    const auto errorCode = decoded.find("errorCode");
    if (error == decoded.end() && errorCode == decoded.end())
        return decoded;
    if (deneme)
        throw UyapOturumYok();
    // A null "error" gives way to the other field: {"error":null,"errorCode":7} is reported as
    // "7".
    const bool useError = error != decoded.end() && !error->is_null();
    const QString text = useError ? valueText(*error) : (errorCode != decoded.end() ? valueText(*errorCode) : QString());
    throw UyapHatasi(QStringLiteral("UYAP uyarı verdi: ") + text);
}

// An explicit stack replaces recursion. For [{"a":1},{"rows":[{"b":2}]}] the second element is
// pushed before the first, so the row with a comes out ahead of the row with b. Bare strings,
// numbers and nulls between rows are dropped.
std::vector<const OrderedJson *> satirlar(const OrderedJson &answer)
{
    std::vector<const OrderedJson *> rows;
    // Depth-first in document order: children are pushed last-first.
    std::vector<const OrderedJson *> pending{&answer};
    while (!pending.empty()) {
        const OrderedJson *node = pending.back();
        pending.pop_back();
        if (node->is_array()) {
            for (auto it = node->rbegin(); it != node->rend(); ++it)
                pending.push_back(&*it);
        } else if (node->is_object()) {
            const OrderedJson *inner = nullptr;
            // The order of this list decides, not the order in the object, and the names are
            // case-sensitive here. An empty array still counts as the wrapper, so it gives no rows
            // rather than the wrapper itself.
            for (const char *key : {"rows", "data", "list", "items"}) {
                const auto it = node->find(key);
                if (it != node->end() && it->is_array()) {
                    inner = &*it;
                    break;
                }
            }
            if (inner)
                pending.push_back(inner);
            else
                rows.push_back(node);
        }
    }
    return rows;
}

std::optional<QString> metin(const OrderedJson &row, std::initializer_list<std::string_view> keys)
{
    if (!row.is_object())
        return std::nullopt;
    // The caller's key order outranks the field order in the row. A blank text, null, boolean or
    // nested value does not end the search; the next matching field or key is tried.
    for (const std::string_view wanted : keys) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!keyMatches(it.key(), wanted))
                continue;
            if (it->is_string()) {
                const QString text = qs(it->get_ref<const std::string &>()).trimmed();
                if (!text.isEmpty())
                    return text;
            } else if (it->is_number()) {
                const QString text = numberText(*it);
                if (!text.isEmpty())
                    return text;
            }
        }
    }
    return std::nullopt;
}

// Both number forms lead to the same key: birimId 12 with esasNo "2024 / 15" gives "12|2024/15",
// and so does birimId 12 with dosyaYil 2024 and dosyaSira 15. Changing this format would stop new
// keys from matching ones built earlier.
QString anahtar(const OrderedJson &row)
{
    std::optional<QString> unit = metin(row, {"birimId"});
    if (!unit)
        unit = metin(row, {"birimAdi", "yerelBirimAd"});
    std::optional<QString> number = metin(row, {"esasNo", "dosyaNo"});
    if (!number) {
        number = metin(row, {"dosyaYil"}).value_or(QString()) + u'/' + metin(row, {"dosyaSira"}).value_or(QString());
    }
    QString cleaned = *number;
    cleaned.remove(u' ');
    return unit.value_or(QString()) + u'|' + cleaned;
}

bool kapaliMi(const OrderedJson &row)
{
    const QString status = metin(row, {"dosyaDurum", "dosyaDurumu", "durumAdi", "durum"}).value_or(QString()).toLower();
    return status.contains(u"kapal") || status.contains(u"kapan");
}

QString gun(const QDate &date)
{
    // Day and month are padded to two digits, so 5 March 2025 gives "05.03.2025".
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

} // namespace kovnel::uyap

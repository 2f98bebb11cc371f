#include "app/core/json.h"

#include <QTimeZone>
#include <cstdlib>
#include <limits>

namespace kovnel {

bool withinJsonLimits(QByteArrayView text, JsonLimits limits)
{
    if (text.size() > limits.maxBytes)
        return false;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limits.maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

void checkJsonLimits(QByteArrayView text, JsonLimits limits)
{
    if (text.size() > limits.maxBytes)
        throw DecodeError(QStringLiteral("JSON metni %1 bayttan büyük.").arg(limits.maxBytes));
    if (!withinJsonLimits(text, limits))
        throw DecodeError(QStringLiteral("JSON %1 düzeyden derin.").arg(limits.maxDepth));
}

Json parseJson(const QByteArray &text, JsonLimits limits)
{
    checkJsonLimits(text, limits);
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception &e) {
        throw DecodeError(QStringLiteral("Yanıt JSON olarak okunamadı: ") + QString::fromUtf8(e.what()));
    }
}

OrderedJson parseOrderedJson(const QByteArray &text, JsonLimits limits)
{
    checkJsonLimits(text, limits);
    try {
        return OrderedJson::parse(text.constData(), text.constData() + text.size());
    } catch (const OrderedJson::exception &e) {
        throw DecodeError(QStringLiteral("Yanıt JSON olarak okunamadı: ") + QString::fromUtf8(e.what()));
    }
}

QByteArray dumpJson(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray dumpJson(const OrderedJson &value)
{
    const std::string s = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

namespace {

// The fields of an ISO 8601 text, before any range check.
struct IsoFields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasOffset = false;
    int offsetSeconds = 0;
    bool offsetInRange = true;
};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// count ASCII digits at pos as a number, or -1 when there are not that many.
int digitsAt(QStringView s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = s[pos + k];
        if (!isAsciiDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The shape of the text once the year's digits are fixed:
//   [-]MM[-]DD[(T| )hh[[:]mm[[:]ss[(.|,)fraction]]][[ ](Z|z|(+|-)hh[[:]mm])]]
// Returns false when the text does not have that shape.
bool matchAfterYear(QStringView s, qsizetype i, IsoFields &f)
{
    const qsizetype n = s.size();
    auto twoDigits = [&](int &out) {
        const int v = digitsAt(s, i, 2);
        if (v < 0)
            return false;
        out = v;
        i += 2;
        return true;
    };
    // An optional separator followed by two digits, taken only when both are there.
    auto optionalPair = [&](int &out) {
        qsizetype j = i;
        if (j < n && s[j] == u':')
            ++j;
        const int v = digitsAt(s, j, 2);
        if (v < 0)
            return false;
        out = v;
        i = j + 2;
        return true;
    };

    if (i < n && s[i] == u'-')
        ++i;
    if (!twoDigits(f.month))
        return false;
    if (i < n && s[i] == u'-')
        ++i;
    if (!twoDigits(f.day))
        return false;
    if (i == n)
        return true;
    if (s[i] != u'T' && s[i] != u' ')
        return false;
    ++i;
    if (!twoDigits(f.hour))
        return false;
    if (optionalPair(f.minute) && optionalPair(f.second) && i + 1 < n && (s[i] == u'.' || s[i] == u',')
        && isAsciiDigit(s[i + 1])) {
        ++i;
        const qsizetype fractionStart = i;
        while (i < n && isAsciiDigit(s[i]))
            ++i;
        // Milliseconds: the first three digits, padded on the right.
        int ms = 0;
        for (qsizetype k = 0; k < 3; ++k)
            ms = ms * 10 + (fractionStart + k < i ? s[fractionStart + k].unicode() - u'0' : 0);
        f.msec = ms;
    }
    if (i == n)
        return true;
    if (s[i] == u' ')
        ++i;
    if (i < n && (s[i] == u'Z' || s[i] == u'z')) {
        f.hasOffset = true;
        return i + 1 == n;
    }
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        const bool negative = s[i] == u'-';
        ++i;
        int oh = 0, om = 0;
        if (!twoDigits(oh))
            return false;
        optionalPair(om);
        if (i != n)
            return false;
        f.hasOffset = true;
        f.offsetInRange = oh <= 23 && om <= 59;
        f.offsetSeconds = (negative ? -1 : 1) * (oh * 60 + om) * 60;
        return true;
    }
    return false;
}

// A wall-clock time that the local zone skips when it moves its clocks forward is read with the
// offset in force before the change (as mktime does): 03:30 on a night that jumps from 03:00 to
// 04:00 becomes 04:30. Qt would hand back an invalid time instead, which later prints as a
// wrong instant or null.
std::optional<QDateTime> localTime(QDate date, QTime time)
{
    const QDateTime local = localDateTime(date, time);
    if (local.isValid() && local.time() == time)
        return local;
    const QDateTime before = localDateTime(date.addDays(-1), time);
    if (!before.isValid())
        return std::nullopt;
    const QDateTime resolved = inLocalZone(QDateTime(date, time, Qt::UTC).addSecs(-before.offsetFromUtc()));
    if (!resolved.isValid())
        return std::nullopt;
    return resolved;
}

} // namespace

// Hand-written rather than a regular expression: record decoding parses one or two dates per
// list row, and the expression cost more than the rest of the row.
std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    const QStringView s(text);
    qsizetype i = 0;
    bool negativeYear = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negativeYear = s[i] == u'-';
        ++i;
    }
    qsizetype run = 0;
    while (i + run < s.size() && run < 6 && isAsciiDigit(s[i + run]))
        ++run;
    // Four to six digits of year: the longest that leaves a valid shape wins, so that the
    // compact 20250301 still reads as year 2025.
    IsoFields f;
    bool matched = false;
    for (int yearLength = int(run); yearLength >= 4 && !matched; --yearLength) {
        f = IsoFields{};
        f.year = digitsAt(s, i, yearLength);
        matched = matchAfterYear(s, i + yearLength, f);
    }
    if (!matched || !f.offsetInRange)
        return std::nullopt;
    if (negativeYear)
        f.year = -f.year;
    const QDate date(f.year, f.month, f.day);
    if (!date.isValid())
        return std::nullopt;
    // 24:00 is not accepted; out-of-range fields make the text invalid rather than rolling over.
    const QTime time(f.hour, f.minute, f.second, f.msec);
    if (!time.isValid())
        return std::nullopt;
    const std::optional<QDateTime> result =
        f.hasOffset ? inLocalZone(QDateTime(date, time, Qt::UTC).addSecs(-f.offsetSeconds)) : localTime(date, time);
    // An offset can push the instant past year 999999 in UTC, where formatUtcIso would write a
    // text this reader refuses: a record read once could then not be read back from its cache.
    if (result && std::abs(result->toUTC().date().year()) > 999999)
        return std::nullopt;
    return result;
}

const QTimeZone &localZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

QDateTime inLocalZone(const QDateTime &time)
{
    return localZone().isValid() ? time.toTimeZone(localZone()) : time.toLocalTime();
}

QDateTime localDateTime(QDate date, QTime time)
{
    return localZone().isValid() ? QDateTime(date, time, localZone()) : QDateTime(date, time, Qt::LocalTime);
}

QString formatUtcIso(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

JsonReader::JsonReader(const Json &object, const char *recordName) : m_obj(object), m_record(recordName)
{
    if (!object.is_object())
        throw DecodeError(QStringLiteral("Yanıt çözümlenemedi: %1 bir nesne değil.").arg(QString::fromUtf8(recordName)));
}

void JsonReader::fail(const char *key, const char *expected) const
{
    throw DecodeError(QStringLiteral("Yanıt çözümlenemedi: %1.%2 alanı geçersiz (%3 bekleniyordu).")
                          .arg(QString::fromUtf8(m_record), QString::fromUtf8(key), QString::fromUtf8(expected)));
}

const Json *JsonReader::get(const char *key) const
{
    auto it = m_obj.find(key);
    if (it == m_obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<qint64> JsonReader::optInt(const char *key) const
{
    const Json *v = get(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(key, "tamsayı");
        return qint64(u);
    }
    if (!v->is_number_integer())
        fail(key, "tamsayı");
    return v->get<std::int64_t>();
}

qint64 JsonReader::requiredInt(const char *key) const
{
    auto v = optInt(key);
    if (!v)
        fail(key, "tamsayı");
    return *v;
}

std::optional<double> JsonReader::optNumber(const char *key) const
{
    const Json *v = get(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "sayı");
    return v->get<double>();
}

std::optional<QString> JsonReader::optString(const char *key) const
{
    const Json *v = get(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "metin");
    return qs(v->get_ref<const std::string &>());
}

QString JsonReader::requiredString(const char *key) const
{
    auto v = optString(key);
    if (!v)
        fail(key, "metin");
    return *v;
}

QString JsonReader::stringOr(const char *key, const QString &fallback) const
{
    auto v = optString(key);
    return v ? *v : fallback;
}

std::optional<bool> JsonReader::optFlag(const char *key) const
{
    const Json *v = get(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "true/false");
    return v->get<bool>();
}

std::optional<QDateTime> JsonReader::optDate(const char *key) const
{
    auto text = optString(key);
    if (!text)
        return std::nullopt;
    auto parsed = parseIsoDateTime(*text);
    if (!parsed)
        fail(key, "ISO 8601 tarih");
    return parsed;
}

QDateTime JsonReader::dateOrNow(const char *key) const
{
    auto d = optDate(key);
    return d ? *d : QDateTime::currentDateTime();
}

QDateTime JsonReader::requiredDate(const char *key) const
{
    auto d = optDate(key);
    if (!d)
        fail(key, "tarih");
    return *d;
}

QStringList JsonReader::stringList(const char *key) const
{
    QStringList out;
    const Json *v = get(key);
    if (!v)
        return out;
    if (!v->is_array())
        fail(key, "liste");
    out.reserve(qsizetype(v->size()));
    for (const Json &e : *v) {
        if (!e.is_string())
            fail(key, "metin listesi");
        out.append(qs(e.get_ref<const std::string &>()));
    }
    return out;
}

std::optional<QString> jsonString(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return qs(it->get_ref<const std::string &>());
}

} // namespace kovnel

#pragma once

#include "app/core/app_error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kovnel {

// Answers are read with the plain json (faster); request bodies are written with the ordered
// one so that keys go out in the order the server documents them.
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

inline QString qs(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string ss(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// Bounds for JSON that comes from outside (server answers, cached copies of them, stored
// preference texts, update manifests, the court portal). Real answers nest a dozen levels; a
// value nested thousands deep would overflow the stack of anything that walks it recursively
// (writing it out again, comparing, copying).
struct JsonLimits {
    int maxDepth = 200;
    qsizetype maxBytes = 64 * 1024 * 1024;
};

// Whether the raw text stays within the limits. Scans the text only, so that a body of nothing
// but brackets is refused before a parser builds millions of nested values for it.
bool withinJsonLimits(QByteArrayView text, JsonLimits limits = {});

// Parses a whole JSON text; throws DecodeError for anything that is not exactly one JSON value
// or that breaks the limits.
Json parseJson(const QByteArray &text, JsonLimits limits = {});
OrderedJson parseOrderedJson(const QByteArray &text, JsonLimits limits = {});
// Throws DecodeError when the text breaks the limits (for parsers that need their own callback).
void checkJsonLimits(QByteArrayView text, JsonLimits limits = {});
// Compact JSON text, UTF-8. Invalid UTF-8 inside strings is replaced rather than thrown on.
QByteArray dumpJson(const Json &value);
QByteArray dumpJson(const OrderedJson &value);

// ISO 8601: a date, or a date and time with optional seconds, fraction and "Z" / ±hh:mm.
// A text without an offset is local time. The result is in local time; nullopt when it does
// not parse.
std::optional<QDateTime> parseIsoDateTime(const QString &text);
// UTC, always with milliseconds: 2025-03-01T09:30:00.000Z
QString formatUtcIso(const QDateTime &time);

// The system's time zone, looked up once per run. Qt's local time asks the system again for
// every conversion (with TZ unset, as on every desktop, a stat of /etc/localtime each time),
// which made decoding a long list several times slower than its parse.
// Invalid when the system names no zone Qt can read; local time is then Qt's own.
const QTimeZone &localZone();
// The same instant in the local zone.
QDateTime inLocalZone(const QDateTime &time);
// A wall-clock date and time in the local zone, as Qt gives it (invalid or moved in a gap).
QDateTime localDateTime(QDate date, QTime time);

// Writing helpers for request bodies: absent values become null.
inline OrderedJson toJsonValue(const QString &s) { return ss(s); }
inline OrderedJson toJsonValue(const std::optional<QString> &s) { return s ? OrderedJson(ss(*s)) : OrderedJson(); }
inline OrderedJson toJsonValue(const QDateTime &t) { return t.isValid() ? OrderedJson(ss(formatUtcIso(t))) : OrderedJson(); }
inline OrderedJson toJsonValue(const std::optional<QDateTime> &t) { return t ? toJsonValue(*t) : OrderedJson(); }
template<typename T>
OrderedJson toJsonValue(const std::optional<T> &v) { return v ? OrderedJson(*v) : OrderedJson(); }

// Typed, strict reading of one JSON object, for record decoders:
// - integers only as JSON integers (12.0 and "12" fail), texts only as texts, flags only as
//   true/false;
// - "absent" means the key is missing or null;
// - lists are all-or-nothing;
// - every failure is a DecodeError naming the record and the key.
// Decoders call the getters in the order of their keys, so the first bad key ends decoding.
class JsonReader {
public:
    JsonReader(const Json &object, const char *recordName);

    const Json &object() const { return m_obj; }
    // nullptr when the key is absent or null
    const Json *get(const char *key) const;
    bool has(const char *key) const { return get(key) != nullptr; }

    qint64 requiredInt(const char *key) const;
    std::optional<qint64> optInt(const char *key) const;
    qint64 intOr(const char *key, qint64 fallback) const { return optInt(key).value_or(fallback); }

    // Any JSON number (integer or not).
    std::optional<double> optNumber(const char *key) const;
    double numberOr(const char *key, double fallback) const { return optNumber(key).value_or(fallback); }

    QString requiredString(const char *key) const;
    std::optional<QString> optString(const char *key) const;
    QString stringOr(const char *key, const QString &fallback = QString()) const;

    std::optional<bool> optFlag(const char *key) const;
    bool flagOr(const char *key, bool fallback) const { return optFlag(key).value_or(fallback); }

    // Dates: absent stays absent / becomes now / fails.
    std::optional<QDateTime> optDate(const char *key) const;
    QDateTime dateOrNow(const char *key) const;
    QDateTime requiredDate(const char *key) const;

    QStringList stringList(const char *key) const;

    template<typename Decode>
    auto list(const char *key, Decode decode) const -> std::vector<decltype(decode(std::declval<const Json &>()))>
    {
        std::vector<decltype(decode(std::declval<const Json &>()))> out;
        const Json *v = get(key);
        if (!v)
            return out;
        if (!v->is_array())
            fail(key, "liste");
        out.reserve(v->size());
        for (const Json &element : *v) {
            if (!element.is_object())
                fail(key, "nesne listesi");
            out.push_back(decode(element));
        }
        return out;
    }

    template<typename Decode>
    auto requiredObject(const char *key, Decode decode) const -> decltype(decode(std::declval<const Json &>()))
    {
        const Json *v = get(key);
        if (!v || !v->is_object())
            fail(key, "nesne");
        return decode(*v);
    }

    template<typename Decode>
    auto optObject(const char *key, Decode decode) const
        -> std::optional<decltype(decode(std::declval<const Json &>()))>
    {
        const Json *v = get(key);
        if (!v)
            return std::nullopt;
        if (!v->is_object())
            fail(key, "nesne");
        return decode(*v);
    }

    [[noreturn]] void fail(const char *key, const char *expected) const;

private:
    const Json &m_obj;
    const char *m_record;
};

// Safe access to the decoded answer of a server call when the caller only needs one value.
std::optional<QString> jsonString(const Json &object, const char *key);

} // namespace kovnel

#include "app/core/json.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <limits>

namespace kovnel {

Json parseJson(const QByteArray &text)
{
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception &e) {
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

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (m.capturedLength(4)) {
        hour = m.captured(4).toInt();
        minute = m.capturedLength(5) ? m.captured(5).toInt() : 0;
        second = m.capturedLength(6) ? m.captured(6).toInt() : 0;
        if (m.capturedLength(7)) {
            QString frac = m.captured(7).left(3);
            while (frac.size() < 3)
                frac += u'0';
            msec = frac.toInt();
        }
    }
    // 24:00 is not accepted; out-of-range fields make the text invalid rather than rolling over.
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    if (m.capturedLength(8) == 0) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (local.isValid())
            return local;
        // A wall-clock time that the local zone skips when it moves its clocks forward is read
        // with the offset in force before the change (as mktime does): 03:30 on a night that
        // jumps from 03:00 to 04:00 becomes 04:30. Qt would hand back an invalid time instead,
        // which later prints as a wrong instant or null.
        const QDateTime before(date.addDays(-1), time, Qt::LocalTime);
        if (!before.isValid())
            return std::nullopt;
        const QDateTime resolved = QDateTime(date, time, Qt::UTC).addSecs(-before.offsetFromUtc()).toLocalTime();
        if (!resolved.isValid())
            return std::nullopt;
        return resolved;
    }
    int offset = 0;
    if (m.capturedLength(9)) {
        const int oh = m.captured(10).toInt();
        const int om = m.capturedLength(11) ? m.captured(11).toInt() : 0;
        if (oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 60 + om) * 60;
        if (m.captured(9) == u"-")
            offset = -offset;
    }
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offset);
    return utc.toLocalTime();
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

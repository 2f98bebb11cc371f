/*
 * Keeps the read times as one JSON object in the preferences, each file key holding up to two
 * epoch-millisecond values, "s" and "t". Marking files is a read, merge, prune and write of the
 * whole object.
 */
#include "app/features/courtsync/portal/okunan_dosyalar.h"

#include "app/core/json.h"

namespace kovnel {

namespace {

// Gives none for a missing key, a value that is not an integer or an invalid time, so that part
// counts as never read.
std::optional<QDateTime> timeOf(const OrderedJson &entry, const char *key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer())
        return std::nullopt;
    // An unsigned value above INT64_MAX is capped first; converted directly it would turn
    // negative.
    const qint64 ms = it->is_number_unsigned() ? qint64(std::min<quint64>(it->get<quint64>(), quint64(INT64_MAX)))
                                               : it->get<qint64>();
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

QDateTime OkunanDosya::yasZamani() const
{
    if (safahat)
        return *safahat;
    if (taraf)
        return *taraf;
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
}

const OkunanDosya *ReadTimesMap::bul(const QString &anahtar) const
{
    const auto it = m_sira.constFind(anahtar);
    return it == m_sira.constEnd() ? nullptr : &m_girdiler[*it].second;
}

void ReadTimesMap::koy(const QString &anahtar, const OkunanDosya &dosya)
{
    const auto it = m_sira.constFind(anahtar);
    if (it != m_sira.constEnd()) {
        m_girdiler[*it].second = dosya;
        return;
    }
    // The index is the size before the append, so this line has to stay ahead of emplace_back.
    m_sira.insert(anahtar, m_girdiler.size());
    m_girdiler.emplace_back(anahtar, dosya);
}

ReadTimesMap OkunanDosyalar::oku() const
{
    ReadTimesMap out;
    const std::optional<QString> text = m_tercihler->string(kAnahtar);
    if (!text)
        return out;
    const QByteArray utf8 = text->toUtf8();
    // Text outside the limits gets the same discarded value as text that fails to parse, so one
    // test covers both.
    const OrderedJson stored = withinJsonLimits(utf8) ? OrderedJson::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false)
                                                      : OrderedJson(OrderedJson::value_t::discarded);
    if (stored.is_discarded() || !stored.is_object())
        return out;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // One malformed entry discards the whole map, not just itself.
        if (!it->is_object())
            return {};
        out.koy(qs(it.key()), OkunanDosya{timeOf(*it, "s"), timeOf(*it, "t")});
    }
    return out;
}

void OkunanDosyalar::isaretle(const ReadTimesMap &yeniler)
{
    ReadTimesMap merged = oku();
    for (const auto &[key, entry] : yeniler.girdiler())
        merged.koy(key, entry);

    std::optional<QDateTime> newest;
    for (const auto &[key, entry] : merged.girdiler()) {
        const QDateTime age = entry.yasZamani();
        if (!newest || age > *newest)
            newest = age;
    }
    OrderedJson out = OrderedJson::object();
    if (newest) {
        // Age is measured from the newest entry, not from the clock: with the newest at 1 April
        // 2025 the cut-off is 1 January 2025, and an entry exactly at the cut-off stays.
        const QDateTime cutOff = newest->addMSecs(-kSaklamaGunu * 24 * 60 * 60 * 1000);
        for (const auto &[key, entry] : merged.girdiler()) {
            if (entry.yasZamani() < cutOff)
                continue;
            OrderedJson stored = OrderedJson::object();
            if (entry.safahat)
                stored["s"] = entry.safahat->toMSecsSinceEpoch();
            if (entry.taraf)
                stored["t"] = entry.taraf->toMSecsSinceEpoch();
            out[ss(key)] = std::move(stored);
        }
    }
    m_tercihler->setValue(kAnahtar, QString::fromUtf8(dumpJson(out)));
}

} // namespace kovnel

#pragma once

// When each court file's case history and parties were last read and accepted by the office
// server, kept in the preferences so that a restart does not read everything again.

#include "app/core/preference_store.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kovnel {

struct OkunanDosya {
    std::optional<QDateTime> safahat; // the case history
    std::optional<QDateTime> taraf;   // the parties

    // Replaces the times given; the others keep their value.
    OkunanDosya copyWith(std::optional<QDateTime> yeniSafahat, std::optional<QDateTime> yeniTaraf) const
    {
        return {yeniSafahat ? yeniSafahat : safahat, yeniTaraf ? yeniTaraf : taraf};
    }
    // What pruning goes by: the history time, else the parties time, else 1 January 2000.
    QDateTime yasZamani() const;

    bool operator==(const OkunanDosya &) const = default;
};

// File key to read times, in insertion order (the order they are written back in).
class ReadTimesMap {
public:
    const OkunanDosya *bul(const QString &anahtar) const;
    // Replaces an entry in place, or appends a new one.
    void koy(const QString &anahtar, const OkunanDosya &dosya);
    const std::vector<std::pair<QString, OkunanDosya>> &girdiler() const { return m_girdiler; }
    qsizetype size() const { return qsizetype(m_girdiler.size()); }
    bool empty() const { return m_girdiler.empty(); }

private:
    std::vector<std::pair<QString, OkunanDosya>> m_girdiler;
    QHash<QString, size_t> m_sira;
};

class OkunanDosyalar {
public:
    static inline const QString kAnahtar = QStringLiteral("uyap_portal_okunanlar");
    static constexpr qint64 kSaklamaGunu = 90;

    explicit OkunanDosyalar(std::shared_ptr<PreferenceStore> tercihler) : m_tercihler(std::move(tercihler)) {}

    // The stored times; an unreadable text reads as empty (every file counts as never read).
    // A failure of the preference store itself is thrown.
    ReadTimesMap oku() const;
    // Merges the given entries into the stored ones (whole entries replace), drops entries more
    // than 90 days older than the newest and writes the result back.
    void isaretle(const ReadTimesMap &yeniler);

private:
    std::shared_ptr<PreferenceStore> m_tercihler;
};

} // namespace kovnel

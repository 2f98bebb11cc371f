#include "app/core/preference_store.h"

namespace kovnel {

// QSettings hands values back as text after a reload from disk, so the typed getters accept
// both the native type and its text form; anything else reads as absent.
std::optional<QString> PreferenceStore::string(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->isValid() || v->isNull())
        return std::nullopt;
    if (v->typeId() == QMetaType::QString)
        return v->toString();
    if (v->canConvert<QString>())
        return v->toString();
    return std::nullopt;
}

std::optional<bool> PreferenceStore::flag(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->isValid() || v->isNull())
        return std::nullopt;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    const QString s = v->toString();
    if (s == u"true")
        return true;
    if (s == u"false")
        return false;
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::integer(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->isValid() || v->isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace kovnel

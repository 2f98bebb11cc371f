#pragma once

// Small helpers shared by the repositories: ids in paths, list answers, optional enum values.

#include "app/core/app_error.h"
#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/server_enum.h"

#include <QString>
#include <optional>
#include <vector>

namespace kovnel::repo {

inline QString withId(const QString &prefix, qint64 id) { return prefix + QString::number(id); }

// A filter's text: trimmed, and none when nothing is left.
inline std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// copyWith's rule for one optional field: cleared, replaced by a given value, or kept.
template<typename T>
std::optional<T> pick(bool clear, const std::optional<T> &given, const std::optional<T> &old)
{
    if (clear)
        return std::nullopt;
    return given ? given : old;
}
inline QString withId(const QString &prefix, qint64 id, const QString &suffix)
{
    return prefix + QString::number(id) + suffix;
}

// A list answer must be a JSON array of objects; anything else is bad server data, not an
// empty list.
template<typename T, typename Decode>
std::vector<T> decodeList(const Json &answer, Decode decode, const char *what)
{
    if (!answer.is_array())
        throw DecodeError(QStringLiteral("%1: liste beklenirken başka bir yanıt geldi.").arg(QLatin1StringView(what)));
    std::vector<T> out;
    out.reserve(answer.size());
    for (const Json &element : answer) {
        if (!element.is_object())
            throw DecodeError(QStringLiteral("%1: liste öğesi nesne değil.").arg(QLatin1StringView(what)));
        out.push_back(decode(element));
    }
    return out;
}

template<ServerEnum E>
QueryValue wire(const std::optional<E> &member)
{
    if (!member)
        return nullptr;
    return toApi(*member);
}

template<ServerEnum E>
OrderedJson wireJson(E member)
{
    const std::string_view w = wireValue(member);
    return std::string(w);
}

} // namespace kovnel::repo

#pragma once

// Shared helpers of the record decoders: how an enumeration key is read. Everything else comes
// from JsonReader (app/core/json.h).

#include "app/core/json.h"
#include "app/data/models/server_enum.h"

#include <string>
#include <string_view>

namespace kovnel {

// An enumeration key is an optional text: absent or null gives what fromApi gives for no
// text; any other type than text fails like every text key. Compares the raw UTF-8 so that
// large lists do not build a QString per member.
template<ServerEnum E>
    requires enumHasFromApi<E>
auto readEnum(const JsonReader &reader, const char *key)
{
    const Json *value = reader.get(key);
    if (!value)
        return fromApi<E>(std::optional<QString>());
    if (!value->is_string())
        reader.fail(key, "metin");
    const E member = fromApi<E>(std::string_view(value->get_ref<const std::string &>()));
    if constexpr (enumAbsentGivesNone<E>)
        return std::optional<E>(member);
    else
        return member;
}

// Dates of records: JsonReader::optDate when absent stays absent, JsonReader::dateOrNow when
// absent means the local time of decoding; both are in local time.

} // namespace kovnel

#pragma once

// What the record fuzzers share: any bytes go through the JSON parser and then through the
// decoders a target lists; the only failure allowed is DecodeError, and only in the decoding:
// what is done with a record afterwards must not fail.

#include "app/core/json.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kovnel::fuzz {

template<typename T, typename Use>
void tryDecode(const Json &json, Use use)
{
    std::optional<T> record;
    try {
        record = T::fromJson(json);
    } catch (const DecodeError &) {
        return;
    }
    use(*record);
}

template<typename T>
void tryDecode(const Json &json)
{
    tryDecode<T>(json, [](const T &) {});
}

// Local time matters to the date rules; run in the office's zone.
inline int runInOfficeZone()
{
    setenv("TZ", "Europe/Istanbul", 1);
    return 0;
}

// Parses the bytes and hands the document to decodeAll; small inputs also reach the decoders
// one level down (a bare list of rows, say).
inline int decodeInput(const std::uint8_t *data, std::size_t size, void (*decodeAll)(const Json &))
{
    Json json;
    try {
        json = parseJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DecodeError &) {
        return 0;
    }
    decodeAll(json);
    if (json.is_structured()) {
        for (const Json &element : json)
            decodeAll(element);
    }
    return 0;
}

} // namespace kovnel::fuzz

#pragma once

// The decoding rules every record shares, checked mechanically on every record: each key of a
// full answer is taken away, set to null and given a value of the wrong type, and the decoder
// must fail exactly where the record's keys say so; a bad list element fails the whole answer;
// breaking two neighbouring keys must name the one read first.
//
// A test file lists its records and states the rules for them with
// KOVNEL_DECODING_RULE_TESTS(SuiteName, records).

#include "app/core/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kovnel::test::decoding {

using Paths = std::set<std::string>;

inline Paths operator+(Paths a, const Paths &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// A required nested object: itself and the keys inside it.
inline Paths under(const std::string &prefix, const Paths &paths)
{
    Paths out{prefix};
    for (const auto &p : paths)
        out.insert(prefix + p);
    return out;
}

// A nested object that may be absent: only the keys inside it are required.
inline Paths inside(const std::string &prefix, const Paths &paths)
{
    Paths out;
    for (const auto &p : paths)
        out.insert(prefix + p);
    return out;
}

struct RecordCase {
    const char *name;
    const char *full;
    std::function<void(const Json &)> decode;
    Paths required;
    Paths anyType = {}; // places that take a value of any type
};

template<typename T>
std::function<void(const Json &)> decoder()
{
    return [](const Json &j) { (void)T::fromJson(j); };
}

struct Location {
    std::string path;
    bool inList = false; // an element of a list rather than a key of an object
};

inline void collect(const Json &value, const std::string &path, bool inList, std::vector<Location> &out)
{
    if (!path.empty())
        out.push_back({path, inList});
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collect(it.value(), path + "/" + it.key(), false, out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collect(value[i], path + "/" + std::to_string(i), true, out);
    }
}

// Every place in a document, depth first.
inline std::vector<Location> placesIn(const Json &document)
{
    std::vector<Location> out;
    collect(document, "", false, out);
    return out;
}

// Values of the wrong type for what the full answer holds at a place; dates also get a text
// that is not a date. Real numbers (shares, rates) take any number, so only non-numbers.
inline std::vector<Json> wrongValues(const Json &original)
{
    switch (original.type()) {
    case Json::value_t::string: {
        std::vector<Json> out{Json(7)};
        if (parseIsoDateTime(qs(original.get<std::string>())))
            out.push_back("01.03.2025");
        return out;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return {Json("7"), Json(7.0), Json(1e3), Json(true)};
    case Json::value_t::number_float:
        return {Json("0.5"), Json(true)};
    case Json::value_t::boolean:
        return {Json("true"), Json(1)};
    case Json::value_t::object:
        return {Json("x"), Json::array()};
    case Json::value_t::array:
        return {Json::object(), Json("x")};
    default:
        return {};
    }
}

inline bool decodes(const RecordCase &record, const Json &json)
{
    try {
        record.decode(json);
        return true;
    } catch (const DecodeError &) {
        return false;
    }
}

inline void fullAnswersDecodeAndUnknownKeysAreIgnored(const std::vector<RecordCase> &records)
{
    for (const auto &record : records) {
        SCOPED_TRACE(record.name);
        Json json = Json::parse(record.full);
        EXPECT_TRUE(decodes(record, json));
        json["ekAlan"] = Json::parse(R"([1, {"id": "x"}])");
        EXPECT_TRUE(decodes(record, json));
    }
}

inline void notAnObjectFails(const std::vector<RecordCase> &records)
{
    for (const auto &record : records) {
        SCOPED_TRACE(record.name);
        for (const char *text : {"[]", "null", "\"x\"", "12"})
            EXPECT_FALSE(decodes(record, Json::parse(text))) << text;
    }
}

inline void absentOrNullFailsExactlyForRequiredKeys(const std::vector<RecordCase> &records)
{
    for (const auto &record : records) {
        const Json full = Json::parse(record.full);
        for (const auto &place : placesIn(full)) {
            SCOPED_TRACE(std::string(record.name) + " " + place.path);
            const Json::json_pointer pointer(place.path);
            Json nulled = full;
            nulled[pointer] = nullptr;
            // A list element is never optional: null there is a bad element.
            const bool mayBeAbsent = !place.inList && !record.required.contains(place.path);
            EXPECT_EQ(decodes(record, nulled), mayBeAbsent) << "set to null";
            if (!place.inList) {
                Json removed = full;
                removed[pointer.parent_pointer()].erase(pointer.back());
                EXPECT_EQ(decodes(record, removed), mayBeAbsent) << "left out";
            }
        }
        for (const auto &path : record.required)
            EXPECT_TRUE(full.contains(Json::json_pointer(path))) << record.name << ": no " << path << " in the fixture";
    }
}

inline void everyKeyIsTypeChecked(const std::vector<RecordCase> &records)
{
    for (const auto &record : records) {
        const Json full = Json::parse(record.full);
        for (const auto &place : placesIn(full)) {
            const Json::json_pointer pointer(place.path);
            for (const Json &wrong : wrongValues(full[pointer])) {
                SCOPED_TRACE(std::string(record.name) + " " + place.path + " = " + wrong.dump());
                Json broken = full;
                broken[pointer] = wrong;
                EXPECT_EQ(decodes(record, broken), record.anyType.contains(place.path));
            }
        }
    }
}

// Keys are read in the order the fixtures list them: with two neighbours broken, the error
// names the first.
inline void firstBadKeyInReadingOrderFails(const std::vector<RecordCase> &records)
{
    for (const auto &record : records) {
        const OrderedJson ordered = OrderedJson::parse(record.full);
        const Json full = Json::parse(record.full);
        std::vector<std::pair<std::string, OrderedJson>> objects{{"", ordered}};
        for (std::size_t next = 0; next < objects.size(); ++next) {
            const auto [path, object] = objects[next];
            std::vector<std::string> keys;
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (!record.anyType.contains(path + "/" + it.key()))
                    keys.push_back(it.key());
                if (it.value().is_object())
                    objects.push_back({path + "/" + it.key(), it.value()});
                if (it.value().is_array() && !it.value().empty() && it.value()[0].is_object())
                    objects.push_back({path + "/" + it.key() + "/0", it.value()[0]});
            }
            for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
                SCOPED_TRACE(std::string(record.name) + " " + path + ": " + keys[i] + " before " + keys[i + 1]);
                Json broken = full;
                for (const auto &key : {keys[i], keys[i + 1]}) {
                    const Json::json_pointer pointer(path + "/" + key);
                    broken[pointer] = wrongValues(broken[pointer]).front();
                }
                try {
                    record.decode(broken);
                    ADD_FAILURE() << "decoded";
                } catch (const DecodeError &e) {
                    EXPECT_TRUE(e.detail().contains(u'.' + qs(keys[i]) + u" alanı")) << e.what();
                }
            }
        }
    }
}

} // namespace kovnel::test::decoding

// The five rules as tests of one suite, over the records a function returns.
#define KOVNEL_DECODING_RULE_TESTS(Suite, recordsFn)                                                 \
    TEST(Suite, FullAnswersDecodeAndUnknownKeysAreIgnored)                                          \
    {                                                                                                \
        ::kovnel::test::decoding::fullAnswersDecodeAndUnknownKeysAreIgnored(recordsFn());           \
    }                                                                                                \
    TEST(Suite, NotAnObjectFails) { ::kovnel::test::decoding::notAnObjectFails(recordsFn()); }      \
    TEST(Suite, AbsentOrNullFailsExactlyForRequiredKeys)                                            \
    {                                                                                                \
        ::kovnel::test::decoding::absentOrNullFailsExactlyForRequiredKeys(recordsFn());             \
    }                                                                                                \
    TEST(Suite, EveryKeyIsTypeChecked) { ::kovnel::test::decoding::everyKeyIsTypeChecked(recordsFn()); } \
    TEST(Suite, FirstBadKeyInReadingOrderFails)                                                      \
    {                                                                                                \
        ::kovnel::test::decoding::firstBadKeyInReadingOrderFails(recordsFn());                      \
    }

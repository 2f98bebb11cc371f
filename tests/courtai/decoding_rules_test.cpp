// The decoding rules on the court-synchronisation and AI records, checked mechanically: each
// key of a full answer is taken away, set to null and given a value of the wrong type, and the
// decoder must fail exactly where the record's keys say so; a bad list element fails the
// whole answer; breaking two neighbouring keys must name the one read first.

#include "tests/courtai/fixtures.h"

#include "app/core/json.h"
#include "app/data/ai/ai_records.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/paged.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace kovnel;

namespace {

using Paths = std::set<std::string>;

Paths operator+(Paths a, const Paths &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// A required nested object: itself and the keys inside it.
Paths under(const std::string &prefix, const Paths &paths)
{
    Paths out{prefix};
    for (const auto &p : paths)
        out.insert(prefix + p);
    return out;
}

// A nested object that may be absent: only the keys inside it are required.
Paths inside(const std::string &prefix, const Paths &paths)
{
    Paths out;
    for (const auto &p : paths)
        out.insert(prefix + p);
    return out;
}

const Paths userReq{"/id"};
const Paths eventReq{"/id"};
const Paths linkReq{"/id", "/caseId"};
const Paths runReq = Paths{"/id"} + inside("/triggeredBy", userReq);
const Paths accountReq = Paths{"/id"} + under("/user", userReq);
const Paths atifReq{"/baslangic", "/uzunluk", "/kanunNo", "/madde", "/etiket"};
const Paths messageReq = Paths{"/id"} + inside("/atiflar/0", atifReq) + inside("/ekler/0", {"/documentId"});

struct RecordCase {
    const char *name;
    const char *full;
    std::function<void(const Json &)> decode;
    Paths required;
};

template<typename T>
std::function<void(const Json &)> decoder()
{
    return [](const Json &j) { (void)T::fromJson(j); };
}

const std::vector<RecordCase> &records()
{
    static const std::vector<RecordCase> all = {
        {"CourtEvent", CX_EVENT, decoder<CourtEvent>(), eventReq},
        {"Paged<CourtEvent>", CX_PAGED_EVENTS, decoder<Paged<CourtEvent>>(), inside("/items/0", eventReq)},
        {"CourtCaseLink", CX_LINK, decoder<CourtCaseLink>(), linkReq},
        {"CourtSyncRun", CX_RUN, decoder<CourtSyncRun>(), runReq},
        {"CourtSyncAccount", CX_ACCOUNT, decoder<CourtSyncAccount>(), accountReq},
        {"CourtSyncState", CX_STATE, decoder<CourtSyncState>(),
         inside("/accounts/0", accountReq) + inside("/recentRuns/0", runReq)},
        {"CourtSyncToken", CX_TOKEN, decoder<CourtSyncToken>(), under("/account", accountReq)},
        {"CourtSyncResult", CX_RESULT, decoder<CourtSyncResult>(), {}},
        {"UyapPortalIzni", CX_IZIN, decoder<UyapPortalIzni>(), {}},
        {"AiToolInfo", AX_TOOL, decoder<AiToolInfo>(), {}},
        {"AiKullanim", AX_USAGE, decoder<AiKullanim>(), {}},
        {"AiStatus", AX_STATUS, decoder<AiStatus>(), {}},
        {"AiConversationItem", AX_ITEM, decoder<AiConversationItem>(), {"/id"}},
        {"AiAtif", AX_ATIF, decoder<AiAtif>(), atifReq},
        {"AiMessage", AX_MESSAGE, decoder<AiMessage>(), messageReq},
        {"AiConversation", AX_CONVERSATION, decoder<AiConversation>(),
         Paths{"/id"} + inside("/messages/0", messageReq)},
        {"MevzuatMaddesi", AX_MADDE, decoder<MevzuatMaddesi>(),
         {"/etiket", "/kanunAdi", "/kanunNo", "/madde", "/metin", "/adres"}},
    };
    return all;
}

struct Location {
    std::string path;
    bool inList = false; // an element of a list rather than a key of an object
};

void collect(const Json &value, const std::string &path, bool inList, std::vector<Location> &out)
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

// Values of the wrong type for what the full answer holds at a place; dates also get a text
// that is not a date. Real numbers (the usage shares) take any number, so only non-numbers.
std::vector<Json> wrongValues(const Json &original)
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

bool decodes(const RecordCase &record, const Json &json)
{
    try {
        record.decode(json);
        return true;
    } catch (const DecodeError &) {
        return false;
    }
}

TEST(CourtAiDecodingRules, FullAnswersDecodeAndUnknownKeysAreIgnored)
{
    for (const auto &record : records()) {
        SCOPED_TRACE(record.name);
        Json json = Json::parse(record.full);
        EXPECT_TRUE(decodes(record, json));
        json["ekAlan"] = Json::parse(R"([1, {"id": "x"}])");
        EXPECT_TRUE(decodes(record, json));
    }
}

TEST(CourtAiDecodingRules, NotAnObjectFails)
{
    for (const auto &record : records()) {
        SCOPED_TRACE(record.name);
        for (const char *text : {"[]", "null", "\"x\"", "12"})
            EXPECT_FALSE(decodes(record, Json::parse(text))) << text;
    }
}

TEST(CourtAiDecodingRules, AbsentOrNullFailsExactlyForRequiredKeys)
{
    for (const auto &record : records()) {
        const Json full = Json::parse(record.full);
        std::vector<Location> places;
        collect(full, "", false, places);
        for (const auto &place : places) {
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

TEST(CourtAiDecodingRules, EveryKeyIsTypeChecked)
{
    for (const auto &record : records()) {
        const Json full = Json::parse(record.full);
        std::vector<Location> places;
        collect(full, "", false, places);
        for (const auto &place : places) {
            const Json::json_pointer pointer(place.path);
            for (const Json &wrong : wrongValues(full[pointer])) {
                SCOPED_TRACE(std::string(record.name) + " " + place.path + " = " + wrong.dump());
                Json broken = full;
                broken[pointer] = wrong;
                EXPECT_FALSE(decodes(record, broken));
            }
        }
    }
}

// Keys are read in the order the fixtures list them: with two neighbours broken, the error
// names the first.
TEST(CourtAiDecodingRules, FirstBadKeyInReadingOrderFails)
{
    for (const auto &record : records()) {
        const OrderedJson ordered = OrderedJson::parse(record.full);
        const Json full = Json::parse(record.full);
        std::vector<std::pair<std::string, OrderedJson>> objects{{"", ordered}};
        for (std::size_t next = 0; next < objects.size(); ++next) {
            const auto [path, object] = objects[next];
            std::vector<std::string> keys;
            for (auto it = object.begin(); it != object.end(); ++it) {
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
                    EXPECT_TRUE(e.message().contains(u'.' + qs(keys[i]) + u" alanı")) << e.what();
                }
            }
        }
    }
}

} // namespace

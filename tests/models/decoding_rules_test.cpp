// The decoding rules every record shares, checked mechanically on every record: each key of a
// full answer is taken away, set to null and given a value of the wrong type, and the decoder
// must fail exactly where the record's keys say so; breaking two neighbouring keys must name
// the one read first.

#include "tests/models/fixtures.h"

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/calendar_records.h"
#include "app/data/models/case_records.h"
#include "app/data/models/document_records.h"
#include "app/data/models/notification_records.h"
#include "app/data/models/paged.h"
#include "app/data/models/search_records.h"
#include "app/data/models/work_records.h"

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
const Paths hearingReq = Paths{"/id"} + inside("/attendingLawyer", userReq);
const Paths caseListReq = Paths{"/id"} + inside("/responsibleLawyer", userReq);
const Paths workItemReq = Paths{"/id"} + under("/assignedTo", userReq) + under("/assignedBy", userReq);
const Paths commentReq = Paths{"/id"} + under("/author", userReq);
const Paths activityReq = Paths{"/id"} + inside("/actor", userReq);
const Paths timeEntryReq = Paths{"/id"} + under("/user", userReq);
const Paths workDetailReq = Paths{"/id"} + under("/assignedTo", userReq) + under("/assignedBy", userReq)
    + inside("/comments/0", commentReq) + inside("/activities/0", activityReq)
    + inside("/timeEntries/0", timeEntryReq) + Paths{"/abilities"} + inside("/approvedBy", userReq);
const Paths teamReq = under("/user", userReq);
const Paths officeReq = inside("/teamWorkload/0", teamReq);
const Paths documentReq = Paths{"/id"} + under("/uploadedBy", userReq);
const Paths shareReq = Paths{"/id"} + under("/sharedWith", userReq) + under("/sharedBy", userReq);
const Paths accessReq = under("/user", userReq);
const Paths calendarEventReq = Paths{"/sourceId"} + inside("/owner", userReq);
const Paths calendarShareReq = Paths{"/id"} + under("/owner", userReq) + under("/viewer", userReq);

struct RecordCase {
    const char *name;
    const char *full;
    std::function<void(const Json &)> decode;
    Paths required;
    Paths anyType = {};
};

template<typename T>
std::function<void(const Json &)> decoder()
{
    return [](const Json &j) { (void)T::fromJson(j); };
}

const std::vector<RecordCase> &records()
{
    static const std::vector<RecordCase> all = {
        {"UserSummary", FX_USER, decoder<UserSummary>(), userReq},
        {"AppUser", FX_APP_USER, decoder<AppUser>(), userReq},
        {"Paged<CaseListItem>", FX_PAGED_CASES, decoder<Paged<CaseListItem>>(), inside("/items/0", caseListReq)},
        {"CaseListItem", FX_CASE_LIST_ITEM, decoder<CaseListItem>(), caseListReq},
        {"CaseDetail", FX_CASE_DETAIL, decoder<CaseDetail>(),
         Paths{"/id"} + inside("/workItems/0", workItemReq) + inside("/hearings/0", hearingReq)
             + inside("/responsibleLawyer", userReq),
         {"/hearings/0/source"}},
        {"ClientListItem", FX_CLIENT_LIST_ITEM, decoder<ClientListItem>(), {"/id"}},
        {"ClientDetail", FX_CLIENT_DETAIL, decoder<ClientDetail>(),
         Paths{"/id"} + inside("/cases/0", caseListReq) + inside("/createdBy", userReq)},
        {"Hearing", FX_HEARING, decoder<Hearing>(), hearingReq, {"/source"}},
        {"WorkItem", FX_WORK_ITEM, decoder<WorkItem>(), workItemReq},
        {"WorkItemDetail", FX_WORK_ITEM_DETAIL, decoder<WorkItemDetail>(), workDetailReq},
        {"WorkAbilities", FX_WORK_ABILITIES, decoder<WorkAbilities>(), {}},
        {"WorkComment", FX_WORK_COMMENT, decoder<WorkComment>(), commentReq},
        {"WorkActivity", FX_WORK_ACTIVITY, decoder<WorkActivity>(), activityReq},
        {"TimeEntry", FX_TIME_ENTRY, decoder<TimeEntry>(), timeEntryReq},
        {"AppNotification", FX_NOTIFICATION, decoder<AppNotification>(), {"/id"}},
        {"Dashboard", FX_DASHBOARD, decoder<Dashboard>(),
         Paths{"/mine"} + inside("/urgentWork/0", workItemReq) + inside("/awaitingMyApproval/0", workItemReq)
             + inside("/upcomingHearings/0", hearingReq) + inside("/office", officeReq),
         {"/upcomingHearings/0/source"}},
        {"MyWorkSummary", FX_MY_WORK, decoder<MyWorkSummary>(), {}},
        {"OfficeSummary", FX_OFFICE, decoder<OfficeSummary>(), officeReq},
        {"StatusCount", FX_STATUS_COUNT, decoder<StatusCount>(), {}},
        {"TeamWorkload", FX_TEAM_WORKLOAD, decoder<TeamWorkload>(), teamReq},
        {"LawyerOverview", FX_LAWYER_OVERVIEW, decoder<LawyerOverview>(), under("/lawyer", userReq)},
        {"CaseStatusCount", FX_CASE_STATUS_COUNT, decoder<CaseStatusCount>(), {}},
        {"HesapSilmeBilgisi", FX_HESAP_SILME, decoder<HesapSilmeBilgisi>(), {}},
        {"DocumentItem", FX_DOCUMENT_ITEM, decoder<DocumentItem>(), documentReq},
        {"DocumentDetail", FX_DOCUMENT_DETAIL, decoder<DocumentDetail>(),
         under("/document", documentReq) + inside("/shares/0", shareReq) + inside("/accessLog/0", accessReq)
             + Paths{"/abilities"}},
        {"DocumentAbilities", FX_DOCUMENT_ABILITIES, decoder<DocumentAbilities>(), {}},
        {"DocumentAccessEntry", FX_DOCUMENT_ACCESS, decoder<DocumentAccessEntry>(), accessReq},
        {"DocumentShare", FX_DOCUMENT_SHARE, decoder<DocumentShare>(), shareReq},
        {"DocumentLimits", FX_DOCUMENT_LIMITS, decoder<DocumentLimits>(), {}},
        {"UserDocumentActivity", FX_USER_DOCUMENT_ACTIVITY, decoder<UserDocumentActivity>(), under("/user", userReq)},
        {"CalendarView", FX_CALENDAR_VIEW, decoder<CalendarView>(),
         inside("/owner", userReq) + inside("/events/0", calendarEventReq)},
        {"CalendarEvent", FX_CALENDAR_EVENT, decoder<CalendarEvent>(), calendarEventReq},
        {"CalendarFeed", FX_CALENDAR_FEED, decoder<CalendarFeed>(), {}},
        {"CalendarShare", FX_CALENDAR_SHARE, decoder<CalendarShare>(), calendarShareReq},
        {"CalendarSharing", FX_CALENDAR_SHARING, decoder<CalendarSharing>(),
         inside("/sharedByMe/0", calendarShareReq) + inside("/sharedWithMe/0", calendarShareReq)},
        {"SearchResults", FX_SEARCH_RESULTS, decoder<SearchResults>(), {}},
        {"SearchHit", FX_SEARCH_HIT, decoder<SearchHit>(), {}},
        {"ResmiGazete", FX_GAZETTE, decoder<ResmiGazete>(), {"/tarih"}},
        {"ResmiGazeteKalem", FX_GAZETTE_ITEM, decoder<ResmiGazeteKalem>(), {}},
        {"ResmiGazeteMetni", FX_GAZETTE_TEXT, decoder<ResmiGazeteMetni>(), {}},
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
// that is not a date.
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

TEST(DecodingRules, FullAnswersDecodeAndUnknownKeysAreIgnored)
{
    for (const auto &record : records()) {
        SCOPED_TRACE(record.name);
        Json json = Json::parse(record.full);
        EXPECT_TRUE(decodes(record, json));
        json["ekAlan"] = Json::parse(R"([1, {"id": "x"}])");
        EXPECT_TRUE(decodes(record, json));
    }
}

TEST(DecodingRules, NotAnObjectFails)
{
    for (const auto &record : records()) {
        SCOPED_TRACE(record.name);
        for (const char *text : {"[]", "null", "\"x\"", "12"})
            EXPECT_FALSE(decodes(record, Json::parse(text))) << text;
    }
}

TEST(DecodingRules, AbsentOrNullFailsExactlyForRequiredKeys)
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

TEST(DecodingRules, EveryKeyIsTypeChecked)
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
                EXPECT_EQ(decodes(record, broken), record.anyType.contains(place.path));
            }
        }
    }
}

// Keys are read in the order the fixtures list them: with two neighbours broken, the error
// names the first.
TEST(DecodingRules, FirstBadKeyInReadingOrderFails)
{
    for (const auto &record : records()) {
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
                    EXPECT_TRUE(e.message().contains(u'.' + qs(keys[i]) + u" alanı")) << e.what();
                }
            }
        }
    }
}

} // namespace

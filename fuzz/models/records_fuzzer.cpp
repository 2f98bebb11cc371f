// Any bytes at all through the JSON parser and every record decoder: the only failure allowed is
// DecodeError. Anything else (another exception, a crash, undefined behaviour under the
// sanitizers, a decoded user whose cache form cannot be read back) stops the run.
//
// Run:  build-fuzz/fuzz/models/fuzz_records -dict=fuzz/models/records.dict -max_total_time=300 \
//           <work-corpus-dir> fuzz/models/corpus

#include "fuzz/record_fuzzing.h"

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/calendar_records.h"
#include "app/data/models/case_records.h"
#include "app/data/models/document_records.h"
#include "app/data/models/notification_records.h"
#include "app/data/models/paged.h"
#include "app/data/models/search_records.h"
#include "app/data/models/work_records.h"

#include <cstdint>
#include <cstdlib>

using namespace kovnel;
using kovnel::fuzz::tryDecode;

namespace {

// Takes a decoded user through the whole cache path: to JSON, to text, parsed and decoded again. A
// user that was accepted once must be accepted again with the same identity.
void checkCacheForm(const AppUser &user)
{
    const QByteArray text = dumpJson(user.toJson());
    const Json back = parseJson(text); // throws (and so stops the run) when the text is not JSON
    const AppUser again = AppUser::fromJson(back);
    // Only these three fields are compared, so a change lost in another field goes unnoticed until
    // it is added here.
    if (again.id != user.id || again.role != user.role || again.fullName != user.fullName)
        std::abort();
}

// Tries one parsed input as each record in turn, so a single corpus file can exercise several
// decoders. The lambdas call what is derived from a decoded record and drop the result: they look
// for crashes, not wrong values. A new record type needs its own line here.
void decodeEverything(const Json &json)
{
    tryDecode<AppUser>(json, checkCacheForm);
    tryDecode<UserSummary>(json, [](const UserSummary &u) { (void)u.initials(); });
    // These four item types are also tried bare further down, so an input needs no page around it
    // to reach their decoders.
    tryDecode<Paged<CaseListItem>>(json);
    tryDecode<Paged<ClientListItem>>(json);
    tryDecode<Paged<WorkItem>>(json);
    tryDecode<Paged<DocumentItem>>(json, [](const Paged<DocumentItem> &p) {
        for (const auto &d : p.items)
            (void)d.contextLabel();
    });
    tryDecode<CaseListItem>(json);
    tryDecode<CaseDetail>(json);
    tryDecode<ClientListItem>(json);
    tryDecode<ClientDetail>(json);
    tryDecode<Hearing>(json);
    tryDecode<WorkItem>(json);
    tryDecode<WorkItemDetail>(json);
    tryDecode<WorkAbilities>(json);
    tryDecode<WorkComment>(json);
    tryDecode<WorkActivity>(json);
    tryDecode<TimeEntry>(json);
    tryDecode<AppNotification>(json);
    tryDecode<Dashboard>(json);
    tryDecode<MyWorkSummary>(json);
    tryDecode<OfficeSummary>(json);
    tryDecode<StatusCount>(json);
    tryDecode<TeamWorkload>(json);
    tryDecode<LawyerOverview>(json);
    tryDecode<CaseStatusCount>(json);
    tryDecode<HesapSilmeBilgisi>(json);
    tryDecode<DocumentItem>(json, [](const DocumentItem &d) { (void)d.contextLabel(); });
    tryDecode<DocumentDetail>(json);
    tryDecode<DocumentAbilities>(json);
    tryDecode<DocumentAccessEntry>(json);
    tryDecode<DocumentShare>(json);
    tryDecode<DocumentLimits>(json, [](const DocumentLimits &l) { (void)l.pickerExtensions(); });
    tryDecode<UserDocumentActivity>(json);
    tryDecode<CalendarView>(json, [](const CalendarView &v) {
        for (const auto &e : v.events)
            (void)e.route();
    });
    // route() is asked of a lone event too, since an input that fails as a CalendarView never
    // reaches the loop above.
    tryDecode<CalendarEvent>(json, [](const CalendarEvent &e) { (void)e.route(); });
    tryDecode<CalendarFeed>(json);
    tryDecode<CalendarShare>(json);
    tryDecode<CalendarSharing>(json);
    tryDecode<SearchResults>(json, [](const SearchResults &s) { (void)s.isEmpty(); });
    tryDecode<SearchHit>(json);
    tryDecode<ResmiGazete>(json);
    tryDecode<ResmiGazeteKalem>(json);
    tryDecode<ResmiGazeteMetni>(json);
}

} // namespace

// Runs once before any input, so the zone is set before the first date is decoded.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return fuzz::runInOfficeZone();
}

// The raw bytes are parsed in decodeInput, which hands the JSON to decodeEverything.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz::decodeInput(data, size, decodeEverything);
}

// The decoding rules every record shares, checked on the court-synchronisation and AI records.

#include "tests/courtai/fixtures.h"
#include "tests/support/decoding_rules.h"

#include "app/data/ai/ai_records.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/paged.h"

using namespace kovnel;
using namespace kovnel::test::decoding;

namespace {

// These lists hold the JSON paths of keys a record cannot be decoded without. They are joined from
// the innermost record outwards, so a key that becomes required in a user has to be added here
// once.
const Paths userReq{"/id"};
const Paths eventReq{"/id"};
const Paths linkReq{"/id", "/caseId"};
// A run decodes without triggeredBy, as bareRun in records_test shows, so its paths are joined
// with inside. An account's user is joined with under, and the smallest account there still
// carries one.
const Paths runReq = Paths{"/id"} + inside("/triggeredBy", userReq);
const Paths accountReq = Paths{"/id"} + under("/user", userReq);
const Paths atifReq{"/baslangic", "/uzunluk", "/kanunNo", "/madde", "/etiket"};
// The 0 picks the single citation and attachment in AX_MESSAGE. Of an attachment only documentId
// is listed, because a missing fileName reads as empty text.
const Paths messageReq = Paths{"/id"} + inside("/atiflar/0", atifReq) + inside("/ekler/0", {"/documentId"});

const std::vector<RecordCase> &records()
{
    // Built on the first call and kept, so the returned reference stays valid. An empty path list
    // marks a record with no required key, such as CourtSyncResult, which decodes from an empty
    // object.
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

} // namespace

KOVNEL_DECODING_RULE_TESTS(CourtAiDecodingRules, records)

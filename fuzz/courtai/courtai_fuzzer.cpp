// Any bytes through the JSON parser and every court-synchronisation and AI decoder, and then
// through what the screens ask of the records (staleness, liveness, usage line, extensions,
// attachment JSON). The only failure allowed is DecodeError.
//
// Run:  build-fuzz/fuzz/courtai/fuzz_courtai_records -dict=fuzz/courtai/courtai.dict -max_total_time=300 <work-corpus-dir> fuzz/courtai/corpus

#include "fuzz/record_fuzzing.h"

#include "app/core/json.h"
#include "app/data/ai/ai_records.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/paged.h"

#include <cstdint>
#include <cstdlib>

using namespace kovnel;
using kovnel::fuzz::tryDecode;

namespace {

// A set time makes results repeatable from run to run. It is local time, so it is made on first
// use, after LLVMFuzzerInitialize has run.
const QDateTime &fixedNow()
{
    static const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), Qt::LocalTime);
    return now;
}

// Asks everything twice, at the fixed time and at the real one. Two rules must hold at both: a
// state with no accounts is never stale, and staleDays has a value exactly when lastSyncAt has
// one.
void useState(const CourtSyncState &s)
{
    for (const QDateTime &now : {fixedNow(), QDateTime::currentDateTime()}) {
        const bool stale = s.isStale(now);
        const auto days = s.staleDays(now);
        if (s.accounts.empty() && stale)
            std::abort();
        if (days.has_value() != s.lastSyncAt.has_value())
            std::abort();
        (void)s.staleShort(now);
        (void)s.staleMessage(now);
        for (const auto &a : s.accounts)
            (void)a.isAlive(now);
    }
}

void useMessage(const AiMessage &m)
{
    for (const auto &ek : m.ekler) {
        (void)ek.uzanti();
        // Each attachment is written to text and parsed again, but only documentId is compared;
        // the other fields just have to survive the writing.
        const Json back = parseJson(dumpJson(ek.toJson()));
        if (back.at("documentId").get<qint64>() != ek.documentId)
            std::abort();
    }
}

// Every input goes to every decoder, whatever its shape. The list is kept by hand, so a new record
// is fuzzed only once it has a line here.
void decodeEverything(const Json &json)
{
    tryDecode<CourtEvent>(json);
    tryDecode<Paged<CourtEvent>>(json);
    tryDecode<CourtCaseLink>(json);
    tryDecode<CourtSyncRun>(json);
    tryDecode<CourtSyncAccount>(json, [](const CourtSyncAccount &a) { (void)a.isAlive(fixedNow()); });
    tryDecode<CourtSyncState>(json, useState);
    tryDecode<CourtSyncToken>(json);
    tryDecode<CourtSyncResult>(json);
    tryDecode<UyapPortalIzni>(json);
    tryDecode<AiToolInfo>(json);
    tryDecode<AiKullanim>(json, [](const AiKullanim &k) {
        if (!k.ozet().startsWith(QStringLiteral("Bu ay ")))
            std::abort();
    });
    tryDecode<AiStatus>(json, [](const AiStatus &s) {
        // kullanim is optional and may be dereferenced only when set.
        if (s.kullanim)
            (void)s.kullanim->ozet();
    });
    tryDecode<AiConversationItem>(json);
    tryDecode<AiAtif>(json);
    tryDecode<AiMessage>(json, useMessage);
    tryDecode<AiConversation>(json, [](const AiConversation &c) {
        for (const auto &m : c.messages)
            useMessage(m);
    });
    tryDecode<MevzuatMaddesi>(json);
}

} // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return fuzz::runInOfficeZone();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz::decodeInput(data, size, decodeEverything);
}

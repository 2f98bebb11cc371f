// What the court-synchronisation and AI records keep from a full and from the smallest answer,
// and the helpers defined on them. The failure cases common to all records are in
// decoding_rules_test.

#include "tests/courtai/fixtures.h"

#include "app/core/json.h"
#include "tests/support/record_reading.h"
#include "app/data/ai/ai_records.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/paged.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A template because the records hold both plain times, such as occurredAt, and optional ones,
// such as scheduledAt. The expected texts in this file are the fixtures' instants at UTC+3: 06:30Z
// is written as 09:30. The tests therefore need a local zone with that offset.
template<typename Time>
QString local(const Time &t)
{
    return localText(t, u"yyyy-MM-dd HH:mm"_s);
}

// Checks a time that the decoder filled in because the answer had none. The clock moves between
// decoding and this check, so five seconds are allowed in either direction.
void expectJustNow(const QDateTime &t)
{
    EXPECT_LE(std::abs(t.msecsTo(QDateTime::currentDateTime())), 5000) << t.toString(Qt::ISODate).toStdString();
}

// Writes a query as name=value pairs in the order the filter produced them, without
// percent-encoding, so that expected strings stay readable.
QString queryText(const Query &query)
{
    QStringList parts;
    // A value without text is skipped. A parameter thus counts as dropped whether the filter
    // leaves out the name or gives it no value.
    for (const auto &[name, value] : query)
        if (value.text())
            parts << name + u'=' + *value.text();
    return parts.join(u'&');
}

// A fixed noon passed as "now" to the staleness and liveness helpers, so that limits can be tested
// to the second without depending on the clock.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0), Qt::LocalTime);

// --- court synchronisation -------------------------------------------------------------------

TEST(CourtRecords, FullEvent)
{
    const auto e = decode<CourtEvent>(CX_EVENT);
    EXPECT_EQ(e.id, 71);
    EXPECT_EQ(e.type, CourtEventType::tebligat);
    EXPECT_EQ(e.title, u"Tebligat - 2025/103");
    // The _s suffix makes a QString, which an optional field can be compared with; an absent value
    // then fails the check. Plain string fields, such as title, are compared with the bare
    // literal.
    EXPECT_EQ(e.body, u"Cevap dilekçesinin tebliği"_s);
    EXPECT_EQ(local(e.occurredAt), u"2025-03-01 09:30");
    EXPECT_EQ(local(e.scheduledAt), u"2025-04-10 10:00");
    EXPECT_EQ(e.location, u"Çağlayan Adliyesi, Salon 12"_s);
    // The answer gives this time with +03:00, so the hour must stay 09; adding the offset a second
    // time would show 12:15.
    EXPECT_EQ(local(e.deliveredAt), u"2025-03-03 09:15");
    EXPECT_EQ(e.tebligatStatus, TebligatStatus::iade);
    EXPECT_TRUE(e.isSeen);
    EXPECT_EQ(e.caseId, 1001);
    EXPECT_EQ(e.caseFileNumber, u"2025/103"_s);
    EXPECT_EQ(e.caseTitle, u"İşe iade davası"_s);
    EXPECT_EQ(e.courtName, u"İstanbul 12. İş Mahkemesi"_s);
    EXPECT_EQ(e.courtFileNumber, u"2025/511 E."_s);
    EXPECT_EQ(e.hearingId, 88);
    EXPECT_EQ(e.documentId, 907);

    const auto page = decode<Paged<CourtEvent>>(CX_PAGED_EVENTS);
    // Stops the test here if the page is empty, since the next line reads the first item.
    ASSERT_EQ(page.items.size(), 1u);
    // The event inside the page must equal the one decoded alone, so the field checks above hold
    // for both.
    EXPECT_EQ(page.items[0], e);
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(page.totalCount, 61);
    EXPECT_TRUE(page.hasNextPage);
}

// An event needs nothing but its id. Missing optional fields stay absent, a missing title becomes
// empty text, and a missing occurredAt becomes the time of decoding.
TEST(CourtRecords, SmallestEventAndEnumerationFallbacks)
{
    const auto e = decode<CourtEvent>(R"({"id": 1})");
    EXPECT_EQ(e.type, CourtEventType::islem);
    EXPECT_EQ(e.title, u"");
    expectJustNow(e.occurredAt);
    EXPECT_FALSE(e.body || e.scheduledAt || e.location || e.deliveredAt || e.tebligatStatus || e.caseId ||
                 e.caseFileNumber || e.caseTitle || e.courtName || e.courtFileNumber || e.hearingId || e.documentId);
    EXPECT_FALSE(e.isSeen);

    struct Case {
        const char *json;
        CourtEventType type;
        std::optional<TebligatStatus> tebligat;
    };
    // An unknown type falls back to islem, and the lower-case "durusma" is treated as unknown. For
    // tebligatStatus, null means absent, while text that is not recognised gives bekliyor, so the
    // two must not be merged.
    const Case cases[] = {
        {R"({"id": 1, "type": "xyz", "tebligatStatus": null})", CourtEventType::islem, std::nullopt},
        {R"({"id": 1, "type": "durusma", "tebligatStatus": "xyz"})", CourtEventType::islem, TebligatStatus::bekliyor},
        {R"({"id": 1, "type": "AraKarar", "tebligatStatus": "Teblig"})", CourtEventType::araKarar, TebligatStatus::teblig},
    };
    for (const auto &c : cases) {
        // Names the JSON in a failure message, as the loop would otherwise report the same source
        // line for all rows.
        SCOPED_TRACE(c.json);
        const auto one = decode<CourtEvent>(c.json);
        EXPECT_EQ(one.type, c.type);
        EXPECT_EQ(one.tebligatStatus, c.tebligat);
    }
}

TEST(CourtRecords, LinkRunAccountTokenResultAndPermission)
{
    const auto link = decode<CourtCaseLink>(CX_LINK);
    EXPECT_EQ(link.id, 5);
    EXPECT_EQ(link.externalId, u"İstanbul 12. İş Mahkemesi|2025/511 E.");
    EXPECT_EQ(link.courtName, u"İstanbul 12. İş Mahkemesi"_s);
    // The test needs a true here because a false could also come from a key that was not read.
    EXPECT_TRUE(link.isManuallyLinked);
    EXPECT_EQ(local(link.lastSyncedAt), u"2025-03-02 13:00");
    EXPECT_EQ(link.caseId, 1001);
    EXPECT_EQ(link.caseFileNumber, u"2025/103");
    EXPECT_EQ(link.clientName, u"Ayşe Kaya");
    EXPECT_EQ(link.eventCount, 12);

    const auto run = decode<CourtSyncRun>(CX_RUN);
    EXPECT_EQ(run.provider, CourtSyncProvider::dosyaAktarim);
    EXPECT_EQ(run.status, CourtSyncStatus::kismenBasarili);
    EXPECT_EQ(local(run.startedAt), u"2025-03-02 11:00");
    // The counters are compared as one ordered list, so a failure prints all six side by side and
    // a swap, say of 6 created and 11 updated events, is easy to see.
    EXPECT_EQ(std::vector<qint64>({run.filesSeen, run.eventsCreated, run.eventsUpdated, run.hearingsCreated,
                                   run.hearingsUpdated, run.unmatchedFiles}),
              std::vector<qint64>({48, 6, 11, 2, 1, 3}));
    EXPECT_EQ(run.errorMessage, u"2 dosyanın safahatı okunamadı."_s);
    EXPECT_EQ(run.sourceInfo, u"uyap_dokum.csv"_s);
    // The user is optional, so its presence is asserted before the pointer-like access that
    // follows.
    ASSERT_TRUE(run.triggeredBy);
    EXPECT_EQ(run.triggeredBy->fullName, u"Av. Mehmet Kaya");

    // Unknown names do not make decoding fail: the provider becomes uyapKoprusu and the status
    // devamEdiyor, so a run whose status is not recognised is shown as still going on.
    const auto bareRun = decode<CourtSyncRun>(R"({"id": 1, "provider": "xyz", "status": "xyz"})");
    EXPECT_EQ(bareRun.provider, CourtSyncProvider::uyapKoprusu);
    EXPECT_EQ(bareRun.status, CourtSyncStatus::devamEdiyor);
    expectJustNow(bareRun.startedAt);
    EXPECT_FALSE(bareRun.triggeredBy);

    const auto token = decode<CourtSyncToken>(CX_TOKEN);
    EXPECT_EQ(token.token, u"kvb_7f3aq2m9c8r4t6y1w5e3u7i9o2p4");
    EXPECT_EQ(token.account.id, 3);
    EXPECT_EQ(token.account.name, u"Büro masaüstü");
    EXPECT_EQ(token.account.user.id, 2);
    EXPECT_EQ(token.account.provider, CourtSyncProvider::uygulamaIci);
    EXPECT_EQ(token.account.tokenPrefix, u"kvb_7f3a");
    EXPECT_TRUE(token.account.isActive);
    EXPECT_EQ(token.account.linkedCaseCount, 14);
    EXPECT_EQ(local(token.account.lastSeenAt), u"2025-03-02 12:55");
    // A missing token reads as empty text, not as an error. The account and its user still have to
    // be given with their ids.
    EXPECT_EQ(decode<CourtSyncToken>(R"({"account": {"id": 1, "user": {"id": 4}}})").token, u"");

    // The smallest account. isActive falls back to false, so an account counts as active only when
    // the answer says so.
    const auto bare = decode<CourtSyncAccount>(R"({"id": 1, "user": {"id": 4}})");
    EXPECT_EQ(bare.name, u"");
    EXPECT_EQ(bare.provider, CourtSyncProvider::uyapKoprusu);
    EXPECT_FALSE(bare.isActive);
    EXPECT_EQ(bare.linkedCaseCount, 0);

    const auto result = decode<CourtSyncResult>(CX_RESULT);
    EXPECT_EQ(std::vector<qint64>({result.filesSeen, result.eventsCreated, result.eventsUpdated,
                                   result.hearingsCreated, result.hearingsUpdated, result.unmatchedFiles}),
              std::vector<qint64>({40, 5, 7, 3, 2, 1}));
    EXPECT_EQ(result.warnings, QStringList{u"Eşleşmeyen dosya: Kartal 2. Asliye Hukuk 2024/803"_s});
    // An empty object must equal a default-constructed result, which ties the decoder's fallbacks
    // to the initial values of the struct. Changing one without the other breaks this check.
    EXPECT_EQ(decode<CourtSyncResult>("{}"), CourtSyncResult{});

    const auto izin = decode<UyapPortalIzni>(CX_IZIN);
    EXPECT_TRUE(izin.acik);
    EXPECT_EQ(izin.enAzSaniye, 30);
    EXPECT_EQ(izin.enCokSaniye, 55);
    EXPECT_EQ(izin.dakikadaEnCok, 1);
    EXPECT_EQ(decode<UyapPortalIzni>("{}"), UyapPortalIzni{});
}

// Staleness depends on two things: whether the state has an account, and how long ago lastSyncAt
// was. The rows vary them separately, then step across the three-day limit.
TEST(CourtRecords, StateCountsAndStaleness)
{
    const auto full = decode<CourtSyncState>(CX_STATE);
    ASSERT_EQ(full.accounts.size(), 1u);
    ASSERT_EQ(full.recentRuns.size(), 1u);
    EXPECT_EQ(full.unseenEventCount, 17);
    EXPECT_EQ(full.pendingTebligatCount, 4);
    EXPECT_EQ(full.linkedCaseCount, 20);
    EXPECT_EQ(local(full.lastSyncAt), u"2025-03-02 10:55");
    const auto empty = decode<CourtSyncState>("{}");
    EXPECT_TRUE(empty.accounts.empty() && empty.recentRuns.empty());
    EXPECT_EQ(empty.unseenEventCount, 0);
    EXPECT_FALSE(empty.lastSyncAt);

    // Just the id is set, because for these helpers the presence of an account matters and not
    // what it holds.
    const CourtSyncAccount bridge{.id = 1};
    struct Case {
        const char *name;
        bool withAccounts;
        // No value means never synchronised, which leaves lastSyncAt absent.
        std::optional<qint64> secondsAgo;
        bool stale;
        std::optional<qint64> days;
        // A null text here or in message means that the row does not check that wording.
        const char16_t *shortText;
        const char16_t *message;
    };
    const qint64 day = 86400;
    // The limit is exclusive: 259200 seconds, exactly three days, is not yet stale, and 259201 is.
    // The day count drops the remainder, so three days and an hour still says 3 and 86399 seconds
    // says 0. Without accounts the state is not stale even after 40 days, although staleDays still
    // returns 40.
    const Case cases[] = {
        {"bridges, never synced", true, std::nullopt, true, std::nullopt, u"UYAP'a henüz hiç girmediniz",
         u"UYAP'a henüz hiç girmediniz — verilerinizi almak için giriş yapın"},
        {"no bridges, never synced", false, std::nullopt, false, std::nullopt, u"UYAP'a henüz hiç girmediniz", nullptr},
        {"no bridges, long ago", false, 40 * day, false, 40, nullptr, nullptr},
        {"exactly three days", true, 3 * day, false, 3, u"Son girişten 3 gün geçti — güncelleyin", nullptr},
        {"three days and a second", true, 3 * day + 1, true, 3, nullptr, nullptr},
        {"three days and an hour", true, 3 * day + 3600, true, 3, u"Son girişten 3 gün geçti — güncelleyin",
         u"UYAP verinizi güncelleyin — son girişten 3 gün geçti"},
        {"a day short of a day", true, day - 1, false, 0, u"Son girişten 0 gün geçti — güncelleyin", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CourtSyncState s;
        if (c.withAccounts)
            s.accounts.push_back(bridge);
        if (c.secondsAgo)
            s.lastSyncAt = kNow.addSecs(-*c.secondsAgo);
        // Staleness is checked apart from the day count because both sides of the limit give 3
        // days; the day count alone cannot decide it.
        EXPECT_EQ(s.isStale(kNow), c.stale);
        EXPECT_EQ(s.staleDays(kNow), c.days);
        if (c.shortText) {
            EXPECT_EQ(s.staleShort(kNow), QString::fromUtf16(c.shortText));
        }
        if (c.message) {
            EXPECT_EQ(s.staleMessage(kNow), QString::fromUtf16(c.message));
        }
    }
}

// The limit is exclusive here too: seen 1799 seconds ago the bridge is alive, at 1800 it is not.
// An account that was never seen is not alive.
TEST(CourtRecords, BridgeIsAliveForLessThanHalfAnHour)
{
    CourtSyncAccount a;
    EXPECT_FALSE(a.isAlive(kNow)) << "never seen";
    // Spelling out std::pair for the first element fixes the element type; the bare braces after
    // it are converted to that type.
    for (const auto &[secondsAgo, alive] : {std::pair{29 * 60, true}, {30 * 60 - 1, true}, {30 * 60, false}, {0, true}}) {
        SCOPED_TRACE(secondsAgo);
        a.lastSeenAt = kNow.addSecs(-secondsAgo);
        EXPECT_EQ(a.isAlive(kNow), alive);
    }
}

// onlyUnseen and onlyUnmatched look alike but follow different rules. onlyUnseen is optional and
// an explicit false is sent, while a false onlyUnmatched is the default and is left out.
TEST(CourtEventFilterTest, QueryDropsAbsentValuesAndFalseUnmatched)
{
    struct Case {
        CourtEventFilter filter;
        const char16_t *query;
    };
    // Page and page size are sent even when nothing was set, as 1 and 30. The third row from the
    // end sets a value for each parameter and so fixes their order in the query.
    const Case cases[] = {
        {{}, u"page=1&pageSize=30"},
        {{.onlyUnmatched = false, .page = 2}, u"page=2&pageSize=30"},
        {{.onlyUnmatched = true}, u"onlyUnmatched=true&page=1&pageSize=30"},
        {{.caseId = 1004, .type = CourtEventType::araKarar, .onlyUnseen = false, .onlyUnmatched = true,
          .search = u"kira"_s, .page = 3, .pageSize = 50},
         u"caseId=1004&type=AraKarar&onlyUnseen=false&onlyUnmatched=true&search=kira&page=3&pageSize=50"},
        {{.onlyUnseen = true}, u"onlyUnseen=true&page=1&pageSize=30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        EXPECT_EQ(queryText(c.filter.toQuery()), QString::fromUtf16(c.query));
    }
}

// A paged list asks for page 2 with copyWith; what page 1 asked for must hold for page 2 too.
TEST(CourtEventFilterTest, CopyWithKeepsEveryFieldButThePage)
{
    // Apart from page, each field differs from its default, so one that copyWith forgets would
    // fall back and show. With default values the loss would go unnoticed.
    const CourtEventFilter first{.caseId = 1004, .type = CourtEventType::tebligat, .onlyUnseen = true,
                                 .onlyUnmatched = true, .search = u"iade"_s, .page = 1, .pageSize = 50};
    const CourtEventFilter second = first.copyWith(2);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.onlyUnseen, std::optional<bool>(true));
    EXPECT_EQ(second.search, u"iade"_s);
    EXPECT_EQ(second.caseId, 1004);
    EXPECT_EQ(second.type, CourtEventType::tebligat);
    EXPECT_TRUE(second.onlyUnmatched);
    EXPECT_EQ(second.pageSize, 50);
    // Going back to page 1 must give the first filter again. This comparison also covers a field
    // added later, provided it takes part in equality and is set to a non-default value above.
    EXPECT_EQ(second.copyWith(1), first);
    EXPECT_EQ(queryText(second.toQuery()),
              u"caseId=1004&type=Tebligat&onlyUnseen=true&onlyUnmatched=true&search=iade&page=2&pageSize=50");
}

// Equal filters must also hash equally, or a lookup would miss an entry stored under the same
// values.
TEST(CourtEventFilterTest, EqualByValueAndUsableAsAKey)
{
    const CourtEventFilter a{.caseId = 7, .onlyUnmatched = true};
    // Built by assignment instead of an initialiser, so equality is shown to rest on the values
    // alone.
    CourtEventFilter b;
    b.caseId = 7;
    b.onlyUnmatched = true;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, a.copyWith(2)) << "filters differing only in page are different keys";

    // Each field on its own makes a different filter; none of them collides with the plain one.
    const CourtEventFilter variants[] = {
        {}, {.caseId = 7}, {.type = CourtEventType::islem}, {.onlyUnseen = false}, {.onlyUnseen = true},
        {.onlyUnmatched = true}, {.search = u""_s}, {.page = 2}, {.pageSize = 50},
    };
    // A set drops elements that compare equal, so keeping its size at nine proves that the
    // variants differ pairwise. A mere hash collision would not shrink it. With no hasher named
    // here, the filter needs std::hash as well as qHash.
    std::unordered_set<CourtEventFilter> keys(std::begin(variants), std::end(variants));
    EXPECT_EQ(keys.size(), std::size(variants));
    for (const auto &v : variants)
        EXPECT_EQ(keys.count(v), 1u);
}

// --- AI ---------------------------------------------------------------------------------------

TEST(AiRecords, StatusFullMinimalAndDisabled)
{
    const auto s = decode<AiStatus>(AX_STATUS);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.provider, u"demo");
    EXPECT_EQ(s.model, u"kovnel-hukuk-1"_s);
    EXPECT_TRUE(s.canCreateDocuments);
    EXPECT_TRUE(s.canCreateWork);
    EXPECT_EQ(s.tools.size(), 1u);
    // Asserted first because the next three lines read through the optional.
    ASSERT_TRUE(s.kullanim);
    EXPECT_EQ(s.kullanim->buAyIstek, 142);
    // Exact comparison of doubles works here since the JSON text and the literal hold the same
    // decimal and no arithmetic is done in between.
    EXPECT_EQ(s.kullanim->gunlukOran, 0.14);
    EXPECT_EQ(s.kullanim->aylikOran, 0.142);

    const AiStatus disabled = AiStatus::disabled();
    EXPECT_FALSE(disabled.enabled);
    EXPECT_EQ(disabled.provider, u"kapali");
    EXPECT_FALSE(disabled.model || disabled.kullanim || disabled.canCreateDocuments || disabled.canCreateWork);
    EXPECT_TRUE(disabled.tools.empty());
    // An empty answer and one full of nulls must both equal AiStatus::disabled(), so a server that
    // says nothing about the assistant leaves it switched off. This ties the decoder's fallbacks
    // to that factory function.
    for (const char *json : {"{}", R"({"enabled": null, "provider": null, "tools": null, "kullanim": null})"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(decode<AiStatus>(json), disabled);
    }
    // The daily ratio arrives as the integer 1 and must still be read as a double, while the
    // missing monthly ratio stays absent instead of becoming 0.
    const auto usage = decode<AiKullanim>(R"({"gunlukOran": 1})");
    EXPECT_EQ(usage.buAyIstek, 0);
    EXPECT_EQ(usage.gunlukOran, 1.0) << "an integer is a number too";
    EXPECT_FALSE(usage.aylikOran);
}

// Decodes the nested conversation once and follows it down to its message, citation and
// attachment, so an error in an inner decoder appears here too.
TEST(AiRecords, ConversationMessageCitationAndAttachment)
{
    const auto c = decode<AiConversation>(AX_CONVERSATION);
    EXPECT_EQ(c.id, 41);
    EXPECT_EQ(c.title, u"Kira artış oranı");
    EXPECT_EQ(c.kind, AiConversationKind::dilekceHazirlama);
    EXPECT_EQ(c.caseId, 1004);
    EXPECT_EQ(c.caseFileNumber, u"2025/112"_s);
    EXPECT_EQ(local(c.createdAt), u"2025-02-01 11:00");
    // 08:30+01:00 is 07:30 in UTC and therefore 10:30 at UTC+3. A decoder that ignored the offset
    // would be an hour or more off.
    EXPECT_EQ(local(c.updatedAt), u"2025-03-02 10:30");
    EXPECT_TRUE(c.isleniyor);
    ASSERT_EQ(c.messages.size(), 1u);
    // A reference into c.messages, valid as long as c is neither changed nor destroyed.
    const AiMessage &m = c.messages[0];
    EXPECT_EQ(m.id, 301);
    EXPECT_EQ(m.role, AiMessageRole::arac);
    EXPECT_EQ(m.content, u"Artış, TBK m. 344 uyarınca sınırlıdır.");
    EXPECT_EQ(m.toolName, u"belge_olustur"_s);
    EXPECT_EQ(m.documentId, 912);
    EXPECT_EQ(m.documentFileName, u"Taslak.docx"_s);
    EXPECT_EQ(m.link, u"/cases/1004"_s);
    EXPECT_EQ(m.linkLabel, u"Dosyayı aç"_s);
    ASSERT_EQ(m.atiflar.size(), 1u);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(m.atiflar[0], (AiAtif{12, 10, 6098, u"344"_s}));
    ASSERT_EQ(m.ekler.size(), 1u);
    EXPECT_EQ(m.ekler[0].documentId, 7);
    EXPECT_EQ(m.ekler[0].fileName, u"Kira Sözleşmesi.PDF");

    const auto item = decode<AiConversationItem>(AX_ITEM);
    EXPECT_EQ(item.id, 41);
    EXPECT_EQ(item.kind, AiConversationKind::sozlesmeAnalizi);
    EXPECT_EQ(item.caseFileNumber, u"2025/112"_s);
    EXPECT_EQ(local(item.updatedAt), u"2025-03-02 11:30");
}

// Separates what is forgiven from what is not: missing keys and unknown names get a fallback,
// whereas an attachment without its document id or an unreadable time is an error.
TEST(AiRecords, MinimalAnswersAndFallbacks)
{
    const auto c = decode<AiConversation>(R"({"id": 3, "kind": "xyz"})");
    EXPECT_FALSE(c.isleniyor) << "without isleniyor the conversation is finished";
    EXPECT_TRUE(c.messages.empty());
    EXPECT_EQ(c.kind, AiConversationKind::genel);
    EXPECT_EQ(c.title, u"");
    expectJustNow(c.createdAt);
    expectJustNow(c.updatedAt);
    // A null list is treated like a missing one.
    EXPECT_TRUE(decode<AiConversation>(R"({"id": 3, "messages": null})").messages.empty());

    // An id of -1 passes the decoder and equals kUnconfirmedId, so negative ids must not be
    // rejected there.
    const auto m = decode<AiMessage>(R"({"id": -1, "role": "xyz", "ekler": [{"documentId": 9}], "atiflar": null})");
    EXPECT_EQ(m.id, AiMessage::kUnconfirmedId);
    EXPECT_EQ(m.role, AiMessageRole::asistan) << "an unknown role is shown as an answer";
    EXPECT_EQ(m.content, u"");
    ASSERT_EQ(m.ekler.size(), 1u);
    EXPECT_EQ(m.ekler[0].fileName, u"") << "an attachment without a file name";
    EXPECT_TRUE(m.atiflar.empty());
    // The file name alone is not enough: documentId is what identifies an attachment, also in the
    // equality checked further down.
    EXPECT_THROW(decode<AiMessage>(R"({"id": 1, "ekler": [{"fileName": "a.pdf"}]})"), DecodeError);
    // Just a missing createdAt falls back to the current time; text that is present but no date
    // must throw, or a damaged answer would look like a fresh message.
    EXPECT_THROW(decode<AiMessage>(R"({"id": 1, "createdAt": "dün"})"), DecodeError);

    const auto item = decode<AiConversationItem>(R"({"id": 5})");
    EXPECT_EQ(item.kind, AiConversationKind::genel);
    EXPECT_FALSE(item.caseId || item.caseFileNumber);
    expectJustNow(item.updatedAt);

    const auto madde = decode<MevzuatMaddesi>(AX_MADDE);
    EXPECT_EQ(madde.etiket, u"6098 sayılı Türk Borçlar Kanunu m. 344");
    EXPECT_EQ(madde.kanunAdi, u"Türk Borçlar Kanunu");
    EXPECT_EQ(madde.metin, u"Taraflarca yenilenen kira dönemlerinde…");
    EXPECT_EQ(madde.kunye, u"Resmî Gazete: 4/2/2011, sayı 27836"_s);
    EXPECT_EQ(madde.adres, u"https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=6098");
    EXPECT_EQ(madde.baslik, u"Kira bedelinin belirlenmesi"_s);
    // Gives the six required keys and nothing else, so kunye and baslik have to stay absent.
    const auto bare = decode<MevzuatMaddesi>(
        R"({"etiket": "e", "kanunAdi": "k", "kanunNo": 1, "madde": "2", "metin": "m", "adres": "a"})");
    EXPECT_FALSE(bare.kunye || bare.baslik);
}

// The summary shows the larger of the two ratios as a percentage, and a full limit replaces the
// percentage altogether.
TEST(AiRecords, UsageSummary)
{
    struct Case {
        std::optional<double> daily, monthly;
        const char16_t *text;
    };
    // With 0.10 and 0.125 the monthly ratio wins and 12.5 is rounded up to 13. A ratio of 0.004
    // adds nothing, while 0.01 gives 1. 0.999 is shown as 100 but is not yet full, as that takes
    // 1.0 or more. When both are full, 1.5 and 1.2, the daily limit is named.
    const Case cases[] = {
        {std::nullopt, std::nullopt, u"Bu ay 12 istek"},
        {0.004, std::nullopt, u"Bu ay 12 istek"},
        {0.42, 0.10, u"Bu ay 12 istek · sınırın %42'i"},
        {0.10, 0.125, u"Bu ay 12 istek · sınırın %13'i"},
        {0.01, std::nullopt, u"Bu ay 12 istek · sınırın %1'i"},
        {0.999, 0.2, u"Bu ay 12 istek · sınırın %100'i"},
        {1.0, 0.5, u"Bu ay 12 istek · bugünkü sınır doldu"},
        {0.3, 1.2, u"Bu ay 12 istek · aylık sınır doldu"},
        {std::nullopt, 1.0, u"Bu ay 12 istek · aylık sınır doldu"},
        {1.5, 1.2, u"Bu ay 12 istek · bugünkü sınır doldu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // The members are set by position, so reordering AiKullanim would change what these rows
        // mean. The 12 is the monthly request count that the text prints.
        const AiKullanim k{12, c.daily, c.monthly};
        EXPECT_EQ(k.ozet(), QString::fromUtf16(c.text));
    }
}

TEST(AiRecords, AttachmentExtensionEqualityAndJson)
{
    // The extension is what follows the last dot, in lower case: "Dilekce.Taslak.DOCX" gives
    // "docx". Without a dot, or with nothing after it, the result is empty, and a name that starts
    // with its sole dot is all extension.
    for (const auto &[name, extension] : {std::pair{u"Dilekce.Taslak.DOCX"_s, u"docx"_s}, {u"README"_s, u""_s},
                                          {u"arsiv."_s, u""_s}, {u".gizli"_s, u"gizli"_s}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ((AiEk{1, name}).uzanti(), extension);
    }
    // Attachments are equal when their document ids are, whatever the file names say: 7 is found
    // under another name, while 8 is not found although the name matches. A search in a list of
    // held attachments thus goes by document.
    const std::vector<AiEk> held{{7, u"a.pdf"_s}};
    EXPECT_NE(std::find(held.begin(), held.end(), AiEk{7, u"b.pdf"_s}), held.end());
    EXPECT_EQ(std::find(held.begin(), held.end(), AiEk{8, u"a.pdf"_s}), held.end());
    // The dumped text fixes the key names, their order, the compact form without spaces, and that
    // Turkish letters are written as they are and not as escapes.
    EXPECT_EQ((AiEk{7, u"Kira Sözleşmesi.pdf"_s}).toJson().dump(),
              R"({"documentId":7,"fileName":"Kira Sözleşmesi.pdf"})");
}

} // namespace

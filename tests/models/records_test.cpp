// What each record keeps from a full answer and from the smallest answer it accepts, and the
// helpers defined on records. Failure cases common to all records are in decoding_rules_test.

#include "tests/models/fixtures.h"

#include "app/core/json.h"
#include "tests/support/record_reading.h"
#include "app/data/models/app_user.h"
#include "app/data/models/calendar_records.h"
#include "app/data/models/case_records.h"
#include "app/data/models/document_records.h"
#include "app/data/models/notification_records.h"
#include "app/data/models/paged.h"
#include "app/data/models/search_records.h"
#include "app/data/models/work_records.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A template, because it is given both plain QDateTime fields and optional ones. The expected
// texts below are three hours ahead of the UTC fixtures, 09:30Z giving 12:30, so the tests need a
// local zone of UTC+3. Milliseconds are part of the format so that losing them shows.
template<typename Time>
QString local(const Time &t)
{
    return localText(t, u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

// A missing required date is filled with the current time, which no fixed text can match, so 5000
// ms either way is allowed. The time spec is checked separately because msecsTo compares instants
// and would not notice a UTC value where a local one is expected.
void expectJustNow(const QDateTime &t)
{
    EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
    EXPECT_LE(std::abs(t.msecsTo(QDateTime::currentDateTime())), 5000) << t.toString(Qt::ISODate).toStdString();
}

// --- people and paging -------------------------------------------------------------------

TEST(People, FullAppUser)
{
    const auto u = decode<AppUser>(FX_APP_USER);
    EXPECT_EQ(u.id, 7);
    EXPECT_EQ(u.fullName, u"Av. Ayşe Yılmaz");
    EXPECT_EQ(u.email, u"ayse@buro.example");
    EXPECT_EQ(u.role, UserRole::ortak);
    EXPECT_FALSE(u.isActive);
    EXPECT_TRUE(u.mustChangePassword);
    EXPECT_EQ(local(u.createdAt), u"2025-03-01 12:30:00.000");
    EXPECT_EQ(u.title, u"Kurucu ortak"_s);
    EXPECT_EQ(u.phone, u"+90 212 555 00 00"_s);
    EXPECT_EQ(u.barNumber, u"İstanbul 12345"_s);
    // 08:00:00.250 at +01:00 is 07:00:00.250 in UTC and 10:00:00.250 locally. The offset in the
    // text counts, and the fraction is kept.
    EXPECT_EQ(local(u.lastLoginAt), u"2025-03-02 10:00:00.250");
    EXPECT_TRUE(u.invitePending);
    EXPECT_EQ(local(u.yapayZekaRizasi), u"2025-01-15 13:00:00.000");
    EXPECT_TRUE(u.platformSahibi);

    // The summary carries over id, name, role and title; the test compares the whole value, so a
    // wrong field shows.
    const UserSummary s = u.summary();
    EXPECT_EQ(s, (UserSummary{7, u"Av. Ayşe Yılmaz"_s, UserRole::ortak, u"Kurucu ortak"_s}));
}

TEST(People, SmallestAppUser)
{
    const auto u = decode<AppUser>(R"({"id": 1})");
    EXPECT_EQ(u.fullName, u"");
    EXPECT_EQ(u.email, u"");
    EXPECT_EQ(u.role, UserRole::asistan);
    // Among the flags this is the one that defaults to true: an account without the key counts as
    // active.
    EXPECT_TRUE(u.isActive);
    EXPECT_FALSE(u.mustChangePassword);
    expectJustNow(u.createdAt);
    // Optional fields stay empty when their key is absent, unlike createdAt, which falls back to
    // the clock.
    EXPECT_FALSE(u.title || u.phone || u.barNumber || u.lastLoginAt || u.yapayZekaRizasi);
    EXPECT_FALSE(u.invitePending);
    EXPECT_FALSE(u.platformSahibi);
    // A role the program does not know decodes to the same value as a missing role, and decoding
    // goes on.
    EXPECT_EQ(decode<AppUser>(R"({"id": 1, "role": "Patron"})").role, UserRole::asistan);
}

TEST(People, AppUserToJsonKeepsKeyOrderAndWritesUtc)
{
    // Not const, because invitePending is cleared further down before the round-trip comparison.
    auto u = decode<AppUser>(FX_APP_USER);
    // Comparing bytes fixes key order, spacing and number format along with the values. Times come
    // out in UTC with three fraction digits whatever offset they came in with, so the +01:00 login
    // is written as 07:00:00.250Z. The key invitePending is not written although it is true in
    // this record.
    EXPECT_EQ(dumpJson(u.toJson()),
              QByteArray(R"({"id":7,"fullName":"Av. Ayşe Yılmaz","email":"ayse@buro.example","role":"Ortak",)"
                         R"("isActive":false,"mustChangePassword":true,"createdAt":"2025-03-01T09:30:00.000Z",)"
                         R"("title":"Kurucu ortak","phone":"+90 212 555 00 00","barNumber":"İstanbul 12345",)"
                         R"("lastLoginAt":"2025-03-02T07:00:00.250Z","yapayZekaRizasi":"2025-01-15T10:00:00.000Z",)"
                         R"("platformSahibi":true})"));

    // The date has to be given here: left out, it would be the current time and the expected bytes
    // could not be written down.
    const auto minimal = decode<AppUser>(R"({"id": 1, "createdAt": "2025-03-01T09:30:00Z"})");
    // Empty optionals are written as null and not left out, so the same keys appear as in the full
    // record.
    EXPECT_EQ(dumpJson(minimal.toJson()),
              QByteArray(R"({"id":1,"fullName":"","email":"","role":"Asistan","isActive":true,)"
                         R"("mustChangePassword":false,"createdAt":"2025-03-01T09:30:00.000Z","title":null,)"
                         R"("phone":null,"barNumber":null,"lastLoginAt":null,"yapayZekaRizasi":null,)"
                         R"("platformSahibi":false})"));

    // Back through the cache form: everything but invitePending survives.
    const auto back = AppUser::fromJson(Json::parse(dumpJson(u.toJson()).toStdString()));
    // The flag was true before writing; since its key is not written, reading gives the default.
    EXPECT_FALSE(back.invitePending);
    // Removes the one known difference, so that the comparison covers all the other compared
    // fields at once.
    u.invitePending = false;
    EXPECT_EQ(back, u);

    // The clock keeps milliseconds; finer digits from the server are not kept.
    const auto fine = decode<AppUser>(R"({"id": 1, "createdAt": "2025-03-01T09:30:00.123456Z"})");
    EXPECT_EQ(fine.toJson()["createdAt"], "2025-03-01T09:30:00.123Z");
}

// The initials are the capitals of the first and last word once a leading "Av." is removed; middle
// names do not count, one word gives one letter and no word gives a question mark.
TEST(People, Initials)
{
    struct Case { QString name; QString initials; };
    // In "Av. Ayşe Nur Yılmaz" the prefix goes, Nur is skipped and AY remains. "Av.Can Öztürk"
    // shows that no blank is needed after the prefix, and "Ali\tVeli\n Deli" that tabs and line
    // breaks separate words too. The letter outside the basic plane takes two UTF-16 units in a
    // QString, so taking just the first unit would cut it in half.
    const Case cases[] = {
        {u"Av. Ayşe Nur Yılmaz"_s, u"AY"_s},
        {u"Av."_s, u"?"_s},
        {u""_s, u"?"_s},
        {u"   mehmet  "_s, u"M"_s},
        {u"ilker ismail"_s, u"II"_s},          // not the Turkish dotted capital
        {u"Av.Can Öztürk"_s, u"CÖ"_s},
        {u"Ali\tVeli\n Deli"_s, u"AD"_s},
        {u"şule çelik"_s, u"ŞÇ"_s},
        {u"av. Ayşe"_s, u"AA"_s},              // "Av." is removed with its capital only
        {u"\U0001D49C\U0001D49D Yılmaz"_s, u"\U0001D49CY"_s}, // a letter outside the basic plane stays whole
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ((UserSummary{1, c.name}).initials(), c.initials);
    }
}

TEST(Paging, FullAndEmptyPages)
{
    const auto page = decode<Paged<CaseListItem>>(FX_PAGED_CASES);
    // ASSERT ends the test on a wrong size, so the index below never reaches into an empty vector.
    // The same guard stands before other element accesses in these tests.
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, 101);
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(page.totalCount, 51);
    EXPECT_TRUE(page.hasNextPage);

    const auto empty = decode<Paged<CaseListItem>>("{}");
    EXPECT_TRUE(empty.items.empty());
    // Without a page key the first page is assumed, counted from 1.
    EXPECT_EQ(empty.page, 1);
    EXPECT_EQ(empty.totalCount, 0);
    EXPECT_FALSE(empty.hasNextPage);
    // The default replaces a missing key, not a strange value: a 0 that was sent is kept.
    EXPECT_EQ(decode<Paged<CaseListItem>>(R"({"page": 0})").page, 0);
    // Only the server says whether another page exists.
    EXPECT_FALSE(decode<Paged<CaseListItem>>(R"({"page": 1, "pageSize": 1, "totalCount": 50})").hasNextPage);
    // Page 9 with a total of 1 makes no sense as a sum, yet the flag is kept as sent.
    EXPECT_TRUE(decode<Paged<CaseListItem>>(R"({"page": 9, "totalCount": 1, "hasNextPage": true})").hasNextPage);
}

TEST(Paging, AnyItemDecoder)
{
    // The element type need not be a record: the caller passes a function that turns one JSON item
    // into a value. The result keeps the order of the answer, 3 before 1, without sorting.
    const auto ids = Paged<qint64>::fromJson(Json::parse(R"({"items": [{"n": 3}, {"n": 1}]})"),
                                             [](const Json &j) { return JsonReader(j, "Oge").requiredInt("n"); });
    EXPECT_EQ(ids.items, (std::vector<qint64>{3, 1}));
    // The second item lacks n, so its decoder throws. The error leaves fromJson, and one bad item
    // therefore fails the whole page instead of being skipped.
    EXPECT_THROW(Paged<qint64>::fromJson(Json::parse(R"({"items": [{"n": 3}, {}]})"),
                                         [](const Json &j) { return JsonReader(j, "Oge").requiredInt("n"); }),
                 DecodeError);
}

// --- cases, clients, hearings ------------------------------------------------------------

TEST(Cases, FullCaseListItem)
{
    const auto c = decode<CaseListItem>(FX_CASE_LIST_ITEM);
    EXPECT_EQ(c.id, 101);
    EXPECT_EQ(c.fileNumber, u"2025/14");
    EXPECT_EQ(c.title, u"Kira alacağı");
    EXPECT_EQ(c.category, CaseCategory::isHukuku);
    EXPECT_EQ(c.status, CaseStatus::askida);
    EXPECT_EQ(c.clientName, u"Mehmet Demir");
    EXPECT_EQ(local(c.openedAt), u"2025-02-10 10:00:00.000");
    EXPECT_EQ(c.openWorkCount, 3);
    // The optional must be filled before the next line reads through it; otherwise the test stops
    // here.
    ASSERT_TRUE(c.responsibleLawyer);
    EXPECT_EQ(*c.responsibleLawyer, (UserSummary{5, u"Av. Ayşe Yılmaz"_s, UserRole::avukat, u"Kıdemli avukat"_s}));
    EXPECT_EQ(c.courtName, u"İstanbul 3. Asliye Hukuk"_s);
    // The text has the offset +03:00, the same as the local zone, so the clock time stays at
    // 10:30.
    EXPECT_EQ(local(c.nextHearingAt), u"2025-04-01 10:30:00.000");
}

TEST(Cases, SmallestCaseListItem)
{
    const auto c = decode<CaseListItem>(R"({"id": 1})");
    EXPECT_EQ(c.fileNumber, u"");
    EXPECT_EQ(c.title, u"");
    EXPECT_EQ(c.category, CaseCategory::hukuk);
    EXPECT_EQ(c.status, CaseStatus::aktif);
    EXPECT_EQ(c.clientName, u"");
    // A case without an opening date counts as opened now, not as undated.
    expectJustNow(c.openedAt);
    EXPECT_EQ(c.openWorkCount, 0);
    EXPECT_FALSE(c.responsibleLawyer); // no lawyer, not an empty person
    EXPECT_FALSE(c.courtName || c.nextHearingAt);
}

TEST(Cases, CaseDetail)
{
    const auto c = decode<CaseDetail>(FX_CASE_DETAIL);
    EXPECT_EQ(c.id, 102);
    EXPECT_EQ(c.fileNumber, u"2025/15");
    EXPECT_EQ(c.title, u"İşçilik alacağı");
    EXPECT_EQ(c.category, CaseCategory::ceza);
    EXPECT_EQ(c.status, CaseStatus::kapandi);
    EXPECT_EQ(c.clientId, 34);
    EXPECT_EQ(c.clientName, u"Deniz Kaya");
    EXPECT_EQ(local(c.openedAt), u"2025-01-05 11:00:00.000");
    ASSERT_EQ(c.workItems.size(), 1u);
    // Comparing with a separate decode covers all the compared fields of the nested record in one
    // line. It works because the fixture gives createdAt; a missing date would be read from the
    // clock on each decode and the two could differ.
    EXPECT_EQ(c.workItems[0], decode<WorkItem>(FX_WORK_ITEM));
    ASSERT_EQ(c.hearings.size(), 1u);
    EXPECT_EQ(c.hearings[0], decode<Hearing>(FX_HEARING));
    EXPECT_EQ(c.responsibleLawyer->id, 5);
    EXPECT_EQ(c.courtName, u"Ankara 2. İş Mahkemesi"_s);
    EXPECT_EQ(c.courtFileNumber, u"2025/88 E."_s);
    EXPECT_EQ(c.opposingParty, u"ABC A.Ş."_s);
    EXPECT_EQ(c.description, u"Fazla mesai"_s);
    // 12:00Z in June gives 15:00 and 08:00Z in January gave 11:00 above. Both are three hours
    // apart, so the local zone must not observe summer time at these dates.
    EXPECT_EQ(local(c.closedAt), u"2025-06-30 15:00:00.000");

    const auto minimal = decode<CaseDetail>(R"({"id": 1})");
    EXPECT_TRUE(minimal.workItems.empty());
    EXPECT_TRUE(minimal.hearings.empty());
    // The client id falls back to the number 0, while texts such as opposingParty are empty
    // optionals.
    EXPECT_EQ(minimal.clientId, 0);
    expectJustNow(minimal.openedAt);
    EXPECT_FALSE(minimal.responsibleLawyer || minimal.courtFileNumber || minimal.opposingParty || minimal.description
                 || minimal.closedAt);
}

TEST(Clients, ListItemAndDetail)
{
    const auto row = decode<ClientListItem>(FX_CLIENT_LIST_ITEM);
    // The expected value is filled by position: id, name, type, active flag, case count, phone,
    // email. A new member placed between these shifts the rest, so this line must change with the
    // record.
    EXPECT_EQ(row, (ClientListItem{33, u"Mehmet Demir"_s, ClientType::tuzelKisi, false, 2, u"0532 000 00 00"_s,
                                   u"mehmet@example.com"_s}));
    const auto minimalRow = decode<ClientListItem>(R"({"id": 1})");
    // The whole smallest row can be compared because no field of it depends on the clock; a client
    // is active unless the answer says otherwise.
    EXPECT_EQ(minimalRow, (ClientListItem{1, u""_s, ClientType::gercekKisi, true, 0, std::nullopt, std::nullopt}));

    const auto d = decode<ClientDetail>(FX_CLIENT_DETAIL);
    EXPECT_EQ(d.fullName, u"Mehmet Demir");
    EXPECT_EQ(d.type, ClientType::tuzelKisi);
    EXPECT_FALSE(d.isActive);
    // 22:00Z on 31 December becomes 01:00 on 1 January, so day and year are taken after the
    // conversion to local time.
    EXPECT_EQ(local(d.createdAt), u"2025-01-01 01:00:00.000");
    ASSERT_EQ(d.cases.size(), 1u);
    EXPECT_EQ(d.cases[0], decode<CaseListItem>(FX_CASE_LIST_ITEM));
    EXPECT_EQ(d.identityNumber, u"12345678901"_s);
    EXPECT_EQ(d.phone, u"0532 000 00 00"_s);
    EXPECT_EQ(d.email, u"mehmet@example.com"_s);
    EXPECT_EQ(d.address, u"Kadıköy, İstanbul"_s);
    EXPECT_EQ(d.contactPerson, u"Zeynep Ak"_s);
    EXPECT_EQ(d.notes, u"Eski müvekkil"_s);

    const auto minimal = decode<ClientDetail>(R"({"id": 1})");
    EXPECT_TRUE(minimal.isActive);
    EXPECT_EQ(minimal.type, ClientType::gercekKisi);
    EXPECT_TRUE(minimal.cases.empty());
    // With a date filled from the clock the smallest detail cannot be compared as a whole, so its
    // fields are checked one by one.
    expectJustNow(minimal.createdAt);
    EXPECT_FALSE(minimal.identityNumber || minimal.address || minimal.contactPerson || minimal.notes);
}

TEST(Hearings, FullAndSmallest)
{
    const auto h = decode<Hearing>(FX_HEARING);
    EXPECT_EQ(h.id, 301);
    EXPECT_EQ(h.caseId, 101);
    EXPECT_EQ(h.caseFileNumber, u"2025/14");
    EXPECT_EQ(h.title, u"Ön inceleme");
    EXPECT_EQ(local(h.scheduledAt), u"2025-04-01 10:30:00.000");
    EXPECT_EQ(h.status, HearingStatus::ertelendi);
    EXPECT_EQ(h.location, u"Çağlayan Adliyesi"_s);
    EXPECT_EQ(h.attendingLawyer->id, 5);
    EXPECT_EQ(h.notes, u"Tanık listesi"_s);
    EXPECT_EQ(h.source, HearingSource::uyapAktarim);
    EXPECT_TRUE(h.isManuallyEdited);
    // 21:00Z on 30 March is exactly midnight at the start of 31 March.
    EXPECT_EQ(local(h.lastSyncedAt), u"2025-03-31 00:00:00.000");

    const auto minimal = decode<Hearing>(R"({"id": 1})");
    // Without a case the id is 0, so code that follows it has to treat 0 as no case.
    EXPECT_EQ(minimal.caseId, 0);
    EXPECT_EQ(minimal.title, u"");
    EXPECT_EQ(minimal.status, HearingStatus::planlandi);
    EXPECT_EQ(minimal.source, HearingSource::elle);
    EXPECT_FALSE(minimal.isManuallyEdited);
    expectJustNow(minimal.scheduledAt);
    EXPECT_FALSE(minimal.location || minimal.attendingLawyer || minimal.notes || minimal.lastSyncedAt);
}

// The source is read more loosely than a plain text field: a value of another JSON type is not an
// error but simply fails to match. Just the exact string "UyapAktarim" gives uyapAktarim; a
// number, true, null, an object, or an array that holds the right text gives elle.
TEST(Hearings, SourceTakesAnyValueByItsText)
{
    // The source column holds raw JSON, quotes included, which is how numbers, arrays and null fit
    // into the same table.
    struct Case { const char *source; HearingSource expected; };
    const Case cases[] = {
        {R"("UyapAktarim")", HearingSource::uyapAktarim}, {R"("Elle")", HearingSource::elle},
        {R"("uyapAktarim")", HearingSource::elle},        {"1", HearingSource::elle},
        {"true", HearingSource::elle},                    {"[\"UyapAktarim\"]", HearingSource::elle},
        {R"({"a": 1})", HearingSource::elle},             {"null", HearingSource::elle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const std::string text = std::string(R"({"id": 1, "source": )") + c.source + "}";
        EXPECT_EQ(Hearing::fromJson(Json::parse(text)).source, c.expected);
    }
}

// --- work items --------------------------------------------------------------------------

TEST(Work, FullAndSmallestRow)
{
    const auto w = decode<WorkItem>(FX_WORK_ITEM);
    EXPECT_EQ(w.id, 201);
    EXPECT_EQ(w.title, u"Dilekçe yaz");
    EXPECT_EQ(w.priority, WorkPriority::acil);
    EXPECT_EQ(w.status, WorkStatus::devamEdiyor);
    EXPECT_TRUE(w.isOverdue);
    // The fixture has person 6 as assignedBy, so reading the wrong key would give 6 here.
    EXPECT_EQ(w.assignedTo.id, 5);
    EXPECT_TRUE(w.requiresApproval);
    EXPECT_EQ(local(w.createdAt), u"2025-03-01 09:00:00.000");
    EXPECT_EQ(local(w.dueAt), u"2025-03-05 18:00:00.000");
    EXPECT_EQ(w.caseId, 101);
    EXPECT_EQ(w.caseFileNumber, u"2025/14"_s);
    EXPECT_EQ(w.clientName, u"Mehmet Demir"_s);

    // Both people are given because this is the smallest answer the record accepts. The kind is an
    // unknown word, which must not stop the decoding.
    const auto minimal = decode<WorkItem>(R"({"id": 1, "assignedTo": {"id": 2}, "assignedBy": {"id": 3},)"
                                          R"( "kind": "Bilinmeyen"})");
    EXPECT_EQ(minimal.priority, WorkPriority::normal);
    EXPECT_EQ(minimal.status, WorkStatus::yeni);
    EXPECT_FALSE(minimal.isOverdue || minimal.requiresApproval);
    // A person with just an id decodes like any other: the role falls back to asistan and the
    // title stays empty.
    EXPECT_EQ(minimal.assignedTo, (UserSummary{2, u""_s, UserRole::asistan, std::nullopt}));
    expectJustNow(minimal.createdAt);
    EXPECT_FALSE(minimal.dueAt || minimal.caseId || minimal.caseFileNumber || minimal.clientName);
}

TEST(Work, FullDetail)
{
    const auto w = decode<WorkItemDetail>(FX_WORK_ITEM_DETAIL);
    EXPECT_EQ(w.id, 202);
    EXPECT_EQ(w.code, u"IS-202");
    EXPECT_EQ(w.title, u"Bilirkişi raporuna itiraz");
    EXPECT_EQ(w.kind, WorkKind::arastirma);
    EXPECT_EQ(w.priority, WorkPriority::yuksek);
    EXPECT_EQ(w.status, WorkStatus::incelemede);
    EXPECT_TRUE(w.isOverdue);
    EXPECT_EQ(w.assignedTo.id, 5);
    // Person 6 has no title in the fixture, which also shows that nothing carries over from person
    // 5, decoded just before.
    EXPECT_EQ(w.assignedBy, (UserSummary{6, u"Can Öztürk"_s, UserRole::ortak, std::nullopt}));
    EXPECT_TRUE(w.requiresApproval);
    EXPECT_EQ(w.spentMinutes, 90);
    EXPECT_EQ(local(w.createdAt), u"2025-03-01 09:00:00.000");
    ASSERT_EQ(w.comments.size(), 1u);
    EXPECT_EQ(w.comments[0].author.id, 6);
    EXPECT_EQ(w.comments[0].body, u"Taslak hazır");
    EXPECT_EQ(local(w.comments[0].createdAt), u"2025-03-02 13:00:00.000");
    ASSERT_EQ(w.activities.size(), 1u);
    EXPECT_EQ(w.activities[0].description, u"Durum değişti");
    EXPECT_EQ(w.activities[0].actor->id, 5);
    ASSERT_EQ(w.timeEntries.size(), 1u);
    EXPECT_EQ(w.timeEntries[0].minutes, 45);
    // A bare date becomes midnight in the local zone. Read as UTC it would show 03:00 here.
    EXPECT_EQ(local(w.timeEntries[0].workDate), u"2025-03-03 00:00:00.000");
    EXPECT_EQ(w.timeEntries[0].note, u"Araştırma"_s);
    // By position the values follow the fixture's key order, canEdit to canDelete, and alternate,
    // so an exchange of two neighbours fails.
    EXPECT_EQ(w.abilities, (WorkAbilities{true, false, true, false, true, false, true}));
    EXPECT_EQ(w.description, u"Rapor eksik"_s);
    EXPECT_EQ(local(w.dueAt), u"2025-03-07 17:00:00.000");
    // Three dates with different days follow each other in the record; 06:00Z on 6 March gives
    // 09:00 and cannot be mistaken for the due date on the 7th.
    EXPECT_EQ(local(w.reminderAt), u"2025-03-06 09:00:00.000");
    EXPECT_EQ(w.caseId, 101);
    EXPECT_EQ(w.caseFileNumber, u"2025/14"_s);
    EXPECT_EQ(w.caseTitle, u"Kira alacağı"_s);
    EXPECT_EQ(w.clientName, u"Mehmet Demir"_s);
    EXPECT_EQ(w.approvedBy->id, 6);
    // The estimate of 120 is kept apart from the 90 minutes spent, which were checked above.
    EXPECT_EQ(w.estimatedMinutes, 120);
    EXPECT_EQ(local(w.startedAt), u"2025-03-01 10:00:00.000");
    EXPECT_EQ(local(w.completedAt), u"2025-03-04 19:00:00.000");
}

TEST(Work, SmallestDetailAndParts)
{
    // Besides the two people this record is given an abilities object, which may be empty but
    // stands in the smallest answer.
    const auto w = decode<WorkItemDetail>(
        R"({"id": 1, "assignedTo": {"id": 2}, "assignedBy": {"id": 3}, "abilities": {}})");
    EXPECT_EQ(w.code, u"");
    EXPECT_EQ(w.kind, WorkKind::diger);
    EXPECT_EQ(w.spentMinutes, 0);
    EXPECT_FALSE(w.estimatedMinutes);
    EXPECT_TRUE(w.comments.empty() && w.activities.empty() && w.timeEntries.empty());
    EXPECT_EQ(w.abilities, WorkAbilities{}); // an empty object allows nothing
    EXPECT_FALSE(w.description || w.dueAt || w.reminderAt || w.caseId || w.approvedBy || w.startedAt
                 || w.completedAt);

    const auto activity = decode<WorkActivity>(R"({"id": 1})");
    EXPECT_EQ(activity.description, u"");
    // An activity may have no actor, while the time entry and the comment below are given their
    // person even in the smallest form.
    EXPECT_FALSE(activity.actor);
    expectJustNow(activity.createdAt);
    const auto entry = decode<TimeEntry>(R"({"id": 1, "user": {"id": 2}})");
    EXPECT_EQ(entry.minutes, 0);
    EXPECT_FALSE(entry.note);
    // A missing work date gives the current moment with its time of day, not midnight as a bare
    // date does.
    expectJustNow(entry.workDate);
    EXPECT_EQ(decode<WorkComment>(R"({"id": 1, "author": {"id": 2}})").body, u"");
}

// --- notifications, dashboard, office ----------------------------------------------------

TEST(Notifications, FullAndSmallest)
{
    const auto n = decode<AppNotification>(FX_NOTIFICATION);
    EXPECT_EQ(n.id, 900);
    EXPECT_EQ(n.type, NotificationType::belgePaylasildi);
    EXPECT_EQ(n.title, u"Belge");
    EXPECT_EQ(n.body, u"Size bir belge paylaşıldı");
    EXPECT_TRUE(n.isRead);
    EXPECT_EQ(local(n.createdAt), u"2025-03-03 12:00:00.000");
    // The ids 201, 101 and 55 come from three neighbouring keys, and each has to reach its own
    // field.
    EXPECT_EQ(n.workItemId, 201);
    EXPECT_EQ(n.caseId, 101);
    EXPECT_EQ(n.documentId, 55);

    const auto minimal = decode<AppNotification>(R"({"id": 1})");
    EXPECT_EQ(minimal.type, NotificationType::isGuncellendi);
    EXPECT_FALSE(minimal.isRead);
    EXPECT_FALSE(minimal.workItemId || minimal.caseId || minimal.documentId);
    // A type added later by the server still gives a usable notification: it decodes to
    // isGuncellendi, and the label lookup below works on it as usual.
    const auto unknown = decode<AppNotification>(R"({"id": 1, "type": "YeniTur"})");
    EXPECT_EQ(unknown.type, NotificationType::isGuncellendi);
    EXPECT_EQ(label(unknown.type), u"Güncelleme");
}

TEST(Dashboard, FullAndSmallest)
{
    const auto d = decode<Dashboard>(FX_DASHBOARD);
    // The fixture has five counts and the expected value three: open 4, due today 1, overdue 2.
    // The overdue count comes last here.
    EXPECT_EQ(d.mine, (MyWorkSummary{4, 1, 2}));
    ASSERT_EQ(d.awaitingMyApproval.size(), 1u);
    EXPECT_EQ(d.awaitingMyApproval[0].id, 201);
    ASSERT_EQ(d.upcomingHearings.size(), 1u);
    EXPECT_EQ(d.upcomingHearings[0].id, 301);
    // The office part is optional, so its presence is asserted before the lines below read through
    // it.
    ASSERT_TRUE(d.office);
    EXPECT_EQ(d.office->activeCaseCount, 61);
    ASSERT_EQ(d.office->teamWorkload.size(), 1u);
    // By position after the person: open 5, overdue 1, due today 2, in review 3, completed 17.
    // Here overdue comes before due today, the other way round than in MyWorkSummary.
    EXPECT_EQ(d.office->teamWorkload[0],
              (TeamWorkload{decode<UserSummary>(FX_USER), 5, 1, 2, 3, 17}));

    // The smallest dashboard still has its mine object, though that may be empty and then gives
    // three zeros.
    const auto minimal = decode<Dashboard>(R"({"mine": {}})");
    EXPECT_EQ(minimal.mine, (MyWorkSummary{0, 0, 0}));
    EXPECT_TRUE(minimal.awaitingMyApproval.empty() && minimal.upcomingHearings.empty());
    EXPECT_FALSE(minimal.office); // no office figures at all, not empty ones
    EXPECT_EQ(decode<OfficeSummary>("{}"), (OfficeSummary{0, {}}));
}

TEST(Dashboard, OfficeFigures)
{
    // Each count of a workload row has its own default.
    EXPECT_EQ(decode<TeamWorkload>(R"({"user": {"id": 2}, "overdueCount": 4})"),
              (TeamWorkload{UserSummary{2}, 0, 4, 0, 0, 0}));

    const auto l = decode<LawyerOverview>(FX_LAWYER_OVERVIEW);
    EXPECT_EQ(l.lawyer.id, 5);
    EXPECT_EQ(l.activeCaseCount, 12);
    EXPECT_EQ(l.totalCaseCount, 30);
    ASSERT_EQ(l.casesByStatus.size(), 1u);
    // The status differs from the default aktif, so both keys of the row are shown to be read.
    EXPECT_EQ(l.casesByStatus[0], (CaseStatusCount{CaseStatus::arsivlendi, 8}));
    EXPECT_EQ(l.openWorkCount, 7);
    EXPECT_EQ(l.overdueWorkCount, 2);
    EXPECT_EQ(l.inReviewCount, 1);
    EXPECT_EQ(l.unseenCourtEventCount, 4);
    EXPECT_EQ(local(l.nextHearingAt), u"2025-04-01 10:30:00.000");
    EXPECT_EQ(l.nextHearingTitle, u"Ön inceleme"_s);

    const auto minimal = decode<LawyerOverview>(R"({"lawyer": {"id": 2}})");
    EXPECT_TRUE(minimal.casesByStatus.empty());
    // One sum replaces six comparisons, since with none of the keys present each count is expected
    // to be 0.
    EXPECT_EQ(minimal.activeCaseCount + minimal.totalCaseCount + minimal.openWorkCount + minimal.overdueWorkCount
                  + minimal.inReviewCount + minimal.unseenCourtEventCount,
              0);
    EXPECT_FALSE(minimal.nextHearingAt || minimal.nextHearingTitle);
    // A row without a status is counted under aktif, the default of CaseStatus; the count itself
    // is kept.
    EXPECT_EQ(decode<CaseStatusCount>(R"({"count": 2})"), (CaseStatusCount{CaseStatus::aktif, 2}));
}

TEST(Dashboard, AccountDeletionFacts)
{
    EXPECT_EQ(decode<HesapSilmeBilgisi>(FX_HESAP_SILME), (HesapSilmeBilgisi{true, u"Yılmaz Hukuk"_s, 3}));
    // No key is required here, so an empty object decodes to a record that closes no office and
    // counts no other users.
    EXPECT_EQ(decode<HesapSilmeBilgisi>("{}"), (HesapSilmeBilgisi{false, u""_s, 0}));
}

// --- documents ---------------------------------------------------------------------------

TEST(Documents, FullAndSmallestItem)
{
    const auto d = decode<DocumentItem>(FX_DOCUMENT_ITEM);
    EXPECT_EQ(d.id, 55);
    EXPECT_EQ(d.fileName, u"dilekce.pdf");
    EXPECT_EQ(d.extension, u"pdf");
    EXPECT_EQ(d.sizeText, u"20 KB");
    EXPECT_EQ(d.kind, DocumentKind::bilirkisi);
    EXPECT_EQ(d.source, DocumentSource::yapayZeka);
    EXPECT_EQ(d.uploadedBy.id, 5);
    EXPECT_EQ(local(d.createdAt), u"2025-03-03 11:00:00.000");
    EXPECT_EQ(d.shareCount, 2);
    // All three flags default to false, as the smallest item below shows, so true proves that
    // their keys were read.
    EXPECT_TRUE(d.isIncoming && d.isUnseen && d.canPreview);
    EXPECT_EQ(d.description, u"Rapor"_s);
    EXPECT_EQ(d.caseId, 101);
    EXPECT_EQ(d.caseFileNumber, u"2025/14"_s);
    EXPECT_EQ(d.caseTitle, u"Kira alacağı"_s);
    EXPECT_EQ(d.workItemId, 201);
    EXPECT_EQ(d.workItemTitle, u"Dilekçe yaz"_s);
    EXPECT_EQ(d.clientId, 33);
    EXPECT_EQ(d.clientName, u"Mehmet Demir"_s);

    // The uploader is given along with the id; everything else may be missing.
    const auto minimal = decode<DocumentItem>(R"({"id": 1, "uploadedBy": {"id": 2}})");
    EXPECT_EQ(minimal.fileName, u"");
    EXPECT_EQ(minimal.kind, DocumentKind::diger);
    EXPECT_EQ(minimal.source, DocumentSource::yukleme);
    EXPECT_EQ(minimal.shareCount, 0);
    EXPECT_FALSE(minimal.isIncoming || minimal.isUnseen || minimal.canPreview);
    EXPECT_FALSE(minimal.description || minimal.caseId || minimal.workItemId || minimal.clientId);
}

// The label takes the first source it finds: the case file number, then the work item title, then
// the client name. The case title is never used alone, just added after the file number.
TEST(Documents, ContextLabel)
{
    struct Case { const char *json; std::optional<QString> label; };
    // With all four texts the result is "2025/14 · Kira". Without the number the title "Kira" is
    // ignored, so the work item "İş" wins, and without that the client "Ali". With the case title
    // alone there is no label.
    const Case cases[] = {
        {R"({"caseFileNumber": "2025/14", "caseTitle": "Kira", "workItemTitle": "İş", "clientName": "Ali"})",
         u"2025/14 · Kira"_s},
        {R"({"caseFileNumber": "2025/14", "workItemTitle": "İş"})", u"2025/14"_s},
        {R"({"caseTitle": "Kira", "workItemTitle": "İş", "clientName": "Ali"})", u"İş"_s},
        {R"({"caseTitle": "Kira", "clientName": "Ali"})", u"Ali"_s},
        {R"({"caseTitle": "Kira"})", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Parsed into a changeable value so that the keys DocumentItem needs can be added, which
        // leaves the table with just the keys that affect the label.
        Json json = Json::parse(c.json);
        json["id"] = 1;
        json["uploadedBy"] = {{"id", 2}};
        EXPECT_EQ(DocumentItem::fromJson(json).contextLabel(), c.label);
    }
}

TEST(Documents, DetailSharesAccessLog)
{
    const auto d = decode<DocumentDetail>(FX_DOCUMENT_DETAIL);
    EXPECT_EQ(d.document, decode<DocumentItem>(FX_DOCUMENT_ITEM));
    ASSERT_EQ(d.shares.size(), 1u);
    EXPECT_EQ(d.shares[0].sharedWith.id, 6);
    EXPECT_EQ(d.shares[0].sharedBy.id, 5);
    EXPECT_EQ(local(d.shares[0].createdAt), u"2025-03-03 12:00:00.000");
    EXPECT_EQ(d.shares[0].note, u"Bakar mısın?"_s);
    EXPECT_EQ(local(d.shares[0].seenAt), u"2025-03-03 15:00:00.000");
    ASSERT_EQ(d.accessLog.size(), 1u);
    EXPECT_EQ(d.accessLog[0].user.id, 6);
    EXPECT_EQ(d.accessLog[0].action, DocumentAccessAction::indirme);
    EXPECT_EQ(local(d.accessLog[0].createdAt), u"2025-03-04 11:00:00.000");
    // The fixture sends four abilities and the expected value has three; canDelete is the one sent
    // as false.
    EXPECT_EQ(d.abilities, (DocumentAbilities{true, false, true}));

    const auto minimal = decode<DocumentDetail>(R"({"document": {"id": 1, "uploadedBy": {"id": 2}}, "abilities": {}})");
    EXPECT_TRUE(minimal.shares.empty() && minimal.accessLog.empty());
    EXPECT_EQ(minimal.abilities, DocumentAbilities{});

    // Each piece is put in before the closing brace, so the loop covers a missing action, the
    // unknown word "Okuma" and null. All three count as a view.
    for (const char *action : {"", R"(, "action": "Okuma")", R"(, "action": null)"}) {
        SCOPED_TRACE(action);
        const auto entry = DocumentAccessEntry::fromJson(
            Json::parse(std::string(R"({"user": {"id": 2})") + action + "}"));
        EXPECT_EQ(entry.action, DocumentAccessAction::goruntuleme);
        EXPECT_EQ(label(entry.action), u"görüntüledi");
    }
    // Both people are given even in the smallest share; the note and the time it was seen may be
    // missing.
    const auto share = decode<DocumentShare>(R"({"id": 1, "sharedWith": {"id": 2}, "sharedBy": {"id": 3}})");
    EXPECT_FALSE(share.note || share.seenAt);
}

TEST(Documents, LimitsAndPickerExtensions)
{
    const auto limits = decode<DocumentLimits>(FX_DOCUMENT_LIMITS);
    EXPECT_EQ(limits.maxFileSizeMb, 50);
    EXPECT_EQ(limits.allowedExtensions, (QStringList{u".pdf"_s, u"docx"_s, u"..udf"_s}));
    // Removes one leading dot and nothing more: ".pdf" gives "pdf", "docx" stays, and "..udf"
    // keeps its second dot.
    EXPECT_EQ(limits.pickerExtensions(), (QStringList{u"pdf"_s, u"docx"_s, u".udf"_s}));
    // Case, blanks, order and repeats are kept, so ".PDF" and ".pdf" stay two entries and the
    // second ".pdf" is not dropped.
    EXPECT_EQ(decode<DocumentLimits>(R"({"allowedExtensions": [".PDF", " doc", ".pdf", ".pdf"]})").pickerExtensions(),
              (QStringList{u"PDF"_s, u" doc"_s, u"pdf"_s, u"pdf"_s}));

    const auto empty = decode<DocumentLimits>("{}");
    // Without a limit in the answer 25 is used, while the list of extensions stays empty and is
    // not filled with defaults.
    EXPECT_EQ(empty.maxFileSizeMb, 25);
    EXPECT_TRUE(empty.pickerExtensions().isEmpty());
}

TEST(Documents, UserDocumentActivity)
{
    // By position the counts are uploaded 4, accessed 9, shared out 2 and received 3. The expected
    // time is parsed from the same text as in the fixture, so the local zone does not matter.
    EXPECT_EQ(decode<UserDocumentActivity>(FX_USER_DOCUMENT_ACTIVITY),
              (UserDocumentActivity{decode<UserSummary>(FX_USER), 4, 9, 2, 3,
                                    parseIsoDateTime(u"2025-03-04T08:00:00Z"_s)}));
    EXPECT_EQ(decode<UserDocumentActivity>(R"({"user": {"id": 2}})"),
              (UserDocumentActivity{UserSummary{2}, 0, 0, 0, 0, std::nullopt}));
}

// --- calendar ----------------------------------------------------------------------------

TEST(Calendar, FullAndSmallestEvent)
{
    const auto e = decode<CalendarEvent>(FX_CALENDAR_EVENT);
    EXPECT_EQ(e.sourceId, 301);
    EXPECT_EQ(e.source, CalendarEventSource::durusma);
    EXPECT_EQ(e.title, u"Ön inceleme");
    EXPECT_EQ(local(e.startsAt), u"2025-04-01 10:30:00.000");
    // The fixture's event ends one hour after it starts, so the flag is taken from the answer and
    // not worked out from the times.
    EXPECT_TRUE(e.isAllDay);
    EXPECT_EQ(e.location, u"Çağlayan"_s);
    EXPECT_EQ(e.caseId, 101);
    EXPECT_EQ(e.caseFileNumber, u"2025/14"_s);
    EXPECT_EQ(e.clientName, u"Mehmet Demir"_s);
    EXPECT_EQ(e.statusLabel, u"Ertelendi"_s);
    EXPECT_TRUE(e.fromCourtSync && e.isOverdue);

    const auto minimal = decode<CalendarEvent>(R"({"sourceId": 9})");
    EXPECT_EQ(minimal.source, CalendarEventSource::randevu);
    EXPECT_EQ(minimal.title, u"");
    expectJustNow(minimal.startsAt);
    EXPECT_FALSE(minimal.isAllDay || minimal.fromCourtSync || minimal.isOverdue);
    // Without a source the event counts as randevu, a kind that has no page to open.
    EXPECT_FALSE(minimal.route());
}

// The source decides which id goes into the path. A work deadline uses its own sourceId, a hearing
// the id of its case, and an appointment has no route even when a case is given.
TEST(Calendar, Route)
{
    struct Case { const char *json; std::optional<QString> route; };
    // The ids 41 and 7 differ so that a mix-up shows: IsTeslimi gives /work/41 although case 7 is
    // there, Durusma gives /cases/7, and a hearing without a case gives nothing.
    const Case cases[] = {
        {R"({"sourceId": 41, "source": "IsTeslimi", "caseId": 7})", u"/work/41"_s},
        {R"({"sourceId": 41, "source": "Durusma", "caseId": 7})", u"/cases/7"_s},
        {R"({"sourceId": 41, "source": "Durusma"})", std::nullopt},
        {R"({"sourceId": 41, "source": "Randevu", "caseId": 7})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decode<CalendarEvent>(c.json).route(), c.route);
    }
}

TEST(Calendar, ViewFeedAndSharing)
{
    const auto v = decode<CalendarView>(FX_CALENDAR_VIEW);
    EXPECT_EQ(v.owner->id, 5);
    ASSERT_EQ(v.events.size(), 1u);
    EXPECT_EQ(v.events[0], decode<CalendarEvent>(FX_CALENDAR_EVENT));
    const auto empty = decode<CalendarView>("{}");
    // A view without an owner stays without one; no person with default values is made up.
    EXPECT_FALSE(empty.owner);
    EXPECT_TRUE(empty.events.empty());

    const auto feed = decode<CalendarFeed>(FX_CALENDAR_FEED);
    EXPECT_EQ(feed.url, u"https://ofis.example/takvim/abc.ics");
    EXPECT_EQ(local(feed.lastAccessedAt), u"2025-03-01 08:00:00.000");
    EXPECT_EQ(decode<CalendarFeed>("{}"), (CalendarFeed{u""_s, std::nullopt}));

    const auto share = decode<CalendarShare>(FX_CALENDAR_SHARE);
    EXPECT_EQ(share.owner.id, 5);
    EXPECT_EQ(share.viewer.id, 6);
    EXPECT_TRUE(share.canEdit);
    // Without the key the viewer may not edit, so the right to change a calendar is never given by
    // a gap in the answer.
    EXPECT_FALSE(decode<CalendarShare>(R"({"id": 1, "owner": {"id": 2}, "viewer": {"id": 3}})").canEdit);

    const auto sharing = decode<CalendarSharing>(FX_CALENDAR_SHARING);
    // Comparing with a one-element vector checks size and content together, so no size assertion
    // is needed first.
    EXPECT_EQ(sharing.sharedByMe, std::vector<CalendarShare>{share});
    EXPECT_EQ(sharing.sharedWithMe, std::vector<CalendarShare>{share});
    EXPECT_EQ(decode<CalendarSharing>("{}"), CalendarSharing{});
}

TEST(Calendar, EntryInputToJson)
{
    CalendarEntryInput full;
    full.title = u"Müvekkil görüşmesi"_s;
    full.description = u"Sözleşme"_s;
    full.kind = CalendarEntryKind::muvekkilGorusmesi;
    full.ownerId = 5;
    // The input is in local time and the body in UTC: 14:00 becomes 11:00Z.
    full.startsAt = QDateTime(QDate(2025, 4, 1), QTime(14, 0), Qt::LocalTime);
    // The 5 ms test the padding of the fraction, which has to be written as .005 and not as .5.
    full.endsAt = QDateTime(QDate(2025, 4, 1), QTime(15, 30, 0, 5), Qt::LocalTime);
    full.isAllDay = false;
    full.location = u"Büro"_s;
    full.caseId = 101;
    full.clientId = 33;
    // The optional reminderAt was not set above and is written as null. The kind goes out as its
    // wire value, with a capital first letter.
    EXPECT_EQ(dumpJson(full.toJson()),
              QByteArray(R"({"title":"Müvekkil görüşmesi","description":"Sözleşme","kind":"MuvekkilGorusmesi",)"
                         R"("ownerId":5,"startsAt":"2025-04-01T11:00:00.000Z","endsAt":"2025-04-01T12:30:00.005Z",)"
                         R"("isAllDay":false,"location":"Büro","caseId":101,"clientId":33,"reminderAt":null})"));

    CalendarEntryInput bare;
    bare.title = u"İzin"_s;
    bare.kind = CalendarEntryKind::izin;
    // Local midnight on 2 April is 21:00Z on 1 April. The body therefore shows the day before, and
    // a reader of it has to convert back to find the right day.
    bare.startsAt = QDateTime(QDate(2025, 4, 2), QTime(0, 0), Qt::LocalTime);
    bare.isAllDay = true;
    // Fields that were not set are written as null, so the set of keys is the same as in the full
    // entry.
    EXPECT_EQ(dumpJson(bare.toJson()),
              QByteArray(R"({"title":"İzin","description":null,"kind":"Izin","ownerId":null,)"
                         R"("startsAt":"2025-04-01T21:00:00.000Z","endsAt":null,"isAllDay":true,)"
                         R"("location":null,"caseId":null,"clientId":null,"reminderAt":null})"));
}

// --- search and the gazette --------------------------------------------------------------

TEST(Search, ResultsAndHits)
{
    const auto empty = decode<SearchResults>("{}");
    EXPECT_TRUE(empty.isEmpty());
    const auto full = decode<SearchResults>(FX_SEARCH_RESULTS);
    EXPECT_FALSE(full.isEmpty());
    // Going through pointers avoids copying the five vectors and checks them with the same two
    // lines.
    for (const auto *list : {&full.dosyalar, &full.muvekkiller, &full.belgeler, &full.isler, &full.mevzuat}) {
        ASSERT_EQ(list->size(), 1u);
        // The expected hit has four values; the fixture's fifth key, ikincil, has no counterpart
        // in it.
        EXPECT_EQ(list->front(), (SearchHit{u"dosya"_s, 101, u"2025/14"_s, u"Kira alacağı"_s}));
    }
    // One hit in the last list is enough for the results to count as not empty, even if the hit
    // has no content.
    EXPECT_FALSE(decode<SearchResults>(R"({"mevzuat": [{}]})").isEmpty());
    // The id stays an empty optional when missing, so a hit without a record behind it differs
    // from one with id 0.
    EXPECT_EQ(decode<SearchHit>("{}"), (SearchHit{u""_s, std::nullopt, u""_s, u""_s}));
}

TEST(Gazette, DateIsTheDayAsWritten)
{
    const auto g = decode<ResmiGazete>(FX_GAZETTE);
    // QDateTime equality compares instants, so this holds although the decoded value has a time
    // zone spec and the expected one is local.
    EXPECT_EQ(g.tarih, QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(g.sayi, 32828);
    EXPECT_TRUE(g.bulundu);
    ASSERT_EQ(g.kalemler.size(), 1u);
    EXPECT_EQ(g.kalemler[0], (ResmiGazeteKalem{u"YÜRÜTME VE İDARE BÖLÜMÜ"_s, u"Yönetmelik"_s, u"Bir Yönetmelik"_s,
                                               u"https://www.resmigazete.gov.tr/eskiler/2025/03/20250301-1.htm"_s, true}));

    // Zone, date and time are separate columns because comparing instants would not show in which
    // zone the value is kept, and date() depends on that zone.
    struct Case { const char *tarih; QDate date; QTime time; Qt::TimeSpec zone; };
    // Text without an offset keeps its clock time and gets a time zone; text with Z or an offset
    // is kept in UTC. So 00:30 at +02:00 becomes 22:30 of the day before, 28 February.
    const Case cases[] = {
        {"2025-03-01", QDate(2025, 3, 1), QTime(0, 0), Qt::TimeZone},
        {"2025-03-01T10:00:00", QDate(2025, 3, 1), QTime(10, 0), Qt::TimeZone},
        // Late in the UTC evening is already the next day in Istanbul; the gazette day must not move.
        {"2025-03-01T22:30:00Z", QDate(2025, 3, 1), QTime(22, 30), Qt::UTC},
        {"2025-03-01T00:30:00+02:00", QDate(2025, 2, 28), QTime(22, 30), Qt::UTC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tarih);
        const auto parsed = ResmiGazete::fromJson(Json{{"tarih", c.tarih}}).tarih;
        EXPECT_EQ(parsed.timeSpec(), c.zone);
        EXPECT_EQ(parsed.date(), c.date);
        EXPECT_EQ(parsed.time(), c.time);
    }

    // The date is given even in the smallest gazette; the number, the found flag and the entries
    // may be missing.
    const auto minimal = decode<ResmiGazete>(R"({"tarih": "2025-03-02"})");
    EXPECT_FALSE(minimal.sayi);
    EXPECT_FALSE(minimal.bulundu);
    EXPECT_TRUE(minimal.kalemler.empty());
    EXPECT_EQ(decode<ResmiGazeteKalem>("{}"), (ResmiGazeteKalem{u""_s, u""_s, u""_s, u""_s, false}));
}

TEST(Gazette, Text)
{
    EXPECT_EQ(decode<ResmiGazeteMetni>(FX_GAZETTE_TEXT), (ResmiGazeteMetni{u"Madde 1"_s, false}));
    // Text counts as readable unless the answer says otherwise, which is why the fixture above
    // sends false.
    EXPECT_EQ(decode<ResmiGazeteMetni>("{}"), (ResmiGazeteMetni{u""_s, true}));
}

} // namespace

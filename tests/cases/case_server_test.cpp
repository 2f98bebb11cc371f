// The fake office's case and client calls answer as the office server does: Turkish
// case-insensitive search, filters, checks with Turkish titles and refusals by right.
#include "app/data/case_repositories.h"
#include "tests/data/api_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class CaseServer : public ApiFixture {};

TEST_F(CaseServer, SearchFoldsTurkishLettersAndFiltersCombine)
{
    signIn(1);
    CaseRepository cases(client);
    ClientRepository clients(client);
    const struct {
        QString search;
        qint64 atLeast;
    } searches[] = {
        {u"İŞE İADE"_s, 1},   // "İşe iade davası"
        {u"işe iade"_s, 1},
        {u"IŞIL"_s, 1},       // "Işıl Şahin" (dotless I)
        {u"ışıl şahin"_s, 1},
        {u"2025/103"_s, 1},    // a file number
        {u"Doğu Enerji"_s, 1}, // the opposing party
        {u"  kira  "_s, 1},    // trimmed
        {u"%"_s, 0},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.search.toStdString());
        const auto page = runTask(cases.list(200, s.search));
        // A lower bound of 0 would accept every count, so the row that expects nothing needs an
        // exact check.
        if (s.atLeast)
            EXPECT_GE(page.totalCount, s.atLeast);
        else
            EXPECT_EQ(page.totalCount, 0);
    }
    // Text, status and responsible lawyer 2 are given together, and a returned case has to satisfy
    // both the status and the lawyer.
    const auto both = runTask(cases.list(200, u"dava"_s, CaseStatus::aktif, qint64(2)));
    for (const auto &k : both.items) {
        EXPECT_EQ(k.status, CaseStatus::aktif);
        ASSERT_TRUE(k.responsibleLawyer.has_value());
        EXPECT_EQ(k.responsibleLawyer->id, 2);
    }
    // The loop above checks nothing when the page is empty, so this makes sure that it had cases
    // to look at.
    EXPECT_GT(both.totalCount, 0);
    // clients by phone, identity number and name, active ones only
    EXPECT_EQ(runTask(clients.list(u"10000104729"_s)).totalCount, 1);
    EXPECT_EQ(runTask(clients.list(u"İBRAHİM"_s)).totalCount, 0); // 110 is inactive
    EXPECT_GE(runTask(clients.list(u"+90 531"_s)).totalCount, 1);
}

TEST_F(CaseServer, ChecksAndRights)
{
    signIn(1);
    CaseRepository cases(client);
    ClientRepository clients(client);
    // A valid input that the rows below spoil in one field. It is created unchanged after them, so
    // its number 2026/1 must still be free by then.
    CaseInput input{.fileNumber = u"2026/1"_s, .title = u"Deneme"_s, .clientId = 100};
    const struct {
        const char *name;
        std::function<void(CaseInput &)> change;
        int status;
        QString title;
    } refusals[] = {
        {"short number", [](CaseInput &i) { i.fileNumber = u"ab"_s; }, 400, u"Dosya numarası en az 3 karakter olmalı."_s},
        {"blank title", [](CaseInput &i) { i.title = u"  "_s; }, 400, u"Dosya başlığı boş olamaz."_s},
        {"unknown client", [](CaseInput &i) { i.clientId = 9; }, 400, u"Müvekkil bulunamadı."_s},
        {"unknown lawyer", [](CaseInput &i) { i.responsibleLawyerId = 77; }, 400, u"Sorumlu avukat bulunamadı."_s},
        {"number taken", [](CaseInput &i) { i.fileNumber = u"2025/100"_s; }, 409, u"Bu dosya numarasıyla kayıtlı bir dosya var."_s},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        // A fresh copy per row keeps one row's bad value from causing the refusal that the next
        // row expects.
        CaseInput i = input;
        r.change(i);
        const auto e = expectApiError(cases.create(i));
        EXPECT_EQ(e.statusCode(), r.status);
        EXPECT_EQ(e.message(), r.title);
    }
    // a new active case counts for its client
    const CaseDetail made = runTask(cases.create(input));
    EXPECT_EQ(made.clientId, 100);
    // Saves the same input again under the new case's id. A clash check that did not leave out the
    // case itself would answer 409 here.
    EXPECT_EQ(runTask(cases.update(made.id, input)).fileNumber, u"2026/1"); // its own number is no clash

    // The type stays at its default, which the server holds to the 11-digit rule; "123" has three
    // digits.
    ClientInput person{.fullName = u"Yeni Kişi"_s, .identityNumber = u"123"_s};
    EXPECT_EQ(expectApiError(clients.create(person)).message(), u"T.C. kimlik numarası 11 haneli olmalı.");
    // Eleven digits pass the length check, so the 409 comes from the number being in use.
    person.identityNumber = u"10000000000"_s; // client 100's
    EXPECT_EQ(expectApiError(clients.create(person)).statusCode(), 409);
    // The length depends on the type: these 11 digits would be long enough for a person, but a
    // tuzelKisi needs 10.
    ClientInput company{.fullName = u"Yeni A.Ş."_s, .type = ClientType::tuzelKisi, .identityNumber = u"12345678901"_s};
    EXPECT_EQ(expectApiError(clients.create(company)).message(), u"Vergi numarası 10 haneli olmalı.");
}

TEST_F(CaseServer, TheAssistantReadsButCannotWrite)
{
    signIn(4);
    CaseRepository cases(client);
    ClientRepository clients(client);
    EXPECT_GT(runTask(cases.list(25)).totalCount, 0);
    // Apart from its number and title this input matches the one accepted for user 1 above, so the
    // 403 comes from the user's rights and not from a failed field check.
    EXPECT_EQ(expectApiError(cases.create(CaseInput{.fileNumber = u"2026/2"_s, .title = u"X"_s, .clientId = 100})).statusCode(),
              403);
    EXPECT_EQ(expectApiError(clients.update(100, ClientInput{.fullName = u"X"_s})).statusCode(), 403);
}

} // namespace

// Typed decoding of large list answers against the raw JSON parse of the same text.
// Budget: decoding the parsed answer into records costs at most 1.5x the parse.

#include "app/core/json.h"
#include "app/data/models/case_records.h"
#include "app/data/models/paged.h"
#include "app/data/models/work_records.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace kovnel;

namespace {

// The builders index this table with a literal remainder (i % 7), as they do the tables below with
// 4 and 5, so a changed entry count needs the matching remainder changed too. A remainder above
// the count would read past the end.
const char *const kCategories[] = {"Hukuk", "Ceza", "Icra", "IsHukuku", "Aile", "Ticaret", "Diger"};
const char *const kStatuses[] = {"Aktif", "Askida", "Kapandi", "Arsivlendi"};
const char *const kWorkStatuses[] = {"Yeni", "DevamEdiyor", "Beklemede", "Incelemede", "Tamamlandi"};
const char *const kPriorities[] = {"Dusuk", "Normal", "Yuksek", "Acil"};

// Both arguments are pasted into the JSON unescaped, so a role holding a quote or backslash would
// break the text. The id also ends the name, so different ids give different names.
std::string person(int id, const char *role)
{
    return R"({"id": )" + std::to_string(id) + R"(, "fullName": "Av. Ayşe Yılmaz )" + std::to_string(id)
        + R"(", "role": ")" + role + R"(", "title": "Kıdemli avukat"})";
}

// A page of 1,000 case rows shaped like the server's (about 0.4 KB a row).
std::string caseListText()
{
    std::string s = R"({"items": [)";
    for (int i = 0; i < 1000; ++i) {
        // The separator goes before each row but the first, which leaves no trailing comma for the
        // parser to reject.
        if (i)
            s += ", ";
        const std::string n = std::to_string(i);
        // Remainders of the row number vary the fields while keeping the text the same on every
        // run. Row 13 gets id 1013, category 13 % 7 = 6 ("Diger"), status 13 % 4 = 1 ("Askida"),
        // client 313 and lawyer 11. Every third row, from row 0, has a null hearing date, so
        // decoding meets both forms.
        s += R"({"id": )" + std::to_string(1000 + i) + R"(, "fileNumber": "2025/)" + n
            + R"(", "title": "Kira alacağı ve tahliye davası )" + n + R"(", "category": ")" + kCategories[i % 7]
            + R"(", "status": ")" + kStatuses[i % 4] + R"(", "clientName": "Mehmet Demir Şirketi )" + n
            + R"(", "clientId": )" + std::to_string(300 + i % 50) + R"(, "openedAt": "2025-02-10T07:00:00.123Z")"
            + R"(, "openWorkCount": )" + std::to_string(i % 9) + R"(, "responsibleLawyer": )"
            + person(10 + i % 12, "Avukat") + R"(, "courtName": "İstanbul )" + std::to_string(1 + i % 30)
            + R"(. Asliye Hukuk Mahkemesi", "nextHearingAt": )"
            + (i % 3 ? R"("2025-04-01T10:30:00+03:00")" : "null") + "}";
    }
    s += R"(], "page": 1, "pageSize": 1000, "totalCount": 4210, "hasNextPage": true})";
    return s;
}

std::string workListText()
{
    std::string s = R"({"items": [)";
    for (int i = 0; i < 1000; ++i) {
        if (i)
            s += ", ";
        const std::string n = std::to_string(i);
        // caseId and caseFileNumber share i % 200, so they stay a pair that also exists in the
        // case list: row 205 points to case 1005, file 2025/5. The due date is null when i divides
        // by 4, and isOverdue is true when it divides by 7.
        s += R"({"id": )" + std::to_string(5000 + i) + R"(, "code": "IS-)" + n
            + R"(", "title": "Bilirkişi raporuna itiraz dilekçesi hazırla )" + n
            + R"(", "kind": "Dilekce", "priority": ")" + kPriorities[i % 4] + R"(", "status": ")"
            + kWorkStatuses[i % 5] + R"(", "isOverdue": )" + (i % 7 ? "false" : "true") + R"(, "assignedTo": )"
            + person(10 + i % 12, "Avukat") + R"(, "assignedBy": )" + person(2, "Ortak")
            + R"(, "requiresApproval": )" + (i % 2 ? "true" : "false") + R"(, "commentCount": )"
            + std::to_string(i % 5) + R"(, "createdAt": "2025-03-01T06:00:00Z", "updatedAt": "2025-03-02T06:00:00Z")"
            + R"(, "dueAt": )" + (i % 4 ? R"("2025-03-05T15:00:00Z")" : "null") + R"(, "caseId": )"
            + std::to_string(1000 + i % 200) + R"(, "caseFileNumber": "2025/)" + std::to_string(i % 200)
            + R"(", "caseTitle": "Kira alacağı", "clientName": "Mehmet Demir"})";
    }
    s += R"(], "page": 1, "pageSize": 1000, "totalCount": 1000, "hasNextPage": false})";
    return s;
}

const QByteArray &caseList()
{
    // Built on the first call and kept until the process ends, so later calls return the same
    // bytes without any string building.
    static const QByteArray text = QByteArray::fromStdString(caseListText());
    return text;
}

const QByteArray &workList()
{
    static const QByteArray text = QByteArray::fromStdString(workListText());
    return text;
}

void BM_CaseList_RawParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(caseList()));
    // size() counts UTF-8 bytes, not characters, so the reported rate includes the second byte of
    // the Turkish letters.
    state.SetBytesProcessed(state.iterations() * caseList().size());
}

void BM_CaseList_Decode(benchmark::State &state)
{
    // Parsed once outside the loop, so the loop times the decoding alone. Set this figure against
    // the raw parse for the budget: a 4 ms parse allows 6 ms here.
    const Json json = parseJson(caseList());
    for (auto _ : state)
        benchmark::DoNotOptimize(Paged<CaseListItem>::fromJson(json));
}

void BM_CaseList_ParseAndDecode(benchmark::State &state)
{
    // The parsed tree is a temporary, so freeing it is part of each timed iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(Paged<CaseListItem>::fromJson(parseJson(caseList())));
}

void BM_WorkList_RawParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(workList()));
    state.SetBytesProcessed(state.iterations() * workList().size());
}

void BM_WorkList_Decode(benchmark::State &state)
{
    const Json json = parseJson(workList());
    for (auto _ : state)
        benchmark::DoNotOptimize(Paged<WorkItem>::fromJson(json));
}

void BM_WorkList_ParseAndDecode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Paged<WorkItem>::fromJson(parseJson(workList())));
}

} // namespace

BENCHMARK(BM_CaseList_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseList_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseList_ParseAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkList_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkList_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkList_ParseAndDecode)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Decoding converts every date to local time. Measured as on a desktop, where TZ is unset and
    // the zone comes from /etc/localtime; the test script sets TZ, which would hide that cost.
    unsetenv("TZ");
    // Initialize takes the flags it knows out of argv. Whatever remains is unrecognized and ends
    // the program with 1 before anything is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Connects the case and client repositories to observable state: choices such as search text,
 * status and page live in state providers, and the fetch coroutines watch them and turn them into
 * repository calls. When a watched choice changes, the fetch that depends on it runs again with
 * the new values. The page number itself depends on the case filters and falls back to 1 when one
 * of them changes. The option lists ignore the filters, so narrowing a list does not narrow them.
 */
#include "app/data/case_providers.h"

#include "app/data/session_scope.h"

#include "app/data/session_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<CaseRepository>> caseRepositoryProvider{"caseRepository", repositoryOver<CaseRepository>};
const Provider<std::shared_ptr<ClientRepository>> clientRepositoryProvider{"clientRepository", repositoryOver<ClientRepository>};

const StateProvider<QString> caseSearchProvider{"caseSearch", sessionChoice([]() { return QString(); })};
// An empty optional means no choice, the same value CaseRepository::list has as its default for
// this argument.
const StateProvider<std::optional<CaseStatus>> caseStatusFilterProvider{
    "caseStatusFilter", sessionChoice([]() { return std::optional<CaseStatus>(); })};
// This lawyer choice drives the case list, its page reset and the counts together.
const StateProvider<std::optional<qint64>> caseResponsibleFilterProvider{
    "caseResponsibleFilter", sessionChoice([]() { return std::optional<qint64>(); })};
// The watched values are dropped on purpose; watching is what makes this factory run again. On
// page 4, picking another status rebuilds the state as 1, so the list does not ask for a fourth
// page the narrower result may not have.
const StateProvider<int> casePageProvider{"casePage", [](Ref ref) {
                                              // a new search, status or lawyer starts again at page 1
                                              ref.watch(caseSearchProvider);
                                              ref.watch(caseStatusFilterProvider);
                                              ref.watch(caseResponsibleFilterProvider);
                                              return 1;
                                          }};
const StateProvider<std::optional<qint64>> caseLawyerFilterProvider{"caseLawyerFilter",
                                                                    sessionChoice([]() { return std::optional<qint64>(); })};
const StateProvider<QString> clientSearchProvider{"clientSearch", sessionChoice([]() { return QString(); })};
const StateProvider<std::optional<ClientType>> clientTypeFilterProvider{"clientTypeFilter",
                                                                        sessionChoice([]() { return std::optional<ClientType>(); })};
const StateProvider<std::optional<qint64>> selectedClientIdProvider{"selectedClientId",
                                                                    sessionChoice([]() { return std::optional<qint64>(); })};

namespace {

QCoro::Task<Paged<CaseListItem>> fetchCaseList(Ref ref)
{
    // The local shared_ptr keeps the repository alive while its coroutine is suspended; the same
    // holds for the other fetches here.
    auto repo = ref.watch(caseRepositoryProvider);
    const QString search = ref.watch(caseSearchProvider);
    const auto status = ref.watch(caseStatusFilterProvider);
    const auto lawyer = ref.watch(caseResponsibleFilterProvider);
    const int page = ref.watch(casePageProvider);
    co_return co_await repo->list(25, search, status, lawyer, page);
}

// Reads totals from the paged list: each request asks for a page of one item and only totalCount
// is used. If the aktif request reports 12 cases in total, counts[aktif] is 12 even though at most
// one case was asked for. Search text and chosen status are not watched, so the counts follow the
// lawyer filter alone.
QCoro::Task<std::map<CaseStatus, qint64>> fetchCaseCounts(Ref ref)
{
    auto repo = ref.watch(caseRepositoryProvider);
    const auto lawyer = ref.watch(caseResponsibleFilterProvider);
    // requests and this array are matched by index, so a status added here gets its count without
    // other changes, and one left out has no entry in the map.
    const CaseStatus order[] = {CaseStatus::aktif, CaseStatus::askida, CaseStatus::kapandi, CaseStatus::arsivlendi};
    // All four at once; the first failure in this order fails the whole map.
    std::vector<QCoro::Task<Paged<CaseListItem>>> requests;
    // A QCoro::Task starts running when it is created, so this loop sends the requests before the
    // first one is awaited below.
    for (CaseStatus s : order)
        requests.push_back(repo->list(1, std::nullopt, s, lawyer, 1));
    std::map<CaseStatus, qint64> counts;
    for (size_t i = 0; i < requests.size(); ++i) {
        const Paged<CaseListItem> page = co_await std::move(requests[i]);
        counts[order[i]] = page.totalCount;
    }
    co_return counts;
}

// Takes up to 200 cases from the first page with no filter, and drops the paging data.
QCoro::Task<std::vector<CaseListItem>> fetchCaseOptions(Ref ref)
{
    auto repo = ref.watch(caseRepositoryProvider);
    const Paged<CaseListItem> page = co_await repo->list(200);
    co_return page.items;
}

QCoro::Task<CaseDetail> fetchCaseDetail(Ref ref, qint64 id)
{
    auto repo = ref.watch(caseRepositoryProvider);
    co_return co_await repo->get(id);
}

QCoro::Task<Paged<ClientListItem>> fetchClientList(Ref ref)
{
    auto repo = ref.watch(clientRepositoryProvider);
    const QString search = ref.watch(clientSearchProvider);
    co_return co_await repo->list(search);
}

// Leaves the search out, unlike fetchClientList, so typing in the client search does not refetch
// or shorten these options.
QCoro::Task<std::vector<ClientListItem>> fetchClientOptions(Ref ref)
{
    auto repo = ref.watch(clientRepositoryProvider);
    const Paged<ClientListItem> page = co_await repo->list();
    co_return page.items;
}

QCoro::Task<ClientDetail> fetchClientDetail(Ref ref, qint64 id)
{
    auto repo = ref.watch(clientRepositoryProvider);
    co_return co_await repo->get(id);
}

} // namespace

const FutureProvider<Paged<CaseListItem>> caseListProvider{"caseList", fetchCaseList};
const FutureProvider<std::map<CaseStatus, qint64>> caseCountsProvider{"caseCounts", fetchCaseCounts};
const FutureProvider<std::vector<CaseListItem>> caseOptionsProvider{"caseOptions", fetchCaseOptions};
// A family takes an argument: the id given to caseDetailProvider arrives as the second parameter
// of fetchCaseDetail, and each id has its own result.
const FutureFamily<CaseDetail, qint64> caseDetailProvider{"caseDetail", fetchCaseDetail};
const FutureProvider<Paged<ClientListItem>> clientListProvider{"clientList", fetchClientList};
const FutureProvider<std::vector<ClientListItem>> clientOptionsProvider{"clientOptions", fetchClientOptions};
const FutureFamily<ClientDetail, qint64> clientDetailProvider{"clientDetail", fetchClientDetail};

} // namespace kovnel

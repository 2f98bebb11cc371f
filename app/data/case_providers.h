/*
 * Declares the shared provider objects that link case and client filters to the data loaded for
 * them. Writing to a filter is enough to refresh what depends on it, since the fetches watch the
 * filters themselves. Each object is defined once in the matching source file.
 */
#pragma once

// Cases and clients: their repositories, the list filters, lists, counts and details.

#include "app/core/provider.h"
#include "app/data/case_repositories.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<CaseRepository>> caseRepositoryProvider;
extern const Provider<std::shared_ptr<ClientRepository>> clientRepositoryProvider;

extern const StateProvider<QString> caseSearchProvider;
extern const StateProvider<std::optional<CaseStatus>> caseStatusFilterProvider;
// Narrows both caseListProvider and caseCountsProvider.
extern const StateProvider<std::optional<qint64>> caseResponsibleFilterProvider;
// Back to 1 with every new search, status or responsible lawyer.
extern const StateProvider<int> casePageProvider;
extern const StateProvider<std::optional<qint64>> caseLawyerFilterProvider;
extern const StateProvider<QString> clientSearchProvider;
extern const StateProvider<std::optional<ClientType>> clientTypeFilterProvider;
extern const StateProvider<std::optional<qint64>> selectedClientIdProvider;

extern const FutureProvider<Paged<CaseListItem>> caseListProvider;
// Has an entry for each of the four statuses, zero included, and follows neither the search nor
// the status filter.
extern const FutureProvider<std::map<CaseStatus, qint64>> caseCountsProvider;
// Unfiltered and limited to 200 cases.
extern const FutureProvider<std::vector<CaseListItem>> caseOptionsProvider;
extern const FutureFamily<CaseDetail, qint64> caseDetailProvider;
extern const FutureProvider<Paged<ClientListItem>> clientListProvider;
extern const FutureProvider<std::vector<ClientListItem>> clientOptionsProvider;
extern const FutureFamily<ClientDetail, qint64> clientDetailProvider;

} // namespace kovnel

/*
 * Declares the providers through which the program reads what CourtSyncRepository decodes. A
 * CourtEventFilter value is the key of the event family, so the same query on page 1 and on page 2
 * makes two entries, while the paged list is a controller over the same event and filter types.
 */
#pragma once

// Court files synchronised from the lawyer portal: the state, the linked cases, the accounts
// and the events.

#include "app/core/provider.h"
#include "app/data/courtsync/court_sync_repository.h"
#include "app/data/paged_list_controller.h"

#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<CourtSyncRepository>> courtSyncRepositoryProvider;
extern const StateProvider<CourtEventFilter> courtEventFilterProvider;

extern const FutureProvider<CourtSyncState> courtSyncStatusProvider;
extern const FutureProvider<qint64> courtUnseenCountProvider;
extern const FutureProvider<std::vector<CourtCaseLink>> courtCaseLinksProvider;
extern const FutureProvider<std::vector<CourtSyncAccount>> courtSyncAccountsProvider;
extern const FutureFamily<std::vector<CourtEvent>, CourtEventFilter> courtEventsProvider;

using CourtEventListController = PagedListController<CourtEvent, CourtEventFilter>;
extern const ControllerProvider<CourtEventListController> courtEventListProvider;

// Leaving caseId out passes an empty optional, which is not the same as case 0.
void invalidateCourtSyncData(ProviderContainer &c, std::optional<qint64> caseId = {});

} // namespace kovnel

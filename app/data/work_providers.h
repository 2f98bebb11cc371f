#pragma once

// Work items: the board's filter and pages, and one item's detail.

#include "app/core/provider.h"
#include "app/data/paged_list_controller.h"
#include "app/data/work_repository.h"

#include <memory>
#include <optional>

namespace kovnel {

extern const Provider<std::shared_ptr<WorkRepository>> workRepositoryProvider;
extern const StateProvider<WorkFilter> workFilterProvider;
extern const FutureFamily<WorkItemDetail, qint64> workDetailProvider;

using WorkListController = PagedListController<WorkItem, WorkFilter>;
extern const ControllerProvider<WorkListController> workListProvider;

// After a change to a work item on the server.
void invalidateWorkData(ProviderContainer &c, std::optional<qint64> caseId, std::optional<qint64> workItemId = {});

} // namespace kovnel

#pragma once

// Documents: the archive's filter and pages, one document, the documents linked to a record,
// the inbox count, the limits and the team's activity.

#include "app/core/provider.h"
#include "app/data/document_repository.h"
#include "app/data/paged_list_controller.h"

#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<DocumentRepository>> documentRepositoryProvider;
extern const StateProvider<DocumentFilter> documentFilterProvider;

extern const FutureFamily<DocumentDetail, qint64> documentDetailProvider;
extern const FutureFamily<std::vector<DocumentItem>, DocumentFilter> linkedDocumentsProvider;
extern const FutureProvider<qint64> documentInboxCountProvider;
extern const FutureProvider<DocumentLimits> documentLimitsProvider;
extern const FutureProvider<std::vector<UserDocumentActivity>> documentTeamActivityProvider;

using DocumentListController = PagedListController<DocumentItem, DocumentFilter>;
extern const ControllerProvider<DocumentListController> documentListProvider;

// After a change to a document on the server.
void invalidateDocumentData(ProviderContainer &c, std::optional<qint64> caseId = {}, std::optional<qint64> clientId = {},
                            std::optional<qint64> documentId = {}, std::optional<qint64> workItemId = {});

} // namespace kovnel

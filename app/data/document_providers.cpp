/*
 * Connects the document repository to providers that other code can watch, and drops their values
 * after a change. The single-value fetches watch the repository, so they depend on it directly.
 * The paged list works differently: its controller fetches page after page through
 * fetchDocumentPage, which merely reads the repository, and so its provider declares the
 * dependency on the session and on the filter itself.
 */
#include "app/data/document_providers.h"

#include "app/data/session_scope.h"

#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/data/work_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<DocumentRepository>> documentRepositoryProvider{"documentRepository", repositoryOver<DocumentRepository>};

const StateProvider<DocumentFilter> documentFilterProvider{"documentFilter", sessionChoice([]() { return DocumentFilter{}; })};

namespace {

QCoro::Task<DocumentDetail> fetchDocumentDetail(Ref ref, qint64 id)
{
    co_return co_await ref.watch(documentRepositoryProvider)->get(id);
}

QCoro::Task<std::vector<DocumentItem>> fetchLinkedDocuments(Ref ref, DocumentFilter filter)
{
    // The local pointer keeps the repository alive until the awaited call is done.
    auto repo = ref.watch(documentRepositoryProvider);
    const Paged<DocumentItem> page = co_await repo->list(filter);
    // Gives the items of the one page the filter asks for and drops the rest of the page record,
    // so documents beyond pageSize are not in the result.
    co_return page.items;
}

QCoro::Task<qint64> fetchInboxCount(Ref ref) { co_return co_await ref.watch(documentRepositoryProvider)->inboxCount(); }

QCoro::Task<DocumentLimits> fetchLimits(Ref ref) { co_return co_await ref.watch(documentRepositoryProvider)->limits(); }

QCoro::Task<std::vector<UserDocumentActivity>> fetchTeamActivity(Ref ref)
{
    co_return co_await ref.watch(documentRepositoryProvider)->teamActivity();
}

QCoro::Task<Paged<DocumentItem>> fetchDocumentPage(Ref ref, DocumentFilter filter)
{
    // Reads instead of watching, since this runs once for each page; the dependency is declared
    // where the controller is built.
    auto repo = ref.read(documentRepositoryProvider);
    co_return co_await repo->list(filter);
}

} // namespace

const FutureFamily<DocumentDetail, qint64> documentDetailProvider{"documentDetail", fetchDocumentDetail};
// The whole filter is the key, so two filters that differ just in page or pageSize are fetched and
// kept separately.
const FutureFamily<std::vector<DocumentItem>, DocumentFilter> linkedDocumentsProvider{"linkedDocuments",
                                                                                     fetchLinkedDocuments};
const FutureProvider<qint64> documentInboxCountProvider{"documentInboxCount", fetchInboxCount};
// fetched once and kept for the run
const FutureProvider<DocumentLimits> documentLimitsProvider{"documentLimits", fetchLimits, Freshness::kept};
const FutureProvider<std::vector<UserDocumentActivity>> documentTeamActivityProvider{"documentTeamActivity",
                                                                                     fetchTeamActivity};
const ControllerProvider<DocumentListController> documentListProvider{
    "documentList", [](Ref ref) {
        ref.watch(sessionScopeProvider); // it reads its repository on each page, so it says so here
        // Watching the filter means that a changed filter builds a new controller, which starts
        // again with its own pages, rather than altering the present one.
        const DocumentFilter filter = ref.watch(documentFilterProvider);
        auto c = std::make_shared<DocumentListController>(ref, filter, fetchDocumentPage, filter.pageSize);
        c->start();
        return c;
    },
    Freshness::fetched};

// All four ids have the same type, so their order needs care: case, client, document, work item.
// Example: (c, 7, {}, 42) drops the details of case 7 and document 42 and leaves clients and work
// items alone. The list and the two counts are dropped on every call.
void invalidateDocumentData(ProviderContainer &c, std::optional<qint64> caseId, std::optional<qint64> clientId,
                            std::optional<qint64> documentId, std::optional<qint64> workItemId)
{
    c.invalidate(documentListProvider);
    c.invalidate(documentInboxCountProvider);
    c.invalidate(unreadNotificationCountProvider);
    if (documentId)
        c.invalidate(documentDetailProvider(*documentId));
    // Dropped for all filters at once, because the ids given here do not tell which filters had
    // the changed document in their result.
    c.invalidate(linkedDocumentsProvider);
    if (workItemId)
        c.invalidate(workDetailProvider(*workItemId));
    if (caseId)
        c.invalidate(caseDetailProvider(*caseId));
    if (clientId)
        c.invalidate(clientDetailProvider(*clientId));
}

} // namespace kovnel

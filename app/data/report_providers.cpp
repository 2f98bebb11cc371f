/*
 * Creates the report and search repositories through repositoryOver, and fetches the report list
 * from the watched report repository, so replacing that repository fetches the list again.
 */
#include "app/data/report_providers.h"

#include "app/data/session_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider{"reportRepository", repositoryOver<ReportRepository>};
const Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider{"searchRepository", repositoryOver<SearchRepository>};

namespace {

QCoro::Task<std::vector<ReportDefinition>> fetchReports(Ref ref) { co_return co_await ref.watch(reportRepositoryProvider)->list(); }

} // namespace

const FutureProvider<std::vector<ReportDefinition>> reportListProvider{"reportList", fetchReports};

} // namespace kovnel

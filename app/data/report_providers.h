/*
 * Declares the providers as extern because a const at namespace level is otherwise private to each
 * source file that includes it.
 */
#pragma once

// Reports and the office-wide search.

#include "app/core/provider.h"
#include "app/data/calendar_repositories.h"

#include <memory>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider;
extern const Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider;
extern const FutureProvider<std::vector<ReportDefinition>> reportListProvider;

} // namespace kovnel

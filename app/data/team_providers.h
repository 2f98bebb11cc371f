#pragma once

// The office's users: the team list, who can be assigned work, and everyone's workload.

#include "app/core/provider.h"
#include "app/data/case_repositories.h"

#include <memory>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider;

// The argument: whether inactive users are listed too.
extern const FutureFamily<std::vector<AppUser>, bool> usersProvider;
extern const FutureProvider<std::vector<UserSummary>> assignableUsersProvider;
extern const FutureProvider<std::vector<TeamWorkload>> teamWorkloadProvider;

} // namespace kovnel

/*
 * Fetches user lists and workloads through one shared repository. Each fetch watches that
 * repository, so a rebuilt server client or a session reset makes its result stale and it is
 * fetched again.
 */
#include "app/data/team_providers.h"

#include "app/data/session_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider{"userRepository", repositoryOver<UserRepository>};

namespace {

QCoro::Task<std::vector<AppUser>> fetchUsers(Ref ref, bool includeInactive)
{
    co_return co_await ref.watch(userRepositoryProvider)->list(includeInactive);
}

QCoro::Task<std::vector<UserSummary>> fetchAssignable(Ref ref)
{
    co_return co_await ref.watch(userRepositoryProvider)->assignable();
}

QCoro::Task<std::vector<TeamWorkload>> fetchWorkload(Ref ref)
{
    co_return co_await ref.watch(userRepositoryProvider)->workload();
}

} // namespace

// Each argument has its own cached list: true and false are fetched and kept separately.
const FutureFamily<std::vector<AppUser>, bool> usersProvider{"users", fetchUsers};
const FutureProvider<std::vector<UserSummary>> assignableUsersProvider{"assignableUsers", fetchAssignable};
const FutureProvider<std::vector<TeamWorkload>> teamWorkloadProvider{"teamWorkload", fetchWorkload};

} // namespace kovnel

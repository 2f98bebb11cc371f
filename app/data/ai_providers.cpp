/*
 * Defines the providers through which screens reach the AI: repository, history, status and
 * current selection. Both fetch functions watch the repository provider and call what it gives
 * them. A failed status request becomes the disabled value, and askAiStatusAgainWhileOff is the
 * way to ask again after that.
 */
#include "app/data/ai_providers.h"

#include "app/data/session_scope.h"

#include "app/data/session_providers.h"

namespace kovnel {

const Provider<std::shared_ptr<AiRepository>> aiRepositoryProvider{"aiRepository", repositoryOver<AiRepository>};

namespace {

QCoro::Task<std::vector<AiConversationItem>> fetchAiConversations(Ref ref)
{
    co_return co_await ref.watch(aiRepositoryProvider)->conversations();
}

QCoro::Task<AiStatus> fetchAiStatus(Ref ref)
{
    auto repo = ref.watch(aiRepositoryProvider);
    try {
        // The co_await has to stand inside the try, because a failure of the task is raised when
        // it is awaited.
        co_return co_await repo->status();
    } catch (const ApiException &) {
    }
    co_return AiStatus::disabled();
}

} // namespace

const FutureProvider<std::vector<AiConversationItem>> aiConversationsProvider{"aiConversations", fetchAiConversations};
const StateProvider<std::optional<AiLaunch>> aiSelectionProvider{"aiSelection",
                                                                 sessionChoice([]() { return std::optional<AiLaunch>(); })};
const FutureProvider<AiStatus> aiStatusProvider{"aiStatus", fetchAiStatus};

void askAiStatusAgainWhileOff(ProviderContainer &container)
{
    const AsyncValue<AiStatus> status = container.read(aiStatusProvider);
    // A running request and an enabled answer are left alone. An error counts as off even when
    // older data is still held beside it.
    if (status.isLoading() || (status.hasData() && !status.hasError() && status.value().enabled))
        return;
    container.invalidate(aiStatusProvider);
}

} // namespace kovnel

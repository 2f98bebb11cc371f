#pragma once

// The AI workspace: the repository, the conversation history, the status and what the home
// shell's "AI" tab shows.

#include "app/core/provider.h"
#include "app/data/ai/ai_launch.h"
#include "app/data/ai/ai_repository.h"

#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<AiRepository>> aiRepositoryProvider;
extern const FutureProvider<std::vector<AiConversationItem>> aiConversationsProvider;
// What the home shell's "AI" tab shows; none: the AI home.
extern const StateProvider<std::optional<AiLaunch>> aiSelectionProvider;
// Never an error: any server failure reads as the AI being off.
extern const FutureProvider<AiStatus> aiStatusProvider;
// A failed status request reads as "AI off" and nothing else asks again, so a moment without
// the server would keep the AI off for the whole session: screens that show the AI call this when
// shown or refreshed, and when the server is back. It asks again only while the AI counts as off
// (an office whose AI is really off is asked once more, which is one small request).
void askAiStatusAgainWhileOff(ProviderContainer &container);

} // namespace kovnel

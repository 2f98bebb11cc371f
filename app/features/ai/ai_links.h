#pragma once

#include "app/data/ai/ai_launch.h"

#include <functional>

class QWidget;

namespace kovnel {

class ProviderContainer;
class Router;
struct RouteState;

// Shows a launch where it belongs for the window: on wide windows in the home shell's AI tab,
// on narrow ones as a page of its own (a conversation's page gets the launch's question with
// the push, not in its path). `taken` runs once the AI has the launch, and never when
// the user keeps what the AI or the pages above hold instead: a box that handed over its text
// empties only then.
void openAi(QWidget *context, ProviderContainer &container, const AiLaunch &launch, std::function<void()> taken = {});

// Follows an in-app path offered by the assistant. Only a path that starts with a single "/" and
// that one of the router's routes matches is followed ("/" returns to the home tab "Ana Sayfa");
// anything else (an address, "//host", a path no page answers) is ignored. A new chat's link
// ("/ai/sohbet") opens with its question written out, never sent. Answers whether it was followed.
bool openAppLink(QWidget *context, ProviderContainer &container, const QString &path);
// The same test alone.
bool isAppLink(const Router &router, const QString &path);

// The launch of an AI route: "/ai/<id>" opens that conversation, with the question (text,
// attachments, send or not) that openAi handed over with the push and none from the path;
// "/ai/yeni" a new one for the query's "caseId", "/ai/sohbet" what its query says.
AiLaunch aiLaunchOfRoute(const RouteState &state);

} // namespace kovnel

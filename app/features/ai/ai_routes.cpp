#include "app/features/ai/ai_routes.h"

#include "app/data/ai_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_workspace.h"
#include "app/routing/route_registry.h"

#include <QPointer>

namespace kovnel {

using namespace Qt::StringLiterals;

void registerAiRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto shell = routes.frames().shell;
    auto page = [c, shell](const RouteState &s) -> QWidget * {
        AiChatView::Options options;
        options.standalone = true;
        options.showBack = true;
        auto *view = new AiChatView(*c, aiLaunchOfRoute(s), std::move(options));
        QPointer<AiChatView> guard(view);
        // A new chat replaces this page with an empty one.
        auto newChat = [guard] {
            if (Router *r = guard ? Router::of(guard) : nullptr)
                r->replace(AiLaunch{}.route());
        };
        view->setOnNewChat(newChat);
        QWidget *framed = shell(u"AI"_s, view);
        framed->setObjectName(u"page:"_s + s.path);
        return framed;
    };
    routes.add(u"/ai/yeni"_s, page);
    routes.add(u"/ai/sohbet"_s, page);
    routes.add(u"/ai/:id"_s, page);
    routes.add(u"/ai"_s, [c, shell](const RouteState &s) -> QWidget * {
        auto *screen = new AiHistoryScreen(*c);
        QWidget *framed = shell(u"AI"_s, screen);
        framed->setObjectName(u"page:"_s + s.path);
        return framed;
    });
    routes.addTab(u"AI"_s, [](ProviderContainer &container) -> QWidget * { return new AiWorkspaceScreen(container); });
}

} // namespace kovnel

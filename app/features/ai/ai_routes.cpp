#include "app/features/ai/ai_routes.h"

#include "app/features/ai/ai_conversation_page.h"
#include "app/features/ai/ai_links.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerAiRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    auto secondary = routes.frames().secondary;
    auto page = [c, secondary](const QString &title) {
        return [c, secondary, title](const RouteState &s) -> QWidget * {
            auto *body = new AiConversationPage(*c, aiLaunchOfRoute(s));
            QWidget *framed = secondary(u"AI"_s, title, body);
            framed->setObjectName(u"page:"_s + s.path);
            return framed;
        };
    };
    routes.add(u"/ai/yeni"_s, page(u"Yeni sohbet"_s));
    routes.add(u"/ai/sohbet"_s, page(u"Sohbet"_s));
    routes.add(u"/ai/:id"_s, page(u"Sohbet"_s));
}

} // namespace kovnel

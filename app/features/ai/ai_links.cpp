#include "app/features/ai/ai_links.h"

#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/features/home/sidebar.h"
#include "app/routing/router.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kovnel {

void openAi(QWidget *context, ProviderContainer &container, const AiLaunch &launch, std::function<void()> taken)
{
    if (AppLayout::hasSidebar(context)) {
        // The home page is built anew only when another page is shown: a second home page
        // would host a second chat of the same launch. The launch goes to the AI tab only once
        // the pages above may go: kept pages (a question half written) must not have it run
        // unseen under them.
        showAiInHome(context, container, launch, std::move(taken));
        return;
    }
    if (Router *router = Router::of(context)) {
        // A conversation's path names the conversation alone; the question to go on with in it
        // rides with this push, where no link can put one.
        router->push(launch.route(), launch);
        if (taken)
            taken();
    }
}

bool isAppLink(const Router &router, const QString &path)
{
    if (!path.startsWith(u'/') || path.startsWith(u"//"_s) || path.contains(u'\\'))
        return false;
    const QUrl url(path, QUrl::StrictMode);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty())
        return false;
    return router.match(url.path()) >= 0;
}

bool openAppLink(QWidget *context, ProviderContainer &container, const QString &path)
{
    Router *router = Router::of(context);
    if (!router || !isAppLink(*router, path))
        return false;
    if (path == u"/") {
        container.set(homeTabProvider, u"Ana Sayfa"_s);
        router->go(u"/"_s);
        return true;
    }
    // A link comes with an answer, from outside: it may open a new chat with a question written
    // out, never ask it in the user's name. The user sends it, or not.
    const QUrl url(path, QUrl::StrictMode);
    if (url.path() == u"/ai/sohbet") {
        AiLaunch launch = AiLaunch::fromQuery(decodeQuery(url.query(QUrl::FullyEncoded)));
        launch.send = false;
        router->push(launch.route());
        return true;
    }
    router->push(path);
    return true;
}

AiLaunch aiLaunchOfRoute(const RouteState &state)
{
    const QString path = state.path;
    if (path == u"/ai/sohbet")
        return AiLaunch::fromQuery(decodeQuery(state.uri.query(QUrl::FullyEncoded)));
    AiLaunch launch;
    if (path == u"/ai/yeni") {
        launch.caseId = state.queryId(u"caseId"_s);
        return launch;
    }
    launch.conversationId = state.pathId();
    // The question handed over by whoever opened the page (openAi), for this conversation.
    // Whatever the path's query says is ignored: answers carry links the chat follows by
    // itself, and they must not ask anything in the user's name.
    if (const AiLaunch *given = state.extraAs<AiLaunch>(); given && given->conversationId == launch.conversationId) {
        launch.message = given->message;
        launch.send = given->send;
        launch.ekler = given->ekler;
    }
    return launch;
}

} // namespace kovnel

#include "app/features/ai/ai_routes.h"

#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_workspace.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "app/widgets/offline_banner.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The page of the chat routes. On a wide window the chat lives in the home shell's AI tab: the
// page shows a spinner and, once it is first shown, makes way and hands its launch over there
// (the sidebar then marks the conversation). On a narrow one it is the chat itself.
class AiChatScreen final : public QWidget {
public:
    AiChatScreen(ProviderContainer &container, AiLaunch launch, QWidget *parent = nullptr)
        : QWidget(parent), m_container(container), m_launch(std::move(launch))
    {
        setObjectName(u"aiChatScreen"_s);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (m_handedOver || m_chat)
            return;
        if (AppLayout::hasSidebar(this)) {
            m_handedOver = true;
            auto *spinner = new KitSpinner(28, 3, this);
            spinner->setObjectName(u"aiChatHandover"_s);
            m_layout->addWidget(spinner, 0, Qt::AlignCenter);
            // After this frame, and only while the page is still on the screen; the hand-over
            // changes the page stack, so nothing of this page is touched after it.
            QTimer::singleShot(0, this, [this] {
                if (!isVisible())
                    return;
                ProviderContainer &container = m_container;
                const AiLaunch launch = m_launch;
                Router *router = Router::of(this);
                // The page only stands in for the tab, so it goes first: a question about what the
                // pages under it hold is then asked over them, and "Vazgeç" leaves them as they
                // were instead of under a spinner. A page opened first has nothing under it.
                if (router && router->canPop() && router->currentPage() == Router::pageOf(this)) {
                    router->pop();
                    if (QWidget *under = router->currentPage(); under && under != Router::pageOf(this))
                        openAi(under, container, launch);
                    return;
                }
                openAi(this, container, launch);
            });
            return;
        }
        AiChatView::Options options;
        options.standalone = true;
        options.showBack = true;
        QPointer<AiChatScreen> guard(this);
        // A new chat replaces this page with an empty one; the history is a page of its own.
        options.onNewChat = [guard] {
            if (Router *r = guard ? Router::of(guard) : nullptr)
                r->replace(AiLaunch{}.route());
        };
        options.onHistory = [guard] {
            if (Router *r = guard ? Router::of(guard) : nullptr)
                r->push(u"/ai"_s);
        };
        m_chat = new AiChatView(m_container, m_launch, std::move(options), this);
        m_layout->addWidget(m_chat, 1);
    }

private:
    ProviderContainer &m_container;
    AiLaunch m_launch;
    QVBoxLayout *m_layout = nullptr;
    AiChatView *m_chat = nullptr;
    bool m_handedOver = false;
};

} // namespace

void registerAiRoutes(RouteRegistry &routes)
{
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    auto page = [c, frames](const RouteState &s) -> QWidget * {
        const AiLaunch launch = aiLaunchOfRoute(s);
        QWidget *framed = frames.shellOn(s, u"AI"_s, [&](QWidget *parent) { return new AiChatScreen(*c, launch, parent); });
        framed->setObjectName(u"page:"_s + s.path);
        return framed;
    };
    routes.add(u"/ai/yeni"_s, page);
    routes.add(u"/ai/sohbet"_s, page);
    routes.add(u"/ai/:id"_s, page);
    routes.add(u"/ai"_s, [c, frames](const RouteState &s) -> QWidget * {
        QWidget *framed = frames.shellOn(s, u"AI"_s, [&](QWidget *parent) { return new AiHistoryScreen(*c, parent); });
        framed->setObjectName(u"page:"_s + s.path);
        return framed;
    });
    routes.addTab(u"AI"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new AiWorkspaceScreen(container, parent);
    });
}

} // namespace kovnel

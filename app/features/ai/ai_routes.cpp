#include "app/features/ai/ai_routes.h"

#include "app/data/ai_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_links.h"
#include "app/routing/route_registry.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The home shell's AI tab: the chat of the selected launch, a new chat for each new launch.
// A conversation that the chat creates keeps the launch's nonce, so the chat stays.
class AiTabHost : public QWidget {
public:
    explicit AiTabHost(ProviderContainer &container) : m_container(container)
    {
        setObjectName(u"aiTab"_s);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        container.watch(aiSelectionProvider, this, [this](const std::optional<AiLaunch> &launch) { show(launch); });
    }

private:
    void show(const std::optional<AiLaunch> &selection)
    {
        // Without a selection the tab offers a new chat.
        const AiLaunch launch = selection.value_or(m_blank ? m_blank->launch() : AiLaunch{});
        if (m_chat && m_chat->launch().nonce == launch.nonce)
            return;
        if (m_chat) {
            m_chat->hide();
            m_chat->deleteLater();
        }
        ProviderContainer *c = &m_container;
        AiChatView::Options options;
        options.standalone = true;
        const qint64 nonce = launch.nonce;
        options.onCreated = [c, nonce, this](qint64 id) {
            if (m_chat && m_chat->launch().nonce == nonce)
                c->set(aiSelectionProvider, std::optional<AiLaunch>(m_chat->launch().opened(id)));
        };
        options.onNewChat = [c] { c->set(aiSelectionProvider, std::optional<AiLaunch>(AiLaunch{})); };
        m_chat = new AiChatView(m_container, launch, std::move(options), this);
        m_blank = selection ? nullptr : m_chat;
        m_layout->addWidget(m_chat);
    }

    ProviderContainer &m_container;
    QVBoxLayout *m_layout;
    QPointer<AiChatView> m_chat;
    QPointer<AiChatView> m_blank;
};

} // namespace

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
    routes.addTab(u"AI"_s, [](ProviderContainer &container) -> QWidget * { return new AiTabHost(container); });
}

} // namespace kovnel

// Pictures of the AI home and the history page for a person to look at:
// KOVNEL_AI_EKRAN=<folder> under a display (QT_QPA_PLATFORM=xcb, e.g. Xvfb); skipped otherwise.

#include "app/core/ui/app_theme.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "testserver/demo_ai.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Holds the steps that the pictures share: opening the AI tab, grabbing the screen and starting
// over between runs.
class AiLook : public ShellFixture {
protected:
    // The picture is cut from the top left of the screen, not from a widget, so the window has to
    // be moved to 0,0 first. With what = ev, dark and width 1280 the file is ev-koyu-1280.png.
    void snap(const QString &out, const QString &what, bool dark, int width)
    {
        // At least 400 ms in turns of 10 ms, so that server replies and repaints that take several
        // passes of the event loop get into the picture.
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        QGuiApplication::primaryScreen()
            ->grabWindow(0)
            .copy(0, 0, width, 860)
            .save(u"%1/%2-%3-%4.png"_s.arg(out, what, dark ? u"koyu"_s : u"acik"_s).arg(width));
    }
    void openTab(int width)
    {
        start(width, 860);
        window->move(0, 0);
        waitFor(u"/"_s);
        container->set(homeTabProvider, u"AI"_s);
        waitUntil([&] { return visible(u"ai.ev"_s); });
    }
    // A fresh program for the next picture; the server keeps its state.
    void finish()
    {
        // The window goes first, while the container it was started with still exists.
        window.reset();
        router = nullptr;
        // A new container forgets provider values such as the chosen tab and the selection; the
        // two overrides hand it the fixture's own stores again.
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
};

TEST_F(AiLook, Goruntuler)
{
    const QString out = qEnvironmentVariable("KOVNEL_AI_EKRAN");
    if (out.isEmpty())
        GTEST_SKIP() << "KOVNEL_AI_EKRAN not set";
    dialogs.reset();
    for (bool dark : {false, true}) {
        AppTheme::applyMode(*qApp, dark);
        for (int width : {1280, 700}) {
            signIn(1);
            openTab(width);
            snap(out, u"ev"_s, dark, width);
            if (auto *scroll = find<QScrollArea>(u"ai.ev.kaydirma"_s)) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                snap(out, u"ev-alt"_s, dark, width);
            }
            // Of the two widths only 1280 gets this picture, with the second conversation of the
            // list selected.
            if (width >= 1000) {
                AiLaunch open;
                open.conversationId = runTask(container->future(aiConversationsProvider)).at(1).id;
                container->set(aiSelectionProvider, std::optional<AiLaunch>(open));
                snap(out, u"secili"_s, dark, width);
                // Without this the selection would still be set for the history picture, which
                // uses the same container.
                container->set(aiSelectionProvider, std::optional<AiLaunch>());
            }
            router->push(u"/ai"_s);
            waitForPage(u"/ai"_s);
            snap(out, u"gecmis"_s, dark, width);
            finish();

            server.withOffice([](fake::DemoOffice &o) { o.ai->enabled = false; });
            signIn(1);
            openTab(width);
            snap(out, u"kapali"_s, dark, width);
            finish();

            std::vector<fake::AiDemo::Conversation> kept;
            server.withOffice([&](fake::DemoOffice &o) {
                o.ai->enabled = true;
                // The swap leaves the demo office without conversations and keeps them in kept.
                // They have to go back before this pass ends, since the next width or theme
                // photographs the full list again.
                kept.swap(o.ai->conversations);
            });
            signIn(1);
            start(width, 860);
            window->move(0, 0);
            waitFor(u"/"_s);
            router->push(u"/ai"_s);
            waitForPage(u"/ai"_s);
            snap(out, u"gecmis-bos"_s, dark, width);
            container->set(homeTabProvider, u"AI"_s);
            router->go(u"/"_s);
            snap(out, u"ev-bos"_s, dark, width);
            server.withOffice([&](fake::DemoOffice &o) { o.ai->conversations.swap(kept); });
            finish();
        }
    }
    // The mode is set on the application, so the light one is put back for tests that run later in
    // the same process.
    AppTheme::applyMode(*qApp, false);
}

} // namespace

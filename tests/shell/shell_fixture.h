#pragma once

#include "app/core/ui/dialogs.h"
#include "app/features/auth/login_screen.h"
#include "app/router_provider.h"
#include "app/routing/router.h"
#include "tests/data/program_fixture.h"
#include "tests/support/no_desktop_speech.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace kovnel::test {

// The program's container and router over the fake office server, with the router's view in a
// window of a chosen width; dialogs and messages go to a script.
class ShellFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        withoutDesktopSpeech(*container);
        container->overrideWith(registrationPollIntervalProvider, std::chrono::milliseconds(40));
        dialogs = std::make_unique<ScriptedDialogs>();
        // The demo users have seen the guided tour, so it does not cover the shell in tests
        // that are not about it; the tour's own tests clear this.
        for (qint64 id = 1; id <= 6; ++id)
            runTask(session->setOgreticiGoruldu(id));
    }
    void TearDown() override
    {
        window.reset();
        container.reset();
        ProgramFixture::TearDown();
    }

    // Builds the router and shows its view; restores the stored session like start-up does.
    void start(int width = 1200, int height = 820)
    {
        window = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        router = container->read(routerProvider);
        l->addWidget(router->view());
        window->resize(width, height);
        window->show();
        runTask(container->read(authControllerProvider)->restore());
        flushEvents();
    }
    // The window takes its new size when the window system answers; then its layouts run.
    void resize(int width, int height = 820)
    {
        window->resize(width, height);
        const QSize wanted(width, height);
        EXPECT_TRUE(waitUntil([&] { return window->size() == wanted; })) << width << "x" << height;
        flushEvents();
    }
    // Runs what the event loop already holds (layout requests, queued calls, deferred deletes);
    // it waits for nothing else, so a test waits for what it looks at with waitUntil.
    static void flushEvents()
    {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    bool waitFor(const QString &location) { return waitUntil([&] { return router->location() == location; }); }
    // Waits until the router shows `location` on a visible page, then lets its layout run so
    // that geometry can be read.
    bool waitForPage(const QString &location)
    {
        const bool shown = waitUntil([&] {
            QWidget *page = router->currentPage();
            return router->location() == location && page && page->isVisible();
        });
        flushEvents();
        return shown;
    }

    // A widget of the page shown, or of the sidebar the view lays over the framed page it shows.
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        QWidget *page = router->currentPage();
        if (!page)
            return nullptr;
        if (T *w = page->findChild<T *>(name))
            return w;
        QWidget *side = viewSidebar();
        return side ? side->findChild<T *>(name) : nullptr;
    }
    // The sidebar the view shares among its framed pages, while it shows beside one.
    QWidget *viewSidebar() const
    {
        auto *side = router->view()->findChild<QWidget *>(QStringLiteral("sidebar"), Qt::FindDirectChildrenOnly);
        return side && side->isVisible() ? side : nullptr;
    }
    QLineEdit *field(const QString &name) const { return find<QLineEdit>(name); }
    void type(const QString &name, const QString &text)
    {
        QLineEdit *e = field(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(const QString &name)
    {
        // Widgets added to a shown page appear on a later turn of the event loop, and the sign-in
        // state arriving meanwhile can build a row anew: wait for the current one to show. A
        // tap counts only inside the control, so it waits for its layout to give it a place too.
        waitUntil([&] { return placed(name); });
        QWidget *w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        ASSERT_TRUE(w->isVisible()) << name.toStdString();
        ASSERT_FALSE(w->rect().isEmpty()) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    bool placed(const QString &name) const
    {
        QWidget *w = find(name);
        return w && w->isVisible() && !w->rect().isEmpty();
    }
    bool visible(const QString &name) const
    {
        QWidget *w = find(name);
        return w && w->isVisible();
    }
    QString textOf(const QString &name) const;
    QString errorOf(const QString &fieldName) const { return visible(fieldName + u".error") ? textOf(fieldName + u".error") : QString(); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }
    AuthStatus status() const { return container->read(authControllerProvider)->state().status; }

    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

} // namespace kovnel::test

#pragma once

// A record screen in a window over the fake office server, with a router of the few pages the
// screens lead to, and dialogs and messages going to a script.

#include "app/core/ui/dialogs.h"
#include "app/routing/router.h"
#include "app/widgets/kit_base.h"
#include "tests/data/program_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

namespace kovnel::test {

using namespace Qt::StringLiterals;

class ScreenFixture : public ProgramFixture {
protected:
    using PageBuilder = std::function<QWidget *(const RouteState &)>;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        window.reset();
        router.reset();
        container.reset();
        ProgramFixture::TearDown();
    }

    // Signs the user in, then shows `home` at "/" beside a 272 px stand-in of the sidebar
    // (when `sidebar`), with the other routes as titled placeholders unless given.
    void start(long long user, PageBuilder home, int width = 1300, bool sidebar = true,
               std::vector<RouteDef> extra = {}, int height = 820)
    {
        signIn(user);
        runTask(container->read(authControllerProvider)->restore());
        std::vector<RouteDef> routes = std::move(extra);
        routes.push_back({u"/"_s, home});
        for (const char *p : {"/cases/new", "/cases/:id", "/cases/:id/edit", "/clients/new", "/clients/:id",
                              "/clients/:id/edit", "/raporlar", "/uyap"})
            routes.push_back({QString::fromLatin1(p), [](const RouteState &s) {
                                  auto *page = new QLabel(s.uri.toString());
                                  page->setObjectName(u"page:"_s + s.path);
                                  return page;
                              }});
        router = std::make_shared<Router>(
            routes, [this] { return container->read(authControllerProvider)->state(); },
            [](const RouteState &) { return new QLabel(u"yok"_s); });
        window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        sidebarStandIn = new QWidget;
        sidebarStandIn->setFixedWidth(272);
        sidebarStandIn->setVisible(sidebar);
        row->addWidget(sidebarStandIn);
        row->addWidget(router->view(), 1);
        window->resize(width, height);
        window->show();
        router->go(u"/"_s);
        settle();
    }
    void resize(int width, int height = 820)
    {
        window->resize(width, height);
        settle();
    }
    // Lets the screen take in what was just done (see flushQueued).
    void settle() { flushQueued(); }
    // The teardown of the fixture (window, router, container, in that order) while the server
    // holds the request a `held` fault caught; then the server answers, and the coroutines that
    // asked run to their end, which is when nothing holds `asker` (their repository) any more.
    void tearDownWhileHeld(std::weak_ptr<const void> asker)
    {
        ASSERT_TRUE(waitUntil([&] { return server.heldRequests() > 0; }));
        window.reset();
        router.reset();
        container.reset();
        server.releaseHeld();
        EXPECT_TRUE(waitUntil([&] { return asker.expired(); }));
    }

    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        QWidget *page = router->currentPage();
        if (!page)
            return nullptr;
        if (page->objectName() == name)
            return qobject_cast<T *>(page);
        // the newest match: pages build their parts anew and drop the old ones later
        const auto all = page->findChildren<T *>(name);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->isVisibleTo(page))
                return *it;
        return all.isEmpty() ? nullptr : all.last();
    }
    bool visible(const QString &name) const
    {
        QWidget *w = find(name);
        return w && w->isVisible();
    }
    bool waitVisible(const QString &name) { return waitUntil([&] { return visible(name); }); }
    void click(const QString &name)
    {
        ASSERT_TRUE(waitVisible(name)) << name.toStdString();
        QTest::mouseClick(find(name), Qt::LeftButton);
        settle();
    }
    // Types into a field as a user would (textEdited fires). QTest types ASCII only, so other
    // text arrives as one insertion.
    static void enter(QLineEdit *e, const QString &text, bool clearFirst = true)
    {
        if (clearFirst)
            e->selectAll(), e->del();
        bool ascii = true;
        for (QChar ch : text)
            ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x7f;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    QString textOf(const QString &name) const
    {
        QWidget *w = find(name);
        if (auto *t = qobject_cast<KitText *>(w))
            return t->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        return QString();
    }
    // Types into the page's field of this name.
    void type(const QString &name, const QString &text)
    {
        auto *e = find<QLineEdit>(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        enter(e, text);
    }
    // The error shown under a form field; empty while none shows.
    QString error(const QString &name) const { return visible(name + u".error"_s) ? textOf(name + u".error"_s) : QString(); }
    // Chooses the entry for `id` once the combo box holds it, as a user would.
    void choose(const QString &comboName, qint64 id)
    {
        auto *combo = find<QComboBox>(comboName);
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(waitUntil([&] { return combo->findData(QVariant::fromValue(id)) >= 0; }));
        const int index = combo->findData(QVariant::fromValue(id));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // The decoded query values of the requests to a path, in order.
    std::vector<QUrlQuery> queriesTo(const std::string &path) const
    {
        std::vector<QUrlQuery> out;
        for (const auto &r : server.requestsTo(path))
            if (r.method == "GET")
                out.emplace_back(QString::fromStdString(r.rawQuery));
        return out;
    }
    static QString value(const QUrlQuery &q, const QString &key) { return q.queryItemValue(key, QUrl::FullyDecoded); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }

    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QWidget *sidebarStandIn = nullptr;
};

} // namespace kovnel::test

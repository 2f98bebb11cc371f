/*
 * Opens the court event list or the bridge list and gives tests the means to wait for it, click in
 * it and look at what was sent. openCourt() or openBridges() comes first, since court(), tiles()
 * and the helpers built on them read the router's current page. demo() changes the data on the
 * server, which the page shows only after the provider concerned has loaded again. The waiting
 * helpers then poll until widgets and provider state agree.
 */
#pragma once

// The court screens in a window over the fake office server, with the pages they lead to as
// labelled stand-ins, and helpers to reach the dialogs and sheets they open over the window.

#include "app/data/court_sync_providers.h"
#include "app/features/courtsync/screens/bridge_accounts_screen.h"
#include "app/features/courtsync/screens/court_event_tile.h"
#include "app/features/courtsync/screens/court_sync_screen.h"
#include "testserver/demo_courtsync.h"
#include "tests/cases/screen_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>

namespace kovnel::test {

class CourtScreenFixture : public ScreenFixture {
protected:
    // The label shows the whole address while the object name holds just the path, such as
    // "page:/uyap/giris", so a test can tell where it landed.
    static std::vector<RouteDef> courtPages()
    {
        std::vector<RouteDef> out;
        for (const char *p : {"/uyap/giris", "/uyap/kopruler"})
            out.push_back({QString::fromLatin1(p), [](const RouteState &s) {
                               auto *page = new QLabel(s.uri.toString());
                               page->setObjectName(u"page:"_s + s.path);
                               return page;
                           }});
        return out;
    }

    void openCourt(long long user = 1, int width = 1300, int height = 820)
    {
        start(user, [this](const RouteState &) { return new CourtSyncScreen(*container); }, width, width >= 1000,
              courtPages(), height);
        // Any end of the first load will do: rows, the empty view or the error. A failed ASSERT
        // leaves only this helper, and the test body goes on.
        ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty() || visible(u"courtListEmpty"_s) || visible(u"courtListError"_s); }));
    }
    void openBridges(long long user = 1, int width = 1300)
    {
        start(user, [this](const RouteState &) { return new BridgeListScreen(*container); }, width, width >= 1000,
              courtPages());
        ASSERT_TRUE(waitUntil([&] { return !visible(u"bridgeSkeletons"_s); }));
    }
    // Null while another kind of page is on top, for example after a tile has opened its case.
    CourtSyncScreen *court() const { return qobject_cast<CourtSyncScreen *>(router->currentPage()); }
    QList<CourtEventTile *> tiles() const
    {
        auto *s = court();
        QList<CourtEventTile *> out;
        if (!s)
            return out;
        // isVisibleTo() leaves out hidden tiles but counts those scrolled out of view.
        for (auto *t : s->tiles())
            if (t->isVisibleTo(s))
                out << t;
        return out;
    }
    // The list shown for the latest filter, fully loaded.
    bool listSettled()
    {
        // With 60 items loaded and 30 tiles shown this keeps waiting. It returns false on timeout
        // and asserts nothing, so the caller has to.
        return waitUntil([&] {
            const auto st = container->read(courtEventListProvider)->state();
            return st.isData() && !st.value().loadingMore && int(tiles().size()) == int(st.value().items.size())
                   && (!st.value().items.empty() || visible(u"courtListEmpty"_s));
        });
    }
    CourtEventTile *tileOf(qint64 id) const
    {
        for (auto *t : tiles())
            if (t->event().id == id)
                return t;
        return nullptr;
    }
    // A dialog or sheet open over the window.
    QDialog *dialogNamed(const QString &name) const
    {
        // A dialog is a window of its own even when it has a parent, hence the search among the
        // top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
                return d;
        return nullptr;
    }
    // Null when no such dialog appears in time.
    QDialog *waitDialog(const QString &name)
    {
        QDialog *found = nullptr;
        waitUntil([&] { return (found = dialogNamed(name)) != nullptr; });
        return found;
    }
    template<typename Fn>
    auto demo(Fn fn)
    {
        return server.withOffice([&](fake::DemoOffice &o) { return fn(*o.courtSync); });
    }
    // Clicks a control as a user would: scrolled into view first, since a click lands on
    // whatever the window shows at that point.
    static void tap(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        // Scrolling and the queued events may delete the widget; the guarded pointer turns null
        // then instead of dangling.
        QPointer<QWidget> w(widget);
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p))
                area->ensureWidgetVisible(w, 0, 0);
        flushQueued();
        ASSERT_TRUE(w) << "the control was replaced while it was scrolled into view";
        // At most 30 px across and 20 px down: (30, 20) in a 200 x 100 tile, (20, 12) in a 40 x 24
        // button.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(w->width() / 2, 30), std::min(w->height() / 2, 20)));
        flushQueued();
    }
    std::vector<fake::LoggedRequest> posts(const std::string &path) const
    {
        std::vector<fake::LoggedRequest> out;
        for (const auto &r : server.requestsTo(path))
            if (r.method == "POST")
                out.push_back(r);
        return out;
    }
};

} // namespace kovnel::test

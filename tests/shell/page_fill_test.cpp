#include "app/widgets/common_views.h"
#include "app/widgets/offline_banner.h"
#include "tests/shell/shell_fixture.h"

#include <QPointer>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The height each control of a fixed height had whenever it was painted.
class PaintedHeights : public QObject {
public:
    struct Paint {
        QPointer<QWidget> widget;
        QString what;
        int height;
    };
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow() || w->sizePolicy().verticalPolicy() != QSizePolicy::Fixed)
            return false;
        // named after the nearest named widget around it
        QString where;
        for (QWidget *p = w; p && where.isEmpty(); p = p->parentWidget())
            where = p->objectName();
        paints.push_back({w, QString::fromLatin1(w->metaObject()->className()) + u" in "_s + where, w->height()});
        return false;
    }
};

class PageFill : public ShellFixture {
protected:
    // The page shows what it waited for: the named part is in place and nothing on it still loads.
    bool filled(const QString &name) const
    {
        if (!placed(name))
            return false;
        for (QWidget *w : router->currentPage()->findChildren<QWidget *>())
            if ((qobject_cast<KitSpinner *>(w) || qobject_cast<Skeleton *>(w)) && w->isVisible())
                return false;
        return true;
    }
};

// Parts of a page arrive one after another (the item, then its documents): each part shown in
// the page lays it out anew. The page's chips, tags and avatars keep their height throughout;
// none is painted squeezed into the room the page had before the part came.
TEST_F(PageFill, ControlsArePaintedOnlyAtTheirFinalHeight)
{
    signIn(1);
    start(1280, 820);
    ASSERT_TRUE(waitFor(u"/"_s));
    struct Case {
        QString location;
        QString filledWith;
    };
    const Case cases[] = {
        {u"/work/2000"_s, u"documentSectionAdd"_s},
        {u"/cases/1001"_s, u"caseTabsCard"_s},
        {u"/clients/104"_s, u"documentSectionAdd"_s},
    };
    for (const Case &c : cases) {
        // the first visit, and the page opened again with its answers at hand
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(c.location.toStdString() + " visit " + std::to_string(visit));
            PaintedHeights log;
            qApp->installEventFilter(&log);
            router->push(c.location);
            ASSERT_TRUE(waitForPage(c.location));
            EXPECT_TRUE(waitUntil([&] { return filled(c.filledWith); }));
            flushEvents();
            qApp->removeEventFilter(&log);
            int looked = 0;
            for (const auto &p : log.paints) {
                if (!p.widget || !p.widget->isVisible() || !router->currentPage()->isAncestorOf(p.widget))
                    continue;
                ++looked;
                EXPECT_EQ(p.height, p.widget->height()) << p.what.toStdString();
            }
            EXPECT_GT(looked, 0) << "no control of a fixed height was painted";
            router->pop();
            ASSERT_TRUE(waitFor(u"/"_s));
        }
    }
}

} // namespace

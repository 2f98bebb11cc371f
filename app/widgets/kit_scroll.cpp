#include "app/widgets/kit_scroll.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

namespace kovnel {

// The viewport's layout. It places nothing (the scroll area places its widget itself); it is
// there to be told. A widget whose layout has just run tells its parent's layout at once, while
// a parent without one only gets a request on a later turn of the event loop. A row shown in a
// filled page lays the page out in the height it had before the row: told only later, the
// scroll area would let the page be painted with its controls squeezed into that height first.
class KitScrollWidgetFollower final : public QLayout {
public:
    explicit KitScrollWidgetFollower(KitScrollArea *area) : QLayout(area->viewport()), m_area(area) {}

    // Nothing of its own to lay out again (and so no request of its own on a later turn).
    void invalidate() override { m_area->followWidget(); }
    void addItem(QLayoutItem *item) override { delete item; }
    QLayoutItem *itemAt(int) const override { return nullptr; }
    QLayoutItem *takeAt(int) override { return nullptr; }
    int count() const override { return 0; }
    QSize sizeHint() const override { return {}; }

private:
    KitScrollArea *m_area;
};

KitScrollArea::KitScrollArea(QWidget *parent) : QScrollArea(parent) { new KitScrollWidgetFollower(this); }

void KitScrollArea::followWidget()
{
    QWidget *w = widget();
    if (!w || !viewport()->isVisible())
        return;
    // Grown now, so that its layout places its parts in the room they need. Only grown: a widget
    // that shrinks is usually being filled anew, and keeps its height (and the reader's place)
    // until the scroll area looks at it on the next turn.
    if (widgetResizable()) {
        const QSize needed = QLayout::closestAcceptableSize(w, w->size());
        if (needed.height() > w->height()) {
            // The scroll bars and the widget's place wait for the next turn too: code that follows
            // them (a list that loads more near its end) sees the page only once it is filled.
            m_growing = true;
            w->resize(needed);
            m_growing = false;
        }
    }
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool KitScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (m_growing && watched == widget() && event->type() == QEvent::Resize)
        return QAbstractScrollArea::eventFilter(watched, event);
    return QScrollArea::eventFilter(watched, event);
}

bool KitScrollArea::focusNextPrevChild(bool next)
{
    // Qt asks for the next widget after it has disabled or hidden the one that had the focus;
    // a widget the user tabs away from is still enabled and shown.
    const QWidget *from = window()->focusWidget();
    if (from && from->isEnabled() && from->isVisible())
        return QScrollArea::focusNextPrevChild(next);
    return QWidget::focusNextPrevChild(next);
}

} // namespace kovnel

#include "app/widgets/kit_scroll.h"

namespace kovnel {

KitScrollArea::KitScrollArea(QWidget *parent) : QScrollArea(parent) {}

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

#include "app/widgets/kit_menu.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace kovnel {

QMenu *popScreenMenu(QWidget *screen, const QWidget *anchor, const QString &objectName,
                     const std::function<void(QMenu *)> &fill, int gap)
{
    auto *menu = new QMenu(screen);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (fill)
        fill(menu);
    QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height() + gap)) : QCursor::pos();
    // A menu under a control on the window's right half opens leftwards, its right edge under the
    // control's: opened rightwards it would stand past the window's edge (the ⋮ of a narrow page).
    if (anchor) {
        const QWidget *window = anchor->window();
        const int right = anchor->mapTo(window, QPoint(anchor->width(), 0)).x();
        if (right > window->width() / 2)
            at.setX(anchor->mapToGlobal(QPoint(anchor->width(), 0)).x() - menu->sizeHint().width());
    }
    menu->popup(at);
    return menu;
}

} // namespace kovnel

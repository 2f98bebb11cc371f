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
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height() + gap)) : QCursor::pos();
    menu->popup(at);
    return menu;
}

} // namespace kovnel

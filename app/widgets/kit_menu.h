#pragma once

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace kovnel {

// Opens a menu of `fill`'s entries under `anchor` (left edges lined up, `gap` pixels below it).
// The menu belongs to `screen`, not to the anchor: a screen makes its rows and bars again when
// fresh data arrives, and a menu owned by a row would close under the user's pointer. It is
// deleted once closed. The anchor may be gone by the time an entry is chosen, so entries name
// their row by its key, never by a pointer into the row.
QMenu *popScreenMenu(QWidget *screen, const QWidget *anchor, const QString &objectName,
                     const std::function<void(QMenu *)> &fill, int gap = 0);

} // namespace kovnel

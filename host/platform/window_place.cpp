/*
 * Keeps a window's geometry as Qt's own byte array under one settings key; a missing or unusable
 * value makes restoreGeometry fail, and the fallback size applies instead.
 */
#include "host/platform/window_place.h"

#include <QSettings>
#include <QWidget>

namespace kovnel {

namespace {
const QString kGeometryKey = QStringLiteral("window/geometry");
}

bool restoreWindowPlace(const QSettings &settings, QWidget &window, QSize fallback)
{
    if (window.restoreGeometry(settings.value(kGeometryKey).toByteArray()))
        return true;
    window.resize(fallback);
    return false;
}

void saveWindowPlace(QSettings &settings, const QWidget &window)
{
    settings.setValue(kGeometryKey, window.saveGeometry());
}

} // namespace kovnel

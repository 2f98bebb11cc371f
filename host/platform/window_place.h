#pragma once

#include <QSize>

class QSettings;
class QWidget;

namespace kovnel {

// The main window's size and place between runs, under "window/geometry" in the settings.

// Puts `window` (not yet shown) where it was left last time, maximised if it was; the first
// time, or when the stored place cannot be used, gives it the `fallback` size. Returns whether
// a stored place was used. A screen that has gone since is Qt's to handle: the window comes
// back on one that is there.
bool restoreWindowPlace(const QSettings &settings, QWidget &window, QSize fallback);

// Stores where `window` is now (its normal place and whether it is maximised).
void saveWindowPlace(QSettings &settings, const QWidget &window);

} // namespace kovnel

#pragma once

#include <QProcessEnvironment>

namespace kovnel {

// Whether Qt will draw the program through X11 (its xcb platform) in this environment, judged
// before the application object exists the way Qt decides: an explicit QT_QPA_PLATFORM wins; a
// Wayland session runs on Wayland, except under GNOME, where Qt keeps to X11; otherwise X11 when
// a display is set. When in doubt, false.
bool qtWillDrawThroughX11(const QProcessEnvironment &environment);

} // namespace kovnel

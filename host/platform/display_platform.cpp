/*
 * Predicts from environment variables alone whether Qt will pick X11, so it can run before the
 * application object exists.
 */
#include "host/platform/display_platform.h"

namespace kovnel {

using namespace Qt::StringLiterals;

bool qtWillDrawThroughX11(const QProcessEnvironment &environment)
{
    const QString asked = environment.value(u"QT_QPA_PLATFORM"_s).trimmed();
    if (!asked.isEmpty()) {
        // "xcb:display=…;wayland": the first platform is tried first, its options after a colon.
        const QString first = asked.section(u';', 0, 0).section(u':', 0, 0).trimmed();
        // Only the first choice counts: "wayland;xcb" gives false.
        return first == u"xcb"_s;
    }
    if (environment.value(u"XDG_SESSION_TYPE"_s) == u"wayland"_s) {
        // The desktop name can be one part of a list such as "ubuntu:GNOME", hence the search
        // inside it.
        const bool gnome = environment.value(u"XDG_CURRENT_DESKTOP"_s).contains(u"gnome"_s, Qt::CaseInsensitive) ||
                           environment.value(u"XDG_SESSION_DESKTOP"_s).contains(u"gnome"_s, Qt::CaseInsensitive);
        if (!gnome)
            return false;
    }
    return !environment.value(u"DISPLAY"_s).isEmpty();
}

} // namespace kovnel

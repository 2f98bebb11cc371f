// Which display platform Qt will take, judged before the application exists.
#include "host/platform/display_platform.h"

#include <gtest/gtest.h>

using namespace kovnel;

TEST(DisplayPlatform, X11IsExpectedOnlyWhereQtWouldTakeIt)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> variables;
        bool x11;
    };
    // An explicit QT_QPA_PLATFORM outranks DISPLAY, and its first entry decides: "wayland;xcb"
    // gives false even on an X display, while "xcb:display=:1;wayland" gives true with its options
    // ignored. Without it a display is needed, and a Wayland session then counts as X11 only under
    // GNOME, whichever of the two desktop variables names it.
    const std::vector<Case> cases = {
        {"an X session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, true},
        {"a display without a session type", {{"DISPLAY", ":77"}}, true},
        {"no display at all", {}, false},
        {"asked for xcb", {{"QT_QPA_PLATFORM", "xcb"}}, true},
        {"asked for xcb with options", {{"QT_QPA_PLATFORM", "xcb:display=:1;wayland"}}, true},
        {"asked for offscreen on an X display", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}}, false},
        {"asked for wayland first", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, false},
        {"a Wayland session with XWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, false},
        {"GNOME on Wayland", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, true},
        {"GNOME named by its session", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"XDG_SESSION_DESKTOP", "ubuntu-gnome"}}, true},
        {"GNOME on Wayland without XWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty instead of copying the process environment, so the desktop the tests run on
        // cannot change a result, and a variable missing from a case is really unset.
        QProcessEnvironment environment;
        for (const auto &[name, value] : c.variables)
            environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        EXPECT_EQ(qtWillDrawThroughX11(environment), c.x11);
    }
}

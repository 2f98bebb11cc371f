/*
 * Checks that a window's place survives being saved to a settings file and read back by a new
 * window, and that a missing or unreadable value gives the fallback size. Each case fills a fresh
 * file with what an earlier run would leave, then restores from it.
 */
#include "host/platform/window_place.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The window's place goes through a settings file, as between two runs of the program.
TEST(WindowPlace, ComesBackWhereItWasLeftElseAtTheFirstSize)
{
    struct Case {
        const char *name;
        std::function<void(QSettings &)> before; // what the last run left behind
        bool restored;
        QRect place; // expected normal place; an empty one: the fallback size, anywhere
        bool maximized;
    };
    // Builds the step that plays the last run. The geometry is set before the window is maximised,
    // so the rectangle remains its normal place.
    const auto leftAt = [](QRect place, bool maximized) {
        return [place, maximized](QSettings &s) {
            QWidget last;
            last.setGeometry(place);
            if (maximized)
                last.setWindowState(Qt::WindowMaximized);
            saveWindowPlace(s, last);
        };
    };
    const Case cases[] = {
        {"first run", [](QSettings &) {}, false, {}, false},
        {"a value that is no geometry", [](QSettings &s) { s.setValue(u"window/geometry"_s, QByteArray("bozuk")); },
         false, {}, false},
        {"moved and resized", leftAt(QRect(120, 90, 1000, 700), false), true, QRect(120, 90, 1000, 700), false},
        {"narrow", leftAt(QRect(40, 30, 700, 760), false), true, QRect(40, 30, 700, 760), false},
        {"maximised", leftAt(QRect(60, 50, 900, 640), true), true, QRect(60, 50, 900, 640), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Kovnel.conf"_s);
        {
            // The inner scope ends these settings first, which writes them to the file before the
            // second object reads it.
            QSettings s(file, QSettings::IniFormat);
            c.before(s);
        }
        QSettings s(file, QSettings::IniFormat);
        QWidget window;
        EXPECT_EQ(restoreWindowPlace(s, window, QSize(1280, 820)), c.restored);
        EXPECT_EQ(window.isMaximized(), c.maximized);
        if (c.place.isEmpty()) {
            EXPECT_EQ(window.size(), QSize(1280, 820));
        } else {
            // For the maximised case geometry() may be the screen's size; normalGeometry() keeps
            // 60,50 900x640, the place to return to.
            EXPECT_EQ(window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry(), c.place);
        }
    }
}

} // namespace

#pragma once

#include "app/core/ui/adaptive_color.h"
#include "app/core/app_icon.h"

#include <QString>

class QWidget;

namespace kovnel {

// Wide (sidebar) or narrow (bottom bar) layout, from the window's width alone.
struct AppLayout {
    AppLayout() = delete;
    static constexpr qreal sidebarMinWidth = 1000;

    // True when the top-level window that holds `widget` is at least 1000 logical pixels wide.
    static bool hasSidebar(const QWidget *widget);
    // The same rule for a width; false for NaN.
    static bool hasSidebar(qreal windowWidth);
};

// The colour and icon of a file type, so that every list shows a type the same way.
// Extensions come without the dot and in any case.
struct AppStyles {
    AppStyles() = delete;
    static const AdaptiveColor &documentColor(const QString &extension);
    static AppIcon documentIcon(const QString &extension);
};

} // namespace kovnel

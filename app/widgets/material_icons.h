#pragma once

#include "app/core/app_icon.h"

namespace kovnel {

// Every glyph of the icon font the program uses: the kit's own set and, under the names the
// shell and the signed-out screens know them by, the glyphs beyond it. A glyph the kit already
// has is taken from it, so each code point is written down once.
struct MaterialIcons : AppIcons {
    MaterialIcons() = delete;

    // navigation and the shell
    static constexpr AppIcon home{0xe88a, "home"};
    static constexpr AppIcon folder{0xe2c7, "folder"};
    static constexpr AppIcon chatBubble{0xe0cb, "chat_bubble_outline"};
    static constexpr AppIcon handshake{0xebcb, "handshake"};
    static constexpr AppIcon today{0xe8df, "today"};
    static constexpr AppIcon accountBalance{0xe84f, "account_balance"};
    static constexpr AppIcon description = AppIcons::descriptionOutlined;
    static constexpr AppIcon groups{0xf233, "groups"};
    static constexpr AppIcon barChart{0xe26b, "bar_chart"};
    static constexpr AppIcon notifications = AppIcons::notificationsNone;

    // the signed-out screens
    static constexpr AppIcon lock{0xe899, "lock_outline"};
    static constexpr AppIcon mail = AppIcons::mailOutline;
    static constexpr AppIcon pin{0xf045, "pin"};
    static constexpr AppIcon person = AppIcons::personOutline;
    static constexpr AppIcon arrowForward{0xe5c8, "arrow_forward"};
    static constexpr AppIcon dns{0xe875, "dns"};
    static constexpr AppIcon signal{0xe202, "signal_cellular_alt"};
    static constexpr AppIcon save{0xe161, "save"};
    static constexpr AppIcon checkCircle{0xe86c, "check_circle"};
    static constexpr AppIcon error{0xe000, "error"};
    static constexpr AppIcon globe{0xe80b, "public"};
    static constexpr AppIcon wifi{0xe63e, "wifi"};
    static constexpr AppIcon phone{0xe324, "phone_android"};
    static constexpr AppIcon help{0xe8fd, "help_outline"};
    static constexpr AppIcon info = AppIcons::infoOutline;
};

} // namespace kovnel

#pragma once

#include "app/core/app_icon.h"

namespace kovnel {

// Glyphs of the icon font used by the shell and the sign-in side beyond the kit's own set.
struct ShellIcons {
    ShellIcons() = delete;
    static constexpr AppIcon home{0xe88a, "home"};
    static constexpr AppIcon folder{0xe2c7, "folder"};
    static constexpr AppIcon chatBubble{0xe0cb, "chat_bubble_outline"};
    static constexpr AppIcon contactPage{0xf22e, "contact_page"};
    static constexpr AppIcon today{0xe8df, "today"};
    static constexpr AppIcon accountBalance{0xe84f, "account_balance"};
    static constexpr AppIcon description{0xe873, "description"};
    static constexpr AppIcon groups{0xf233, "groups"};
    static constexpr AppIcon barChart{0xe26b, "bar_chart"};
    static constexpr AppIcon notifications{0xe7f5, "notifications_none"};
    static constexpr AppIcon settings{0xe8b8, "settings"};
    static constexpr AppIcon add{0xe145, "add"};
    static constexpr AppIcon lock{0xe899, "lock_outline"};
    static constexpr AppIcon mail{0xe0e1, "mail_outline"};
    static constexpr AppIcon pin{0xf045, "pin"};
    static constexpr AppIcon person{0xe7ff, "person_outline"};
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
    static constexpr AppIcon info{0xe88f, "info_outline"};
    static constexpr AppIcon check{0xe5ca, "check"};
    static constexpr AppIcon visibility{0xe8f4, "visibility"};
    static constexpr AppIcon visibilityOff{0xe8f5, "visibility_off"};
};

} // namespace kovnel

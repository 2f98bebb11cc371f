#pragma once

// The fixed look of work: the tone of every status, priority and role, the icon of every kind,
// and the glyphs the work screens use.

#include "app/core/ui/adaptive_color.h"
#include "app/core/app_icon.h"
#include "app/data/models/enums.h"

namespace kovnel {

struct WorkTones {
    WorkTones() = delete;
    static constexpr AdaptiveColor blue{0xFF2F52C2, 0xFF6F8EF7};
    static constexpr AdaptiveColor teal{0xFF1B7268, 0xFF5EE0CF};
    static constexpr AdaptiveColor violet{0xFF4B3C9A, 0xFFB7A5FF};
    static constexpr AdaptiveColor indigo{0xFF23419A, 0xFFA9BDFF};
    static constexpr AdaptiveColor green{0xFF1A7F55, 0xFF4CC38A};
    static constexpr AdaptiveColor grey{0xFF8E95A3, 0xFF7A8093};
    static constexpr AdaptiveColor slate{0xFF4B5563, 0xFFB4BACB};
    static constexpr AdaptiveColor red{0xFFC23A5E, 0xFFFF6B8A};
    static constexpr AdaptiveColor ink{0xFF14161C, 0xFFF2F3F7};
    // Neutral items (a kind, a person filter).
    static constexpr AdaptiveColor accentInk{0xFF14161C, 0xFF8FA9FF};
};

const AdaptiveColor &statusTone(WorkStatus status);
const AdaptiveColor &priorityTone(WorkPriority priority);
AppIcon kindIcon(WorkKind kind);
bool isClosedStatus(WorkStatus status);

// What a change kept in the outbox (the server could not be reached) is reported with;
// persistent: the outbox is on disk (false: the memory store, gone when the program ends).
QString queuedChangeMessage(bool persistent);
QString queuedCommentMessage(bool persistent);

struct WorkIcons {
    WorkIcons() = delete;
    static constexpr AppIcon play{0xe037, "play_arrow"};
    static constexpr AppIcon pause{0xe034, "pause"};
    static constexpr AppIcon check{0xe5ca, "check"};
    static constexpr AppIcon checkCircle{0xe86c, "check_circle"};
    static constexpr AppIcon openCircle{0xe836, "radio_button_unchecked"};
    static constexpr AppIcon openInNew{0xe89e, "open_in_new"};
    static constexpr AppIcon tune{0xe429, "tune"};
    static constexpr AppIcon hourglass{0xe88b, "hourglass_empty"};
    static constexpr AppIcon replay{0xe042, "replay"};
    static constexpr AppIcon refresh{0xe5d5, "refresh"};
    static constexpr AppIcon timer{0xe425, "timer"};
    static constexpr AppIcon swap{0xe8d4, "swap_horiz"};
    static constexpr AppIcon cancel{0xe5c9, "cancel"};
    static constexpr AppIcon edit{0xe3c9, "edit"};
    static constexpr AppIcon deleteBin{0xe92e, "delete_outline"};
    static constexpr AppIcon folder{0xe2c8, "folder_open"};
    static constexpr AppIcon verified{0xef76, "verified"};
    static constexpr AppIcon clock{0xe8b5, "schedule"};
    static constexpr AppIcon priorityHigh{0xe645, "priority_high"};
    static constexpr AppIcon send{0xe163, "send"};
    static constexpr AppIcon person{0xe7fd, "person"};
    static constexpr AppIcon event{0xe878, "event"};
    static constexpr AppIcon flag{0xe153, "flag"};
    static constexpr AppIcon playCircle{0xe1c4, "play_circle"};
    static constexpr AppIcon addCircle{0xe147, "add_circle_outline"};
    static constexpr AppIcon history{0xe889, "history"};
    static constexpr AppIcon expandMore{0xe5cf, "expand_more"};
    static constexpr AppIcon expandLess{0xe5ce, "expand_less"};
    static constexpr AppIcon info{0xe88f, "info_outline"};
    static constexpr AppIcon close{0xe5cd, "close"};
    static constexpr AppIcon taskDone{0xe877, "done_all"};
};

} // namespace kovnel

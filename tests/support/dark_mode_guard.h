#pragma once

#include "app/core/ui/adaptive_color.h"

namespace kovnel::test {

// Puts the colour mode back as it was when the test leaves its scope.
struct DarkModeGuard {
    bool saved = AdaptiveColor::darkMode;
    ~DarkModeGuard() { AdaptiveColor::darkMode = saved; }
};

} // namespace kovnel::test

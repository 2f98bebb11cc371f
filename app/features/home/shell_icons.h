#pragma once

#include "app/widgets/material_icons.h"

namespace kovnel {

// Glyphs of the icon font used by the shell and the sign-in side beyond the kit's own set.
using ShellIcons = MaterialIcons;

} // namespace kovnel

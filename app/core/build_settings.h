#pragma once

#include <QString>

namespace kovnel {

// The office server's origin (scheme and host, no trailing "/"): the build setting, or the
// KOVNEL_SERVER_URL environment variable when set (development, demo, tests).
QString builtInServerUrl();
// The court portal's start address, overridable the same way with KOVNEL_PORTAL_URL.
QString builtInPortalUrl();
QString applicationVersion();

} // namespace kovnel

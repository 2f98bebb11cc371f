/*
 * Reads each address from its environment variable at every call, falling back to the value
 * compiled in.
 */
#include "app/core/build_settings.h"

#include "app/core/build_config.h"

#include <QtGlobal>

namespace kovnel {

namespace {
QString fromEnvOr(const char *name, const char *fallback)
{
    QString v = qEnvironmentVariable(name).trimmed();
    // A variable holding only blanks counts as unset.
    if (v.isEmpty())
        v = QString::fromUtf8(fallback);
    // Applies to the fallback too: "host//" becomes "host".
    while (v.endsWith(u'/'))
        v.chop(1);
    return v;
}
} // namespace

QString builtInServerUrl() { return fromEnvOr("KOVNEL_SERVER_URL", KOVNEL_BUILD_SERVER_URL); }
QString builtInPortalUrl() { return fromEnvOr("KOVNEL_PORTAL_URL", KOVNEL_BUILD_PORTAL_URL); }
QString applicationVersion() { return QString::fromUtf8(KOVNEL_VERSION); }

} // namespace kovnel

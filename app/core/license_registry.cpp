/*
 * visit() wraps the caller's sink to remember a stop, and entries() is a visit that never stops.
 */
#include "app/core/license_registry.h"

namespace kovnel {

void LicenseRegistry::visit(const Sink &sink) const
{
    bool go = true;
    const Sink guarded = [&](const LicenseEntry &e) {
        // A collector that ignores the false still cannot reach the caller's sink again.
        if (!go)
            return false;
        go = sink(e);
        return go;
    };
    for (const Collector &c : m_collectors) {
        c(guarded);
        if (!go)
            return;
    }
}

QList<LicenseEntry> LicenseRegistry::entries() const
{
    QList<LicenseEntry> out;
    visit([&](const LicenseEntry &e) {
        out.append(e);
        return true;
    });
    return out;
}

} // namespace kovnel

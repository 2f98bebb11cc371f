#pragma once

#include "app/core/license_registry.h"

#include <QString>

namespace kovnel {

// Registers the licence notices of the three fonts the program ships (Manrope, Bricolage
// Grotesque, Tinos). Their texts are read from the embedded "assets/fonts/" files only when the
// licences page asks for them. Start-up calls it once.
void yaziTipiLisanslariniKaydet(LicenseRegistry &registry);

// An embedded text asset (":/assets/..." path or the path under it), read as UTF-8 once and kept.
QString readAssetText(const QString &path);

} // namespace kovnel

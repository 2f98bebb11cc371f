#pragma once

#include "app/data/auth_controller.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace kovnel {

// Whether the location is one of the pages a signed-out user may see.
bool girissizSayfa(const QString &location);

// Where a location must go for the sign-in state, or nullopt to stay. Pure: the router's only
// gate, run on every navigation and whenever the status or the must-change-password flag
// changes.
std::optional<QString> authRedirect(const AuthState &state, const QString &location);

} // namespace kovnel

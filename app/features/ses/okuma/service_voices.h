#pragma once

#include "app/features/ses/okuma/okuma_sesi.h"

#include <QString>
#include <QStringList>

namespace kovnel {

// The speech service's voice that reads for `ses`, from the service's Turkish voices (names such
// as "Turkish", "Turkish+female2", "Turkish+male1"). Women's voices take the service's female
// variants and men's the male ones, each a different one while there are enough; a service with
// fewer falls back on its plain voice, then on any. Empty only when `voices` is.
QString serviceVoice(OkumaSesi ses, const QStringList &voices);

} // namespace kovnel

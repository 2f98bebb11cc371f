#pragma once

#include "app/core/provider.h"
#include "app/features/courtsync/portal/uyap_tempo.h"

#include <memory>

namespace kovnel {

// The program's one portal request pacer. The composition root builds it (with the stored
// next time in the preferences) and overrides this provider with it for the whole run; every
// synchroniser takes it from here, so two portal screens can never pace apart.
extern const Provider<std::shared_ptr<UyapTempo>> uyapTempoProvider;

} // namespace kovnel

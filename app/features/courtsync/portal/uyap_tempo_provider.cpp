/*
 * The default builder only throws, so a read without an override fails instead of pacing
 * separately.
 */
#include "app/features/courtsync/portal/uyap_tempo_provider.h"

namespace kovnel {

const Provider<std::shared_ptr<UyapTempo>> uyapTempoProvider{
    "uyapTempo", [](Ref) -> std::shared_ptr<UyapTempo> {
        throw AppError(QStringLiteral("UYAP istek hızı başlangıçta sağlanmalı."));
    }};

} // namespace kovnel

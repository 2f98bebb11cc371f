/*
 * Passes both server channel calls on to the repository, with a local reference that keeps it
 * alive until the answer arrives.
 */
#include "app/features/courtsync/portal/uyap_kanallari.h"

namespace kovnel {

QCoro::Task<UyapPortalIzni> DepoSunucuKanali::izin()
{
    const auto depo = m_depo;
    auto call = depo->uyapPortalIzni();
    co_return co_await std::move(call);
}

QCoro::Task<CourtSyncResult> DepoSunucuKanali::gonder(OrderedJson govde)
{
    const auto depo = m_depo;
    auto call = depo->uyapPortalGonder(std::move(govde));
    co_return co_await std::move(call);
}

} // namespace kovnel

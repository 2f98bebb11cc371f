#pragma once

// The two channels the portal synchroniser talks through, and the failures of a portal run.
// The synchroniser knows nothing else of the portal page or of the office server.

#include "app/core/app_error.h"
#include "app/core/json.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/courtsync/court_sync_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace kovnel {

// One portal answer as read back from the page.
struct UyapYaniti {
    int durum = 0;                // HTTP status; 0 when the page reported none
    QString govde;                // the body; empty when none
    std::optional<QString> rc;    // the portal's result code (answer header "uyapfc_rc")
    std::optional<QString> tur;   // the content type
};

// The office server has portal transfer switched off.
class UyapKapali : public AppError {
public:
    using AppError::AppError;
};

// A portal answer or condition that stops the run; the message is for the user.
class UyapHatasi : public AppError {
public:
    using AppError::AppError;
};

// The page-side request failed or the portal did not answer in time. Raised by the page
// channel; the synchroniser turns it into one of the others.
class UyapAgHatasi : public AppError {
public:
    using AppError::AppError;
};

// The portal reported its request limit.
class UyapSiniri : public AppError {
public:
    UyapSiniri() : AppError(QStringLiteral("UYAP istek sınırına ulaşıldı; senkron durdu.")) {}
};

// The portal page has no usable sign-in.
class UyapOturumYok : public AppError {
public:
    UyapOturumYok() : AppError(QStringLiteral("UYAP oturumu açık değil.")) {}
};

// Requests made from inside the portal page the lawyer signed in to.
class UyapPortalKanali {
public:
    virtual ~UyapPortalKanali() = default;
    // Posts the JSON body (keys in the given order) to a portal path. Raises UyapOturumYok or
    // UyapAgHatasi; any answer that arrived is returned as it is.
    virtual QCoro::Task<UyapYaniti> istek(QString yol, OrderedJson govde) = 0;
    // When the page last had network activity, none when unknown.
    virtual QCoro::Task<std::optional<QDateTime>> sonEtkinlik() = 0;
};

// The office server's side of a portal run.
class UyapSunucuKanali {
public:
    virtual ~UyapSunucuKanali() = default;
    virtual QCoro::Task<UyapPortalIzni> izin() = 0;
    virtual QCoro::Task<CourtSyncResult> gonder(OrderedJson govde) = 0;
};

// The server channel over the court synchronisation calls of the office server.
class DepoSunucuKanali final : public UyapSunucuKanali {
public:
    explicit DepoSunucuKanali(std::shared_ptr<CourtSyncRepository> depo) : m_depo(std::move(depo)) {}
    QCoro::Task<UyapPortalIzni> izin() override;
    QCoro::Task<CourtSyncResult> gonder(OrderedJson govde) override;

private:
    std::shared_ptr<CourtSyncRepository> m_depo;
};

} // namespace kovnel

#pragma once

// Cases, clients, hearings and employee accounts on the office server, and the bodies the
// forms send for them.

#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/app_user.h"
#include "app/data/models/case_records.h"
#include "app/data/models/enums.h"
#include "app/data/models/notification_records.h"
#include "app/data/models/paged.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

// Forms pass trimmed texts and null for a blank optional one; the records send what they hold.
struct CaseInput {
    QString fileNumber;
    QString title;
    qint64 clientId = 0;
    CaseCategory category = CaseCategory::hukuk;
    CaseStatus status = CaseStatus::aktif;
    std::optional<qint64> responsibleLawyerId;
    std::optional<QString> courtName;
    std::optional<QString> courtFileNumber;
    std::optional<QString> opposingParty;
    std::optional<QString> description;
    std::optional<QDateTime> openedAt;

    OrderedJson toJson() const;
};

struct ClientInput {
    QString fullName;
    ClientType type = ClientType::gercekKisi;
    std::optional<QString> identityNumber;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> contactPerson;
    std::optional<QString> notes;
    bool isActive = true;

    OrderedJson toJson() const;
};

struct HearingInput {
    qint64 caseId = 0;
    QString title;
    QDateTime scheduledAt;
    HearingStatus status = HearingStatus::planlandi;
    std::optional<QString> location;
    std::optional<qint64> attendingLawyerId;
    std::optional<QString> notes;

    OrderedJson toJson() const;
};

// An employee account as the staff screens send it. The e-mail address is fixed once the
// account exists, and a new account is always active.
struct UserInput {
    QString fullName;
    UserRole role = UserRole::asistan;
    QString email;
    std::optional<QString> title;
    std::optional<QString> phone;
    std::optional<QString> barNumber;
    bool isActive = true;

    OrderedJson toCreateJson() const;
    OrderedJson toUpdateJson() const;
};

class CaseRepository {
public:
    explicit CaseRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<Paged<CaseListItem>> list(int pageSize, std::optional<QString> search = std::nullopt,
                                          std::optional<CaseStatus> status = std::nullopt,
                                          std::optional<qint64> lawyerId = std::nullopt, int page = 1);
    QCoro::Task<CaseDetail> get(qint64 id);
    QCoro::Task<CaseDetail> create(CaseInput input);
    QCoro::Task<CaseDetail> update(qint64 id, CaseInput input);

private:
    std::shared_ptr<ApiClient> m_api;
};

class ClientRepository {
public:
    explicit ClientRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    // Always the first page of 200 active clients: the office has no more than that.
    QCoro::Task<Paged<ClientListItem>> list(std::optional<QString> search = std::nullopt);
    QCoro::Task<ClientDetail> get(qint64 id);
    QCoro::Task<Json> create(ClientInput input);
    QCoro::Task<Json> update(qint64 id, ClientInput input);

private:
    std::shared_ptr<ApiClient> m_api;
};

class HearingRepository {
public:
    explicit HearingRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<std::vector<Hearing>> list(QDateTime from, QDateTime to);
    QCoro::Task<Json> create(HearingInput input);
    QCoro::Task<Json> update(qint64 id, HearingInput input);
    QCoro::Task<Json> delete_(qint64 id);

private:
    std::shared_ptr<ApiClient> m_api;
};

class UserRepository {
public:
    explicit UserRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<std::vector<AppUser>> list(bool includeInactive);
    QCoro::Task<std::vector<UserSummary>> assignable();
    QCoro::Task<std::vector<TeamWorkload>> workload();
    QCoro::Task<Json> create(UserInput input);
    QCoro::Task<Json> update(qint64 id, UserInput input);
    // The server closes the account; it is not removed.
    QCoro::Task<Json> deactivate(qint64 id);
    // The server sends the invitation e-mail again.
    QCoro::Task<Json> invite(qint64 id);

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace kovnel

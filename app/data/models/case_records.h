#pragma once

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/enums.h"
#include "app/data/models/work_records.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

// A hearing (duruşma) of a case.
struct Hearing {
    qint64 id = 0;
    qint64 caseId = 0;
    QString caseFileNumber;
    QString title;
    QDateTime scheduledAt;
    HearingStatus status = HearingStatus::planlandi;
    std::optional<QString> location;
    std::optional<UserSummary> attendingLawyer;
    std::optional<QString> notes;
    HearingSource source = HearingSource::elle;
    // A hearing taken over from the court portal was changed by hand.
    bool isManuallyEdited = false;
    std::optional<QDateTime> lastSyncedAt;

    static Hearing fromJson(const Json &json);
    bool operator==(const Hearing &) const = default;
};

// A case (dosya) as a row of the case list.
struct CaseListItem {
    qint64 id = 0;
    QString fileNumber;
    QString title;
    CaseCategory category = CaseCategory::hukuk;
    CaseStatus status = CaseStatus::aktif;
    QString clientName;
    QDateTime openedAt;
    qint64 openWorkCount = 0;
    std::optional<UserSummary> responsibleLawyer;
    std::optional<QString> courtName;
    std::optional<QDateTime> nextHearingAt;

    static CaseListItem fromJson(const Json &json);
    bool operator==(const CaseListItem &) const = default;
};

// The full case: the answer of reading, creating and changing a case.
struct CaseDetail {
    qint64 id = 0;
    QString fileNumber;
    QString title;
    CaseCategory category = CaseCategory::hukuk;
    CaseStatus status = CaseStatus::aktif;
    qint64 clientId = 0;
    QString clientName;
    QDateTime openedAt;
    std::vector<WorkItem> workItems;
    std::vector<Hearing> hearings;
    std::optional<UserSummary> responsibleLawyer;
    std::optional<QString> courtName;
    // The court's own file number.
    std::optional<QString> courtFileNumber;
    std::optional<QString> opposingParty;
    std::optional<QString> description;
    std::optional<QDateTime> closedAt;

    static CaseDetail fromJson(const Json &json);
    bool operator==(const CaseDetail &) const = default;
};

// A client (müvekkil) as a row of the client list.
struct ClientListItem {
    qint64 id = 0;
    QString fullName;
    ClientType type = ClientType::gercekKisi;
    bool isActive = true;
    qint64 activeCaseCount = 0;
    std::optional<QString> phone;
    std::optional<QString> email;

    static ClientListItem fromJson(const Json &json);
    bool operator==(const ClientListItem &) const = default;
};

// The full client. Its id is checked but not kept: the client page knows it from its address.
struct ClientDetail {
    QString fullName;
    ClientType type = ClientType::gercekKisi;
    bool isActive = true;
    QDateTime createdAt;
    std::vector<CaseListItem> cases;
    // National identity or tax number.
    std::optional<QString> identityNumber;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> contactPerson;
    std::optional<QString> notes;

    static ClientDetail fromJson(const Json &json);
    bool operator==(const ClientDetail &) const = default;
};

} // namespace kovnel

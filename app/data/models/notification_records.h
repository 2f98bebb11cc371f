#pragma once

// Notifications, the start page's figures, the office-wide figures and the facts shown before
// an account is deleted.

#include "app/core/json.h"
#include "app/data/models/app_user.h"
#include "app/data/models/case_records.h"
#include "app/data/models/enums.h"
#include "app/data/models/work_records.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

// One notification of the signed-in user, with the work item, case or document it is about.
struct AppNotification {
    qint64 id = 0;
    NotificationType type = NotificationType::isGuncellendi;
    QString title;
    QString body;
    bool isRead = false;
    QDateTime createdAt;
    std::optional<qint64> workItemId;
    std::optional<qint64> caseId;
    std::optional<qint64> documentId;

    static AppNotification fromJson(const Json &json);
    bool operator==(const AppNotification &) const = default;
};

struct MyWorkSummary {
    qint64 openCount = 0;
    qint64 dueTodayCount = 0;
    qint64 overdueCount = 0;

    static MyWorkSummary fromJson(const Json &json);
    bool operator==(const MyWorkSummary &) const = default;
};

// Validates one element of the office's count by work status; nothing of it is kept.
struct StatusCount {
    static StatusCount fromJson(const Json &json);
    bool operator==(const StatusCount &) const = default;
};

// Open, overdue and finished work of one person.
struct TeamWorkload {
    UserSummary user;
    qint64 openCount = 0;
    qint64 overdueCount = 0;
    qint64 dueTodayCount = 0;
    qint64 inReviewCount = 0;
    qint64 completedLast30Days = 0;

    static TeamWorkload fromJson(const Json &json);
    bool operator==(const TeamWorkload &) const = default;
};

struct OfficeSummary {
    qint64 activeCaseCount = 0;
    std::vector<TeamWorkload> teamWorkload;

    static OfficeSummary fromJson(const Json &json);
    bool operator==(const OfficeSummary &) const = default;
};

// The start page: GET "/api/dashboard".
struct Dashboard {
    MyWorkSummary mine;
    // Items waiting for the user's approval.
    std::vector<WorkItem> awaitingMyApproval;
    std::vector<Hearing> upcomingHearings;
    std::optional<OfficeSummary> office;

    static Dashboard fromJson(const Json &json);
    bool operator==(const Dashboard &) const = default;
};

struct CaseStatusCount {
    CaseStatus status = CaseStatus::aktif;
    qint64 count = 0;

    static CaseStatusCount fromJson(const Json &json);
    bool operator==(const CaseStatusCount &) const = default;
};

// Figures of one lawyer.
struct LawyerOverview {
    UserSummary lawyer;
    qint64 activeCaseCount = 0;
    qint64 totalCaseCount = 0;
    std::vector<CaseStatusCount> casesByStatus;
    qint64 openWorkCount = 0;
    qint64 overdueWorkCount = 0;
    qint64 inReviewCount = 0;
    qint64 unseenCourtEventCount = 0;
    std::optional<QDateTime> nextHearingAt;
    std::optional<QString> nextHearingTitle;

    static LawyerOverview fromJson(const Json &json);
    bool operator==(const LawyerOverview &) const = default;
};

// What deleting one's own account will do.
struct HesapSilmeBilgisi {
    // The user is the office's only partner, so the office closes with the account.
    bool buroKapanir = false;
    QString buroAdi;
    // The number of the office's other users.
    qint64 digerKullanici = 0;

    static HesapSilmeBilgisi fromJson(const Json &json);
    bool operator==(const HesapSilmeBilgisi &) const = default;
};

} // namespace kovnel

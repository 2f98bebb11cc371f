#pragma once

#include "app/core/json.h"
#include "app/data/models/enums.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kovnel {

// The short reference to a person that other records nest (assignee, author, lawyer, owner).
struct UserSummary {
    qint64 id = 0;
    QString fullName;
    UserRole role = UserRole::asistan;
    std::optional<QString> title;

    static UserSummary fromJson(const Json &json);

    // The one or two letters of an avatar: first letters of the first and last word of the name,
    // the title "Av." left out; "?" for a name without words.
    QString initials() const;

    bool operator==(const UserSummary &) const = default;
};

// A full employee account. toJson is also the form the signed-in user is cached in between runs.
struct AppUser {
    qint64 id = 0;
    QString fullName;
    QString email;
    UserRole role = UserRole::asistan;
    bool isActive = true;
    bool mustChangePassword = false;
    QDateTime createdAt;
    std::optional<QString> title;
    std::optional<QString> phone;
    std::optional<QString> barNumber;
    std::optional<QDateTime> lastLoginAt;
    bool invitePending = false;
    // When the user consented to the AI features; absent means no consent yet.
    std::optional<QDateTime> yapayZekaRizasi;
    bool platformSahibi = false;

    static AppUser fromJson(const Json &json);
    // 13 keys in a fixed order, dates in UTC, absent values as null; invitePending is not written.
    OrderedJson toJson() const;
    UserSummary summary() const;

    bool operator==(const AppUser &) const = default;
};

} // namespace kovnel

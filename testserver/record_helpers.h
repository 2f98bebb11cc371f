#pragma once

// Helpers of the record routes (cases, clients, hearings, users, work, documents, overview).

#include "testserver/routes.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>
#include <string>

namespace kovnel::fake::records {

using Req = httplib::Request;
using Res = httplib::Response;

// The record without the server's own bookkeeping keys (those starting with "_").
inline OJson publicView(const OJson &o)
{
    OJson out = OJson::object();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().empty() || it.key()[0] != '_')
            out[it.key()] = it.value();
    return out;
}

// Whose calendar a hearing is on: its attending lawyer's; one nobody attends yet is an office
// matter and is on every calendar, so that it is seen where it was entered and someone takes it.
inline bool hearingOnCalendarOf(const OJson &hearing, long long uid)
{
    const OJson &lawyer = hearing["attendingLawyer"];
    return !lawyer.is_object() || lawyer["id"] == uid;
}

inline long long pathId(const Req &req, size_t group = 1) { return std::stoll(req.matches[group].str()); }

inline long long userId(const Account &a) { return a.user["id"].get<long long>(); }

inline bool can(const Account &a, const std::string &permission)
{
    return std::find(a.permissions.begin(), a.permissions.end(), permission) != a.permissions.end();
}

inline std::string param(const Req &req, const char *name)
{
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

inline std::optional<long long> longParam(const Req &req, const char *name)
{
    if (!req.has_param(name))
        return std::nullopt;
    try {
        return std::stoll(req.get_param_value(name));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

inline bool flagParam(const Req &req, const char *name, bool fallback)
{
    if (!req.has_param(name))
        return fallback;
    return req.get_param_value(name) == "true";
}

inline QDateTime parseIso(const std::string &text)
{
    QDateTime t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
    return t;
}

inline QDateTime parseIso(const OJson &value)
{
    return value.is_string() ? parseIso(value.get<std::string>()) : QDateTime();
}

// The office works on Istanbul time (UTC+3 all year).
inline QDate istanbulDate(const QDateTime &t) { return t.toUTC().addSecs(3 * 3600).date(); }

inline std::string text(const OJson &body, const char *key)
{
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline OJson optText(const OJson &body, const char *key)
{
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? *it : OJson();
}

inline std::optional<long long> optLong(const OJson &body, const char *key)
{
    auto it = body.find(key);
    if (it != body.end() && it->is_number_integer())
        return it->get<long long>();
    return std::nullopt;
}

inline bool trimmedEmpty(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

inline bool oneOf(const std::string &value, std::initializer_list<const char *> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const char *a) { return value == a; });
}

inline void sendNoContent(Res &res) { res.status = 204; }

} // namespace kovnel::fake::records

namespace kovnel::fake {
// Shared between the route files (routes_records.cpp).
OJson workloadOf(DemoOffice &office, long long uid);
OJson workListItemOf(const OJson &w);
} // namespace kovnel::fake

namespace kovnel::fake::records {

} // namespace kovnel::fake::records

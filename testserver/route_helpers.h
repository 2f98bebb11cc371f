#pragma once

// The steps many routes begin and end with, so that a route states only what is its own.

#include "testserver/routes.h"

#include <optional>
#include <string>
#include <utility>

namespace kovnel::fake::routes {

// A handler for a call that carries a JSON object: the caller must be signed in (and hold
// `permission`, unless it is empty) and the body must be an object, else the answer (401, 403,
// 400) is sent here and fn never runs. fn(req, res, caller, body).
template<typename Fn>
auto withBody(FakeOfficeServer &server, std::string permission, Fn fn)
{
    return [&server, permission = std::move(permission), fn](const httplib::Request &req,
                                                              httplib::Response &res) {
        const auto me = permission.empty() ? server.authorize(req, res) : server.authorize(req, res, permission);
        if (!me)
            return;
        const auto body = bodyObject(req, res);
        if (!body)
            return;
        fn(req, res, *me, *body);
    };
}

// Why a call is refused: the status and the title of the answer.
struct Refusal {
    int status;
    std::string title;
};
using Refused = std::optional<Refusal>;

inline Refused refuse(int status, std::string title) { return Refusal{status, std::move(title)}; }

// Answers the refusal if there is one, else `status` with the body.
inline void answer(httplib::Response &res, const Refused &refused, int status, const OJson &body)
{
    if (refused)
        return sendTitle(res, refused->status, refused->title);
    sendJson(res, status, body);
}

// Works out an answer under the office lock: fn(office, out) fills `out` or returns why not.
template<typename Fn>
void answerLocked(FakeOfficeServer &server, httplib::Response &res, int status, Fn fn)
{
    Refused refused;
    OJson out;
    server.withOffice([&](DemoOffice &office) { refused = fn(office, out); });
    answer(res, refused, status, out);
}

// Runs fn(office, record) under the office lock on the record find(office) points to; answers
// 404 with `notFound` when it points to none.
template<typename Find, typename Fn>
bool withRecord(FakeOfficeServer &server, httplib::Response &res, const char *notFound, Find find, Fn fn)
{
    bool found = false;
    server.withOffice([&](DemoOffice &office) {
        if (OJson *record = find(office)) {
            found = true;
            fn(office, *record);
        }
    });
    if (!found)
        sendTitle(res, 404, notFound);
    return found;
}

// Works out an answer on the record find(office) points to (404 with `notFound` when none):
// fn(office, record, out) fills `out` or returns why not.
template<typename Find, typename Fn>
void answerRecord(FakeOfficeServer &server, httplib::Response &res, int status, const char *notFound, Find find, Fn fn)
{
    Refused refused;
    OJson out;
    if (withRecord(server, res, notFound, find, [&](DemoOffice &office, OJson &record) { refused = fn(office, record, out); }))
        answer(res, refused, status, out);
}

// Makes a change under the office lock and answers 204, or 404 with `notFound` when
// fn(office) says it found nothing to change.
template<typename Fn>
void answerChanged(FakeOfficeServer &server, httplib::Response &res, const char *notFound, Fn fn)
{
    bool found = false;
    server.withOffice([&](DemoOffice &office) { found = fn(office); });
    if (!found)
        return sendTitle(res, 404, notFound);
    res.status = 204;
}

} // namespace kovnel::fake::routes

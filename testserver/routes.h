#pragma once

#include "testserver/fake_office_server.h"

#include <optional>
#include <string>
#include <vector>

// Route tables of the fake office server, one file per area of the office's interface, and
// the small helpers they share.
namespace kovnel::fake {

void installAuthRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installRecordRoutes(FakeOfficeServer &server, httplib::Server &srv);
// Called by installRecordRoutes.
void installCaseRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installWorkRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installDocumentRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installOverviewRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installSearchRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installReportRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installCalendarRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installCourtSyncRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installAiRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installUpdateRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installPlatformRoutes(FakeOfficeServer &server, httplib::Server &srv);
void installGazeteRoutes(FakeOfficeServer &server, httplib::Server &srv);
// The next `count` Gazette issue reads answer 503 (every server in the process).
void gazeteArizasi(int count);

namespace routes {

void sendJson(httplib::Response &res, int status, const OJson &body);
void sendTitle(httplib::Response &res, int status, const std::string &title);
// The request body as a JSON object, or nullopt after answering 400.
std::optional<OJson> bodyObject(const httplib::Request &req, httplib::Response &res);
int intParam(const httplib::Request &req, const char *name, int fallback);
std::string lowerTr(const std::string &s);
// Whether the text of o[key] contains needle (already lower-cased, Turkish rules).
bool contains(const OJson &o, const char *key, const std::string &needleLower);
// One page of rows in the server's paging form, from "page" and "pageSize" of the query.
OJson paged(const std::vector<OJson> &all, const httplib::Request &req, int defaultPageSize = 25);

} // namespace routes
} // namespace kovnel::fake

#include "testserver/routes.h"

namespace kovnel::fake {

using namespace routes;

namespace {

OJson caseListItem(const OJson &k)
{
    OJson o;
    for (const char *key : {"id", "fileNumber", "title", "category", "status", "clientName", "clientId", "openedAt",
                            "openWorkCount", "responsibleLawyer", "courtName", "nextHearingAt"})
        o[key] = k.contains(key) ? k[key] : OJson();
    return o;
}

OJson clientListItem(const OJson &c)
{
    OJson o;
    for (const char *key : {"id", "fullName", "type", "isActive", "activeCaseCount", "phone", "email"})
        o[key] = c.contains(key) ? c[key] : OJson();
    return o;
}


} // namespace

void installRecordRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/cases", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "cases.read"))
            return;
        const std::string search = req.has_param("search") ? lowerTr(req.get_param_value("search")) : "";
        const std::string status = req.has_param("status") ? req.get_param_value("status") : "";
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &k : office.cases) {
                if (!status.empty() && k["status"] != status)
                    continue;
                if (!search.empty() && !contains(k, "title", search) && !contains(k, "fileNumber", search) &&
                    !contains(k, "clientName", search))
                    continue;
                rows.push_back(caseListItem(k));
            }
        });
        sendJson(res, 200, paged(rows, req));
    });

    srv.Get("/api/clients", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res, "clients.read"))
            return;
        const std::string search = req.has_param("search") ? lowerTr(req.get_param_value("search")) : "";
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &c : office.clients)
                if (search.empty() || contains(c, "fullName", search))
                    rows.push_back(clientListItem(c));
        });
        sendJson(res, 200, paged(rows, req));
    });

}

} // namespace kovnel::fake

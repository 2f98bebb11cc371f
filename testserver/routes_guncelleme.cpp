#include "testserver/demo_guncelleme.h"
#include "testserver/routes.h"

namespace kovnel::fake {

using namespace routes;

void installUpdateRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    // The manifest: for every signed-in user, never cached by the client.
    srv.Get("/api/uygulama/guncelleme", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        const auto text = server.updates().manifestText(server.baseUrl());
        if (!text)
            return sendTitle(res, 404, "Güncelleme bildirisi yok.");
        res.status = 200;
        res.set_content(signedUpdateEnvelope(*text), "application/json; charset=utf-8");
    });
    // The packages lie outside "/api/": fetched without a session, ranges answered with 206.
    srv.Get(R"(/guncelleme/paket/([a-z]+)/([^/]+))", [&server](const httplib::Request &req, httplib::Response &res) {
        const auto bytes = server.updates().package(req.matches[1].str(), req.matches[2].str());
        if (!bytes) {
            res.status = 404;
            res.set_content("Paket bulunamadı.", "text/plain; charset=utf-8");
            return;
        }
        // No status here: the server library answers 206 and cuts the body for a "range".
        res.set_content(*bytes, "application/octet-stream");
    });
}

} // namespace kovnel::fake

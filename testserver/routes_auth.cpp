#include "testserver/routes.h"

namespace kovnel::fake {

using namespace routes;

void installAuthRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Post("/api/auth/login", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const std::string email = body->value("email", "");
        const std::string password = body->value("password", "");
        std::optional<Account> account;
        server.withOffice([&](DemoOffice &office) {
            if (Account *a = office.accountByEmail(email))
                account = *a;
        });
        if (!account || account->password != password)
            return sendTitle(res, 401, "E-posta adresi veya şifre hatalı.");
        if (account->requiresCode)
            return sendTitle(res, 428, "Bu hesapla e-postanıza gönderilen kodla giriş yapmalısınız.");
        const auto [access, refresh] = server.issueTokens(account->user["id"].get<long long>());
        OJson out;
        out["accessToken"] = access;
        out["refreshToken"] = refresh;
        out["user"] = account->user;
        out["permissions"] = account->permissions;
        sendJson(res, 200, out);
    });

    srv.Post("/api/auth/refresh", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const auto token = body->find("refreshToken");
        std::optional<long long> userId;
        if (token != body->end() && token->is_string())
            userId = server.consumeRefreshToken(token->get<std::string>());
        if (!userId)
            return sendTitle(res, 401, "Oturum yenilenemedi.");
        const auto [access, refresh] = server.issueTokens(*userId);
        OJson out;
        out["accessToken"] = access;
        out["refreshToken"] = refresh;
        sendJson(res, 200, out);
    });

    srv.Get("/api/auth/me", [&server](const httplib::Request &req, httplib::Response &res) {
        auto account = server.authorize(req, res);
        if (!account)
            return;
        OJson out;
        out["user"] = account->user;
        out["permissions"] = account->permissions;
        sendJson(res, 200, out);
    });

    srv.Post("/api/auth/logout", [&server](const httplib::Request &req, httplib::Response &res) {
        try {
            const OJson body = OJson::parse(req.body);
            if (body.is_object() && body.contains("refreshToken") && body["refreshToken"].is_string())
                server.revokeRefreshToken(body["refreshToken"].get<std::string>());
        } catch (const std::exception &) {
        }
        const std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0)
            server.revokeAccessToken(auth.substr(7));
        res.status = 204;
    });

}

} // namespace kovnel::fake

/*
 * Registers the sign-in, registration, password and account-removal endpoints of a fake office
 * whose accounts live in memory. A handler checks its input, looks up or changes the office inside
 * a withOffice or withAuth callback, copies what it needs out of that callback and answers once it
 * has returned. Sign-in by password or code, a password reset, a password change and a confirmed
 * registration all end in authResult, which issues a token pair and sends it with the user and
 * permissions. Handlers capture the server by reference, so it has to outlive the routes installed
 * on srv.
 */
#include "testserver/route_helpers.h"

namespace kovnel::fake {

using namespace routes;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Each call issues another token pair, so call it once per answer. The user and permissions come
// from the copy passed in, which is why callers copy the account only after changing it.
OJson authResult(FakeOfficeServer &server, const Account &account)
{
    const auto [access, refresh] = server.issueTokens(account.user["id"].get<long long>());
    OJson out;
    out["accessToken"] = access;
    out["refreshToken"] = refresh;
    out["user"] = account.user;
    out["permissions"] = account.permissions;
    return out;
}

// A missing key and a value of another type both give nullopt, so {"code": 1234} counts as no code
// at all. An empty string is returned as it is.
std::optional<std::string> authText(const OJson &body, const char *key)
{
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Checks the e-mailed code and, when one is given, sets the new password. The account after
// that, or nullopt after answering.
std::optional<Account> redeemCode(FakeOfficeServer &server, const OJson &body, httplib::Response &res,
                                  bool passwordRequired)
{
    const auto email = authText(body, "email");
    const auto code = authText(body, "code");
    const auto newPassword = authText(body, "newPassword");
    // Tested before the code, so a reset that lacks the new password gets its own message and
    // changes nothing.
    if (passwordRequired && !newPassword) {
        sendTitle(res, 400, "Yeni şifre gerekli.");
        return std::nullopt;
    }
    std::optional<Account> account;
    server.withAuth([&](AuthDemo &auth, DemoOffice &office) {
        Account *a = email ? office.accountByEmail(*email) : nullptr;
        // Returning early leaves account empty. An unknown address, a missing code and a wrong
        // code therefore share the one 400 answer below.
        if (!a || !code || *code != auth.code)
            return;
        // This also runs for sign-in by code, where the password is optional: if one is sent, it
        // is stored there too.
        if (newPassword) {
            a->password = *newPassword;
            a->user["mustChangePassword"] = false;
        }
        // The copy comes after the update, so the answer already shows mustChangePassword as
        // false. The pointer itself must not leave the callback.
        account = *a;
    });
    if (!account)
        sendTitle(res, 400, "Kod hatalı ya da süresi dolmuş.");
    return account;
}

} // namespace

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
        // One answer covers both an unknown address and a wrong password, so the reply does not
        // tell which of them failed.
        if (!account || account->password != password)
            return sendTitle(res, 401, "E-posta adresi veya şifre hatalı.");
        // Tested after the password, so 428 is seen only when the password was right. Such an
        // account gets its tokens through the login/code route instead.
        if (account->requiresCode)
            return sendTitle(res, 428, "Bu hesapla e-postanıza gönderilen kodla giriş yapmalısınız.");
        sendJson(res, 200, authResult(server, *account));
    });

    srv.Post("/api/auth/login/code", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        if (auto account = redeemCode(server, *body, res, false))
            sendJson(res, 200, authResult(server, *account));
    });

    // Captures no server because it changes nothing: no code is made here, and redeemCode compares
    // against the one held in AuthDemo.
    srv.Post("/api/auth/password/code", [](const httplib::Request &req, httplib::Response &res) {
        // The same answer whether or not the address has an account.
        if (bodyObject(req, res))
            sendJson(res, 200, OJson::object());
    });

    srv.Post("/api/auth/password/reset", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        // Passing true makes the new password mandatory. A successful reset also signs the user
        // in, with no separate login call.
        if (auto account = redeemCode(server, *body, res, true))
            sendJson(res, 200, authResult(server, *account));
    });

    srv.Post("/api/auth/register/link", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const auto email = authText(*body, "email");
        if (!email || email->find('@') == std::string::npos)
            return sendTitle(res, 400, "Geçerli bir e-posta adresi girin.");
        OJson out;
        server.withAuth([&](AuthDemo &auth, DemoOffice &) {
            const long long id = auth.nextRegistration++;
            AuthDemo::Registration r;
            // The key is built from the id and a hash of the address cut to at most five digits,
            // as in "kayit-7-" followed by 0 to 99999. std::hash differs between library
            // implementations, so a test should read the key from the answer rather than hard-code
            // it.
            r.anahtar = "kayit-" + std::to_string(id) + "-" + std::to_string(std::hash<std::string>{}(*email) % 100000);
            r.fullName = authText(*body, "fullName").value_or("");
            r.email = *email;
            // A steady clock keeps the waiting time measured by the status route unaffected by
            // changes to the system time.
            r.created = std::chrono::steady_clock::now();
            auth.registrations[id] = r;
            out["kayitId"] = id;
            out["anahtar"] = r.anahtar;
            out["gecerlilikSaniye"] = 600;
        });
        sendJson(res, 200, out);
    });

    // Clients poll this route. A poll may itself move a pending registration on, after which the
    // switch reports the resulting state.
    srv.Post("/api/auth/register/link/status", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const long long id = body->value("kayitId", 0LL);
        const auto anahtar = authText(*body, "anahtar");
        int status = 200;
        OJson out;
        std::optional<Account> session;
        server.withAuth([&](AuthDemo &auth, DemoOffice &office) {
            auto it = auth.registrations.find(id);
            // The id alone is not enough: the key from the first answer must match as well. An
            // unknown id and a wrong key both end in 404.
            if (it == auth.registrations.end() || !anahtar || *anahtar != it->second.anahtar) {
                status = 404;
                return;
            }
            auto &r = it->second;
            using State = AuthDemo::Registration::State;
            // A negative autoConfirm switches automatic confirmation off, and zero confirms at the
            // first poll. With a delay of two seconds, a poll after one second still reads pending
            // and one after two seconds is confirmed.
            if (r.state == State::pending && auth.autoConfirm.count() >= 0 &&
                std::chrono::steady_clock::now() - r.created >= auth.autoConfirm)
                r.state = office.accountByEmail(r.email) ? State::emailOnly : State::withSession;
            switch (r.state) {
            case State::pending:
                out["tamamlandi"] = false;
                break;
            case State::expired:
                status = 410;
                break;
            case State::emailOnly:
                out["tamamlandi"] = true;
                out["email"] = r.email;
                break;
            case State::withSession: {
                Account *a = office.accountByEmail(r.email);
                // Only the first poll in this state creates the account. Later ones find it by its
                // address and just receive new tokens.
                if (!a) {
                    // The first account serves as a template, so the list must not be empty, and
                    // any field not overwritten below keeps that account's value.
                    Account created = office.accounts.front();
                    // Takes one more than the highest id in use: ids 1, 2 and 7 give 8.
                    long long newId = 1;
                    for (const auto &acc : office.accounts)
                        newId = std::max(newId, acc.user["id"].get<long long>() + 1);
                    created.user["id"] = newId;
                    created.user["fullName"] = r.fullName;
                    created.user["email"] = r.email;
                    created.user["role"] = "Avukat";
                    created.user["title"] = "Avukat";
                    created.user["platformSahibi"] = false;
                    created.user["mustChangePassword"] = false;
                    created.password = "";
                    created.permissions = {"cases.read", "cases.write", "clients.read", "clients.write",
                                           "hearings.read", "hearings.write", "documents.read", "documents.write",
                                           "work.create"};
                    office.accounts.push_back(created);
                    // Points at the stored element, because the local one ends with this block.
                    a = &office.accounts.back();
                }
                session = *a;
                break;
            }
            }
        });
        if (status == 404)
            return sendTitle(res, 404, "Kayıt bulunamadı.");
        if (status == 410)
            return sendTitle(res, 410, "Bağlantının süresi doldu, yeniden isteyin.");
        // Tested before the general answer, since a withSession registration leaves out unfilled
        // and its reply is built by authResult.
        if (session)
            return sendJson(res, 200, authResult(server, *session));
        sendJson(res, 200, out);
    });

    srv.Post("/api/auth/change-password", withBody(server, "", [&server](const Req &, Res &res, const Account &account, const OJson &body) {
        const auto current = authText(body, "currentPassword");
        const auto next = authText(body, "newPassword");
        if (!current || *current != account.password)
            return sendTitle(res, 400, "Mevcut şifre hatalı.");
        if (!next || next->size() < 8)
            return sendTitle(res, 400, "Yeni şifre en az 8 karakter olmalı.");
        std::optional<Account> updated;
        server.withOffice([&](DemoOffice &office) {
            // The account passed to the handler is const, so the stored one is looked up by id and
            // changed.
            if (Account *a = office.accountById(account.user["id"].get<long long>())) {
                a->password = *next;
                a->user["mustChangePassword"] = false;
                updated = *a;
            }
        });
        sendJson(res, 200, authResult(server, *updated));
    }));

    srv.Post("/api/auth/yapay-zeka-rizasi", withBody(server, "", [&server](const Req &, Res &res, const Account &account, const OJson &body) {
        const bool given = body.value("verildi", false);
        OJson user;
        server.withOffice([&](DemoOffice &office) {
            if (Account *a = office.accountById(account.user["id"].get<long long>())) {
                // Consent is kept as a time rather than a flag, and null means not given. Leaving
                // out "verildi" counts as false and so withdraws an earlier consent.
                a->user["yapayZekaRizasi"] = given ? OJson(isoFromNow(0)) : OJson();
                user = a->user;
            }
        });
        sendJson(res, 200, user);
    }));

    srv.Get("/api/auth/hesap-silme", [&server](const httplib::Request &req, httplib::Response &res) {
        auto account = server.authorize(req, res);
        if (!account)
            return;
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            int partners = 0;
            for (const auto &a : office.accounts)
                if (a.user["role"] == "Ortak" && a.user["isActive"] == true)
                    ++partners;
            // The office closes when the caller is the only active "Ortak". With two of them
            // active this is false, and one can leave without closing it.
            out["buroKapanir"] = account->user["role"] == "Ortak" && partners == 1;
            out["buroAdi"] = "Aydın Hukuk Bürosu";
            // Counts all accounts but one, inactive ones included: five accounts give 4.
            out["digerKullanici"] = int(office.accounts.size()) - 1;
        });
        sendJson(res, 200, out);
    });

    srv.Post("/api/auth/hesap-silme", withBody(server, "", [&server](const Req &, Res &res, const Account &account, const OJson &body) {
        if (authText(body, "sifre").value_or("") != account.password)
            return sendTitle(res, 400, "Şifre hatalı.");
        bool closesOffice = false;
        server.withOffice([&](DemoOffice &office) {
            int partners = 0;
            for (const auto &a : office.accounts)
                if (a.user["role"] == "Ortak" && a.user["isActive"] == true)
                    ++partners;
            // The same rule as in the GET route, worked out again here because the accounts may
            // have changed since the client asked. Keep the two in step.
            closesOffice = account.user["role"] == "Ortak" && partners == 1;
        });
        // Closing the office needs its name typed out (surrounding spaces do not count).
        if (closesOffice) {
            std::string typed = authText(body, "buroAdi").value_or("");
            const auto first = typed.find_first_not_of(" \t");
            // For "\tAB " first is 1 and the last non-blank is 2, so the length is 2 and "AB"
            // remains. Blank input is handled apart because substr would throw when started at
            // npos.
            typed = first == std::string::npos ? std::string() : typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
            if (typed != "Aydın Hukuk Bürosu")
                return sendTitle(res, 400, "Büronun adı eşleşmiyor.");
        }
        server.withOffice([&](DemoOffice &office) {
            // Accounts are switched off, not erased, so their records stay in the list. Closing
            // the office switches off every one of them.
            for (auto &a : office.accounts)
                if (closesOffice || a.user["id"] == account.user["id"])
                    a.user["isActive"] = false;
        });
        res.status = 204;
    }));

    srv.Post("/api/auth/refresh", [&server](const httplib::Request &req, httplib::Response &res) {
        auto body = bodyObject(req, res);
        if (!body)
            return;
        const auto token = body->find("refreshToken");
        std::optional<long long> userId;
        if (token != body->end() && token->is_string())
            userId = server.consumeRefreshToken(token->get<std::string>());
        // A missing token, one that is not a string and one the server does not accept all end in
        // the same 401.
        if (!userId)
            return sendTitle(res, 401, "Oturum yenilenemedi.");
        // Both tokens are replaced, so the client has to store the new refresh token too. User and
        // permissions are not sent here.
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
        // Signing out answers 204 whatever the body holds. Parse errors are swallowed so that the
        // access token in the header is still revoked.
        try {
            const OJson body = OJson::parse(req.body);
            // The order matters: indexing a const object by a key it lacks is not allowed, so
            // contains has to come first.
            if (body.is_object() && body.contains("refreshToken") && body["refreshToken"].is_string())
                server.revokeRefreshToken(body["refreshToken"].get<std::string>());
        } catch (const std::exception &) {
        }
        const std::string auth = req.get_header_value("Authorization");
        // Searching backwards from position 0 is a starts-with test. "Bearer " has 7 characters,
        // hence substr(7) for the token.
        if (auth.rfind("Bearer ", 0) == 0)
            server.revokeAccessToken(auth.substr(7));
        res.status = 204;
    });

}

} // namespace kovnel::fake

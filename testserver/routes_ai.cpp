/*
 * Installs the routes of the AI assistant: its status, a user's conversations, sending a message,
 * reporting one and looking up an article of law. Each handler first checks that the caller is
 * signed in. Those that touch the assistant's state work on office.ai inside withOffice, copy what
 * they need into local variables and send the answer after the lock is released. A sent message is
 * either answered within the same request or left pending until later, and the routes that read
 * conversations call settle before they copy anything.
 */
#include "testserver/demo_ai.h"
#include "testserver/route_helpers.h"

#include <QString>
#include <algorithm>

namespace kovnel::fake {

using namespace routes;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Used here only to turn request counts into usage ratios. They are doubles so that the ratio
// keeps its fraction.
constexpr double kDailyLimit = 50;
constexpr double kMonthlyLimit = 1000;

const char *const kAiKinds[] = {"Genel",           "DerinArastirma", "DilekceHazirlama", "DilekceAnalizi", "SozlesmeHazirlama",
                              "SozlesmeAnalizi", "Arama",          "Ozetleme",         "BelgeInceleme"};

// The comparison is exact, letter case included.
bool knownKind(const std::string &kind)
{
    return std::find(std::begin(kAiKinds), std::end(kAiKinds), kind) != std::end(kAiKinds);
}

OJson tool(const char *name, const char *description, bool mutating)
{
    OJson t;
    t["name"] = name;
    t["description"] = description;
    t["isMutating"] = mutating;
    return t;
}

// A row of the conversation list carries the number of messages in place of the messages. c is
// const, so reading can't add a missing key: a conversation must hold every key named here, with
// null where there is no value.
OJson listItem(const OJson &c)
{
    OJson o;
    for (const char *key : {"id", "title", "kind", "caseId", "caseFileNumber", "model", "createdAt", "updatedAt"})
        o[key] = c[key];
    o["messageCount"] = c["messages"].size();
    return o;
}

// A missing key and a null are both accepted as "not given"; a fraction or a text is not.
bool nullOrInt(const OJson &body, const char *key)
{
    auto it = body.find(key);
    return it == body.end() || it->is_null() || it->is_number_integer();
}

// Line breaks and runs of spaces become single spaces before the length is taken, in UTF-16 units.
// A text of 60 is kept whole; one of 61 is cut to 57 and the ellipsis, 58 in all.
std::string shortTitle(const std::string &message)
{
    const QString text = QString::fromStdString(message).simplified();
    if (text.size() <= 60)
        return text.toStdString();
    const QString cut = text.left(57) + QStringLiteral("…");
    return cut.toStdString();
}

} // namespace

void installAiRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/ai/status", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            const AiDemo &d = *office.ai;
            out["enabled"] = d.enabled;
            out["provider"] = d.enabled ? "demo" : "kapali";
            // A default OJson is null, so a disabled assistant still has the key but no model
            // name.
            out["model"] = d.enabled ? OJson("kovnel-hukuk-1") : OJson();
            out["canCreateDocuments"] = d.enabled;
            out["canCreateWork"] = d.enabled;
            OJson tools = OJson::array();
            // When disabled, the list is sent empty and not left out.
            if (d.enabled) {
                tools.push_back(tool("mevzuat_ara", "Mevzuatta madde ve hüküm arar.", false));
                tools.push_back(tool("ictihat_ara", "Yargıtay ve bölge adliye kararlarını tarar.", false));
                tools.push_back(tool("dosya_oku", "Büronun dosya, müvekkil ve iş kayıtlarını okur.", false));
                tools.push_back(tool("belge_olustur", "Taslağı belge arşivine kaydeder.", true));
                tools.push_back(tool("is_olustur", "Yeni iş kaydı açar.", true));
            }
            out["tools"] = tools;
            OJson usage;
            usage["bugunIstek"] = d.bugunIstek;
            usage["buAyIstek"] = d.buAyIstek;
            // The cast matters: 25 requests of 50 give 0.5.
            usage["gunlukOran"] = double(d.bugunIstek) / kDailyLimit;
            usage["aylikOran"] = double(d.buAyIstek) / kMonthlyLimit;
            out["kullanim"] = usage;
        });
        sendJson(res, 200, out);
    });

    srv.Get("/api/ai/conversations", [&server](const httplib::Request &req, httplib::Response &res) {
        const auto account = server.authorize(req, res);
        if (!account)
            return;
        const long long userId = account->user["id"].get<long long>();
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            // Comes before the copying, so that whatever it changes already shows in this list.
            office.ai->settle(office);
            for (const auto &c : office.ai->conversations)
                if (c.ownerId == userId)
                    rows.push_back(listItem(c.json));
        });
        // Newest activity first; the times are all UTC texts of one form, so they sort as text.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const OJson &a, const OJson &b) { return a["updatedAt"] > b["updatedAt"]; });
        sendJson(res, 200, OJson(rows));
    });

    srv.Get(R"(/api/ai/conversations/(\d+))", [&server](const httplib::Request &req, httplib::Response &res) {
        const auto account = server.authorize(req, res);
        if (!account)
            return;
        const long long id = std::stoll(req.matches[1].str());
        const long long userId = account->user["id"].get<long long>();
        OJson out;
        bool failing = false;
        server.withOffice([&](DemoOffice &office) {
            // A set number of reads fail on purpose: with the counter at 2, two reads answer 503
            // and the third works. A failing read returns before settle, so it changes nothing but
            // the counter.
            if (office.ai->failingReads > 0) {
                --office.ai->failingReads;
                failing = true;
                return;
            }
            office.ai->settle(office);
            if (auto *c = office.ai->find(id, userId))
                out = c->json;
        });
        if (failing)
            return sendTitle(res, 503, "Yapay zekâ servisi şu an yanıt veremiyor.");
        // out is still null only if find gave no conversation for this id and user.
        if (out.is_null())
            return sendTitle(res, 404, "Sohbet bulunamadı.");
        sendJson(res, 200, out);
    });

    // The empty permission means that being signed in is enough. All checks of the body come
    // before the lock, so a malformed request changes nothing.
    srv.Post("/api/ai/send", withBody(server, "", [&server](const Req &, Res &res, const Account &account, const OJson &body) {
        const OJson &b = body;
        if (!b.contains("message") || !b["message"].is_string() ||
            QString::fromStdString(b["message"].get<std::string>()).trimmed().isEmpty())
            return sendTitle(res, 400, "Mesaj boş olamaz.");
        if (!nullOrInt(b, "conversationId") || !nullOrInt(b, "caseId"))
            return sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
        // kind may be left out, but unlike the ids it may not be null.
        if (b.contains("kind") && !(b["kind"].is_string() && knownKind(b["kind"].get<std::string>())))
            return sendTitle(res, 400, "Bilinmeyen çalışma türü.");
        std::vector<long long> documents;
        if (b.contains("belgeIdleri")) {
            if (!b["belgeIdleri"].is_array())
                return sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
            // One bad id refuses the whole message.
            for (const auto &id : b["belgeIdleri"]) {
                if (!id.is_number_integer())
                    return sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
                documents.push_back(id.get<long long>());
            }
        }
        // Only a JSON true counts; 1 or "true" leaves the message to be answered at once.
        const bool background = b.contains("arkaPlan") && b["arkaPlan"] == true;
        const long long userId = account.user["id"].get<long long>();
        // The lambda can only leave a code here; the switch after the lock turns it into the
        // answer.
        int status = 200;
        OJson out;
        server.withOffice([&](DemoOffice &office) {
            AiDemo &d = *office.ai;
            if (!d.enabled) {
                status = 503;
                return;
            }
            AiDemo::Conversation *c = nullptr;
            if (b.contains("conversationId") && b["conversationId"].is_number_integer()) {
                c = d.find(b["conversationId"].get<long long>(), userId);
                if (!c) {
                    status = 404;
                    return;
                }
                // One question at a time: while an answer is pending, another message is refused
                // before anything is stored.
                if (c->pending) {
                    status = 409;
                    return;
                }
            } else {
                OJson k;
                if (b.contains("caseId") && b["caseId"].is_number_integer()) {
                    for (const auto &one : office.cases)
                        if (one["id"] == b["caseId"])
                            k = one;
                    // The case is checked before the conversation is made, so a refusal doesn't
                    // use up an id or leave an empty conversation behind.
                    if (k.is_null()) {
                        status = 422;
                        return;
                    }
                }
                AiDemo::Conversation fresh;
                fresh.ownerId = userId;
                fresh.json["id"] = d.nextConversationId++;
                fresh.json["title"] = shortTitle(b["message"].get<std::string>());
                fresh.json["kind"] = b.contains("kind") ? b["kind"] : OJson("Genel");
                // The case's own id and file number are copied in, or null without a case; the
                // keys are set either way because listItem reads them.
                fresh.json["caseId"] = k.is_object() ? k["id"] : OJson();
                fresh.json["caseFileNumber"] = k.is_object() ? k["fileNumber"] : OJson();
                fresh.json["provider"] = "demo";
                fresh.json["model"] = "kovnel-hukuk-1";
                fresh.json["createdAt"] = isoFromNow(0);
                fresh.json["updatedAt"] = isoFromNow(0);
                fresh.json["messages"] = OJson::array();
                fresh.json["isleniyor"] = false;
                d.conversations.push_back(fresh);
                // Must point at the stored copy: changes to fresh would be lost from here on.
                c = &d.conversations.back();
            }
            OJson question = d.message("Kullanici", b["message"].get<std::string>(), 0);
            // An id that matches no document isn't refused; it keeps the made-up name, such as
            // belge-7.pdf for 7.
            for (long long id : documents) {
                OJson ek;
                ek["documentId"] = id;
                ek["fileName"] = "belge-" + std::to_string(id) + ".pdf";
                for (const auto &doc : office.documents)
                    if (doc["id"] == id)
                        ek["fileName"] = doc["fileName"];
                question["ekler"].push_back(ek);
            }
            c->json["messages"].push_back(question);
            c->json["updatedAt"] = isoFromNow(0);
            // The flag the client sees; pending is its counterpart on the server side, and the two
            // are set together.
            c->json["isleniyor"] = true;
            c->pending = true;
            // A steady clock, so that changing the system time can't hasten or delay the answer.
            c->sentAt = std::chrono::steady_clock::now();
            c->stepsShown = 0;
            // In the background the answer is due answerDelay after sending. Otherwise it is due
            // at once and d.answer is called right here, still under the lock.
            c->answerAt = c->sentAt + (background ? d.answerDelay : std::chrono::milliseconds(0));
            if (!background)
                d.answer(office, *c);
            // Copied last, so the reply includes the question and whatever d.answer wrote into the
            // conversation.
            out = c->json;
        });
        switch (status) {
        case 503:
            return sendTitle(res, 503, "Yapay zekâ şu an kullanılamıyor.");
        case 404:
            return sendTitle(res, 404, "Sohbet bulunamadı.");
        case 409:
            return sendTitle(res, 409, "Önceki mesajın cevabı henüz hazırlanıyor.");
        case 422:
            return sendTitle(res, 422, "Dosya bulunamadı.");
        default:
            sendJson(res, 200, out);
        }
    }));

    srv.Delete(R"(/api/ai/conversations/(\d+))", [&server](const httplib::Request &req, httplib::Response &res) {
        const auto account = server.authorize(req, res);
        if (!account)
            return;
        const long long id = std::stoll(req.matches[1].str());
        const long long userId = account->user["id"].get<long long>();
        const bool removed = server.withOffice([&](DemoOffice &office) {
            auto &all = office.ai->conversations;
            const auto before = all.size();
            // Both id and owner must match, so another user's conversation stays and gets the same
            // 404 as one that doesn't exist.
            std::erase_if(all, [&](const AiDemo::Conversation &c) { return c.json["id"] == id && c.ownerId == userId; });
            return all.size() != before;
        });
        if (!removed)
            return sendTitle(res, 404, "Sohbet bulunamadı.");
        res.status = 204;
    });

    srv.Post(R"(/api/ai/messages/(\d+)/bildir)", withBody(server, "", [&server](const Req &req, Res &res, const Account &account, const OJson &body) {
        const OJson &b = body;
        if (!b.contains("neden") || !b["neden"].is_string() ||
            (b["neden"] != "uygunsuz" && b["neden"] != "hatali" && b["neden"] != "diger"))
            return sendTitle(res, 400, "Bildirim nedeni geçersiz.");
        const long long messageId = std::stoll(req.matches[1].str());
        const long long userId = account.user["id"].get<long long>();
        const bool found = server.withOffice([&](DemoOffice &office) {
            // Searches only the caller's own conversations; a message in someone else's counts as
            // not found.
            for (const auto &c : office.ai->conversations) {
                if (c.ownerId != userId)
                    continue;
                for (const auto &m : c.json["messages"]) {
                    if (m["id"] == messageId) {
                        // Reports aren't compared with earlier ones, so reporting a message twice
                        // stores two entries.
                        office.ai->reports.push_back({messageId, userId, b["neden"].get<std::string>()});
                        return true;
                    }
                }
            }
            return false;
        });
        if (!found)
            return sendTitle(res, 404, "Mesaj bulunamadı.");
        res.status = 204;
    }));

    srv.Get("/api/ai/mevzuat", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        // The fallback of 0 makes a request without the number fail the check below.
        const int kanun = intParam(req, "kanun", 0);
        const std::string madde = req.has_param("madde") ? req.get_param_value("madde") : "";
        if (kanun <= 0 || madde.empty())
            return sendTitle(res, 400, "Kanun numarası ve madde gerekli.");
        const OJson article = mevzuatMaddesi(kanun, madde);
        if (article.is_null())
            return sendTitle(res, 404, "Madde bulunamadı.");
        sendJson(res, 200, article);
    });
}

} // namespace kovnel::fake

// Cases and clients: lists with search and filters, details, and the writes of the two forms
// with the checks the office server makes.
#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

#include <QString>

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

// Copies a fixed set of keys so that list rows share one shape; a key the record lacks becomes
// null. The contains test must come first, as reading a missing key from a const JSON object is
// undefined.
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

// Joins the case with its work items and hearings by scanning both office lists for its id. Both
// arrays are set even when nothing matches, so the answer holds [] and not null.
OJson caseDetail(DemoOffice &office, const OJson &k)
{
    OJson o = publicView(k);
    OJson work = OJson::array();
    for (const auto &w : office.workItems)
        if (w["caseId"] == k["id"])
            work.push_back(workListItemOf(w));
    OJson hearings = OJson::array();
    for (const auto &h : office.hearings)
        if (h["caseId"] == k["id"])
            hearings.push_back(h);
    o["workItems"] = work;
    o["hearings"] = hearings;
    return o;
}

// Turkish case folding as the office's database compares: "İ" and "I" pair with "i" and "ı".
std::string fold(const std::string &s)
{
    // The two letters are swapped before toLower, which knows nothing of Turkish and would make
    // "I" a dotted "i". So "ISPARTA" becomes "ısparta" and "İcra" becomes "icra".
    QString t = QString::fromStdString(s);
    t.replace(QChar(0x0130), u'i').replace(u'I', QChar(0x0131));
    return t.toLower().toStdString();
}

// The needle must already have gone through fold, since only the field is folded here. A field
// that is missing, null or not a string is no match.
bool has(const OJson &o, const char *key, const std::string &needle)
{
    auto it = o.find(key);
    return it != o.end() && it->is_string() && fold(it->get<std::string>()).find(needle) != std::string::npos;
}

std::string trimmed(const std::string &s) { return QString::fromStdString(s).trimmed().toStdString(); }

const char *const kCaseCategories[] = {"Hukuk", "Ceza", "Icra", "IsHukuku", "Aile", "Ticaret",
                                       "Idari", "Gayrimenkul", "Tuketici", "Danismanlik", "Diger"};

// Counts afresh instead of adding or subtracting one, so a case that changes client or status
// corrects both sides. If an "Aktif" case moves from client 3 to client 5, the first loses one and
// the second gains one. It reads office.cases, so the changed case must be stored there first.
void recountActiveCases(DemoOffice &office)
{
    for (auto &c : office.clients) {
        long long n = 0;
        for (const auto &k : office.cases)
            n += k["clientId"] == c["id"] && k["status"] == "Aktif";
        c["activeCaseCount"] = n;
    }
}

// Fills a case from a create or change body; the refusal when the body is not acceptable.
Refused applyCase(DemoOffice &office, OJson &k, const OJson &body)
{
    // The checks all run before the first write to k, so a refusal leaves k as it was. k must
    // carry its id on entry, because the duplicate check uses it to skip the case itself.
    const std::string fileNumber = trimmed(text(body, "fileNumber"));
    // Measured as a QString so that a letter such as "ş" counts once and not as two UTF-8 bytes.
    // "1/2" is just long enough.
    if (QString::fromStdString(fileNumber).size() < 3)
        return refuse(400, "Dosya numarası en az 3 karakter olmalı.");
    const std::string title = text(body, "title");
    if (trimmedEmpty(title))
        return refuse(400, "Dosya başlığı boş olamaz.");
    const auto clientId = optLong(body, "clientId");
    OJson *client = clientId ? office.clientById(*clientId) : nullptr;
    if (!client)
        return refuse(400, "Müvekkil bulunamadı.");
    const std::string category = text(body, "category");
    if (std::none_of(std::begin(kCaseCategories), std::end(kCaseCategories), [&](const char *c) { return category == c; }))
        return refuse(400, "Geçersiz dosya türü.");
    const std::string status = text(body, "status");
    if (!oneOf(status, {"Aktif", "Askida", "Kapandi", "Arsivlendi"}))
        return refuse(400, "Geçersiz dosya durumu.");
    // Stays null when the body names no lawyer and is stored that way, so a change that leaves the
    // field out clears the lawyer.
    OJson lawyer;
    if (const auto lawyerId = optLong(body, "responsibleLawyerId")) {
        lawyer = office.userSummary(*lawyerId);
        if (lawyer.is_null())
            return refuse(400, "Sorumlu avukat bulunamadı.");
    }
    // A missing or null date passes here and gets its value further down; only a given date that
    // cannot be normalised is refused.
    if (body.contains("openedAt") && !body["openedAt"].is_null() && normaliseIso(text(body, "openedAt")).empty())
        return refuse(400, "Açılış tarihi geçersiz.");
    // Skipping the same id lets a case keep its own number on a change.
    for (const auto &other : office.cases)
        if (other["id"] != k["id"] && other["fileNumber"] == fileNumber)
            return refuse(409, "Bu dosya numarasıyla kayıtlı bir dosya var.");
    k["fileNumber"] = fileNumber;
    k["title"] = title;
    k["category"] = category;
    // Must precede the assignment of status, as it compares the old status with the new one. A
    // closed case saved again as "Kapandi" keeps its first closedAt, and any other status resets
    // it to null. A new case has no old status, so one created as "Kapandi" is stamped too.
    if (k.value("status", "") != "Kapandi" && status == "Kapandi")
        k["closedAt"] = isoNow();
    else if (status != "Kapandi")
        k["closedAt"] = OJson();
    k["status"] = status;
    k["clientId"] = *clientId;
    // The name is copied into the case for lists and search, so the client change route has to
    // write a new name through to the cases.
    k["clientName"] = (*client)["fullName"];
    const std::string opened = normaliseIso(text(body, "openedAt"));
    // The body's date wins, then the date the case already has, then the present time.
    k["openedAt"] = opened.empty() ? (k.contains("openedAt") ? k["openedAt"] : OJson(isoNow())) : OJson(opened);
    k["responsibleLawyer"] = lawyer;
    // These four are taken from the body with no regard to the earlier values, so a change has to
    // send them again to keep them.
    k["courtName"] = optText(body, "courtName");
    k["courtFileNumber"] = optText(body, "courtFileNumber");
    k["opposingParty"] = optText(body, "opposingParty");
    k["description"] = optText(body, "description");
    return {};
}

bool digitsOnly(const std::string &s) { return !s.empty() && std::all_of(s.begin(), s.end(), ::isdigit); }

// Works like applyCase: checks first, writes last, and c must carry its id before the call.
Refused applyClient(DemoOffice &office, OJson &c, const OJson &body)
{
    const std::string name = text(body, "fullName");
    if (trimmedEmpty(name))
        return refuse(400, "Müvekkil adı boş olamaz.");
    const std::string type = text(body, "type");
    if (!oneOf(type, {"GercekKisi", "TuzelKisi"}))
        return refuse(400, "Geçersiz müvekkil türü.");
    const std::string identity = trimmed(text(body, "identityNumber"));
    // The number is optional. When given it must be digits only, 11 for "GercekKisi" and 10 for
    // "TuzelKisi", and it is compared with those of the other clients.
    if (!identity.empty()) {
        if (type == "GercekKisi" && !(digitsOnly(identity) && identity.size() == 11))
            return refuse(400, "T.C. kimlik numarası 11 haneli olmalı.");
        if (type == "TuzelKisi" && !(digitsOnly(identity) && identity.size() == 10))
            return refuse(400, "Vergi numarası 10 haneli olmalı.");
        for (const auto &other : office.clients)
            if (other["id"] != c["id"] && other["identityNumber"] == identity)
                return refuse(409, "Bu kimlik numarasıyla kayıtlı bir müvekkil var.");
    }
    const std::string email = text(body, "email");
    if (!email.empty() && (email.find('@') == std::string::npos || email.find(' ') != std::string::npos))
        return refuse(400, "E-posta adresi geçersiz.");
    c["fullName"] = name;
    c["type"] = type;
    for (const char *key : {"identityNumber", "phone", "email", "address", "contactPerson", "notes"})
        c[key] = optText(body, key);
    // A body without isActive makes the client active, on a change as well as on a create.
    c["isActive"] = body.value("isActive", true);
    return {};
}

} // namespace

// The handlers keep a reference to server, so it must outlive the routes. Reads call authorize
// themselves, while the writes hand their permission to withBody.
void installCaseRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    // ---- cases
    srv.Get("/api/cases", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "cases.read"))
            return;
        const std::string search = fold(trimmed(param(req, "search")));
        const std::string status = param(req, "status");
        const std::string category = param(req, "category");
        const auto lawyerId = longParam(req, "lawyerId");
        const auto clientId = longParam(req, "clientId");
        // A filter that is present but unreadable is refused; ignoring it would return the
        // unfiltered list as if it had matched.
        if ((req.has_param("lawyerId") && !lawyerId) || (req.has_param("clientId") && !clientId))
            return sendTitle(res, 400, "Süzgeç değerleri geçersiz.");
        if (!status.empty() && !oneOf(status, {"Aktif", "Askida", "Kapandi", "Arsivlendi"}))
            return sendTitle(res, 400, "Geçersiz dosya durumu.");
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &k : office.cases) {
                if (!status.empty() && k["status"] != status)
                    continue;
                if (!category.empty() && k["category"] != category)
                    continue;
                if (clientId && k["clientId"] != *clientId)
                    continue;
                // applyCase stores null for a case without a lawyer, so the object test has to
                // come before the id is read.
                if (lawyerId && (!k["responsibleLawyer"].is_object() || k["responsibleLawyer"]["id"] != *lawyerId))
                    continue;
                // opposingParty and courtFileNumber are searched although caseListItem does not
                // send them, so a row can match on text the list does not show.
                if (!search.empty() && !has(k, "title", search) && !has(k, "fileNumber", search) &&
                    !has(k, "clientName", search) && !has(k, "opposingParty", search) && !has(k, "courtName", search) &&
                    !has(k, "courtFileNumber", search))
                    continue;
                rows.push_back(caseListItem(k));
            }
        });
        sendJson(res, 200, paged(rows, req));
    });

    srv.Get(R"(/api/cases/(\d+))", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "cases.read"))
            return;
        const auto theCase = [id = pathId(req)](DemoOffice &office) { return office.caseById(id); };
        answerRecord(server, res, 200, "Dosya bulunamadı.", theCase, [](DemoOffice &office, OJson &k, OJson &out) -> Refused {
            out = caseDetail(office, k);
            return {};
        });
    });

    srv.Post("/api/cases", withBody(server, "cases.write", [&server](const Req &, Res &res, const Account &, const OJson &body) {
        answerLocked(server, res, 201, [&](DemoOffice &office, OJson &out) -> Refused {
            OJson k;
            // The id is set before applyCase, which needs it, but the counter moves on only after
            // acceptance, so a refused create uses up no id. Clients draw from the same counter.
            k["id"] = office.nextId;
            k["openWorkCount"] = 0;
            k["nextHearingAt"] = OJson();
            k["closedAt"] = OJson();
            if (auto refused = applyCase(office, k, body))
                return refused;
            ++office.nextId;
            office.cases.push_back(k);
            recountActiveCases(office);
            out = caseDetail(office, office.cases.back());
            return {};
        });
    }));

    srv.Put(R"(/api/cases/(\d+))", withBody(server, "cases.write", [&server](const Req &req, Res &res, const Account &, const OJson &body) {
        const auto theCase = [id = pathId(req)](DemoOffice &office) { return office.caseById(id); };
        answerRecord(server, res, 200, "Dosya bulunamadı.", theCase, [&](DemoOffice &office, OJson &k, OJson &out) -> Refused {
            // The body is applied to a copy, and the stored case is replaced only once it is
            // accepted. The recount follows the replacement because it reads the stored cases.
            OJson changed = k;
            if (auto refused = applyCase(office, changed, body))
                return refused;
            k = changed;
            recountActiveCases(office);
            out = caseDetail(office, k);
            return {};
        });
    }));

    // ---- clients
    srv.Get("/api/clients", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "clients.read"))
            return;
        const std::string search = fold(trimmed(param(req, "search")));
        const bool includeInactive = flagParam(req, "includeInactive", true);
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &c : office.clients) {
                if (!includeInactive && c["isActive"] != true)
                    continue;
                if (!search.empty() && !has(c, "fullName", search) && !has(c, "identityNumber", search) &&
                    !has(c, "phone", search) && !has(c, "email", search) && !has(c, "contactPerson", search))
                    continue;
                rows.push_back(clientListItem(c));
            }
        });
        sendJson(res, 200, paged(rows, req));
    });

    srv.Get(R"(/api/clients/(\d+))", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "clients.read"))
            return;
        const long long id = pathId(req);
        const auto client = [id](DemoOffice &office) { return office.clientById(id); };
        answerRecord(server, res, 200, "Müvekkil bulunamadı.", client, [id](DemoOffice &office, OJson &c, OJson &out) -> Refused {
            out = publicView(c);
            OJson cases = OJson::array();
            for (const auto &k : office.cases)
                if (k["clientId"] == id)
                    cases.push_back(caseListItem(k));
            out["cases"] = cases;
            // A client record does not keep who created it; the answer names user 1 for each
            // client.
            out["createdBy"] = office.userSummary(1);
            return {};
        });
    });

    srv.Post("/api/clients", withBody(server, "clients.write", [&server](const Req &, Res &res, const Account &, const OJson &body) {
        answerLocked(server, res, 201, [&](DemoOffice &office, OJson &out) -> Refused {
            OJson c;
            c["id"] = office.nextId;
            // No case can refer to an id that is just being handed out, so zero is right without a
            // recount.
            c["activeCaseCount"] = 0;
            c["createdAt"] = isoNow();
            if (auto refused = applyClient(office, c, body))
                return refused;
            ++office.nextId;
            office.clients.push_back(c);
            out = c;
            return {};
        });
    }));

    srv.Put(R"(/api/clients/(\d+))", withBody(server, "clients.write", [&server](const Req &req, Res &res, const Account &, const OJson &body) {
        const long long id = pathId(req);
        const auto client = [id](DemoOffice &office) { return office.clientById(id); };
        answerRecord(server, res, 200, "Müvekkil bulunamadı.", client, [&](DemoOffice &office, OJson &c, OJson &out) -> Refused {
            OJson changed = c;
            if (auto refused = applyClient(office, changed, body))
                return refused;
            c = changed;
            // Refreshes the name copied into this client's cases; without it the case list and its
            // search would go on using the old one.
            for (auto &k : office.cases)
                if (k["clientId"] == id)
                    k["clientName"] = changed["fullName"];
            out = changed;
            return {};
        });
    }));
}

} // namespace kovnel::fake

/*
 * Serves the document endpoints of the fake office server: list, unseen count, upload limits, team
 * activity, detail, edit, delete, share, text, download and upload. Each document is one JSON
 * object in the office state, with its shares under `_shares` and its access history under `_log`;
 * the helpers turn it into the reply for one caller. A handler authorizes first, then works on the
 * office inside a callback and sends the reply from what the callback copied out. Routes for a
 * single document go through withDocument, which settles visibility, while the right to change it
 * is checked separately. Upload builds the whole object and stores it as the last step.
 */
#include "testserver/record_helpers.h"
#include "testserver/route_helpers.h"

#include <QUrl>

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

// Entries are lower case and carry the dot, because upload compares them with the file name from
// its last dot onwards. The stored `extension` field has no dot, so the two forms must not be
// mixed.
const char *const kAllowed[] = {".pdf", ".udf", ".doc", ".docx", ".xls", ".xlsx", ".jpg", ".jpeg", ".png",
                                ".heic", ".txt", ".tiff", ".m4a", ".mp3", ".zip"};
// Shared by the limits reply, the upload size check and the text of its refusal, so the three stay
// in step.
constexpr long long kMaxMb = 25;

// Looks only at recipients, so it is false for an uploader who has no share of their own. An empty
// `_shares` array gives false.
bool sharedWith(const OJson &d, long long uid)
{
    for (const auto &s : d["_shares"])
        if (s["sharedWith"]["id"] == uid)
            return true;
    return false;
}

// Three independent grounds: the read-all permission, being the uploader, or being a share
// recipient.
bool canSeeDocument(const Account &me, const OJson &d)
{
    const long long uid = userId(me);
    return can(me, "documents.readAll") || d["uploadedBy"]["id"] == uid || sharedWith(d, uid);
}

// Narrower than canSeeDocument: a share recipient may open the document but gets false here. Edit,
// delete and the access log depend on this.
bool canManage(const Account &me, const OJson &d)
{
    return can(me, "documents.readAll") || d["uploadedBy"]["id"] == userId(me);
}

// Rounds to the nearest unit by adding half of it before the integer division. 1536 bytes become
// (1536 + 512) / 1024 = 2, shown as "2 KB".
std::string sizeText(long long bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    if (bytes < 1024 * 1024)
        return std::to_string((bytes + 512) / 1024) + " KB";
    // Counts in tenths of a megabyte so that no floating point is needed, with a decimal comma in
    // the result. 1572864 bytes give 15 tenths, shown as "1,5 MB". The multiplication by ten is
    // done in long long.
    const long long tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

// Builds the list row for one caller: the same document can give different `isIncoming` and
// `isUnseen` values to different users, so a row must not be reused for someone else.
OJson item(const Account &me, const OJson &d)
{
    OJson o = publicView(d);
    const long long uid = userId(me);
    o["sizeText"] = sizeText(d["sizeBytes"].get<long long>());
    o["shareCount"] = d["_shares"].size();
    bool incoming = false, unseen = false;
    for (const auto &s : d["_shares"]) {
        if (s["sharedWith"]["id"] == uid) {
            // A share addressed to the uploader does not count as incoming, and so cannot count as
            // unseen either. A document visible only through the read-all permission has no
            // matching share and leaves both flags false.
            incoming = d["uploadedBy"]["id"] != uid;
            unseen = incoming && s["seenAt"].is_null();
        }
    }
    o["isIncoming"] = incoming;
    o["isUnseen"] = unseen;
    return o;
}

// Detail reply used by view, edit, share and upload. Call it after all changes to the document,
// since it copies the current state.
OJson documentDetail(const Account &me, const OJson &d)
{
    OJson o;
    o["document"] = item(me, d);
    o["shares"] = d["_shares"];
    // Callers who may not manage the document get an empty array, so the field keeps its type;
    // `canSeeAccessLog` tells them apart from a document with no entries.
    o["accessLog"] = canManage(me, d) ? d["_log"] : OJson::array();
    // These flags repeat the conditions of the routes below and must change with them. Sharing
    // needs only the permission, so a recipient who has it can pass the document on, whereas
    // deleting also needs canManage.
    OJson a;
    a["canDownload"] = true;
    a["canShare"] = can(me, "documents.share");
    a["canDelete"] = can(me, "documents.write") && canManage(me, d);
    a["canSeeAccessLog"] = canManage(me, d);
    o["abilities"] = a;
    return o;
}

// Appends to the end, so the log stays in the order of events. The id comes from the same counter
// as documents and shares, which is why the office is needed and the call belongs inside an office
// callback.
void logAccess(DemoOffice &office, OJson &d, long long uid, const char *action)
{
    OJson line;
    line["id"] = office.nextId++;
    line["user"] = office.userSummary(uid);
    line["action"] = action;
    line["createdAt"] = isoNow();
    d["_log"].push_back(line);
}

// Fills only a null `seenAt`, so the time of the first opening survives later ones. For a caller
// without a share nothing changes.
void markSeen(OJson &d, long long uid)
{
    for (auto &s : d["_shares"])
        if (s["sharedWith"]["id"] == uid && s["seenAt"].is_null())
            s["seenAt"] = isoNow();
}

// Spelled without Turkish letters and compared exactly, including case. Edit and upload both
// accept only these values.
const char *const kDocumentKinds[] = {"Dilekce", "Karar",  "Tebligat", "Sozlesme", "Vekaletname", "Kimlik", "Bilirkisi",
                                 "Fotograf", "Tablo", "Makbuz",   "Kayit",    "Icra",        "Diger"};

bool validDocumentKind(const std::string &k)
{
    return std::any_of(std::begin(kDocumentKinds), std::end(kDocumentKinds), [&](const char *x) { return k == x; });
}

// Used for file extensions, so "Scan.PDF" yields ".pdf" and matches the allowed list. The unsigned
// char parameter matters: tolower has undefined behaviour for negative values, which bytes of
// UTF-8 names can be as plain char.
std::string lowerAsciiName(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// What the server's text extraction gives: an upload's own bytes, the generated file of a seeded
// PDF or UDF, and for the demo office's documents a page of the text a lawyer would find there.
std::string extractedDocumentText(const DemoOffice &office, const OJson &d)
{
    const long long id = d["id"];
    const std::string ext = d["extension"];
    // Stored bytes win over the sample page, whatever the extension. The sample is used only for
    // Word and spreadsheet types with no entry in `documentContent`.
    if (office.documentContent.count(id) || !oneOf(ext, {"doc", "docx", "xls", "xlsx", "csv"}))
        return office.contentOf(d);
    const std::string name = d["fileName"];
    // A document without a case has null here and gets no case line. When the number is a string,
    // the title is read as a string too, so both must be set together, as upload does.
    const std::string caseLine = d["caseFileNumber"].is_string()
                                     ? "Dosya: " + d["caseFileNumber"].get<std::string>() + " · " +
                                           d["caseTitle"].get<std::string>() + "\n"
                                     : std::string();
    // Tab-separated rows stand for the cells. The amounts add up to the last row: 427,60 +
    // 1.845,20 + 6.500,00 + 312,00 = 9.084,80, so a changed amount needs a changed total.
    if (oneOf(ext, {"xls", "xlsx", "csv"}))
        return name + "\n" + caseLine + "\nKalem\tTarih\tTutar (TL)\nBaşvurma harcı\t03.02.2025\t427,60\n"
               "Peşin harç\t03.02.2025\t1.845,20\nBilirkişi ücreti\t17.03.2025\t6.500,00\n"
               "Tebligat gideri\t21.03.2025\t312,00\nToplam\t\t9.084,80\n";
    return name + "\n" + caseLine +
           "\nİSTANBUL ANADOLU 4. ASLİYE HUKUK MAHKEMESİ SAYIN HAKİMLİĞİ'NE\n\n"
           "1. Taraflar arasında 01.03.2023 tarihinde imzalanan sözleşmenin 7. maddesi uyarınca kira bedeli her ayın "
           "beşinci günü ödenecektir.\n"
           "2. Davalı Mart 2025 döneminden itibaren ödemeleri yapmamış, 12.04.2025 tarihli ihtarname de sonuçsuz "
           "kalmıştır.\n"
           "3. Bu nedenlerle birikmiş kira alacağının faiziyle birlikte tahsiline karar verilmesini talep ederiz.\n\n"
           "Saygılarımızla,\nAv. Selin Aydın\n";
}

// Runs fn on a document the caller may see; answers 404 itself otherwise.
template<typename Fn>
bool withDocument(FakeOfficeServer &server, const Req &req, Res &res, const Account &me, Fn fn)
{
    // Folds "does not exist" and "not visible to the caller" into the same null result, so both
    // get the same answer and a hidden document's existence is not revealed.
    const auto visible = [id = pathId(req), &me](DemoOffice &office) -> OJson * {
        OJson *d = office.documentById(id);
        return d && canSeeDocument(me, *d) ? d : nullptr;
    };
    return withRecord(server, res, "Belge bulunamadı.", visible, fn);
}

} // namespace

void installDocumentRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/documents", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "documents.read");
        if (!me)
            return;
        const long long uid = userId(*me);
        // A missing scope means "all", which is still limited to what the caller may see; an
        // unknown one is refused.
        const std::string scope = req.has_param("scope") ? param(req, "scope") : "all";
        if (!oneOf(scope, {"all", "mine", "shared"}))
            return sendTitle(res, 400, "Geçersiz kapsam.");
        const auto caseId = longParam(req, "caseId"), workItemId = longParam(req, "workItemId"),
                   clientId = longParam(req, "clientId"), uploader = longParam(req, "uploadedById");
        const std::string kind = param(req, "kind"), source = param(req, "source");
        const std::string search = req.has_param("search") ? lowerTr(param(req, "search")) : "";
        std::vector<OJson> rows;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &d : office.documents) {
                // Visibility comes before every filter, so no combination of query parameters can
                // widen the result.
                if (!canSeeDocument(*me, d))
                    continue;
                if (scope == "mine" && d["uploadedBy"]["id"] != uid)
                    continue;
                // Own uploads are left out even if they carry a share to the caller, matching
                // `isIncoming` in item.
                if (scope == "shared" && !(sharedWith(d, uid) && d["uploadedBy"]["id"] != uid))
                    continue;
                // An absent filter does not restrict. A null link on the document differs from any
                // number, so unlinked documents drop out once that filter is given.
                if ((caseId && d["caseId"] != *caseId) || (workItemId && d["workItemId"] != *workItemId) ||
                    (clientId && d["clientId"] != *clientId) || (uploader && d["uploadedBy"]["id"] != *uploader))
                    continue;
                if ((!kind.empty() && d["kind"] != kind) || (!source.empty() && d["source"] != source))
                    continue;
                // One matching field is enough. The search text was lowered once before the loop.
                if (!search.empty() && !contains(d, "fileName", search) && !contains(d, "description", search) &&
                    !contains(d, "caseFileNumber", search) && !contains(d, "clientName", search))
                    continue;
                rows.push_back(item(*me, d));
            }
        });
        // Newest first by comparing strings, which holds only while `createdAt` uses a format
        // whose text order is its time order. The stable sort keeps equal times in storage order,
        // so page boundaries do not shift between requests.
        std::stable_sort(rows.begin(), rows.end(), [](const OJson &a, const OJson &b) {
            return a["createdAt"].get<std::string>() > b["createdAt"].get<std::string>();
        });
        sendJson(res, 200, paged(rows, req, 30));
    });

    srv.Get("/api/documents/inbox-count", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "documents.read");
        if (!me)
            return;
        long long count = 0;
        server.withOffice([&](DemoOffice &office) {
            // Goes through item so the count agrees with the `isUnseen` flags in the list. No
            // visibility check is needed: the flag requires a share to the caller, which already
            // makes the document visible.
            for (const auto &d : office.documents)
                count += item(*me, d)["isUnseen"].get<bool>();
        });
        OJson out;
        out["unseenCount"] = count;
        sendJson(res, 200, out);
    });

    srv.Get("/api/documents/limits", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "documents.read"))
            return;
        OJson out;
        out["maxFileSizeMb"] = kMaxMb;
        out["allowedExtensions"] = OJson(std::vector<std::string>(std::begin(kAllowed), std::end(kAllowed)));
        sendJson(res, 200, out);
    });

    srv.Get("/api/documents/team-activity", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "documents.readAll"))
            return;
        OJson out = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            for (const auto &a : office.accounts) {
                // Inactive accounts get no row, though their shares still count for the colleagues
                // on the other side.
                if (a.user["isActive"] != true)
                    continue;
                const long long uid = a.user["id"];
                long long uploaded = 0, accessed = 0, sharedOut = 0, received = 0;
                std::string last;
                for (const auto &d : office.documents) {
                    // Each comparison adds 0 or 1. Totals cover the documents now stored, so
                    // deleting one also lowers these numbers.
                    uploaded += d["uploadedBy"]["id"] == uid;
                    for (const auto &s : d["_shares"]) {
                        sharedOut += s["sharedBy"]["id"] == uid;
                        received += s["sharedWith"]["id"] == uid;
                    }
                    for (const auto &l : d["_log"]) {
                        if (l["user"]["id"] != uid)
                            continue;
                        // Every action except the upload counts as access, so a user's views,
                        // downloads and shares are all included.
                        accessed += l["action"] != "Yukleme";
                        last = std::max(last, l["createdAt"].get<std::string>());
                    }
                }
                OJson row;
                row["user"] = office.userSummary(uid);
                row["uploadedCount"] = uploaded;
                row["accessedCount"] = accessed;
                row["sharedOutCount"] = sharedOut;
                row["receivedCount"] = received;
                // A user with no log entries gets null instead of an empty string.
                row["lastActivityAt"] = last.empty() ? OJson() : OJson(last);
                out.push_back(row);
            }
        });
        sendJson(res, 200, out);
    });

    srv.Get(R"(/api/documents/(\d+))", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "documents.read");
        if (!me)
            return;
        OJson out;
        if (withDocument(server, req, res, *me, [&](DemoOffice &office, OJson &d) {
                // Both calls come before documentDetail, so the reply already shows the share as
                // seen and, for those allowed to read the log, contains this very view.
                markSeen(d, userId(*me));
                logAccess(office, d, userId(*me), "Goruntuleme");
                out = documentDetail(*me, d);
            }))
            sendJson(res, 200, out);
    });

    srv.Put(R"(/api/documents/(\d+))", withBody(server, "documents.write", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        const std::string kind = text(body, "kind");
        if (!validDocumentKind(kind))
            return sendTitle(res, 400, "Geçersiz belge türü.");
        // Carries the decision out of the callback. A document the caller cannot see is answered
        // inside withDocument; one that is visible but not manageable, such as a received share,
        // leaves this false and gets 403.
        bool allowed = false;
        OJson out;
        if (!withDocument(server, req, res, me, [&](DemoOffice &, OJson &d) {
                allowed = canManage(me, d);
                if (!allowed)
                    return;
                d["kind"] = kind;
                d["description"] = optText(body, "description");
                out = documentDetail(me, d);
            }))
            return;
        if (!allowed)
            return sendTitle(res, 403, "Bu belgeyi değiştirme yetkiniz yok.");
        sendJson(res, 200, out);
    }));

    srv.Delete(R"(/api/documents/(\d+))", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "documents.write");
        if (!me)
            return;
        const long long id = pathId(req);
        bool allowed = false;
        if (!withDocument(server, req, res, *me, [&](DemoOffice &office, OJson &d) {
                allowed = canManage(*me, d);
                if (allowed) {
                    // Content and record are removed together, since content is keyed by document
                    // id. After erase_if the reference `d` no longer denotes this document and
                    // must not be used, which is why the decision and the id are held in locals.
                    office.documentContent.erase(id);
                    std::erase_if(office.documents, [id](const OJson &x) { return x["id"] == id; });
                }
            }))
            return;
        if (!allowed)
            return sendTitle(res, 403, "Bu belgeyi silme yetkiniz yok.");
        sendNoContent(res);
    });

    srv.Post(R"(/api/documents/(\d+)/share)", withBody(server, "documents.share", [&server](const Req &req, Res &res, const Account &me, const OJson &body) {
        // Requires a non-empty array of integers; a number sent as a string is refused. This makes
        // the later conversions to long long valid.
        auto ids = body.find("userIds");
        if (ids == body.end() || !ids->is_array() || ids->empty() ||
            !std::all_of(ids->begin(), ids->end(), [](const OJson &v) { return v.is_number_integer(); }))
            return sendTitle(res, 400, "Paylaşılacak kişi seçilmedi.");
        std::optional<std::string> error;
        OJson out;
        if (!withDocument(server, req, res, me, [&](DemoOffice &office, OJson &d) {
                // A first pass checks every recipient before anything is added, so one unknown id
                // leaves the document unchanged.
                for (const auto &v : *ids)
                    if (!office.accountById(v.get<long long>()))
                        error = "Paylaşılacak kişi bulunamadı.";
                if (error)
                    return;
                for (const auto &v : *ids) {
                    const long long to = v.get<long long>();
                    // Skips the caller and existing recipients without an error. It also handles
                    // repeats in the request: for [5, 5] the second 5 finds the share just added.
                    if (to == userId(me) || sharedWith(d, to))
                        continue;
                    OJson s;
                    s["id"] = office.nextId++;
                    s["sharedWith"] = office.userSummary(to);
                    s["sharedBy"] = office.userSummary(userId(me));
                    s["createdAt"] = isoNow();
                    s["note"] = optText(body, "note");
                    s["seenAt"] = OJson();
                    d["_shares"].push_back(s);
                }
                // One entry per request, whatever the number of recipients, and also when all of
                // them were skipped.
                logAccess(office, d, userId(me), "Paylasim");
                out = documentDetail(me, d);
            }))
            return;
        if (error)
            return sendTitle(res, 400, *error);
        sendJson(res, 200, out);
    }));

    srv.Get(R"(/api/documents/(\d+)/text)", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "documents.read");
        if (!me)
            return;
        OJson out;
        bool unreadable = false;
        if (!withDocument(server, req, res, *me, [&](DemoOffice &office, OJson &d) {
                const std::string ext = d["extension"];
                // Extensions here have no dot. Types outside the list, such as zip and tiff, can
                // be uploaded but are answered with 415, while images and recordings succeed with
                // a null text. This route neither marks the share as seen nor adds a log entry.
                if (!oneOf(ext, {"pdf", "udf", "doc", "docx", "xls", "xlsx", "txt", "csv", "json", "md", "jpg", "jpeg",
                                 "png", "heic", "m4a", "mp3"})) {
                    unreadable = true;
                    return;
                }
                out["documentId"] = d["id"];
                // Images and recordings have no text layer.
                out["text"] = oneOf(ext, {"jpg", "jpeg", "png", "heic", "m4a", "mp3"})
                                  ? OJson()
                                  : OJson(extractedDocumentText(office, d));
            }))
            return;
        if (unreadable)
            return sendTitle(res, 415, "Bu belge türünden metin çıkarılamaz.");
        sendJson(res, 200, out);
    });

    srv.Get(R"(/api/documents/(\d+)/content)", [&server](const Req &req, Res &res) {
        const auto me = server.authorize(req, res, "documents.read");
        if (!me)
            return;
        // Filled inside the callback and sent after it, so the reply does not depend on the
        // document still being there.
        std::string content, type, name;
        if (!withDocument(server, req, res, *me, [&](DemoOffice &office, OJson &d) {
                markSeen(d, userId(*me));
                logAccess(office, d, userId(*me), "Indirme");
                content = office.contentOf(d);
                type = d.value("contentType", "application/octet-stream");
                name = d["fileName"];
            }))
            return;
        // The extended `filename*` form carries non-ASCII names as percent-encoded UTF-8: "Dilekçe
        // 1.pdf" becomes "Dilek%C3%A7e%201.pdf". Encoding also keeps quotes and line breaks out of
        // the header.
        res.set_header("Content-Disposition", "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(QString::fromStdString(name)).toStdString());
        res.set_content(content, type);
    });

    // Read part by part, so the log keeps the order in which the client sent them. (A route a
    // test puts in its place would never be reached past this kind of handler.)
    if (server.hasExtraRoute("POST", "/api/documents"))
        return;
    // Has to stay the last registration in this function, because the early return above skips
    // whatever follows it.
    srv.Post("/api/documents", [&server](const Req &req, Res &res, const httplib::ContentReader &reader) {
        // The whole body first, as for every other route: a refusal before it would cut the
        // client off in the middle of sending.
        std::vector<LoggedRequest::Part> parts;
        if (req.is_multipart_form_data())
            reader(
                [&parts](const httplib::MultipartFormData &header) {
                    // Starts a new part with empty content; the data callback then appends to the
                    // latest part, as one part may arrive in several pieces.
                    parts.push_back({header.name, header.filename, header.content_type, {}});
                    return true;
                },
                [&parts](const char *data, size_t length) {
                    if (!parts.empty())
                        parts.back().content.append(data, length);
                    return true;
                });
        else
            reader([](const char *, size_t) { return true; });
        // Logged before authorization, so refused uploads appear in the log as well.
        server.logParts(req, parts);
        const auto me = server.authorize(req, res, "documents.write");
        if (!me)
            return;
        if (!req.is_multipart_form_data())
            return sendTitle(res, 400, "Yüklenecek dosya seçilmedi.");
        // The first part with a given name wins. The pointer refers into `parts`, which must not
        // grow from here on.
        const auto partNamed = [&parts](const char *name) -> const LoggedRequest::Part * {
            for (const auto &p : parts)
                if (p.name == name)
                    return &p;
            return nullptr;
        };
        if (!partNamed("file"))
            return sendTitle(res, 400, "Yüklenecek dosya seçilmedi.");
        const LoggedRequest::Part file = *partNamed("file");
        const auto field = [&partNamed](const char *name) {
            const LoggedRequest::Part *p = partNamed(name);
            return p ? p->content : std::string();
        };
        // Only the last suffix counts, and a name without a dot gives an empty extension, which
        // the allowed list rejects.
        const auto dot = file.filename.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : lowerAsciiName(file.filename.substr(dot));
        if (file.filename.empty() ||
            std::none_of(std::begin(kAllowed), std::end(kAllowed), [&](const char *a) { return ext == a; }))
            return sendTitle(res, 400, "Bu dosya türü yüklenemez.");
        if (file.content.empty())
            return sendTitle(res, 400, "Dosya boş.");
        // The limit itself is accepted: 25 * 1024 * 1024 = 26214400 bytes pass, one byte more
        // gives 413.
        if (file.content.size() > size_t(kMaxMb) * 1024 * 1024)
            return sendTitle(res, 413, "Dosya " + std::to_string(kMaxMb) + " MB sınırını aşıyor.");
        const std::string kind = field("kind");
        if (!validDocumentKind(kind))
            return sendTitle(res, 400, "Geçersiz belge türü.");
        std::optional<long long> caseId, workItemId, clientId;
        std::vector<long long> shareWith;
        // An empty or absent field leaves its link unset. stoll throws on text that does not start
        // with a number and on values out of range, and either ends in the 400 below.
        try {
            if (!field("caseId").empty())
                caseId = std::stoll(field("caseId"));
            if (!field("workItemId").empty())
                workItemId = std::stoll(field("workItemId"));
            if (!field("clientId").empty())
                clientId = std::stoll(field("clientId"));
            const std::string ids = field("shareWithUserIds");
            // For "3,7" the first round takes "3" and moves to index 2, the second finds no comma,
            // takes "7" and ends the loop. A trailing comma is harmless, but an empty entry
            // between two commas makes stoll throw.
            for (size_t from = 0; from < ids.size();) {
                const size_t comma = std::min(ids.find(',', from), ids.size());
                shareWith.push_back(std::stoll(ids.substr(from, comma - from)));
                from = comma + 1;
            }
        } catch (const std::exception &) {
            return sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
        }
        if (!shareWith.empty() && !can(*me, "documents.share"))
            return sendTitle(res, 403, "Belgeyi başkalarına gönderme yetkiniz yok.");
        const std::string fromCamera = field("fromCamera");
        answerLocked(server, res, 201, [&](DemoOffice &office, OJson &out) -> Refused {
            // Built as a local object, so the refusals below leave no partial document behind. Ids
            // already drawn from the counter are not returned, which leaves gaps.
            OJson d;
            const long long id = office.nextId++;
            d["id"] = id;
            d["fileName"] = file.filename;
            // Dropping the first character is valid because the extension passed the allowed list,
            // where every entry starts with a dot.
            d["extension"] = ext.substr(1);
            d["contentType"] = file.contentType.empty() ? "application/octet-stream" : file.contentType;
            d["sizeBytes"] = file.content.size();
            d["kind"] = kind;
            d["source"] = fromCamera == "true" ? "Kamera" : "Yukleme";
            d["uploadedBy"] = office.userSummary(userId(*me));
            d["createdAt"] = isoNow();
            const std::string description = field("description");
            d["description"] = description.empty() ? OJson() : OJson(description);
            d["canPreview"] = oneOf(ext, {".pdf", ".udf", ".jpg", ".jpeg", ".png"});
            OJson *k = caseId ? office.caseById(*caseId) : nullptr;
            OJson *w = workItemId ? office.workItemById(*workItemId) : nullptr;
            OJson *c = clientId ? office.clientById(*clientId) : nullptr;
            // A link that was given but not found is refused, while one not given simply stays
            // null.
            if ((caseId && !k) || (workItemId && !w) || (clientId && !c))
                return refuse(400, "Belgenin bağlanacağı kayıt bulunamadı.");
            // Without an explicit client the document takes the client of its case; a given client
            // is kept even if the case has another.
            if (k && !c)
                c = office.clientById((*k)["clientId"].get<long long>());
            d["caseId"] = k ? (*k)["id"] : OJson();
            d["caseFileNumber"] = k ? (*k)["fileNumber"] : OJson();
            d["caseTitle"] = k ? (*k)["title"] : OJson();
            d["workItemId"] = w ? (*w)["id"] : OJson();
            d["workItemTitle"] = w ? (*w)["title"] : OJson();
            d["clientId"] = c ? (*c)["id"] : OJson();
            d["clientName"] = c ? (*c)["fullName"] : OJson();
            d["_shares"] = OJson::array();
            d["_log"] = OJson::array();
            logAccess(office, d, userId(*me), "Yukleme");
            for (long long to : shareWith) {
                if (!office.accountById(to))
                    return refuse(400, "Paylaşılacak kişi bulunamadı.");
                OJson s;
                s["id"] = office.nextId++;
                s["sharedWith"] = office.userSummary(to);
                s["sharedBy"] = office.userSummary(userId(*me));
                s["createdAt"] = isoNow();
                s["note"] = OJson();
                s["seenAt"] = OJson();
                d["_shares"].push_back(s);
            }
            // Reached only after every check has passed. Content is stored under the same id as
            // the record, which is how delete and text extraction find it.
            office.documentContent[id] = file.content;
            office.documents.push_back(d);
            out = documentDetail(*me, d);
            return {};
        });
    });
}

} // namespace kovnel::fake

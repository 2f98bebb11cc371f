// The office-wide search: the records a caller may read (cases, clients, documents, work items),
// the legislation and the case-law decisions, matched the way the office's database compares
// Turkish text.
#include "testserver/record_helpers.h"

#include <QString>

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

// Hits per record section: the screen lists them all, a real server pages long answers away.
constexpr size_t kSearchSectionLimit = 10;
// Counted in QString units after trimming, so blanks at the ends don't use up the limit.
constexpr qsizetype kSearchMaxQuery = 200;

// Turkish case folding: "İ" pairs with "i" and "I" with "ı" (the default lower-casing would
// make "İ" an "i" with a combining dot and "I" an "i"); Ş, Ğ, Ç, Ö, Ü fold as usual.
QString searchFold(QString text)
{
    // Both replacements must come before toLower, which would otherwise decide these letters
    // itself. "İzmir" becomes "izmir" and "ISPARTA" becomes "ısparta". Query and record text both
    // have to pass through here, or they won't meet.
    text.replace(QChar(0x0130), u'i').replace(u'I', QChar(0x0131));
    return text.toLower();
}

// The needle must already be folded; only the record's text is folded here. A missing key or a
// null is simply no match, so optional fields can be named freely.
bool searchHas(const OJson &record, const char *key, const QString &needle)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() && searchFold(QString::fromStdString(it->get<std::string>())).contains(needle);
}

// One field must contain the whole needle. A query made of a case number followed by its title
// matches neither field.
bool searchHasAny(const OJson &record, std::initializer_list<const char *> keys, const QString &needle)
{
    return std::any_of(keys.begin(), keys.end(), [&](const char *k) { return searchHas(record, k, needle); });
}

// Null becomes an empty string, which searchJoin then leaves out.
std::string searchText(const OJson &v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// "a · b", leaving out empty parts.
std::string searchJoin(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string &p : parts) {
        if (p.empty())
            continue;
        // The separator goes in only between two parts that have text: "A", "" and "B" give "A ·
        // B".
        if (!out.empty())
            out += " · ";
        out += p;
    }
    return out;
}

// The common shape of a hit in every section. Laws and decisions pass a null id, as they are no
// records of the office.
OJson searchHit(const char *tur, const OJson &id, const std::string &title, const std::string &subtitle)
{
    OJson h;
    h["tur"] = tur;
    h["id"] = id;
    h["baslik"] = title;
    h["altBaslik"] = subtitle;
    return h;
}

// An unknown status gives an empty string and not a null pointer, because the result is turned
// into a std::string; searchJoin then skips it.
const char *searchWorkStatus(const std::string &wire)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"Yeni", "Yeni"},           {"DevamEdiyor", "Devam ediyor"}, {"Beklemede", "Beklemede"},
        {"Incelemede", "Onay bekliyor"}, {"Tamamlandi", "Tamamlandı"}, {"Iptal", "İptal"}};
    for (const auto &[w, label] : labels)
        if (wire == w)
            return label;
    return "";
}

// The texts are UTF-8 literals that live as long as the program, so plain pointers are enough.
struct SearchLaw {
    const char *name, *number, *shortName;
};
const SearchLaw kSearchLaws[] = {
    {"Türk Borçlar Kanunu", "6098", "TBK"},
    {"Türk Medeni Kanunu", "4721", "TMK"},
    {"Hukuk Muhakemeleri Kanunu", "6100", "HMK"},
    {"İcra ve İflas Kanunu", "2004", "İİK"},
    {"İş Kanunu", "4857", "İK"},
    {"Türk Ticaret Kanunu", "6102", "TTK"},
    {"Türk Ceza Kanunu", "5237", "TCK"},
    {"Ceza Muhakemesi Kanunu", "5271", "CMK"},
    {"Tüketicinin Korunması Hakkında Kanun", "6502", "TKHK"},
    {"İdari Yargılama Usulü Kanunu", "2577", "İYUK"},
    {"Avukatlık Kanunu", "1136", "Av.K."},
    {"Kat Mülkiyeti Kanunu", "634", "KMK"},
    {"Arabuluculuk Kanunu (Hukuk Uyuşmazlıklarında)", "6325", "HUAK"},
    {"Kişisel Verilerin Korunması Kanunu", "6698", "KVKK"},
};

// Titles in the form the judiciary writes them: the court, "E." with the docket number, "K."
// with the decision number.
struct SearchDecision {
    // The first three are joined into the title, and the search looks at that title and at the
    // summary.
    const char *court, *esas, *karar, *summary;
};
const SearchDecision kSearchDecisions[] = {
    {"Yargıtay 9. Hukuk Dairesi", "2023/1456", "2023/8871", "İşe iade davasında feshin geçerli nedene dayanmadığı."},
    {"Yargıtay 9. Hukuk Dairesi", "2022/10211", "2023/1190", "Kıdem tazminatı hesabında giydirilmiş ücret."},
    {"Yargıtay 3. Hukuk Dairesi", "2022/5521", "2023/102", "Kira tespit davasında hak ve nesafet indirimi."},
    {"Yargıtay 12. Hukuk Dairesi", "2021/9087", "2022/3310", "İtirazın iptali davasında icra inkâr tazminatı."},
    {"Yargıtay 2. Hukuk Dairesi", "2023/77", "2023/2290", "Boşanma davasında kusur belirlemesi ve nafaka."},
    {"Yargıtay Hukuk Genel Kurulu", "2019/11-600", "2021/45", "Haksız rekabet ve marka hakkına tecavüz."},
    {"Yargıtay 13. Hukuk Dairesi", "2018/3321", "2020/1190", "Ayıplı mal nedeniyle bedel indirimi; tüketici hakları."},
    {"Yargıtay 4. Hukuk Dairesi", "2022/3012", "2023/4410", "Manevi tazminatın belirlenmesinde ölçüler."},
    {"Yargıtay 1. Hukuk Dairesi", "2020/2205", "2022/1783", "Tapu iptal ve tescil: muris muvazaası."},
    {"Danıştay 10. Daire", "2020/4410", "2022/5012", "İdari işlemin iptali davasında menfaat ilgisi."},
};

// A document is visible to those who may read all, to its uploader and to the users it is shared
// with. The caller must already have checked "documents.read".
bool searchSeesDocument(const Account &me, const OJson &d)
{
    const long long uid = userId(me);
    if (can(me, "documents.readAll") || d["uploadedBy"]["id"] == uid)
        return true;
    for (const auto &s : d["_shares"])
        if (s["sharedWith"]["id"] == uid)
            return true;
    return false;
}

// Both the person doing the work and the one who assigned it may see it. No other right is asked
// for in the work section, so this alone decides what shows up there.
bool searchSeesWork(const Account &me, const OJson &w)
{
    const long long uid = userId(me);
    return can(me, "work.readAll") || w["assignedTo"]["id"] == uid || w["assignedBy"]["id"] == uid;
}

// The signed-in caller with the right to search and the folded query, or nullopt after
// answering 401, 403 or 400.
std::optional<std::pair<Account, QString>> searchRequest(FakeOfficeServer &server, const Req &req, Res &res)
{
    // Without a valid sign-in authorize has written the answer itself; the later refusals are
    // written here.
    auto me = server.authorize(req, res);
    if (!me)
        return std::nullopt;
    // Staff without any of the office's records (the kitchen, say) have nothing to search.
    if (!can(*me, "cases.read") && !can(*me, "clients.read") && !can(*me, "documents.read")) {
        sendTitle(res, 403, "Arama yapma yetkiniz yok.");
        return std::nullopt;
    }
    // Trimmed before it is measured, so a single letter among blanks is too short.
    const QString q = QString::fromStdString(param(req, "q")).trimmed();
    if (q.size() < 2) {
        sendTitle(res, 400, "Arama metni en az 2 karakter olmalı.");
        return std::nullopt;
    }
    if (q.size() > kSearchMaxQuery) {
        sendTitle(res, 400, "Arama metni en fazla 200 karakter olabilir.");
        return std::nullopt;
    }
    // Folded once here, so the handlers can compare the query directly.
    return std::make_pair(std::move(*me), searchFold(q));
}

} // namespace

void installSearchRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/search", [&server](const Req &req, Res &res) {
        const auto asked = searchRequest(server, req, res);
        if (!asked)
            return;
        const auto &[me, q] = *asked;
        // Created as arrays so that a section without hits is sent as an empty list and not as
        // null. A section the caller may not read looks the same.
        OJson dosyalar = OJson::array(), muvekkiller = OJson::array(), belgeler = OJson::array(),
              isler = OJson::array(), mevzuat = OJson::array();
        server.withOffice([&](DemoOffice &office) {
            // Hits are taken in the office's order, with no ranking. Once ten are found, the size
            // test fails first and the remaining records are not compared.
            if (can(me, "cases.read"))
                for (const auto &k : office.cases)
                    if (dosyalar.size() < kSearchSectionLimit &&
                        searchHasAny(k, {"fileNumber", "title", "clientName", "courtName", "courtFileNumber", "opposingParty"}, q))
                        dosyalar.push_back(searchHit("dosya", k["id"],
                                                     searchJoin({searchText(k["fileNumber"]), searchText(k["title"])}),
                                                     searchJoin({searchText(k["clientName"]), searchText(k["courtName"]),
                                                                 searchText(k["courtFileNumber"])})));
            if (can(me, "clients.read"))
                for (const auto &c : office.clients)
                    if (muvekkiller.size() < kSearchSectionLimit &&
                        searchHasAny(c, {"fullName", "identityNumber", "phone", "email", "contactPerson"}, q))
                        muvekkiller.push_back(searchHit(
                            "muvekkil", c["id"], searchText(c["fullName"]),
                            searchJoin({c["type"] == "TuzelKisi" ? "Tüzel kişi" : "Gerçek kişi", searchText(c["phone"])})));
            // Visibility is checked before a hit is added, so a document hidden from the caller
            // takes none of the ten places.
            if (can(me, "documents.read"))
                for (const auto &d : office.documents)
                    if (belgeler.size() < kSearchSectionLimit && searchSeesDocument(me, d) &&
                        searchHasAny(d, {"fileName", "description", "caseFileNumber", "clientName"}, q))
                        belgeler.push_back(searchHit("belge", d["id"], searchText(d["fileName"]),
                                                     searchJoin({searchText(d["caseFileNumber"]), searchText(d["clientName"])})));
            for (const auto &w : office.workItems)
                if (isler.size() < kSearchSectionLimit && searchSeesWork(me, w) &&
                    searchHasAny(w, {"title", "code", "caseFileNumber", "clientName"}, q))
                    isler.push_back(searchHit("is", w["id"], searchText(w["title"]),
                                              searchJoin({searchText(w["code"]), searchWorkStatus(searchText(w["status"])),
                                                          searchText(w["caseFileNumber"])})));
        });
        for (const SearchLaw &law : kSearchLaws) {
            const QString name = searchFold(QString::fromUtf8(law.name));
            const QString number = QString::fromLatin1(law.number);
            // Part of a name is enough, but number and short name must match in full: "60" doesn't
            // find 6098, and "İK" finds the İş Kanunu by its short name without also bringing up
            // "İİK".
            if (name.contains(q) || number == q || searchFold(QString::fromUtf8(law.shortName)) == q)
                mevzuat.push_back(searchHit("mevzuat", OJson(), law.name,
                                            std::string(law.number) + " sayılı kanun · " + law.shortName));
        }
        OJson out;
        out["dosyalar"] = dosyalar;
        out["muvekkiller"] = muvekkiller;
        out["belgeler"] = belgeler;
        out["isler"] = isler;
        out["mevzuat"] = mevzuat;
        sendJson(res, 200, out);
    });

    // Goes through the same checks as the office search, but reads only the fixed table above and
    // has no limit on hits.
    srv.Get("/api/search/ictihat", [&server](const Req &req, Res &res) {
        const auto asked = searchRequest(server, req, res);
        if (!asked)
            return;
        const QString &q = asked->second;
        OJson out = OJson::array();
        for (const SearchDecision &d : kSearchDecisions) {
            // Searched as one text, so a query may run across its parts: "dairesi e. 2023/1456"
            // finds the first decision.
            const std::string title = std::string(d.court) + " E. " + d.esas + " K. " + d.karar;
            if (searchFold(QString::fromStdString(title)).contains(q) || searchFold(QString::fromUtf8(d.summary)).contains(q)) {
                OJson h = searchHit("ictihat", OJson(), title, d.summary);
                h["ikincil"] = "Emsal karar";
                out.push_back(h);
            }
        }
        sendJson(res, 200, out);
    });
}

} // namespace kovnel::fake

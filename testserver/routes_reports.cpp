// The office's reports: the definitions a user may run and the files they produce. The files
// are real, if small: an Excel workbook (a zip of the few parts a spreadsheet needs, stored
// without compression) and a PDF of as many pages as the rows take. Both hold every row.

#include "testserver/record_helpers.h"
#include "testserver/report_pdf.h"
#include "testserver/routes.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <map>

namespace kovnel::fake {

using namespace routes;
using namespace records;

namespace {

using ReportRows = std::vector<std::vector<std::string>>;

// Null, numbers and other non-strings become an empty cell instead of an exception.
std::string reportText(const OJson &v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// The label the program shows for a status or priority, as a report prints it.
std::string reportLabel(const OJson &wire)
{
    // Built on the first call and then reused. A value without an entry, such as "Yeni", is
    // printed just as it is stored.
    static const std::map<std::string, std::string> labels{
        {"Askida", "Askıda"},       {"Kapandi", "Kapandı"},           {"Arsivlendi", "Arşiv"},
        {"Planlandi", "Planlandı"}, {"Yapildi", "Yapıldı"},           {"Iptal", "İptal"},
        {"DevamEdiyor", "Devam ediyor"}, {"Incelemede", "Onay bekliyor"}, {"Tamamlandi", "Tamamlandı"},
        {"Dusuk", "Düşük"},         {"Yuksek", "Yüksek"}};
    const std::string text = reportText(wire);
    const auto it = labels.find(text);
    return it == labels.end() ? text : it->second;
}

// A moment as the office reads it (Istanbul, UTC+3): "dd.MM.yyyy HH:mm", or the day alone.
std::string reportMoment(const OJson &v, bool withTime)
{
    // An unreadable or missing date gives an empty cell.
    const QDateTime t = parseIso(v);
    if (!t.isValid())
        return std::string();
    // Shifts the clock by a fixed three hours, so no time zone data is needed. 22:30 UTC on 1
    // March prints as 02.03.2024 01:30 for 2024. The value still counts as UTC, so it is good for
    // printing only and not for comparing.
    const QDateTime local = t.toUTC().addSecs(3 * 3600);
    return local.toString(withTime ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy")).toStdString();
}

// ---- the rows of each report, from the office's own records

ReportRows reportRowsOf(DemoOffice &office, const std::string &id, const QDateTime &from, const QDateTime &to)
{
    // An invalid "from" means no period at all, and then undated records pass too. With a period,
    // both ends are included and undated records drop out. Only "from" is tested, so the two dates
    // must be both valid or both invalid.
    const auto inPeriod = [&](const OJson &when) {
        if (!from.isValid())
            return true;
        const QDateTime t = parseIso(when);
        return t.isValid() && t >= from && t <= to;
    };
    ReportRows rows;
    // In each branch the first row is the column headings, so the result is never empty. The first
    // two reports don't look at the period.
    if (id == "dosya-durumu") {
        rows.push_back({"Dosya no", "Konu", "Durum", "Sorumlu avukat"});
        for (const auto &k : office.cases)
            rows.push_back({reportText(k["fileNumber"]), reportText(k["title"]), reportLabel(k["status"]),
                            reportText(k["responsibleLawyer"]["fullName"])});
    } else if (id == "durusma-takvimi") {
        // Only hearings still planned are listed, in the order the office holds them.
        rows.push_back({"Tarih", "Dosya no", "Duruşma", "Durum"});
        for (const auto &h : office.hearings)
            if (h["status"] == "Planlandi")
                rows.push_back({reportMoment(h["scheduledAt"], true), reportText(h["caseFileNumber"]),
                                reportText(h["title"]), reportLabel(h["status"])});
    } else if (id == "zaman-kayitlari") {
        // One row per time entry, so an item with three entries gives three rows and an item
        // without any gives none. Entries lacking minutes count as 0.
        rows.push_back({"İş", "Kişi", "Dakika", "Tarih"});
        for (const auto &w : office.workItems)
            if (w.contains("timeEntries") && w["timeEntries"].is_array())
                for (const auto &t : w["timeEntries"])
                    if (inPeriod(t.value("workDate", OJson())))
                        rows.push_back({reportText(w["title"]), reportText(t.value("user", OJson::object()).value("fullName", OJson())),
                                        std::to_string(t.value("minutes", 0)), reportMoment(t.value("workDate", OJson()), false)});
    } else {
        // Any other id lands here, so the caller must have checked that the report exists. One
        // matching date is enough: an item created in January and due in March is in the reports
        // for both months, but in February's only if it was last updated then.
        rows.push_back({"İş", "Durum", "Öncelik", "Son tarih"});
        for (const auto &w : office.workItems)
            // opened, moved or due within the period
            if (inPeriod(w.value("createdAt", OJson())) || inPeriod(w.value("updatedAt", OJson())) ||
                inPeriod(w.value("dueAt", OJson())))
                rows.push_back({reportText(w["title"]), reportLabel(w["status"]), reportLabel(w["priority"]),
                                reportMoment(w.value("dueAt", OJson()), false)});
    }
    return rows;
}

// ---- a workbook

std::uint32_t reportCrc32(const std::string &data)
{
    // The lookup table for the CRC-32 that zip uses, built once on the first call. Each entry is
    // its index pushed through eight bit steps: 128 shifts down to 1 in seven, and the eighth
    // turns it into 0xEDB88320.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones and inverting at the end belong to this CRC; a reader would reject
    // the entry without them. Empty data gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Zip numbers are little-endian, so the low byte goes first whatever the machine: 0x0800 is
// written as 00 08. Bits above the sixteenth are dropped.
void reportPut16(std::string &out, std::uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
// Low half first, for the same byte order: 0x04034b50 comes out as 50 4B 03 04, the "PK" a zip
// begins with.
void reportPut32(std::string &out, std::uint32_t v)
{
    reportPut16(out, v & 0xFFFF);
    reportPut16(out, v >> 16);
}

// A zip of stored (uncompressed) entries.
std::string reportZip(const std::vector<std::pair<std::string, std::string>> &entries)
{
    // Entries go straight to out while their directory records collect separately, because the
    // directory has to follow the last entry.
    std::string out, directory;
    for (const auto &[name, data] : entries) {
        // Taken before the header is written, since the directory record must point at the start
        // of the local header.
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = reportCrc32(data);
        // Writes either kind of header. From the "needed to extract" version to the extra length
        // both have the same fields in the same order; the central one adds a field before them
        // and five after.
        const auto header = [&](std::string &to, bool central) {
            reportPut32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                reportPut16(to, 20); // made by
            reportPut16(to, 20);     // needed to extract
            reportPut16(to, 0x0800); // names in UTF-8
            reportPut16(to, 0);      // stored
            reportPut16(to, 0);      // time
            // Month and day are counted from 1, so zero would be no valid date: month 1 shifted by
            // 5 bits plus day 1 is 33, or 0x21.
            reportPut16(to, 0x21);   // date: 1 January 1980
            reportPut32(to, crc);
            // Compressed and original size, equal because the data is stored as it is.
            reportPut32(to, std::uint32_t(data.size()));
            reportPut32(to, std::uint32_t(data.size()));
            reportPut16(to, std::uint32_t(name.size()));
            reportPut16(to, 0); // extra
            if (central) {
                reportPut16(to, 0); // comment
                reportPut16(to, 0); // disk
                reportPut16(to, 0); // internal attributes
                reportPut32(to, 0); // external attributes
                reportPut32(to, offset);
            }
            to += name;
        };
        header(out, false);
        out += data;
        header(directory, true);
    }
    // Must be read before the directory is appended. One entry with a 5-byte name and 10 bytes of
    // data takes 30 + 5 + 10, so its directory starts at 45.
    const std::uint32_t directoryAt = std::uint32_t(out.size());
    out += directory;
    // The closing record: two disk numbers, the entry count for this disk and in total, the
    // directory's size and place, and an empty comment. The counts have 16 bits and the sizes 32,
    // which limits the archive to 65,535 entries and 4 GiB.
    reportPut32(out, 0x06054b50);
    reportPut16(out, 0);
    reportPut16(out, 0);
    reportPut16(out, std::uint32_t(entries.size()));
    reportPut16(out, std::uint32_t(entries.size()));
    reportPut32(out, std::uint32_t(directory.size()));
    reportPut32(out, directoryAt);
    reportPut16(out, 0);
    return out;
}

// Works through the input once, so the ampersands it adds are not escaped again. The special
// characters are all ASCII, and the bytes of Turkish letters pass through untouched.
std::string reportXmlEscape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string reportWorkbook(const std::string &title, const std::string &period, const ReportRows &rows)
{
    std::string sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // Title, period and a blank row come first, so the column headings land in row 4 and the first
    // record in row 5.
    std::vector<std::vector<std::string>> all{{title}, {period}, {}};
    all.insert(all.end(), rows.begin(), rows.end());
    int r = 0;
    for (const auto &row : all) {
        ++r;
        sheet += "<row r=\"" + std::to_string(r) + "\">";
        // Cell names are built from a single letter, so anything past column Z is left out; the
        // reports above have four columns. The second cell of the first record is B5. Text sits
        // inline in the sheet, which saves a shared strings part, and minutes are text as well.
        for (size_t c = 0; c < row.size() && c < 26; ++c)
            sheet += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(r) + "\" t=\"inlineStr\"><is><t>" +
                     reportXmlEscape(row[c]) + "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // The part names given here must match the entry names passed to reportZip below, with a
    // leading slash added.
    const std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(</Types>)";
    const std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)";
    // The sheet's r:id has to be the Id used in workbookRels, or the workbook can't find its
    // sheet.
    const std::string workbook =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="Rapor" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const std::string workbookRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(</Relationships>)";
    return reportZip({{"[Content_Types].xml", types},
                      {"_rels/.rels", rels},
                      {"xl/workbook.xml", workbook},
                      {"xl/_rels/workbook.xml.rels", workbookRels},
                      {"xl/worksheets/sheet1.xml", sheet}});
}

} // namespace

void installReportRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/reports", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "reports.read"))
            return;
        OJson out;
        // Copied inside withOffice and sent after it.
        server.withOffice([&](DemoOffice &office) { out = OJson(office.reports); });
        sendJson(res, 200, out);
    });

    srv.Get(R"(/api/reports/([^/]+))", [&server](const Req &req, Res &res) {
        if (!server.authorize(req, res, "reports.read"))
            return;
        // The pattern takes any single path segment, so whether such a report exists is only known
        // after the search below.
        const std::string id = req.matches[1].str();
        const std::string format = param(req, "format");
        if (!oneOf(format, {"xlsx", "pdf"}))
            return sendTitle(res, 400, "Geçersiz rapor biçimi.");
        // Both bounds or neither: a lone "from" is refused by the last comparison, because exactly
        // one of the two texts is empty.
        const std::string from = normaliseIso(param(req, "from")), to = normaliseIso(param(req, "to"));
        if ((req.has_param("from") && from.empty()) || (req.has_param("to") && to.empty()) || from.empty() != to.empty())
            return sendTitle(res, 400, "Tarih aralığı geçersiz.");
        // Compared as moments and not as text; equal bounds are allowed.
        if (!from.empty() && parseIso(from) > parseIso(to))
            return sendTitle(res, 400, "Başlangıç tarihi bitiş tarihinden sonra olamaz.");
        std::string title, period;
        std::string body;
        bool found = false;
        server.withOffice([&](DemoOffice &office) {
            for (const auto &r : office.reports)
                if (r["id"] == id) {
                    found = true;
                    title = reportText(r["name"]);
                    // A report that doesn't use dates ignores a period that was sent. It is
                    // labelled "Tüm kayıtlar" and gets two invalid dates, which reportRowsOf takes
                    // as no limit.
                    const bool ranged = r.value("usesDateRange", false) && !from.empty();
                    period = ranged ? reportMoment(from, false) + " – " + reportMoment(to, false) : "Tüm kayıtlar";
                    const ReportRows rows = reportRowsOf(office, id, ranged ? parseIso(from) : QDateTime(),
                                                         ranged ? parseIso(to) : QDateTime());
                    if (format == "pdf")
                        body = tablePdf(title, period, rows);
                    else
                        body = reportWorkbook(title, period, rows);
                }
        });
        if (!found)
            return sendTitle(res, 404, "Rapor bulunamadı.");
        // A workbook contains zero bytes, so the body is handed over as a std::string, which
        // carries its length.
        res.set_content(body, format == "pdf" ? "application/pdf"
                                              : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    });
}

} // namespace kovnel::fake

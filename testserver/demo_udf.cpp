/*
 * Builds a small UDF document in memory: XML with fixed Turkish sample content, packed as the
 * single entry of an uncompressed zip archive. demoUdf() has petition() or hearingRecord() lay out
 * the page through a Writer, which gathers the plain text in a pool while the element markup comes
 * back as a string. Once both are complete, Writer::xml() joins them and zipStored() wraps the
 * result. The offsets in the markup are only valid for the pool they were made with, so one Writer
 * serves one document.
 */
#include "testserver/demo_udf.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kovnel::fake {

namespace {

// Computes the reflected CRC-32 that zip readers check. The register starts with all bits set and
// is inverted at the end, so empty data gives 0 and "123456789" gives 0xCBF43926.
std::uint32_t crc32(const std::string &data)
{
    // Built once, on the first call; each entry is the effect of one byte value shifted through
    // eight bit steps, so the loop below can take a whole byte at a time.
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
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void le16(std::string &out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// Appends the low byte first whatever the byte order of the machine: 0x04034b50 goes out as 50 4B
// 03 04, the "PK" mark of a local entry header.
void le32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A zip archive with stored (uncompressed) entries.
std::string zipStored(const std::vector<std::pair<std::string, std::string>> &entries)
{
    // The directory records are gathered apart while the entries are written, because zip puts the
    // whole directory after the last entry.
    std::string out, central;
    for (const auto &[name, data] : entries) {
        // Must be read before the local header is appended: the directory record has to point at
        // the header's first byte, which is 0 for the first entry.
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = crc32(data);
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0x0800); // UTF-8 names
        le16(out, 0);
        le16(out, 0);
        // The DOS date 1 January 1980 (day 1, month 1, year 0). A fixed date keeps the bytes
        // identical from one run to the next.
        le16(out, 0x21);
        le32(out, crc);
        // Compressed and uncompressed size are the same number, since the method written above is
        // 0, stored.
        le32(out, std::uint32_t(data.size()));
        le32(out, std::uint32_t(data.size()));
        le16(out, unsigned(name.size()));
        le16(out, 0);
        out += name;
        out += data;

        le32(central, 0x02014b50);
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, std::uint32_t(data.size()));
        le32(central, std::uint32_t(data.size()));
        le16(central, unsigned(name.size()));
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += name;
    }
    // Taken before the directory is appended, as the end record needs the place where it starts
    // and not where it stops.
    const std::uint32_t centralOffset = std::uint32_t(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, unsigned(entries.size()));
    le16(out, unsigned(entries.size()));
    le32(out, std::uint32_t(central.size()));
    le32(out, centralOffset);
    le16(out, 0);
    return out;
}

// content.xml: the texts go into one pool, the elements point into it by UTF-16 offsets.
struct Writer {
    // UTF-16 units, so that size() is directly the next startOffset; counting UTF-8 bytes would
    // shift every offset after the first Turkish letter.
    std::u16string pool;
    std::string elements;

    static std::u16string utf16(const std::string &s)
    {
        std::u16string out;
        // The lead byte decides how many bytes a character takes. "İ" is C4 B0: 0x04 shifted left
        // by 6, joined with 0x30, gives 0x130, a single unit. A sequence cut off at the end of the
        // string is closed with the bits read so far, without reading past the end.
        for (size_t i = 0; i < s.size();) {
            unsigned char c = s[i];
            char32_t cp;
            int n;
            if (c < 0x80) { cp = c; n = 1; }
            else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
            else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
            else { cp = c & 0x07; n = 4; }
            for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
            i += size_t(n);
            // Characters beyond 0xFFFF take two units: 0x1F600 leaves 0xF600, which becomes D83D
            // DE00, and adds 2 to the length.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out += char16_t(0xD800 + (cp >> 10));
                out += char16_t(0xDC00 + (cp & 0x3FF));
            } else {
                out += char16_t(cp);
            }
        }
        return out;
    }

    // Returns the element for one stretch of text and appends that text to the pool. The offset
    // has to be taken before the pool grows. attrs goes into the tag as it is, so callers pass
    // finished XML attributes.
    std::string run(const std::string &text, const std::string &attrs = {})
    {
        const std::u16string u = utf16(text);
        std::string s = "<content startOffset=\"" + std::to_string(pool.size()) + "\" length=\""
                              + std::to_string(u.size()) + "\"" + (attrs.empty() ? "" : " " + attrs) + "/>";
        pool += u;
        return s;
    }

    // Runs follow each other without a gap: on an empty pool "HUKUKİ NEDENLER: " gets startOffset
    // 0 and length 17, and the next run starts at 17.
    std::string para(const std::vector<std::pair<std::string, std::string>> &runs, const std::string &attrs = {})
    {
        std::string s = "<paragraph" + (attrs.empty() ? std::string() : " " + attrs) + ">";
        for (const auto &[text, a] : runs)
            s += run(text, a);
        // The line break ends the paragraph in the pool but lies in no run's length, so the next
        // paragraph starts one unit later than the last run ended.
        pool += u"\n";
        return s + "</paragraph>";
    }

    // Turns the pool back into UTF-8 and puts it in a CDATA section, where "&" and "<" need no
    // escaping. Call it after the last para(), and after elements has been set.
    std::string xml(const std::string &properties) const
    {
        std::string text;
        for (char16_t c : pool) {
            if (c < 0x80) {
                text += char(c);
            } else if (c < 0x800) {
                text += char(0xC0 | (c >> 6));
                text += char(0x80 | (c & 0x3F));
            } else {
                // Three bytes from 0x800 upwards: the dash 0x2014 becomes E2 80 94.
                text += char(0xE0 | (c >> 12));
                text += char(0x80 | ((c >> 6) & 0x3F));
                text += char(0x80 | (c & 0x3F));
            }
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template format_id=\"1.8\"><content><![CDATA[" + text
               + "]]></content><properties>" + properties + "</properties><elements resolver=\"hvl-default\">"
               + elements + "</elements></template>";
    }
};

const std::string kBody =
    "Müvekkil ile davalı arasında imzalanan kira sözleşmesi gereğince davalı, aylık kira bedelini her ayın "
    "beşinci gününe kadar ödemeyi üstlenmiştir. Davalı, son üç aydır kira bedelini ödememiş, noter aracılığıyla "
    "gönderilen ihtarnameye rağmen borcunu kapatmamıştır.";

// Returns the markup and fills the Writer's pool on the way; elements is left to the caller. The
// texts enter the pool in the order of the para() calls.
std::string petition(Writer &w, const std::string &fileName)
{
    std::string e;
    e += "<header>" + w.para({{"Kovnel Hukuk Bürosu — " + fileName, "size=\"9\" family=\"Arial\""}}, "Alignment=\"2\"")
         + "</header>";
    e += w.para({{"İSTANBUL ANADOLU 4. SULH HUKUK MAHKEMESİ HAKİMLİĞİ'NE", "bold=\"true\" size=\"12\""}},
                "Alignment=\"1\" SpaceBelow=\"12\"");
    e += "<table columnCount=\"2\" columnSpans=\"130,330\" border=\"borderCell\">";
    const char *const rows[][2] = {{"DAVACI", "Ayşe Yılmaz, Bağdat Cad. No: 112/5 Kadıköy / İSTANBUL"},
                                   {"VEKİLİ", "Av. Mehmet Demir, Kovnel Hukuk Bürosu"},
                                   {"DAVALI", "Hasan Kaya, Moda Cad. No: 7 Kadıköy / İSTANBUL"},
                                   {"KONU", "Ödenmeyen kira bedelleri nedeniyle tahliye ve alacak talebidir."}};
    for (const auto &r : rows)
        e += "<row><cell fillColor=\"-1118482\">" + w.para({{r[0], "bold=\"true\""}}) + "</cell><cell>"
             + w.para({{r[1], ""}}) + "</cell></row>";
    e += "</table>";
    e += w.para({{"AÇIKLAMALAR", "bold=\"true\""}}, "SpaceAbove=\"12\" SpaceBelow=\"6\"");
    // The same text three times, yet each call adds its own copy to the pool, so the three
    // numbered paragraphs have separate offsets.
    for (int i = 0; i < 3; ++i)
        e += w.para({{kBody, ""}}, "Numbered=\"true\" ListId=\"1\" LeftIndent=\"18\" Alignment=\"3\" SpaceBelow=\"6\"");
    e += w.para({{"HUKUKİ NEDENLER: ", "bold=\"true\""}, {"TBK m. 315, HMK ve ilgili mevzuat.", ""}}, "SpaceBelow=\"6\"");
    e += w.para({{"SONUÇ VE İSTEM: ", "bold=\"true\""},
                 {"Yukarıda açıklanan nedenlerle davalının kiralanandan tahliyesine, yargılama giderleri ile vekalet "
                  "ücretinin davalıya yükletilmesine karar verilmesini saygıyla arz ve talep ederim.",
                  ""}},
                "Alignment=\"3\" FirstLineIndent=\"28\" SpaceBelow=\"18\"");
    e += w.para({{"Davacı Vekili", ""}}, "Alignment=\"2\"");
    e += w.para({{"Av. Mehmet Demir", "bold=\"true\""}}, "Alignment=\"2\"");
    e += "<footer>" + w.para({{"Bu belge 5070 sayılı Kanun uyarınca elektronik imza ile imzalanmıştır.", "size=\"8\" italic=\"true\""}},
                             "Alignment=\"1\"")
         + "</footer>";
    return e;
}

std::string hearingRecord(Writer &w)
{
    std::string e;
    e += w.para({{"T.C. ANKARA 7. İŞ MAHKEMESİ", "bold=\"true\" size=\"13\""}}, "Alignment=\"1\"");
    e += w.para({{"DURUŞMA TUTANAĞI", "bold=\"true\""}}, "Alignment=\"1\" SpaceBelow=\"10\"");
    e += "<table columnCount=\"5\" columnSpans=\"90,140,140,120,160\">";
    const char *const rows[][5] = {{"Tarih", "Esas No", "Taraflar", "Hakim", "Karar"},
                                   {"12.03.2026", "2025/412 E.", "Selin Aksoy - Yıldız Lojistik A.Ş.", "Ahmet Şen", "Tanık dinlenmesine"},
                                   {"07.05.2026", "2025/412 E.", "Selin Aksoy - Yıldız Lojistik A.Ş.", "Ahmet Şen", "Bilirkişi incelemesine"},
                                   {"18.06.2026", "2025/412 E.", "Selin Aksoy - Yıldız Lojistik A.Ş.", "Ahmet Şen", "Karar için ertelendi"}};
    // Row 0 holds the column titles, hence the fill colour and bold type for that row alone.
    for (int r = 0; r < 4; ++r) {
        e += "<row>";
        for (int c = 0; c < 5; ++c)
            e += std::string("<cell") + (r == 0 ? " fillColor=\"-2763307\"" : "") + ">"
                 + w.para({{rows[r][c], r == 0 ? "bold=\"true\"" : ""}}) + "</cell>";
        e += "</row>";
    }
    e += "</table>";
    e += w.para({{kBody, ""}}, "Alignment=\"3\" SpaceAbove=\"10\"");
    return e;
}

} // namespace

std::string demoUdf(const std::string &fileName, bool landscape)
{
    Writer w;
    // The layout has to run before w.xml() below, which reads both the pool it fills and the
    // elements stored here. fileName shows only in the petition's header.
    w.elements = landscape ? hearingRecord(w) : petition(w, fileName);
    const std::string props = std::string("<pageFormat mediaSizeName=\"1\" leftMargin=\"42.52\" rightMargin=\"28.35\" "
                                          "topMargin=\"14.17\" bottomMargin=\"14.17\" paperOrientation=\"")
                              + (landscape ? "0" : "1") + "\" headerFOffset=\"20.0\" footerFOffset=\"20.0\"/>";
    return zipStored({{"content.xml", w.xml(props)}});
}

} // namespace kovnel::fake

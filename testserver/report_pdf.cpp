/*
 * Sets a table as a PDF and returns the file's bytes in a string. tablePdf picks a font and hands
 * its width function to layoutTable, which turns the rows into pages of placed texts and rules;
 * addPages writes those as page objects and pdfFromObjects numbers and joins them. The TrueType
 * file is parsed once per process and shared by later calls, and Courier takes over when it can't
 * be used. With the TrueType font the pages must be written before the font objects, because
 * encoding the texts is what records the glyphs that the width and Unicode tables list.
 */
#include "testserver/report_pdf.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace kovnel::fake {

const char *const kReportFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// What the PDF needs of a TrueType font: its glyph for a character, each glyph's advance, the
// metrics of its descriptor and the file itself (compressed once).
struct TrueType {
    QByteArray file;
    QByteArray compressed; // zlib stream of the file, for /FlateDecode
    // Divisor of every scaling below; readTrueType turns away a font where it is zero.
    int unitsPerEm = 1000;
    // These and bbox are already scaled to thousandths of the font size, while advances stay in
    // font units until width() scales them.
    int ascent = 0, descent = 0;
    int bbox[4] = {0, 0, 0, 0};
    std::vector<int> advances;              // by glyph id
    std::map<char32_t, std::uint16_t> glyph; // the BMP part of the (3,1) character map

    // A font may list fewer advances than it has glyphs: the glyphs past the end share the last
    // one, so g is clamped and not refused.
    int advance(std::uint16_t g) const
    {
        if (advances.empty())
            return unitsPerEm / 2;
        return advances[std::min<size_t>(g, advances.size() - 1)];
    }
    // Width in thousandths of the font size, as /W wants it.
    int width(std::uint16_t g) const { return advance(g) * 1000 / unitsPerEm; }
    // Glyph 0 is the font's "missing" glyph. A character outside the BMP is never in the map, so
    // it gets 0 as well.
    std::uint16_t glyphOf(char32_t c) const
    {
        const auto it = glyph.find(c);
        return it == glyph.end() ? 0 : it->second;
    }
};

// Big-endian reads at byte offsets, checked against the end of the data. It keeps a reference, so
// the byte array must outlive it and stay unchanged.
class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}
    bool has(size_t at, size_t n) const { return at + n <= size_t(m_data.size()); }
    std::uint16_t u16(size_t at) const
    {
        // readTrueType catches this, so a truncated file or a wild offset ends as "no font" and
        // not as a read past the end.
        if (!has(at, 2))
            throw std::out_of_range("font");
        // The casts to uint8_t keep bytes above 127 from being sign-extended. Bytes 01 F4 give 256
        // + 244 = 500.
        return std::uint16_t((std::uint8_t(m_data[qsizetype(at)]) << 8) | std::uint8_t(m_data[qsizetype(at + 1)]));
    }
    // Same bits read as two's complement: FF38 gives -200, as a descent needs.
    std::int16_t s16(size_t at) const { return std::int16_t(u16(at)); }
    std::uint32_t u32(size_t at) const { return (std::uint32_t(u16(at)) << 16) | u16(at + 2); }

private:
    const QByteArray &m_data;
};

// Gives nullopt when the file can't be opened, a needed table is absent, there is no format 4 map
// for (3,1), or a read runs past the end. No partly filled font gets out.
std::optional<TrueType> readTrueType(const char *path)
{
    QFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    TrueType t;
    t.file = f.readAll();
    try {
        const Reader r(t.file);
        std::map<std::string, size_t> tables;
        const int count = r.u16(4);
        for (int i = 0; i < count; ++i) {
            // The table directory starts after a 12-byte header and has 16 bytes a record: the tag
            // first, the table's offset from the start of the file at +8. The second record is
            // therefore at 28.
            const size_t rec = 12 + size_t(i) * 16;
            if (!r.has(rec, 16))
                return std::nullopt;
            tables[t.file.mid(qsizetype(rec), 4).toStdString()] = r.u32(rec + 8);
        }
        for (const char *needed : {"head", "hhea", "hmtx", "cmap"})
            if (!tables.count(needed))
                return std::nullopt;
        const size_t head = tables["head"], hhea = tables["hhea"], hmtx = tables["hmtx"], cmap = tables["cmap"];
        t.unitsPerEm = r.u16(head + 18);
        if (t.unitsPerEm <= 0)
            return std::nullopt;
        for (int i = 0; i < 4; ++i)
            t.bbox[i] = r.s16(head + 36 + size_t(i) * 2) * 1000 / t.unitsPerEm;
        t.ascent = r.s16(hhea + 4) * 1000 / t.unitsPerEm;
        t.descent = r.s16(hhea + 6) * 1000 / t.unitsPerEm;
        // hhea says how many full entries hmtx has. Each is 4 bytes, the advance and then a side
        // bearing, which is skipped.
        const int metrics = r.u16(hhea + 34);
        for (int i = 0; i < metrics; ++i)
            t.advances.push_back(r.u16(hmtx + size_t(i) * 4));

        // the Windows Unicode (BMP) map, format 4
        size_t sub = 0;
        const int maps = r.u16(cmap + 2);
        // Ends at the first (3,1) record, since sub is then no longer zero. The record's offset
        // counts from the start of cmap, not of the file.
        for (int i = 0; i < maps && !sub; ++i) {
            const size_t rec = cmap + 4 + size_t(i) * 8;
            if (r.u16(rec) == 3 && r.u16(rec + 2) == 1)
                sub = cmap + r.u32(rec + 4);
        }
        if (!sub || r.u16(sub) != 4)
            return std::nullopt;
        // The table stores twice the segment count, hence the halving.
        const size_t segments = r.u16(sub + 6) / 2;
        // Four parallel arrays of 16-bit values; the extra 2 skips a padding word after the end
        // codes. With 3 segments they start at sub + 14, + 22, + 28 and + 34.
        const size_t ends = sub + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                     offsets = deltas + segments * 2;
        for (size_t s = 0; s < segments; ++s) {
            const std::uint32_t first = r.u16(starts + s * 2), last = r.u16(ends + s * 2);
            const std::uint16_t delta = r.u16(deltas + s * 2), rangeOffset = r.u16(offsets + s * 2);
            // The closing segment, which maps no real character.
            if (first == 0xFFFF)
                continue;
            // c is 32 bits wide on purpose: a 16-bit counter would wrap and never pass a last of
            // 0xFFFF.
            for (std::uint32_t c = first; c <= last; ++c) {
                std::uint16_t g;
                if (rangeOffset == 0) {
                    // The sum is meant to wrap at 65536, which is how a negative delta is stored:
                    // 65 + 65507 = 65572 becomes glyph 36.
                    g = std::uint16_t(c + delta);
                } else {
                    // rangeOffset is counted in bytes from its own place in the offsets array, so
                    // the position of that entry is part of the address.
                    g = r.u16(offsets + s * 2 + rangeOffset + (c - first) * 2);
                    // A 0 in the glyph array means "no glyph" and must not be shifted by delta
                    // into a real one.
                    if (g)
                        g = std::uint16_t(g + delta);
                }
                if (g)
                    t.glyph[c] = g;
            }
        }
    } catch (const std::out_of_range &) {
        return std::nullopt;
    }
    // qCompress puts the length before the zlib stream; PDF wants the stream alone
    t.compressed = qCompress(t.file, 9).mid(4);
    return t;
}

// The first call loads the font while concurrent callers wait. A failed load is remembered too, so
// a font file that appears later isn't picked up until the process restarts. The pointer refers to
// static storage and isn't the caller's to free.
const TrueType *font()
{
    static std::once_flag once;
    static std::optional<TrueType> loaded;
    std::call_once(once, [] { loaded = readTrueType(kReportFontPath); });
    return loaded ? &*loaded : nullptr;
}

// One element per code point: toUcs4 joins surrogate pairs, so measuring, wrapping and glyph
// lookup can't split a character in two.
std::u32string characters(const std::string &utf8)
{
    const QString text = QString::fromStdString(utf8);
    std::u32string out;
    for (const char32_t c : text.toUcs4())
        out += c;
    return out;
}

// Fixed notation, because PDF numbers have no exponent form.
std::string pdfNumber(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// The mask keeps it to exactly four digits, the two bytes a glyph code takes: 36 gives "0024".
std::string hex4(unsigned v)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", v & 0xFFFF);
    return buffer;
}

// ---- layout: pages of placed texts, the same for either font

// The width of a text in points at a size.
using Measure = std::function<double(const std::u32string &text, double size)>;

// x and y are where the baseline starts, in points from the lower left corner of the page, so y
// falls as the text goes down.
struct Placed {
    std::u32string text;
    double size, x, y;
};
struct Rule {
    double x1, x2, y;
};
struct LaidPage {
    std::vector<Placed> texts;
    std::vector<Rule> rules;
};

// Points on a page of 595 by 842. The table may use 545 - 50 = 495 across, and the footer sits
// below kBottom, where rows aren't meant to reach.
constexpr double kLeft = 50, kRight = 545, kTop = 800, kBottom = 52, kFooterY = 28;
constexpr double kTextSize = 9, kColumnGap = 14, kLineHeight = 11, kRowGap = 3, kMinColumn = 40;

// A cell's text in lines no wider than `width`: broken between words, and inside a word only
// when the word alone is wider. Nothing is left out.
std::vector<std::u32string> wrapped(const Measure &measure, const std::u32string &text, double width)
{
    // Runs of spaces, tabs and newlines count as one break, so a newline in a cell doesn't force a
    // new line.
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : text) {
        if (c == U' ' || c == U'\n' || c == U'\t') {
            if (!word.empty())
                words.push_back(std::exchange(word, {}));
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    std::vector<std::u32string> lines;
    std::u32string line;
    for (std::u32string &w : words) {
        const std::u32string joined = line.empty() ? w : line + U' ' + w;
        if (measure(joined, kTextSize) <= width) {
            line = joined;
            continue;
        }
        // The line so far is closed first, so a word that must be cut starts on a line of its own.
        if (!line.empty())
            lines.push_back(std::exchange(line, {}));
        // a word wider than the column: as many characters a line as fit, at least one
        while (measure(w, kTextSize) > width && w.size() > 1) {
            // Starting at 1 guarantees progress even in a column narrower than one character. In
            // Courier at size 9 a character takes 5.4, so a column of 40 fits 7 (37.8) and a word
            // of 10 is cut into 7 and 3.
            size_t n = 1;
            while (n + 1 < w.size() && measure(w.substr(0, n + 1), kTextSize) <= width)
                ++n;
            lines.push_back(w.substr(0, n));
            w.erase(0, n);
        }
        // The rest of a cut word stays open, so the next words can still join it on the same line.
        line = w;
    }
    // An empty text still gives one empty line, so wrapped never returns an empty list.
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

// The table over as many pages as it needs: every page carries the title, the subtitle and the
// table's header row, and at its foot "Sayfa n / m". A row is never split between pages.
std::vector<LaidPage> layoutTable(const Measure &measure, const std::string &title, const std::string &subtitle,
                                  const std::vector<std::vector<std::string>> &rows)
{
    // Columns as wide as their widest cell, the widest narrowed until the table fits the page.
    size_t columns = 0;
    // The longest row sets the number of columns; shorter rows leave the ones on the right blank.
    for (const auto &row : rows)
        columns = std::max(columns, row.size());
    std::vector<std::vector<std::u32string>> cells;
    std::vector<double> widths(columns, 0.0);
    for (const auto &row : rows) {
        cells.emplace_back();
        for (size_t c = 0; c < row.size(); ++c) {
            cells.back().push_back(characters(row[c]));
            widths[c] = std::max(widths[c], measure(cells.back().back(), kTextSize));
        }
    }
    // Four columns have three gaps: 495 - 42 = 453. The test for zero columns keeps the unsigned
    // subtraction from wrapping.
    const double room = kRight - kLeft - kColumnGap * double(columns ? columns - 1 : 0);
    // Each pass takes the whole excess from the widest column, but not below kMinColumn. Three
    // columns of 300 have room for 467: the first drops to 40, leaving 173 too many, and the next
    // drops to 127, which fits. The 0.01 absorbs rounding, and the loop also ends once no column
    // is wider than the minimum, whether or not the table fits.
    for (;;) {
        double total = 0;
        for (double w : widths)
            total += w;
        auto widest = std::max_element(widths.begin(), widths.end());
        if (total <= room + 0.01 || widest == widths.end() || *widest <= kMinColumn)
            break;
        *widest = std::max(kMinColumn, *widest - (total - room));
    }

    std::vector<LaidPage> pages;
    double y = 0;
    // Places one row at y (its first line's baseline); gives the height it took.
    const auto placeRow = [&](LaidPage &page, const std::vector<std::u32string> &row) {
        double x = kLeft;
        size_t tallest = 1;
        for (size_t c = 0; c < row.size(); ++c) {
            const std::vector<std::u32string> lines = wrapped(measure, row[c], widths[c]);
            // Lines go down from y by kLineHeight each. Empty ones are not drawn but still count
            // towards the height.
            for (size_t l = 0; l < lines.size(); ++l)
                if (!lines[l].empty())
                    page.texts.push_back({lines[l], kTextSize, x, y - double(l) * kLineHeight});
            tallest = std::max(tallest, lines.size());
            x += widths[c] + kColumnGap;
        }
        return double(tallest) * kLineHeight + kRowGap;
    };
    // The same height as placeRow gives, without drawing. The two must stay in step, or a page
    // would be turned at the wrong row.
    const auto rowHeight = [&](const std::vector<std::u32string> &row) {
        size_t tallest = 1;
        for (size_t c = 0; c < row.size(); ++c)
            tallest = std::max(tallest, wrapped(measure, row[c], widths[c]).size());
        return double(tallest) * kLineHeight + kRowGap;
    };
    // Also resets y for the rows that follow: title at 800, subtitle at 780, header row at 754.
    const auto newPage = [&] {
        LaidPage &page = pages.emplace_back();
        page.texts.push_back({characters(title), 15, kLeft, kTop});
        page.texts.push_back({characters(subtitle), kTextSize, kLeft, kTop - 20});
        y = kTop - 46;
        if (!cells.empty()) {
            const double h = placeRow(page, cells.front());
            // For a header of one line h is 14, so the rule lies at 754 - 14 + 11 - 3 = 748 and
            // the first row starts at 738.
            page.rules.push_back({kLeft, kRight, y - h + kLineHeight - 3});
            y -= h + 2;
        }
    };
    // Made before any row is looked at, so an empty table still gives one page with its title.
    newPage();
    size_t rowsOnPage = 0;
    for (size_t r = 1; r < cells.size(); ++r) {
        // the row's last line must stay above the foot; a page holds at least one row
        if (y - rowHeight(cells[r]) + kLineHeight < kBottom && rowsOnPage > 0) {
            // A row of one line is 14 high: at y = 55 its end comes to 55 - 14 + 11 = 52 and it
            // stays, at y = 54 it comes to 51 and goes to a new page.
            newPage();
            rowsOnPage = 0;
        }
        y -= placeRow(pages.back(), cells[r]);
        ++rowsOnPage;
    }
    // The footers wait until here because the total is known only once all rows are placed.
    const size_t count = pages.size();
    for (size_t i = 0; i < count; ++i) {
        const std::u32string foot = characters("Sayfa " + std::to_string(i + 1) + " / " + std::to_string(count));
        pages[i].texts.push_back({foot, 8, kRight - measure(foot, 8), kFooterY});
    }
    return pages;
}

// The page objects of laid pages, numbered from `first`: a page and its content each, the page
// naming the font object `font`.
void addPages(std::vector<std::string> &objects, const std::vector<LaidPage> &pages, size_t font,
              const std::function<std::string(const std::u32string &)> &encode)
{
    // Every object that comes before the pages must already have its slot, as numbers follow from
    // positions. With 3 objects present, the pages are 4, 6, 8 and their contents 5, 7, 9.
    const size_t first = objects.size() + 1;
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(first + i * 2) + " 0 R ";
    // Overwrites the second slot, which the caller has to leave for the page tree.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string content;
        for (const Placed &t : pages[i].texts)
            content += "BT /F1 " + pdfNumber(t.size) + " Tf 1 0 0 1 " + pdfNumber(t.x) + " " + pdfNumber(t.y) +
                       " Tm " + encode(t.text) + " Tj ET\n";
        for (const Rule &r : pages[i].rules)
            content += "0.5 w " + pdfNumber(r.x1) + " " + pdfNumber(r.y) + " m " + pdfNumber(r.x2) + " " +
                       pdfNumber(r.y) + " l S\n";
        // The page names its content before that exists, so the content must be the very next
        // object pushed.
        const size_t contentObject = first + i * 2 + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                          std::to_string(font) + " 0 R >> >> /Contents " + std::to_string(contentObject) + " 0 R >>");
        // /Length counts the content alone, not the newline before endstream.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
}

// Courier speaks Windows-1252 only: Turkish letters it lacks lose their marks.
std::string courierString(const std::u32string &text)
{
    std::string out = "(";
    for (char32_t u : text) {
        char c;
        switch (u) {
        case U'ğ': c = 'g'; break;
        case U'Ğ': c = 'G'; break;
        case U'ş': c = 's'; break;
        case U'Ş': c = 'S'; break;
        case U'ı': c = 'i'; break;
        case U'İ': c = 'I'; break;
        case U'–': c = char(0x96); break;
        case U'…': c = char(0x85); break;
        // Codes from 0xA0 to 0xFF are the same in Windows-1252, so ç, ö and ü pass as they are.
        // Each character becomes one glyph, which the Courier width function relies on.
        default: c = u < 0x100 ? char(u) : '?';
        }
        // Unescaped, these would end or distort the PDF string they stand in.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

std::string courierPdf(const std::string &title, const std::string &subtitle,
                       const std::vector<std::vector<std::string>> &rows)
{
    // every Courier glyph is 600 thousandths of the size wide
    const Measure measure = [](const std::u32string &text, double size) { return double(text.size()) * 0.6 * size; };
    // The empty second entry is the page tree, filled in by addPages; the font is object 3.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", std::string(),
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"};
    addPages(objects, layoutTable(measure, title, subtitle, rows), 3, courierString);
    return pdfFromObjects(objects);
}

} // namespace

std::string tablePdf(const std::string &title, const std::string &subtitle,
                     const std::vector<std::vector<std::string>> &rows, ReportFont wanted)
{
    const TrueType *t = wanted == ReportFont::embedded ? font() : nullptr;
    if (!t)
        return courierPdf(title, subtitle, rows);

    // Filled by encode below and read only after addPages has run it over every text.
    std::set<std::uint16_t> used;
    std::map<std::uint16_t, char32_t> unicodeOf;
    // Adds up the same truncated widths that go into /W, so a viewer sets the text as wide as the
    // layout assumed.
    const Measure measure = [t](const std::u32string &text, double size) {
        long long units = 0;
        for (char32_t c : text)
            units += t->width(t->glyphOf(c));
        return double(units) * size / 1000.0;
    };
    // Writes glyph ids and not characters, since /Identity-H and /CIDToGIDMap /Identity take each
    // two-byte code as the glyph itself. Copying text out therefore depends on the Unicode map
    // built below.
    const auto encode = [&](const std::u32string &text) {
        std::string glyphs = "<";
        for (char32_t c : text) {
            const std::uint16_t g = t->glyphOf(c);
            used.insert(g);
            // emplace keeps the first character seen for a glyph when several share it.
            unicodeOf.emplace(g, c);
            glyphs += hex4(g);
        }
        return glyphs + ">";
    };
    const std::vector<LaidPage> pages = layoutTable(measure, title, subtitle, rows);
    // catalogue, page tree, then the five objects of the font (3 to 7), then the pages
    std::vector<std::string> objects(7);
    // The seven slots are already there, so the first page is object 8. The font's slots are
    // filled afterwards, from what encode noted here.
    addPages(objects, pages, 3, encode);

    std::string w = "[";
    for (std::uint16_t g : used)
        w += std::to_string(g) + " [" + std::to_string(t->width(g)) + "] ";
    w += "]";

    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint16_t, char32_t>> pairs(unicodeOf.begin(), unicodeOf.end());
    // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (size_t i = 0; i < pairs.size(); i += 100) {
        const size_t n = std::min<size_t>(100, pairs.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            const QString one = QString::fromUcs4(&pairs[k].second, 1);
            std::string utf16;
            for (QChar unit : one)
                utf16 += hex4(unit.unicode());
            // Piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on `"<" + std::string`.
            cmap += '<';
            cmap += hex4(pairs[k].first);
            cmap += "> <";
            cmap += utf16;
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";

    const std::string name = "/DejaVuSans";
    const std::string bbox = std::to_string(t->bbox[0]) + " " + std::to_string(t->bbox[1]) + " " +
                             std::to_string(t->bbox[2]) + " " + std::to_string(t->bbox[3]);
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                 " /Encoding /Identity-H /DescendantFonts [4 0 R] /ToUnicode 7 0 R >>";
    objects[3] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 5 0 R"
                 " /CIDToGIDMap /Identity /DW 1000 /W " + w + " >>";
    objects[4] = "<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [" + bbox +
                 "] /ItalicAngle 0 /Ascent " + std::to_string(t->ascent) + " /Descent " + std::to_string(t->descent) +
                 " /CapHeight " + std::to_string(t->ascent) + " /StemV 80 /FontFile2 6 0 R >>";
    // /Length is the size of the compressed stream, /Length1 that of the font file after
    // unpacking.
    objects[5] = "<< /Length " + std::to_string(t->compressed.size()) + " /Length1 " + std::to_string(t->file.size()) +
                 " /Filter /FlateDecode >>\nstream\n" + t->compressed.toStdString() + "\nendstream";
    objects[6] = "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream";
    return pdfFromObjects(objects);
}

// The object at index i gets number i + 1, so every "n 0 R" inside the texts must already agree
// with the order of the vector.
std::string pdfFromObjects(const std::vector<std::string> &objects)
{
    // The bytes above 127 in the second line mark the file as binary for programs that pass it on.
    // The header takes 15 bytes, so the first object starts at offset 15.
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t at : offsets) {
        // Readers find entries by position, so each must be exactly 20 bytes; the 21st is the
        // terminating zero.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace kovnel::fake

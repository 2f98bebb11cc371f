#include "testserver/report_pdf.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace kovnel::fake {

const char *const kReportFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// What the PDF needs of a TrueType font: its glyph for a character, each glyph's advance, the
// metrics of its descriptor and the file itself (compressed once).
struct TrueType {
    QByteArray file;
    QByteArray compressed; // zlib stream of the file, for /FlateDecode
    int unitsPerEm = 1000;
    int ascent = 0, descent = 0;
    int bbox[4] = {0, 0, 0, 0};
    std::vector<int> advances;              // by glyph id
    std::map<char32_t, std::uint16_t> glyph; // the BMP part of the (3,1) character map

    int advance(std::uint16_t g) const
    {
        if (advances.empty())
            return unitsPerEm / 2;
        return advances[std::min<size_t>(g, advances.size() - 1)];
    }
    // Width in thousandths of the font size, as /W wants it.
    int width(std::uint16_t g) const { return advance(g) * 1000 / unitsPerEm; }
    std::uint16_t glyphOf(char32_t c) const
    {
        const auto it = glyph.find(c);
        return it == glyph.end() ? 0 : it->second;
    }
};

class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}
    bool has(size_t at, size_t n) const { return at + n <= size_t(m_data.size()); }
    std::uint16_t u16(size_t at) const
    {
        if (!has(at, 2))
            throw std::out_of_range("font");
        return std::uint16_t((std::uint8_t(m_data[qsizetype(at)]) << 8) | std::uint8_t(m_data[qsizetype(at + 1)]));
    }
    std::int16_t s16(size_t at) const { return std::int16_t(u16(at)); }
    std::uint32_t u32(size_t at) const { return (std::uint32_t(u16(at)) << 16) | u16(at + 2); }

private:
    const QByteArray &m_data;
};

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
        const int metrics = r.u16(hhea + 34);
        for (int i = 0; i < metrics; ++i)
            t.advances.push_back(r.u16(hmtx + size_t(i) * 4));

        // the Windows Unicode (BMP) map, format 4
        size_t sub = 0;
        const int maps = r.u16(cmap + 2);
        for (int i = 0; i < maps && !sub; ++i) {
            const size_t rec = cmap + 4 + size_t(i) * 8;
            if (r.u16(rec) == 3 && r.u16(rec + 2) == 1)
                sub = cmap + r.u32(rec + 4);
        }
        if (!sub || r.u16(sub) != 4)
            return std::nullopt;
        const size_t segments = r.u16(sub + 6) / 2;
        const size_t ends = sub + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                     offsets = deltas + segments * 2;
        for (size_t s = 0; s < segments; ++s) {
            const std::uint32_t first = r.u16(starts + s * 2), last = r.u16(ends + s * 2);
            const std::uint16_t delta = r.u16(deltas + s * 2), rangeOffset = r.u16(offsets + s * 2);
            if (first == 0xFFFF)
                continue;
            for (std::uint32_t c = first; c <= last; ++c) {
                std::uint16_t g;
                if (rangeOffset == 0) {
                    g = std::uint16_t(c + delta);
                } else {
                    g = r.u16(offsets + s * 2 + rangeOffset + (c - first) * 2);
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

const TrueType *font()
{
    static std::once_flag once;
    static std::optional<TrueType> loaded;
    std::call_once(once, [] { loaded = readTrueType(kReportFontPath); });
    return loaded ? &*loaded : nullptr;
}

std::u32string characters(const std::string &utf8)
{
    const QString text = QString::fromStdString(utf8);
    std::u32string out;
    for (const char32_t c : text.toUcs4())
        out += c;
    return out;
}

// The width of a text in points at a size.
double widthOf(const TrueType &t, const std::u32string &text, double size)
{
    long long units = 0;
    for (char32_t c : text)
        units += t.width(t.glyphOf(c));
    return double(units) * size / 1000.0;
}

// The text cut to a width, ending in an ellipsis when cut.
std::u32string fitted(const TrueType &t, std::u32string text, double size, double width)
{
    if (widthOf(t, text, size) <= width)
        return text;
    while (!text.empty() && widthOf(t, text + U"…", size) > width)
        text.pop_back();
    return text + U"…";
}

std::string pdfNumber(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

std::string hex4(unsigned v)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", v & 0xFFFF);
    return buffer;
}

} // namespace

std::optional<std::string> tablePdf(const std::string &title, const std::string &subtitle,
                                    const std::vector<std::vector<std::string>> &rows)
{
    const TrueType *t = font();
    if (!t)
        return std::nullopt;

    std::set<std::uint16_t> used;
    std::map<std::uint16_t, char32_t> unicodeOf;
    std::string content;
    const auto show = [&](const std::u32string &text, double size, double x, double y) {
        std::string glyphs;
        for (char32_t c : text) {
            const std::uint16_t g = t->glyphOf(c);
            used.insert(g);
            unicodeOf.emplace(g, c);
            glyphs += hex4(g);
        }
        content += "BT /F1 " + pdfNumber(size) + " Tf 1 0 0 1 " + pdfNumber(x) + " " + pdfNumber(y) + " Tm <" +
                   glyphs + "> Tj ET\n";
    };

    constexpr double left = 50, right = 545, top = 800, size = 9, gap = 14, lineHeight = 13;
    show(characters(title), 15, left, top);
    show(characters(subtitle), size, left, top - 20);

    // Columns as wide as their widest cell, the widest narrowed until the table fits the page.
    size_t columns = 0;
    for (const auto &row : rows)
        columns = std::max(columns, row.size());
    std::vector<std::vector<std::u32string>> cells;
    std::vector<double> widths(columns, 0.0);
    for (const auto &row : rows) {
        cells.emplace_back();
        for (size_t c = 0; c < row.size(); ++c) {
            cells.back().push_back(characters(row[c]));
            widths[c] = std::max(widths[c], widthOf(*t, cells.back().back(), size));
        }
    }
    const double room = right - left - gap * double(columns ? columns - 1 : 0);
    for (;;) {
        double total = 0;
        for (double w : widths)
            total += w;
        auto widest = std::max_element(widths.begin(), widths.end());
        if (total <= room || widest == widths.end() || *widest <= 40.0)
            break;
        *widest = std::max(40.0, *widest - (total - room));
    }

    double y = top - 46;
    for (size_t r = 0; r < cells.size() && y > 40; ++r) {
        double x = left;
        for (size_t c = 0; c < cells[r].size(); ++c) {
            show(fitted(*t, cells[r][c], size, widths[c]), size, x, y);
            x += widths[c] + gap;
        }
        if (r == 0) // a rule under the header
            content += "0.5 w " + pdfNumber(left) + " " + pdfNumber(y - 4) + " m " + pdfNumber(right) + " " +
                       pdfNumber(y - 4) + " l S\n";
        y -= r == 0 ? lineHeight + 4 : lineHeight;
    }

    std::string w = "[";
    for (std::uint16_t g : used)
        w += std::to_string(g) + " [" + std::to_string(t->width(g)) + "] ";
    w += "]";

    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint16_t, char32_t>> pairs(unicodeOf.begin(), unicodeOf.end());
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
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 9 0 R >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
            " /Encoding /Identity-H /DescendantFonts [5 0 R] /ToUnicode 8 0 R >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 6 0 R"
            " /CIDToGIDMap /Identity /DW 1000 /W " + w + " >>",
        "<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [" + bbox +
            "] /ItalicAngle 0 /Ascent " + std::to_string(t->ascent) + " /Descent " + std::to_string(t->descent) +
            " /CapHeight " + std::to_string(t->ascent) + " /StemV 80 /FontFile2 7 0 R >>",
        "<< /Length " + std::to_string(t->compressed.size()) + " /Length1 " + std::to_string(t->file.size()) +
            " /Filter /FlateDecode >>\nstream\n" + t->compressed.toStdString() + "\nendstream",
        "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    return pdfFromObjects(objects);
}

std::string pdfFromObjects(const std::vector<std::string> &objects)
{
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t at : offsets) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace kovnel::fake

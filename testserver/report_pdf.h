#pragma once

// A PDF of a table over as many pages as it takes, set in DejaVu Sans (fonts-dejavu-core)
// embedded whole, so that Turkish letters print as they are and copy out of the file as text.

#include <string>
#include <vector>

namespace kovnel::fake {

enum class ReportFont {
    embedded, // DejaVu Sans, when its file can be read; Courier otherwise
    standard, // Courier, one of the viewer's own fonts: Turkish letters lose their marks
};

// The PDF of a title, a line under it and a table whose first row is the header. Every row is
// printed whole (a long cell wraps inside its column); every page repeats the title and the
// header and ends with "Sayfa n / m".
std::string tablePdf(const std::string &title, const std::string &subtitle,
                     const std::vector<std::vector<std::string>> &rows, ReportFont font = ReportFont::embedded);

// A PDF file of numbered objects (the first is the catalogue), with its cross-reference table.
std::string pdfFromObjects(const std::vector<std::string> &objects);

// Where the font is read from.
extern const char *const kReportFontPath;

} // namespace kovnel::fake

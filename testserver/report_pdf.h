#pragma once

// A one-page PDF of a table, set in DejaVu Sans (fonts-dejavu-core) embedded whole, so that
// Turkish letters print as they are and copy out of the file as text.

#include <optional>
#include <string>
#include <vector>

namespace kovnel::fake {

// The PDF of a title, a line under it and a table whose first row is the header; none when the
// font file cannot be read or is not a TrueType font this reader knows.
std::optional<std::string> tablePdf(const std::string &title, const std::string &subtitle,
                                    const std::vector<std::vector<std::string>> &rows);

// A PDF file of numbered objects (the first is the catalogue), with its cross-reference table.
std::string pdfFromObjects(const std::vector<std::string> &objects);

// Where the font is read from.
extern const char *const kReportFontPath;

} // namespace kovnel::fake

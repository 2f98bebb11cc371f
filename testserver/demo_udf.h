#pragma once

#include <string>

namespace kovnel::fake {

// A real UDF file (a zip holding content.xml) for a seeded UDF document, written here from
// the format's elements: a petition with a table, or (landscape) a hearing record.
std::string demoUdf(const std::string &fileName, bool landscape);

} // namespace kovnel::fake

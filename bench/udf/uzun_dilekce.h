#pragma once

#include <QByteArray>

namespace kovnel::bench {

// About 400 pages as the editor writes them: each paragraph and run carries its whole style,
// and every page has the office's seal as a picture, some 120 KB of XML a page, just under the
// content limit. Made once per process.
const QByteArray &uzunDilekce();

// The same archive around any content.xml.
QByteArray zipla(const QByteArray &xml);

} // namespace kovnel::bench

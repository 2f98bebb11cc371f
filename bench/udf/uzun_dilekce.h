#pragma once

#include <QByteArray>

namespace kovnel::bench {

// About 400 pages as the editor writes them: each paragraph and run carries its whole style,
// and every page has the office's seal as a picture, some 120 KB of XML a page, just under the
// content limit. Made once per process.
const QByteArray &uzunDilekce();

// The same archive around any content.xml.
QByteArray zipla(const QByteArray &xml);

// The process's resident high-water mark set back to what it holds now (Linux: writing 5 to
// clear_refs), after the memory the inputs were made with has gone back to the system.
void tepeyiSifirla();
// The resident high-water mark since the last reset (VmHWM), in MB; -1 when unknown.
double tepeMB();

} // namespace kovnel::bench

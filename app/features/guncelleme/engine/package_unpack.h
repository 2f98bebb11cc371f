#pragma once

#include <QString>
#include <QStringList>

namespace kovnel {

// Unpacks a compressed tar of an install tree into an empty folder, in this process, without
// any outside tool. Entries with an absolute path, a ".." step, a path through a link, a link
// that leads outside the folder, or of a kind other than file, folder or link are refused.
// Throws AppError: "Güncelleme paketi bozuk." for a refused entry, "Güncelleme paketi açılamadı
// (libarchive: ...)." for an archive the library cannot read, and a message that says how much
// room is needed when the unpacked tree (sparse holes included, bounded at 4 GiB) does not fit
// on the target's disk; that is checked before anything is written. On failure the folder may
// hold part of the tree; the caller removes it. Blocking: call it off the UI thread.
// The unpacker is a library of its own (unpack/), loaded from `libraryPlaces` (empty: the
// program's own places) on first use; when none gives it, throws GuncellemeKurulumHatasi
// "Güncelleme bileşeni yüklenemedi: ...".
void unpackPackage(const QString &archivePath, const QString &targetFolder, const QStringList &libraryPlaces = {});

} // namespace kovnel

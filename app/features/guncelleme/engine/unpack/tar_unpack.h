#pragma once

#include <QString>

namespace kovnel {

// The unpacker itself, in the library of its own that unpackPackage loads (package_unpack.h
// gives the contract). Only header-only project types are used here.
void unpackTarTree(const QString &archivePath, const QString &targetFolder);

// The function the library exports (C linkage, so that it can be found by name); it throws as
// unpackPackage does.
inline constexpr char kPackageUnpackerEntry[] = "kovnelUnpackPackage";
using PackageUnpacker = void (*)(const QString &archivePath, const QString &targetFolder);

} // namespace kovnel

/*
 * Finds the exported unpack function in its library, remembers it once it comes from the program's
 * own places, and passes the call on to it.
 */
#include "app/features/guncelleme/engine/package_unpack.h"

#include "app/core/on_demand_library.h"
#include "app/features/guncelleme/engine/guncelleme_yerel.h"
#include "app/features/guncelleme/engine/unpack/tar_unpack.h"

#include <mutex>

namespace kovnel {

using namespace Qt::StringLiterals;

void unpackPackage(const QString &archivePath, const QString &targetFolder, const QStringList &libraryPlaces)
{
    // The program's own copy, kept once found; a failed look is tried again next time.
    static std::mutex lock;
    static PackageUnpacker programUnpacker = nullptr;
    PackageUnpacker unpacker = nullptr;
    QString error;
    {
        // Held over the lookup, so that two first calls do not both load, and released before the
        // unpacking, so that a long unpack does not block another caller.
        std::lock_guard guard(lock);
        const bool own = libraryPlaces.isEmpty();
        // Places given by the caller neither use nor fill the kept pointer.
        if (own && programUnpacker) {
            unpacker = programUnpacker;
        } else {
            const OnDemandSymbol entry = loadOnDemandSymbol(
                own ? onDemandLibraryPlaces(u"libkovnel_guncelleme_unpack.so"_s,
                                            QString::fromUtf8(KOVNEL_UNPACK_LIBRARY_PATH),
                                            QString::fromUtf8(KOVNEL_BUILD_TREE))
                    : libraryPlaces,
                kPackageUnpackerEntry);
            // The C name carries no parameter types: this cast holds only while PackageUnpacker
            // matches the exported function.
            unpacker = reinterpret_cast<PackageUnpacker>(entry.address);
            error = entry.error;
            if (own && unpacker)
                programUnpacker = unpacker;
        }
    }
    if (!unpacker)
        throw GuncellemeKurulumHatasi(u"Güncelleme bileşeni yüklenemedi: "_s + error);
    unpacker(archivePath, targetFolder);
}

} // namespace kovnel

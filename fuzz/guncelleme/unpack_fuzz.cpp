// The update package unpacker over arbitrary archives. Each input is written to a private
// folder and unpacked into an empty folder beside it; whatever the archive holds, nothing may
// appear next to that folder, and no link inside it may lead out of it. The only failure
// allowed is AppError.
#include "app/core/app_error.h"
#include "app/features/guncelleme/engine/unpack/tar_unpack.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kovnel;

namespace {

QTemporaryDir *box()
{
    // Never destroyed: the exit handlers run after Qt's own storage is gone.
    static auto *dir = new QTemporaryDir;
    return dir;
}

[[noreturn]] void escaped(const QString &what)
{
    std::fprintf(stderr, "escaped the target folder: %s\n", what.toUtf8().constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!box()->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = box()->path();
    const QString archive = root + QStringLiteral("/paket.tar.gz");
    const QString target = root + QStringLiteral("/acilan");
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    try {
        unpackTarTree(archive, target);
    } catch (const AppError &) {
    }
    // Nothing beside the target folder but the archive itself.
    const QStringList beside = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : beside)
        if (name != QStringLiteral("paket.tar.gz") && name != QStringLiteral("acilan"))
            escaped(name);
    const QString folder = QFileInfo(target).canonicalFilePath();
    const QString inside = folder + u'/';
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) {
            const QString resolved = info.canonicalFilePath();
            if (!resolved.isEmpty() && resolved != folder && !resolved.startsWith(inside))
                escaped(info.filePath() + QStringLiteral(" -> ") + resolved);
        }
    }
    QDir(target).removeRecursively();
    return 0;
}

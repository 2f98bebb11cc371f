#include "app/features/guncelleme/engine/unpack/tar_unpack.h"

#include "app/core/app_error.h"
#include "app/features/guncelleme/engine/guncelleme_yerel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Bounds that no release comes near; a hostile archive fails cleanly instead of filling the disk.
constexpr qint64 kMaxTotalBytes = 4LL * 1024 * 1024 * 1024;
constexpr int kMaxEntries = 200000;

[[noreturn]] void broken() { throw GuncellemeKurulumHatasi(u"Güncelleme paketi bozuk."_s); }

[[noreturn]] void unreadable(archive *a)
{
    const char *e = archive_error_string(a);
    throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (libarchive: "_s +
                                  (e ? QString::fromLocal8Bit(e) : u"bilinmeyen hata"_s) + u")."_s);
}

// The entry's path as components below the target: none for an absolute path, a ".." step or
// an empty path. "." steps and a leading "./" are dropped.
std::optional<QStringList> relativeParts(const char *raw)
{
    if (!raw || !*raw)
        return std::nullopt;
    const QString path = QFile::decodeName(raw);
    if (path.startsWith(u'/'))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"."_s)
            continue;
        if (part == u".."_s)
            return std::nullopt;
        parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

bool lexists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Refuses a path whose parent folders include a link: writing through it could leave the target.
void checkParents(const QString &root, const QStringList &parts)
{
    QString at = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        at += u'/' + parts.at(i);
        struct stat st;
        if (::lstat(QFile::encodeName(at).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            broken();
    }
}

// A link's target, resolved from the folder it lies in, must stay inside the root.
void checkLinkTarget(const QStringList &parts, const char *rawTarget)
{
    if (!rawTarget || !*rawTarget)
        broken();
    const QString target = QFile::decodeName(rawTarget);
    if (target.startsWith(u'/'))
        broken();
    int depth = int(parts.size()) - 1;
    for (const QString &step : target.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"."_s)
            continue;
        depth += step == u".."_s ? -1 : 1;
        if (depth < 0)
            broken();
    }
}

struct ReadArchive {
    archive *a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

void openArchive(archive *a, const QString &archivePath)
{
    // Only the built-in decompressors: no outside program is ever started for a filter.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_format_tar(a);
    if (archive_read_open_filename(a, QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        unreadable(a);
}

// The size of a regular entry as the tree will hold it: a sparse file's holes count, since a
// copy or the next update writes them out in full.
qint64 declaredSize(archive_entry *entry)
{
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) || !archive_entry_size_is_set(entry))
        return 0;
    return qMax<qint64>(0, archive_entry_size(entry));
}

// A first pass over the headers only: the unpacked size is bounded and must fit on the disk
// before anything is written.
void checkRoom(const QString &archivePath, const QString &targetFolder)
{
    ReadArchive r;
    openArchive(r.a, archivePath);
    qint64 total = 0;
    int count = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(r.a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN)
            unreadable(r.a);
        if (++count > kMaxEntries)
            broken();
        total += declaredSize(entry);
        if (total > kMaxTotalBytes)
            broken();
        if (archive_read_data_skip(r.a) < ARCHIVE_WARN)
            unreadable(r.a);
    }
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(targetFolder).constData(), &fs) != 0)
        return;
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    // Room for the folders and the file system's own blocks besides the data.
    const qint64 needed = total + total / 20 + 16LL * 1024 * 1024;
    if (free < needed)
        throw GuncellemeKurulumHatasi(u"Güncellemeyi açmak için diskte yeterli yer yok ("_s +
                                      QString::number((needed + (1 << 20) - 1) >> 20) + u" MB gerekli, "_s +
                                      QString::number(free >> 20) + u" MB boş). Yer açıp yeniden deneyin."_s);
}

} // namespace

void unpackTarTree(const QString &archivePath, const QString &targetFolder)
{
    const QString root = QDir(targetFolder).absolutePath();
    checkRoom(archivePath, root);
    ReadArchive r;
    archive *a = r.a;
    openArchive(a, archivePath);

    qint64 total = 0;
    int count = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN)
            unreadable(a);
        if (++count > kMaxEntries)
            broken();
        const auto parts = relativeParts(archive_entry_pathname(entry));
        if (!parts)
            broken();
        checkParents(root, *parts);
        const QString path = root + u'/' + parts->join(u'/');
        const QByteArray native = QFile::encodeName(path);

        if (const char *hardlink = archive_entry_hardlink(entry)) {
            const auto linkParts = relativeParts(hardlink);
            if (!linkParts)
                broken();
            checkParents(root, *linkParts);
            const QString source = root + u'/' + linkParts->join(u'/');
            struct stat st;
            if (::lstat(QFile::encodeName(source).constData(), &st) != 0 || !S_ISREG(st.st_mode) || lexists(path))
                broken();
            if (::link(QFile::encodeName(source).constData(), native.constData()) != 0)
                throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (link: "_s + QString::fromLocal8Bit(strerror(errno)) + u")."_s);
            continue;
        }

        const mode_t type = archive_entry_filetype(entry);
        // Never the set-id bits, never more than the owner may do for others.
        const mode_t perm = mode_t(archive_entry_perm(entry)) & 0755;
        if (type == AE_IFDIR) {
            struct stat st;
            if (::lstat(native.constData(), &st) == 0) {
                if (!S_ISDIR(st.st_mode))
                    broken();
                continue;
            }
            if (!QDir().mkpath(path))
                throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (klasör: "_s + path + u")."_s);
            ::chmod(native.constData(), perm | 0700);
        } else if (type == AE_IFLNK) {
            checkLinkTarget(*parts, archive_entry_symlink(entry));
            if (lexists(path))
                broken();
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (::symlink(archive_entry_symlink(entry), native.constData()) != 0)
                throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (symlink: "_s + QString::fromLocal8Bit(strerror(errno)) + u")."_s);
        } else if (type == AE_IFREG) {
            if (lexists(path))
                broken();
            QDir().mkpath(QFileInfo(path).absolutePath());
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm | 0600);
            if (fd < 0)
                throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (dosya: "_s + QString::fromLocal8Bit(strerror(errno)) + u")."_s);
            const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *p) { ::close(*p); delete p; });
            const qint64 size = declaredSize(entry);
            total += size;
            if (total > kMaxTotalBytes)
                broken();
            const void *buffer = nullptr;
            size_t length = 0;
            la_int64_t offset = 0;
            la_int64_t written = 0;
            for (;;) {
                const int d = archive_read_data_block(a, &buffer, &length, &offset);
                if (d == ARCHIVE_EOF)
                    break;
                if (d < ARCHIVE_WARN)
                    unreadable(a);
                // Data beyond the declared size would escape the bound counted above.
                if (offset < 0 || offset + qint64(length) > size)
                    broken();
                if (offset != written && ::lseek(fd, offset, SEEK_SET) < 0)
                    broken();
                const char *p = static_cast<const char *>(buffer);
                size_t left = length;
                while (left > 0) {
                    const ssize_t n = ::write(fd, p, left);
                    if (n <= 0)
                        throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (yazma: "_s + QString::fromLocal8Bit(strerror(errno)) + u")."_s);
                    p += n;
                    left -= size_t(n);
                }
                written = offset + la_int64_t(length);
            }
            // A trailing hole leaves the file short of its size.
            if (written < size && ::ftruncate(fd, size) != 0)
                throw GuncellemeKurulumHatasi(u"Güncelleme paketi açılamadı (yazma: "_s + QString::fromLocal8Bit(strerror(errno)) + u")."_s);
            ::fchmod(fd, perm | 0600);
        } else {
            broken();
        }
    }

    // A last look with the links really resolved: a chain of links that each look harmless
    // must still end inside the folder.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink())
            continue;
        const QString resolved = info.canonicalFilePath();
        if (resolved.isEmpty() || !(resolved == canonicalRoot || resolved.startsWith(canonicalRoot + u'/')))
            broken();
    }
}

} // namespace kovnel

extern "C" Q_DECL_EXPORT void kovnelUnpackPackage(const QString &archivePath, const QString &targetFolder)
{
    kovnel::unpackTarTree(archivePath, targetFolder);
}

#include "app/features/guncelleme/engine/swap/tree_swap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovnel {

namespace {

std::string parentOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool isType(const std::string &path, mode_t type)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

bool executableFile(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// Flushes a folder's entries, so that a rename in it survives a power cut.
void syncFolder(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

TreeSwapResult refuse(const std::string &what)
{
    return {TreeSwapMethod::refused, what};
}

TreeSwapResult refuseErrno(const std::string &what, int error)
{
    return refuse(what + ": " + std::strerror(error));
}

bool exchangeUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

TreeSwapResult swapTrees(const std::string &newTree, const std::string &root, const std::string &program,
                         const TreeSwapOptions &options)
{
    if (newTree.empty() || newTree.front() != '/' || root.empty() || root.front() != '/' || program.empty()
        || program.front() == '/' || program.find("..") != std::string::npos)
        return refuse("bad arguments");
    // Whatever happened to the staged tree since it was checked, a tree that cannot start never
    // takes the root's place.
    if (!isType(newTree, S_IFDIR) || !executableFile(newTree + "/" + program)
        || !isType(newTree + "/share/kovnel/derleme", S_IFREG))
        return refuse("the new tree is incomplete: " + newTree);
    if (!isType(root, S_IFDIR))
        return refuse("no install root: " + root);

    // The unpacked files were written without a flush; an exchange that reached the disk before
    // them would leave empty files at the root after a power cut.
    {
        const int fd = ::open(newTree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }

    const std::string staging = parentOf(newTree);
    if (options.exchange) {
        if (::renameat2(AT_FDCWD, newTree.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0) {
            syncFolder(parentOf(root));
            syncFolder(staging);
            return {TreeSwapMethod::exchanged, {}};
        }
        const int error = errno;
        // Another file system (the root is a mount point), no right, a busy root: no rename can
        // do it, and nothing has changed.
        if (!exchangeUnsupported(error))
            return refuseErrno("the trees could not be exchanged", error);
    }

    // The file system cannot exchange (a network or FUSE file system): the old tree goes aside
    // and the new one in at once, with no process start or file operation between the two.
    const std::string aside = staging + "/eski";
    if (::rename(root.c_str(), aside.c_str()) != 0)
        return refuseErrno("the old tree could not be moved aside", errno);
    if (::rename(newTree.c_str(), root.c_str()) != 0) {
        const int error = errno;
        ::rename(aside.c_str(), root.c_str());
        syncFolder(parentOf(root));
        return refuseErrno("the new tree could not be moved in", error);
    }
    syncFolder(parentOf(root));
    syncFolder(staging);
    return {TreeSwapMethod::renamed, {}};
}

} // namespace kovnel

#pragma once

// The moment an update takes the install root's place, in a helper of its own ("kovnel-swap")
// that the installer's script runs once the program has ended. Plain C++ over the system calls:
// it runs with no library of the program's loaded.

#include <string>

namespace kovnel {

enum class TreeSwapMethod {
    refused,   // nothing was changed: the old tree is still the install root
    exchanged, // the two trees traded places in one step
    renamed,   // the file system cannot exchange: the old tree was moved aside, the new one in
};

struct TreeSwapResult {
    TreeSwapMethod method = TreeSwapMethod::refused;
    std::string error; // why it was refused
};

struct TreeSwapOptions {
    // false: behave as on a file system without the exchange (tests)
    bool exchange = true;
};

// Puts the tree at `newTree` in place of the install root `root`; both absolute, on one file
// system, the new tree holding `program` (a path below it, e.g. "bin/kovnel") and its version
// file. Exchanged, the old tree ends at `newTree`'s path; renamed, at "eski" beside `newTree`;
// either way inside the staging folder the caller removes. Every name change is one rename of
// the kernel: at each moment `root` names one whole tree, except for the two renames right after
// each other where the file system cannot exchange. The new tree's contents reach the disk
// before its name does.
TreeSwapResult swapTrees(const std::string &newTree, const std::string &root, const std::string &program,
                         const TreeSwapOptions &options = {});

} // namespace kovnel

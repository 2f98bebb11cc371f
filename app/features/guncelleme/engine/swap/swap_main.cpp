// kovnel-swap NEW_TREE INSTALL_ROOT PROGRAM: run by the update script once the program has ended.
// Exit 0: the new tree is the install root; 1: nothing changed; 2: wrong use.
#include "app/features/guncelleme/engine/swap/tree_swap.h"

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fputs("kullanım: kovnel-swap YENI_AGAC KURULUM_KOKU PROGRAM\n", stderr);
        return 2;
    }
    // A logout's SIGHUP and SIGTERM wait until the swap is done (a few milliseconds): they never
    // fall between the two renames of a file system that cannot exchange.
    sigset_t set;
    sigfillset(&set);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    const kovnel::TreeSwapResult result = kovnel::swapTrees(argv[1], argv[2], argv[3]);
    if (result.method == kovnel::TreeSwapMethod::refused) {
        std::fprintf(stderr, "Güncelleme yerine konamadı: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}

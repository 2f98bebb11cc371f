// Kills the update's swap with SIGKILL at random moments and starts the installed program after
// each kill, as a user would: how often is there nothing to start, how often a broken tree, and
// what does the next start's clean-up leave. Put the install root where it is to be measured
// (a tmpfs, say) and the application data elsewhere (the store on another file system):
//
//   bench_update_swap --kok-klasoru /mnt/tmpfs/kovnel-bench --veri /work/tmp/veri [--sayi 400]
//                     [--kapsam grup|betik] [--tohum N]
//
// --kapsam grup kills the script with what it runs at that moment (a logout, a power cut);
// betik kills the script alone, whose running command then finishes by itself.
#include "tests/guncelleme/swap_kill_rig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

using namespace kovnel;
using namespace kovnel::test;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("kok-klasoru"), QStringLiteral("folder for the install root (made afresh)"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("veri"), QStringLiteral("application data folder (made afresh)"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("sayi"), QStringLiteral("number of kills"), QStringLiteral("n"), QStringLiteral("400")});
    parser.addOption({QStringLiteral("kapsam"), QStringLiteral("grup or betik"), QStringLiteral("k"), QStringLiteral("grup")});
    parser.addOption({QStringLiteral("tohum"), QStringLiteral("random seed"), QStringLiteral("n")});
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(QStringLiteral("kok-klasoru")) || !parser.isSet(QStringLiteral("veri"))) {
        std::fputs("--kok-klasoru and --veri are required\n", stderr);
        return 2;
    }
    const QString kokKlasoru = parser.value(QStringLiteral("kok-klasoru"));
    const QString veri = parser.value(QStringLiteral("veri"));
    QDir(veri).removeRecursively();
    const int sayi = parser.value(QStringLiteral("sayi")).toInt();
    const auto kapsam = parser.value(QStringLiteral("kapsam")) == QStringLiteral("betik") ? SwapKillRig::KillScope::betik
                                                                                        : SwapKillRig::KillScope::grup;
    const unsigned tohum = parser.isSet(QStringLiteral("tohum")) ? parser.value(QStringLiteral("tohum")).toUInt()
                                                                : std::random_device{}();

    SwapKillRig rig(kokKlasoru + QStringLiteral("/uygulamalar"), veri, kokKlasoru + QStringLiteral("/sablon"));
    try {
        rig.hazirla();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }

    // How long an uninterrupted swap takes: the kills fall anywhere in it, and a little after.
    std::vector<qint64> sureler;
    for (int i = 0; i < 20; ++i) {
        sureler.push_back(rig.calistir().count());
        if (rig.baslat().derleme != QStringLiteral("42")) {
            std::fputs("an uninterrupted swap did not install build 42\n", stderr);
            return 1;
        }
        rig.temizle();
    }
    std::sort(sureler.begin(), sureler.end());
    const qint64 azami = sureler.back() * 6 / 5;

    std::mt19937 rastgele(tohum);
    std::uniform_int_distribution<qint64> an(0, azami);
    int yok = 0, kirik = 0, kalinti = 0;
    std::map<QString, int> surumler;
    for (int i = 0; i < sayi; ++i) {
        rig.calistir(std::chrono::microseconds(an(rastgele)), kapsam);
        const SwapKillRig::Start s = rig.baslat();
        if (!s.started)
            ++yok;
        else if (!s.whole)
            ++kirik;
        else
            ++surumler[s.derleme];
        if (s.started) {
            rig.temizle();
            if (rig.kardesler() != QStringList{QStringLiteral("kovnel")})
                ++kalinti;
        }
    }
    std::printf("%d kills (%s) at 0..%lld µs after the script's start (uninterrupted swap: median %lld µs), seed %u\n",
                sayi, kapsam == SwapKillRig::KillScope::grup ? "script and what it runs" : "script alone",
                static_cast<long long>(azami), static_cast<long long>(sureler[sureler.size() / 2]), tohum);
    std::printf("  nothing to start at the install root: %d\n", yok);
    std::printf("  a broken tree started:                %d\n", kirik);
    for (const auto &[derleme, n] : surumler)
        std::printf("  build %s started whole:               %d\n", qPrintable(derleme), n);
    std::printf("  leftovers after the next start's clean-up: %d\n", kalinti);
    return yok + kirik + kalinti == 0 ? 0 : 3;
}

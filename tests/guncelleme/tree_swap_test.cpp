#include "app/features/guncelleme/engine/swap/tree_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// A tree of one build: the program, its version file and a file that names the build.
void agacYaz(const QString &kok, int derleme, bool program = true, bool surum = true)
{
    QDir().mkpath(kok + u"/bin"_s);
    QDir().mkpath(kok + u"/share/kovnel"_s);
    auto yaz = [](const QString &path, const QByteArray &bytes, QFileDevice::Permissions izin) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        f.setPermissions(izin);
    };
    const auto okunur = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (program)
        yaz(kok + u"/bin/kovnel"_s, "#!/bin/sh\n", okunur | QFileDevice::ExeOwner);
    if (surum)
        yaz(kok + u"/share/kovnel/derleme"_s, QByteArray::number(derleme) + '\n', okunur);
    yaz(kok + u"/belge-"_s + QString::number(derleme), "x", okunur);
}

std::string yol(const QString &path) { return QFile::encodeName(path).toStdString(); }

class TreeSwapTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        kok = tmp.path() + u"/kovnel"_s;
        acilan = tmp.path() + u"/.kovnel.acilan-42"_s;
        yeni = acilan + u"/kovnel"_s;
        agacYaz(kok, 41);
    }
    // The build whose file the tree holds, "" for none, "karisik" for both.
    static QString hangisi(const QString &agac)
    {
        const bool a = QFileInfo::exists(agac + u"/belge-41"_s), b = QFileInfo::exists(agac + u"/belge-42"_s);
        return a && b ? u"karisik"_s : a ? u"41"_s : b ? u"42"_s : QString();
    }

    QTemporaryDir tmp;
    QString kok, acilan, yeni;
};

TEST_F(TreeSwapTest, TheTreesTradePlacesInOneStep)
{
    agacYaz(yeni, 42);
    const TreeSwapResult r = swapTrees(yol(yeni), yol(kok), "bin/kovnel");
    EXPECT_EQ(r.method, TreeSwapMethod::exchanged) << r.error;
    EXPECT_EQ(hangisi(kok), u"42"_s);
    EXPECT_EQ(hangisi(yeni), u"41"_s) << "the old tree is left in the staging folder, which goes with it";
    EXPECT_TRUE(QFileInfo(kok + u"/bin/kovnel"_s).isExecutable());
}

// Where the file system cannot exchange (a network or FUSE one), the old tree goes aside into
// the staging folder and the new one in.
TEST_F(TreeSwapTest, WithoutTheExchangeTheOldTreeGoesAsideIntoTheStagingFolder)
{
    agacYaz(yeni, 42);
    const TreeSwapResult r = swapTrees(yol(yeni), yol(kok), "bin/kovnel", {.exchange = false});
    EXPECT_EQ(r.method, TreeSwapMethod::renamed) << r.error;
    EXPECT_EQ(hangisi(kok), u"42"_s);
    EXPECT_EQ(hangisi(acilan + u"/eski"_s), u"41"_s);
    EXPECT_FALSE(QFileInfo::exists(yeni));
}

// Nothing changes where the new tree could not start, the paths are not the installer's or no
// rename can do it; the old tree stays the root, whole.
TEST_F(TreeSwapTest, WhatIsRefusedChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void(TreeSwapTest &)> hazirla;
        std::string yeni, kok, program;
    };
    const std::string y = yol(yeni), k = yol(kok);
    const std::vector<Case> cases{
        {"no new tree", [](TreeSwapTest &) {}, y, k, "bin/kovnel"},
        {"no program", [](TreeSwapTest &t) { agacYaz(t.yeni, 42, false); }, y, k, "bin/kovnel"},
        {"no version file", [](TreeSwapTest &t) { agacYaz(t.yeni, 42, true, false); }, y, k, "bin/kovnel"},
        {"a program that cannot run",
         [](TreeSwapTest &t) {
             agacYaz(t.yeni, 42);
             QFile::setPermissions(t.yeni + u"/bin/kovnel"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         y, k, "bin/kovnel"},
        {"a program that is a link",
         [](TreeSwapTest &t) {
             agacYaz(t.yeni, 42, false);
             QFile::link(u"/bin/sh"_s, t.yeni + u"/bin/kovnel"_s);
         },
         y, k, "bin/kovnel"},
        {"a program path that leaves the tree", [](TreeSwapTest &t) { agacYaz(t.yeni, 42); }, y, k, "../kovnel/bin/kovnel"},
        {"a relative path", [](TreeSwapTest &t) { agacYaz(t.yeni, 42); }, ".kovnel.acilan-42/kovnel", k, "bin/kovnel"},
        {"an aside name already taken by another tree",
         [](TreeSwapTest &t) {
             agacYaz(t.yeni, 42);
             agacYaz(t.acilan + u"/eski"_s, 40);
         },
         y, k, "bin/kovnel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(acilan).removeRecursively();
        c.hazirla(*this);
        for (const bool exchange : {true, false}) {
            const TreeSwapResult r = swapTrees(c.yeni, c.kok, c.program, {.exchange = exchange});
            if (std::string(c.name).starts_with("an aside") && exchange) {
                // the exchange needs no aside name
                EXPECT_EQ(r.method, TreeSwapMethod::exchanged);
                swapTrees(y, k, "bin/kovnel"); // back
                continue;
            }
            EXPECT_EQ(r.method, TreeSwapMethod::refused);
            EXPECT_FALSE(r.error.empty());
            EXPECT_EQ(hangisi(kok), u"41"_s);
            EXPECT_TRUE(QFileInfo(kok + u"/bin/kovnel"_s).isExecutable());
        }
    }
}

// A root on another file system than the staging folder (a mount point) cannot be renamed at
// all: the exchange is refused and nothing is tried in its place.
TEST_F(TreeSwapTest, AcrossFileSystemsNothingIsTried)
{
    QTemporaryDir baska(u"/dev/shm/kovnel-swap-XXXXXX"_s);
    struct stat a {}, b {};
    if (!baska.isValid() || ::stat(QFile::encodeName(tmp.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(baska.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString oteki = baska.path() + u"/kovnel"_s;
    agacYaz(oteki, 42);
    const TreeSwapResult r = swapTrees(yol(oteki), yol(kok), "bin/kovnel");
    EXPECT_EQ(r.method, TreeSwapMethod::refused);
    EXPECT_EQ(hangisi(kok), u"41"_s);
    EXPECT_EQ(hangisi(oteki), u"42"_s);
}

} // namespace

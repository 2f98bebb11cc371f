/*
 * Checks where a library loaded on demand is looked for, and what is reported when no place yields
 * the symbol. onDemandLibraryPlaces builds an ordered list of candidate paths, and
 * loadOnDemandSymbol goes through such a list until one gives an address. The loading case uses
 * Qt's own core library as a real file, so it needs libQt6Core.so.6 in Qt's libraries folder.
 */
#include "app/core/on_demand_library.h"
#include "tests/support/printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

TEST(OnDemandLibrary, TheBuildTreeCopyIsAPlaceOnlyForAProgramInsideThatTree)
{
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString above = QDir::cleanPath(program + u"/.."_s);
    const QString copy = u"/somewhere/libx.so"_s;
    // Compared as text, so the "/../" has to stay unresolved and the order matters.
    const QStringList installed{program + u"/../lib/kovnel/libx.so"_s, program + u"/libx.so"_s};
    struct Row {
        const char *what;
        QString buildTree;
        QString buildTreeCopy;
        bool copyListed;
    };
    // The build tree's copy comes last, and only when the tree is the program's folder or a parent
    // of it. The sibling row cuts the last character off the program's path, so a plain prefix
    // comparison would wrongly accept it.
    const Row rows[] = {
        {"the program's folder is the tree", program, copy, true},
        {"the tree is above the program", above, copy, true},
        {"the tree given with a trailing slash", above + u'/', copy, true},
        // build-rel beside build: a name that only begins like the program's tree
        {"a sibling whose name the program's folder begins with", program.left(program.size() - 1), copy, false},
        {"a tree elsewhere", u"/elsewhere/build"_s, copy, false},
        {"no tree", QString(), copy, false},
        {"no copy", above, QString(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QStringList expected = installed;
        if (row.copyListed)
            expected << copy;
        EXPECT_EQ(onDemandLibraryPlaces(u"libx.so"_s, row.buildTreeCopy, row.buildTree), expected);
    }
}

TEST(OnDemandLibrary, APlaceThatIsMissingOrLacksTheSymbolIsPassedOverWithItsReason)
{
    const QString missing = u"/nonexistent/libkovnel_nothing.so"_s;
    OnDemandSymbol found = loadOnDemandSymbol({missing}, "kovnelNothing");
    EXPECT_EQ(found.address, nullptr);
    EXPECT_EQ(found.error, u"libkovnel_nothing.so bulunamadı"_s);

    // A real library without the symbol: the loader's own reason, and the next place is tried.
    const QString qtCore = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Core.so.6"_s;
    ASSERT_TRUE(QFile::exists(qtCore)) << qtCore.toStdString();
    found = loadOnDemandSymbol({missing, qtCore}, "kovnelNothing");
    EXPECT_EQ(found.address, nullptr);
    // The reason is that of the last place tried; the one for the missing file is replaced.
    EXPECT_EQ(found.error, u"libQt6Core.so.6 içinde kovnelNothing yok"_s);
    // Success at the first place ends the search, so the missing file behind it leaves no error.
    found = loadOnDemandSymbol({qtCore, missing}, "qVersion");
    EXPECT_NE(found.address, nullptr);
    EXPECT_TRUE(found.error.isEmpty()) << found.error.toStdString();
}

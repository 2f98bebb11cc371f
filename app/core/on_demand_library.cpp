/*
 * Builds an ordered list of candidate paths for a library, then tries them until one yields the
 * symbol. The path functions only compose strings; whether a file exists is checked at load time.
 * A failed try leaves its reason in the result, and a later success drops it.
 */
#include "app/core/on_demand_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kovnel {

using namespace Qt::StringLiterals;

QStringList onDemandLibraryPlaces(const QString &fileName, const QString &buildTreeCopy, const QString &buildTree)
{
    return onDemandLibraryPlacesFrom(QCoreApplication::applicationDirPath(), fileName, buildTreeCopy, buildTree);
}

QStringList onDemandLibraryPlacesFrom(const QString &programFolder, const QString &fileName,
                                      const QString &buildTreeCopy, const QString &buildTree)
{
    QStringList places{programFolder + u"/../lib/kovnel/"_s + fileName, programFolder + u'/' + fileName};
    if (!buildTreeCopy.isEmpty() && !buildTree.isEmpty()) {
        const QString tree = QDir::cleanPath(buildTree) + u'/';
        // The slash ending both sides keeps /src/build-old/bin from matching the tree /src/build,
        // while a program lying directly in /src/build still matches.
        if (QDir::cleanPath(programFolder).append(u'/').startsWith(tree))
            places << buildTreeCopy;
    }
    return places;
}

OnDemandSymbol loadOnDemandSymbol(const QStringList &places, const char *symbol)
{
    OnDemandSymbol result;
    for (const QString &place : places) {
        if (!QFileInfo::exists(place))
            continue;
        // Never unloaded: objects the library made may outlive any one caller.
        QLibrary library(place);
        if (!library.load()) {
            result.error = library.errorString();
            continue;
        }
        result.address = library.resolve(symbol);
        if (result.address)
            return {result.address, {}};
        // Qt leaves no text of its own for a missing symbol.
        result.error = QFileInfo(place).fileName() + u" içinde "_s + QLatin1StringView(symbol) + u" yok"_s;
    }
    // Reached without a text when no place existed; otherwise the last failure's text stands. An
    // empty list leaves address null and error empty.
    if (result.error.isEmpty() && !places.isEmpty())
        result.error = QFileInfo(places.first()).fileName() + u" bulunamadı"_s;
    return result;
}

} // namespace kovnel

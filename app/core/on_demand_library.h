#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kovnel {

// A library of the program that is mapped only when a feature first needs it (the web engine,
// audio, the update unpacker), so that start-up does not load it and everything it pulls in.

// Where `fileName` may lie, best first: the installed copy (lib/kovnel beside the program's bin/),
// beside the program, and `buildTreeCopy` only when the program itself runs from `buildTree`, so
// that an installed program never loads a stale build. Either build argument may be empty.
QStringList onDemandLibraryPlaces(const QString &fileName, const QString &buildTreeCopy, const QString &buildTree);
// The same from the program's folder as given, for use before the application object exists.
QStringList onDemandLibraryPlacesFrom(const QString &programFolder, const QString &fileName,
                                      const QString &buildTreeCopy, const QString &buildTree);

struct OnDemandSymbol {
    QFunctionPointer address = nullptr;
    // Why no place gave the symbol (the loader's text), when it was not found.
    QString error;
};

// Maps the first of `places` that exists and resolves `symbol` in it; a place that fails to load
// or lacks the symbol is passed over. The library stays mapped for the life of the process. It
// touches no widget, so it may run on any thread.
OnDemandSymbol loadOnDemandSymbol(const QStringList &places, const char *symbol);

} // namespace kovnel

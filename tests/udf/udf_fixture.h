#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <ostream>

#include "tests/support/printers.h"

namespace kovnel::test {

// A zip archive in memory with the given entries (deflated).
QByteArray zipla(const QList<QPair<QString, QByteArray>> &girdiler);

// Builds a content.xml: texts are appended to the pool with `parca`, which returns the
// "startOffset"/"length" attributes (in UTF-16 units) of the text just added.
class UdfWriter {
public:
    QString parca(const QString &metin);
    // A paragraph with one content run per text; `nitelikler` go on the paragraph element.
    QString paragraf(const QStringList &metinler, const QString &nitelikler = QString());

    QString havuz;
    QString ek; // extra children of the document element (styles, properties)
    QString elementsNitelikleri;

    QByteArray xml(const QString &elements) const;
    QByteArray udf(const QString &elements) const;
};

} // namespace kovnel::test

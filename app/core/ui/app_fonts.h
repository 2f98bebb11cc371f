#pragma once

#include "app/core/app_icon.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace kovnel {

// The program's own faces, embedded as resources at build time.
struct AppFonts {
    AppFonts() = delete;

    // Body, labels and controls; the default family of the whole program.
    static QString body() { return QStringLiteral("Manrope"); }
    // Display and heading styles. The design calls it "Bricolage"; that name is mapped to the
    // real family as a substitution, so either works.
    static QString display() { return QStringLiteral("Bricolage Grotesque"); }
    static QString icons() { return QStringLiteral("Material Icons"); }
    // PDF output only.
    static QString pdf() { return QStringLiteral("Tinos"); }

    // Registers every embedded face with the font database once; later calls return the same
    // answer. False when a face could not be loaded (a broken build); the families that did
    // load stay usable.
    static bool load();
    // The families that load() registered.
    static QStringList loadedFamilies();

    // The icon glyph at a pixel size.
    static QFont iconFont(qreal pixelSize);
    // The glyph painted in one colour on a transparent square, for buttons and labels. Cached.
    static QPixmap iconPixmap(const AppIcon &icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    // The glyph centred in box at a pixel size, in one colour.
    static void paintIcon(QPainter &painter, const AppIcon &icon, const QRectF &box, qreal pixelSize,
                          const QColor &color);
};

// Sizes in the design are logical pixels; Qt's point sizes assume 96 logical dots per inch.
inline qreal pointsFromPixels(qreal px) { return px * 72.0 / 96.0; }

} // namespace kovnel

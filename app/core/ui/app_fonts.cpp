#include "app/core/ui/app_fonts.h"

#include <QDirIterator>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRawFont>
#include <QResource>
#include <QSet>

// Resource initialisers live outside any namespace.
static void initFontResources() { Q_INIT_RESOURCE(kovnel_fonts); }

namespace kovnel {

namespace {
struct LoadState {
    bool done = false;
    bool ok = true;
    QStringList families;
};
LoadState &state()
{
    static LoadState s;
    return s;
}

// A stored resource as it lies in the program, without the copy QFile would make: the font
// database keeps the bytes for as long as the program runs, and so does the resource.
QByteArray resourceBytes(const QString &path)
{
    const QResource file(path);
    if (!file.isValid())
        return {};
    if (file.compressionAlgorithm() != QResource::NoCompression)
        return file.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(file.data()), file.size());
}
} // namespace

bool AppFonts::load()
{
    LoadState &s = state();
    if (s.done)
        return s.ok;
    s.done = true;
    initFontResources();
    QSet<QString> seen;
    QDirIterator it(QStringLiteral(":/fonts"));
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const int id = QFontDatabase::addApplicationFontFromData(resourceBytes(path));
        if (id < 0) {
            qWarning().noquote() << QStringLiteral("Yazı tipi yüklenemedi: ") + path;
            s.ok = false;
            continue;
        }
        ++count;
        for (const QString &f : QFontDatabase::applicationFontFamilies(id)) {
            if (!seen.contains(f)) {
                seen.insert(f);
                s.families << f;
            }
        }
    }
    if (count == 0)
        s.ok = false;
    QFont::insertSubstitution(QStringLiteral("Bricolage"), display());
#if !KOVNEL_HAS_BRICOLAGE
    // Built without the heading face: headings fall back to the body face rather than to an
    // unrelated system font.
    QFont::insertSubstitution(display(), body());
    s.ok = false;
#endif
    return s.ok;
}

QStringList AppFonts::loadedFamilies()
{
    load();
    return state().families;
}

QFont AppFonts::iconFont(qreal pixelSize)
{
    QFont f(icons());
    f.setPointSizeF(pointsFromPixels(pixelSize));
    f.setStyleStrategy(QFont::NoFontMerging); // a missing glyph must not pull in another face
    return f;
}

namespace {

// The icon face straight from the embedded file, one per pixel size. Going through the font
// database instead finds the same family installed system-wide as WOFF2 on many desktops, which
// FreeType has to decompress before the first icon can be drawn: a few milliseconds of start-up.
const QRawFont *iconFace(qreal pixelSize)
{
    static const QByteArray data = [] {
        AppFonts::load(); // registers the resources
        return resourceBytes(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    }();
    // Emptied with the application: a face outliving the font engines' thread data would crash at exit.
    static QHash<qreal, QRawFont> faces;
    static const bool cleared = [] {
        qAddPostRoutine([] { faces.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    if (data.isEmpty())
        return nullptr;
    auto it = faces.find(pixelSize);
    if (it == faces.end())
        it = faces.insert(pixelSize, QRawFont(data, pixelSize));
    return it->isValid() ? &*it : nullptr;
}

} // namespace

void AppFonts::paintIcon(QPainter &painter, const AppIcon &icon, const QRectF &box, qreal pixelSize,
                         const QColor &color)
{
    if (icon.isNull())
        return;
    painter.save();
    painter.setPen(color);
    const QRawFont *face = iconFace(pixelSize);
    const QList<quint32> glyphs = face ? face->glyphIndexesForString(icon.text()) : QList<quint32>();
    if (glyphs.size() != 1) {
        // A build without the embedded face: whatever the font database has under the name.
        painter.setFont(iconFont(pixelSize));
        painter.drawText(box, Qt::AlignCenter, icon.text());
        painter.restore();
        return;
    }
    // Centred as drawText centres a line: the advance across, ascent plus descent down.
    const qreal advance = face->advancesForGlyphIndexes(glyphs).value(0).x();
    const qreal x = box.left() + (box.width() - advance) / 2;
    const qreal baseline = box.top() + (box.height() - (face->ascent() + face->descent())) / 2 + face->ascent();
    QGlyphRun run;
    run.setRawFont(*face);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawGlyphRun(QPointF(x, baseline), run);
    painter.restore();
}

QPixmap AppFonts::iconPixmap(const AppIcon &icon, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString key = QStringLiteral("kovnel-icon:%1:%2:%3:%4")
                            .arg(int(icon.codepoint))
                            .arg(color.rgba())
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        paintIcon(p, icon, QRectF(0, 0, size, size), size, color);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

} // namespace kovnel

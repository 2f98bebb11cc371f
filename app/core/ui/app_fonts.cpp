#include "app/core/ui/app_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QPainter>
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
        const int id = QFontDatabase::addApplicationFont(path);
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

QPixmap AppFonts::iconPixmap(const AppIcon &icon, const QColor &color, int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(iconFont(size));
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, icon.text());
    return pm;
}

} // namespace kovnel

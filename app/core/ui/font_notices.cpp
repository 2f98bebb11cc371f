/*
 * Reads text files embedded in the program and keeps them for later calls; the licence collector
 * registered here reads the fonts' notices that way when it is run, not when it is registered.
 */
#include "app/core/ui/font_notices.h"

#include "app/core/ui/app_fonts.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace kovnel {

QString readAssetText(const QString &path)
{
    static QHash<QString, QString> cache;
    // "assets/fonts/OFL-Tinos.txt" and ":/assets/fonts/OFL-Tinos.txt" become the same key, so both
    // spellings share one cache entry.
    const QString key = path.startsWith(u':') ? path : u":/"_s + path;
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    AppFonts::load(); // makes sure the embedded resources are registered
    QFile f(key);
    QString text;
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(f.readAll());
    // A file that could not be opened is kept as an empty text too, so it is not tried again.
    cache.insert(key, text);
    return text;
}

void yaziTipiLisanslariniKaydet(LicenseRegistry &registry)
{
    registry.addCollector([](const LicenseRegistry::Sink &sink) {
        struct Notice { const char16_t *package; const char16_t *file; };
        static constexpr Notice notices[] = {
            {u"Manrope (yazı tipi)", u"OFL-Manrope.txt"},
            {u"Bricolage Grotesque (yazı tipi)", u"OFL-BricolageGrotesque.txt"},
            {u"Tinos (yazı tipi)", u"OFL-Tinos.txt"},
        };
        for (const Notice &n : notices) {
            const QString text = readAssetText(u"assets/fonts/"_s + QString::fromUtf16(n.file));
            // A false from the sink ends the run; the remaining notices are not read.
            if (!sink({QString::fromUtf16(n.package), text}))
                return;
        }
    });
}

} // namespace kovnel

#pragma once

#include "app/core/ui/adaptive_color.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>

namespace kovnel::test {

// A switch of theme is the whole application's (its style sheet, palette, font and colour mode):
// this puts them back when the test leaves its scope, for the tests that run after it in the
// same program.
struct ThemeRestore {
    QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    QString styleSheet = app ? app->styleSheet() : QString();
    QPalette palette = app ? app->palette() : QPalette();
    QFont font = app ? app->font() : QFont();
    bool dark = AdaptiveColor::darkMode;
    ~ThemeRestore()
    {
        AdaptiveColor::darkMode = dark;
        if (!app)
            return;
        app->setStyleSheet(styleSheet);
        app->setPalette(palette);
        app->setFont(font);
    }
};

// The colour of a picture's most opaque pixel in the columns [fromX, toX): the ink it was drawn in.
inline QRgb inkOf(const QImage &picture, int fromX = 0, int toX = -1)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int end = toX < 0 ? image.width() : qMin(toX, image.width());
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < end; ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
    return best | 0xFF000000u;
}

inline QRgb inkOf(const QIcon &icon) { return inkOf(icon.pixmap(QSize(36, 36)).toImage()); }

} // namespace kovnel::test

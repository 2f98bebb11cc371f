#pragma once

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace kovnel::test {

// How many pixels of a sheet's dimmed part (every other pixel of every other row; the panel
// left out) differ from the window under it as the window draws itself now, dimmed as the
// sheet dims it; -1 while the two differ in size.
inline int pixelsUnlikeTheWindow(QDialog *sheet, QWidget *window)
{
    const auto dimmed = [](QRgb c) {
        constexpr int alpha = 110;
        return qRgb(qRed(c) * (255 - alpha) / 255, qGreen(c) * (255 - alpha) / 255, qBlue(c) * (255 - alpha) / 255);
    };
    const QImage shown = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage now = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != now.size())
        return -1;
    const QFrame *panel = sheet->findChild<QFrame *>(QStringLiteral("sheet-panel"));
    const QRect covered = panel ? panel->geometry() : QRect();
    int unlike = 0;
    for (int y = 0; y < now.height(); y += 2)
        for (int x = 0; x < now.width(); x += 2) {
            if (covered.contains(x, y))
                continue;
            const QRgb want = dimmed(now.pixel(x, y));
            const QRgb got = shown.pixel(x, y);
            unlike += std::abs(qRed(want) - qRed(got)) > 2 || std::abs(qGreen(want) - qGreen(got)) > 2
                      || std::abs(qBlue(want) - qBlue(got)) > 2;
        }
    return unlike;
}

} // namespace kovnel::test

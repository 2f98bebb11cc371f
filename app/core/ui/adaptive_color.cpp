/*
 * Derives plain colours and luminance from whichever value the mode selects at the call.
 */
#include "app/core/ui/adaptive_color.h"

#include <QtMath>
#include <algorithm>

namespace kovnel {

QColor AdaptiveColor::withValues(std::optional<qreal> alphaF) const
{
    QColor c = resolved();
    // No argument keeps the token's own alpha; 1.5 becomes 1.0.
    if (alphaF)
        c.setAlphaF(float(std::clamp(*alphaF, 0.0, 1.0)));
    return c;
}

QColor AdaptiveColor::withAlpha(int alpha) const
{
    QColor c = resolved();
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

qreal AdaptiveColor::computeLuminance() const
{
    // Undoes the sRGB curve, as the weights below need linear light; white gives 1.
    auto linear = [](qreal c) { return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r()) + 0.7152 * linear(g()) + 0.0722 * linear(b());
}

QString AdaptiveColor::toString() const
{
    using namespace Qt::StringLiterals;
    // Prints both values, so the mode does not matter.
    return u"AdaptiveColor(light: "_s + QColor::fromRgba(m_light).name(QColor::HexArgb) + u", dark: "_s
        + QColor::fromRgba(m_dark).name(QColor::HexArgb) + u")"_s;
}

} // namespace kovnel

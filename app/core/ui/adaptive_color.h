#pragma once

#include <QColor>
#include <QRgb>
#include <QString>
#include <optional>

namespace kovnel {

// A design colour with a light and a dark value. Which one it shows is decided at every use by
// the one app-wide flag `darkMode`, so tokens can sit in constant styles and painters and still
// follow the appearance. Nothing is cached: each call reads the flag again. UI thread only.
class AdaptiveColor {
public:
    constexpr AdaptiveColor(QRgb light, QRgb dark) : m_light(light), m_dark(dark) {}

    // True: every token resolves to its dark value. Written only by the application object
    // before it builds its themes; starts false.
    static inline bool darkMode = false;

    constexpr QRgb lightValue() const { return m_light; }
    constexpr QRgb darkValue() const { return m_dark; }

    // The colour of the current mode.
    QRgb value() const { return darkMode ? m_dark : m_light; }
    QColor resolved() const { return QColor::fromRgba(value()); }
    // Lets a token stand wherever a QColor is taken; derived from the mode of this moment.
    operator QColor() const { return resolved(); } // NOLINT(google-explicit-constructor)

    // Channels as reals 0..1.
    qreal a() const { return qAlpha(value()) / 255.0; }
    qreal opacity() const { return a(); }
    qreal r() const { return qRed(value()) / 255.0; }
    qreal g() const { return qGreen(value()) / 255.0; }
    qreal b() const { return qBlue(value()) / 255.0; }
    // Channels as integers 0..255.
    int alpha() const { return qAlpha(value()); }
    int red() const { return qRed(value()); }
    int green() const { return qGreen(value()); }
    int blue() const { return qBlue(value()); }

    // Plain colours frozen at the current mode: derive them while building, again after a
    // change of mode.
    QColor withValues(std::optional<qreal> alphaF = std::nullopt) const;
    QColor withOpacity(qreal opacity) const { return withValues(opacity); }
    QColor withAlpha(int alpha) const;

    // Relative luminance (WCAG) of the current value.
    qreal computeLuminance() const;

    QString toString() const;

    friend constexpr bool operator==(const AdaptiveColor &x, const AdaptiveColor &y)
    {
        return x.m_light == y.m_light && x.m_dark == y.m_dark;
    }
    // A token is never equal to a plain colour, even one of the same value: without this the
    // implicit conversion would make them compare equal in the current mode.
    friend constexpr bool operator==(const AdaptiveColor &, const QColor &) { return false; }

private:
    QRgb m_light;
    QRgb m_dark;
};

// The palette of the interface. Screens use these and a few fixed colours (shadows, white,
// black, transparent, paper of rendered documents) and nothing else.
struct AppColors {
    AppColors() = delete;

    static constexpr AdaptiveColor ink{0xFF14161C, 0xFFF2F3F7};
    static constexpr AdaptiveColor muted{0xFF5B6070, 0xFFA4AABB};
    static constexpr AdaptiveColor faint{0xFF8E95A3, 0xFF7A8093};
    static constexpr AdaptiveColor slate{0xFF4B5563, 0xFFB4BACB};
    static constexpr AdaptiveColor surface{0xFFFFFFFF, 0xFF171A22};
    static constexpr AdaptiveColor surfaceLow{0xFFF7F8FA, 0xFF1B1E28};
    static constexpr AdaptiveColor surfaceHigh{0xFFEEF0F3, 0xFF232734};
    static constexpr AdaptiveColor canvas{0xFFF2F3F6, 0xFF0D0F14};
    static constexpr AdaptiveColor line{0xFFDCDFE5, 0xFF2A2F3D};
    static constexpr AdaptiveColor divider{0xFFE8EAEE, 0xFF222634};
    static constexpr AdaptiveColor cardEdge{0x00000000, 0xFF262A38};
    static constexpr AdaptiveColor primary{0xFF14161C, 0xFF3F62E6};
    static constexpr AdaptiveColor onPrimary{0xFFF4F5F7, 0xFFFFFFFF};
    static constexpr AdaptiveColor accent{0xFF2F52C2, 0xFF6F8EF7};
    static constexpr AdaptiveColor accentSoft{0xFFE6EBF8, 0xFF1D2748};
    static constexpr AdaptiveColor accentDeep{0xFF23419A, 0xFFA9BDFF};
    static constexpr AdaptiveColor accentLight{0xFF8FA9FF, 0xFF8FA9FF};
    static constexpr AdaptiveColor success{0xFF1A7F55, 0xFF4CC38A};
    static constexpr AdaptiveColor successSoft{0xFFE0F2E9, 0xFF11291F};
    static constexpr AdaptiveColor danger{0xFFC23A5E, 0xFFFF6B8A};
    static constexpr AdaptiveColor dangerSoft{0xFFF8E7EC, 0xFF37171F};
    static constexpr AdaptiveColor dangerDeep{0xFF8E2445, 0xFFFFB3C4};
    static constexpr AdaptiveColor alert{0xFFA8385A, 0xFFFF8FAB};
    static constexpr AdaptiveColor violet{0xFF4B3C9A, 0xFFB7A5FF};
    static constexpr AdaptiveColor violetSoft{0xFFEEEBFA, 0xFF231D42};
    static constexpr AdaptiveColor teal{0xFF1B7268, 0xFF5EE0CF};
    static constexpr AdaptiveColor tealSoft{0xFFE4F2EF, 0xFF0F2C28};
    static constexpr AdaptiveColor inkPanel{0xFF14161C, 0xFF1B1E28};
    static constexpr AdaptiveColor onInkPanel{0xFFF4F5F7, 0xFFF2F3F7};
    static constexpr AdaptiveColor onInkPanelMuted{0xFF9CA3AF, 0xFF9AA0B2};
    static constexpr AdaptiveColor emphasis{0xFF14161C, 0xFF8FA9FF};
    static constexpr AdaptiveColor alwaysWhite{0xFFFFFFFF, 0xFFFFFFFF};
};

// Fixed colours that do not follow the mode.
struct FixedColors {
    FixedColors() = delete;
    // Light-mode shadow of cards, row groups and tabs (offset 0,1, blur 3).
    static constexpr QRgb softShadow = 0x1214161C;
    // Shadow of a selected segment; also the colour scheme's shadow.
    static constexpr QRgb segmentShadow = 0x1A14161C;
    static constexpr QRgb cardShadow = 0x2214161C;
    static constexpr QRgb scrim = 0x99000000; // black at 0.6
};

} // namespace kovnel

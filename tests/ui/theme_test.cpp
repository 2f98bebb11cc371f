/*
 * Checks fonts, text styles, themes and font notices on real Qt objects, comparing what is
 * resolved or painted with fixed values. Font tests load the embedded faces first, then ask Qt
 * which face a style reaches and compare icon pixmaps with a reference drawn as text. Theme tests
 * set the static flag AdaptiveColor::darkMode before building a theme, because the colours follow
 * that flag. The tests that restyle the application save its style sheet and palette first and put
 * them back at the end, since the QApplication instance is shared. Painted controls are judged by
 * grabbing the widget and reading single pixels.
 */
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/font_notices.h"
#include "tests/support/dark_mode_guard.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// ğ, ı, İ, ş, Ğ and Ş lie outside Latin-1, so a face cut down to Latin-1 fails on them. Each
// letter is a single UTF-16 unit, which lets the test walk the string by QChar.
const QString kTurkish = u"ğıİşçöüĞŞÇÖÜ"_s;

TEST(AppFonts, EmbeddedFacesLoadAndCoverTurkish)
{
    // Asserted, not expected: without the faces Qt would substitute others and the checks below
    // would fail for the wrong reason.
    ASSERT_TRUE(AppFonts::load()) << "a face is missing: run scripts/setup-assets and rebuild";
    const QStringList families = AppFonts::loadedFamilies();
    EXPECT_TRUE(families.contains(u"Manrope"_s)) << families.join(u", "_s).toStdString();
    EXPECT_TRUE(families.contains(u"Bricolage Grotesque"_s)) << families.join(u", "_s).toStdString();
    EXPECT_TRUE(families.contains(u"Material Icons"_s)) << families.join(u", "_s).toStdString();

    // Each style resolves to its own face, not a fallback.
    struct Case { const char *name; const TextStyle &style; QString family; };
    for (const Case &c : {Case{"display", AppText::display, u"Bricolage Grotesque"_s},
                          Case{"heading", AppText::heading, u"Bricolage Grotesque"_s},
                          Case{"body", AppText::body, u"Manrope"_s}, Case{"tag", AppText::tag, u"Manrope"_s}}) {
        SCOPED_TRACE(c.name);
        const QFont f = c.style.font();
        // QFontInfo reports the face Qt matched, while QFont::family() would only repeat the name
        // that was asked for.
        EXPECT_EQ(QFontInfo(f).family(), c.family);
        // A raw font is one physical face without Qt's fallback merging, so supportsCharacter
        // answers for this face alone.
        const QRawFont raw = QRawFont::fromFont(f);
        ASSERT_TRUE(raw.isValid());
        for (const QChar ch : kTurkish)
            EXPECT_TRUE(raw.supportsCharacter(ch)) << QString(ch).toStdString();
    }
    // The design's short name reaches the same face.
    EXPECT_EQ(QFontInfo(QFont(u"Bricolage"_s)).family(), u"Bricolage Grotesque"_s);
    // Heavy weights pick the heavy faces.
    EXPECT_EQ(QFontInfo(AppText::display.font()).weight(), 800);
    EXPECT_EQ(QFontInfo(AppText::title.font()).weight(), 700);

    const QRawFont icons = QRawFont::fromFont(AppFonts::iconFont(24));
    ASSERT_TRUE(icons.isValid());
    EXPECT_EQ(icons.familyName(), u"Material Icons"_s);
    for (const QString &ext : {u"pdf"_s, u"docx"_s, u"xlsx"_s, u"pptx"_s, u"png"_s, u"mp3"_s, u"zip"_s, u"udf"_s,
                              u"eml"_s, u"bin"_s}) {
        SCOPED_TRACE(ext.toStdString());
        // QChar holds one UTF-16 unit, so this check relies on the icon code points being at most
        // U+FFFF.
        EXPECT_TRUE(icons.supportsCharacter(QChar(AppStyles::documentIcon(ext).codepoint)));
    }
}

// Where the glyph's solid pixels lie, and the colour of the most solid one.
struct Ink {
    QRect bounds;
    QColor strongest;
};
Ink inkOf(const QImage &image)
{
    Ink ink;
    // Starts below the lowest alpha, so the first pixel is taken even when it is fully
    // transparent. The strict comparison below keeps the first of several equally solid pixels.
    int best = -1;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = QColor::fromRgba(argb.pixel(x, y));
            // Faint antialiased edge pixels are left out of the bounds, so they reflect the
            // glyph's body. With no pixel above 128 the bounds stay empty.
            if (c.alpha() > 128)
                ink.bounds |= QRect(x, y, 1, 1);
            if (c.alpha() > best) {
                best = c.alpha();
                ink.strongest = c;
            }
        }
    return ink;
}

TEST(AppFonts, IconsLandWhereTheFontDatabaseWouldPutThemInTheirColour)
{
    ASSERT_TRUE(AppFonts::load());
    struct Case { AppIcon icon; int size; qreal dpr; QColor color; };
    for (const Case &c : {Case{AppIcons::gavelOutlined, 16, 1.0, QColor(0x1f, 0x6f, 0xeb)},
                          Case{AppIcons::descriptionOutlined, 20, 1.0, QColor(0xd3, 0x2f, 0x2f)},
                          Case{AppIcons::mailOutline, 24, 2.0, QColor(0x2e, 0x7d, 0x32)},
                          Case{AppIcons::folderZipOutlined, 18, 1.5, QColor(Qt::black)}}) {
        SCOPED_TRACE(c.icon.name);
        SCOPED_TRACE(c.size);
        const QPixmap pm = AppFonts::iconPixmap(c.icon, c.color, c.size, c.dpr);
        // The pixmap is sized in device pixels: 24 at a ratio of 2.0 gives 48 by 48, and 18 at 1.5
        // gives 27 by 27.
        EXPECT_EQ(pm.size(), QSize(c.size, c.size) * c.dpr);
        EXPECT_EQ(pm.devicePixelRatio(), c.dpr);

        QPixmap reference(QSize(c.size, c.size) * c.dpr);
        // Set before the painter opens, so that the font size and the rectangle below stay in
        // logical units and Qt scales them to the device pixels.
        reference.setDevicePixelRatio(c.dpr);
        reference.fill(Qt::transparent);
        {
            QPainter p(&reference);
            p.setFont(AppFonts::iconFont(c.size));
            p.setPen(c.color);
            p.drawText(QRect(0, 0, c.size, c.size), Qt::AlignCenter, c.icon.text());
        }
        const Ink got = inkOf(pm.toImage());
        const Ink want = inkOf(reference.toImage());
        // Two empty images would have equal bounds, so an icon that painted nothing must be ruled
        // out before the edges are compared.
        ASSERT_FALSE(got.bounds.isEmpty());
        // Each edge may differ by one device pixel, which leaves room for rounding between the two
        // ways of drawing.
        EXPECT_LE(std::abs(got.bounds.left() - want.bounds.left()), 1);
        EXPECT_LE(std::abs(got.bounds.top() - want.bounds.top()), 1);
        EXPECT_LE(std::abs(got.bounds.right() - want.bounds.right()), 1);
        EXPECT_LE(std::abs(got.bounds.bottom() - want.bounds.bottom()), 1);
        EXPECT_EQ(got.strongest.rgb(), c.color.rgb());

        // Asked again, the same picture; in another colour, another one.
        EXPECT_EQ(AppFonts::iconPixmap(c.icon, c.color, c.size, c.dpr).cacheKey(), pm.cacheKey());
        // A cacheKey identifies a pixmap's shared data, so the equal key above shows that the
        // second request got the same pixmap and not a redrawn lookalike. The differing key below
        // shows that the colour takes part in telling icons apart.
        const QPixmap white = AppFonts::iconPixmap(c.icon, Qt::white, c.size, c.dpr);
        EXPECT_NE(white.cacheKey(), pm.cacheKey());
        EXPECT_EQ(inkOf(white.toImage()).strongest.rgb(), QColor(Qt::white).rgb());
    }
}

TEST(AppText, RolesMapToTheStyles)
{
    // Addresses are compared, so a role must lead to the shared style object itself. A copy with
    // equal values would fail.
    EXPECT_EQ(&textStyleFor(TextRole::bodySmall), &AppText::small);
    EXPECT_EQ(AppText::small.size, 12.5);
    EXPECT_EQ(AppText::small.weight, 500);
    EXPECT_TRUE(*AppText::small.color == AppColors::muted);
    EXPECT_EQ(&textStyleFor(TextRole::labelSmall), &AppText::overline);
    EXPECT_EQ(AppText::overline.letterSpacing, 0.6);
    EXPECT_EQ(&textStyleFor(TextRole::bodyLarge), &textStyleFor(TextRole::bodyMedium));
    EXPECT_EQ(&textStyleFor(TextRole::headlineLarge), &AppText::display);
    EXPECT_EQ(&textStyleFor(TextRole::titleLarge), &AppText::heading);
    EXPECT_EQ(&textStyleFor(TextRole::labelLarge), &AppText::button);
    EXPECT_EQ(&textStyleFor(TextRole::labelMedium), &AppText::caption);
    // A size given after a style replaces only the size.
    const TextStyle s = AppText::button.withSize(13);
    EXPECT_EQ(s.size, 13);
    EXPECT_EQ(s.weight, 700);
    // A null colour pointer means that the style names no colour, and withSize must keep it so.
    EXPECT_EQ(s.color, nullptr);
    // Size times line factor: 13.5 * 1.45 = 19.575 pixels, not rounded to a whole pixel.
    EXPECT_NEAR(AppText::body.lineHeightPixels(), 13.5 * 1.45, 1e-9);
}

TEST(AppTheme, ThemesFollowTheFlagNotTheBrightness)
{
    DarkModeGuard guard;
    // With the flag off, dark() must still report dark brightness, no card elevation and light
    // status bar content, yet take its colours from the light set. That separates what the factory
    // method decides from what the flag decides.
    AdaptiveColor::darkMode = false;
    const AppTheme darkButLight = AppTheme::dark();
    EXPECT_EQ(darkButLight.brightness, AppTheme::Brightness::dark);
    EXPECT_EQ(darkButLight.cardElevation, 0);
    EXPECT_TRUE(darkButLight.lightStatusBarContent);
    EXPECT_EQ(darkButLight.scheme.surface.rgba(), 0xFFFFFFFFu); // light values: flag is false
    EXPECT_EQ(darkButLight.palette.color(QPalette::Window).rgba(), 0xFFF2F3F6u);

    const AppTheme light = AppTheme::light();
    EXPECT_EQ(light.cardElevation, 1);
    EXPECT_FALSE(light.lightStatusBarContent);

    AdaptiveColor::darkMode = true;
    const AppTheme dark = AppTheme::dark();
    struct Role { const char *name; QColor value; QRgb expected; };
    // The expected values are AARRGGBB and are compared with rgba(), so the alpha counts too. It
    // matters for the two translucent roles: shadow has 0x1A, about 10 percent, and scrim 0x99,
    // which is 60 percent.
    const Role roles[] = {
        {"primary", dark.scheme.primary, 0xFF3F62E6},
        {"secondary", dark.scheme.secondary, 0xFF6F8EF7},
        {"onSecondary", dark.scheme.onSecondary, 0xFFFFFFFF},
        {"tertiary", dark.scheme.tertiary, 0xFF4CC38A},
        {"error", dark.scheme.error, 0xFFFF6B8A},
        {"primaryContainer", dark.scheme.primaryContainer, 0xFF1D2748},
        {"onPrimaryContainer", dark.scheme.onPrimaryContainer, 0xFFA9BDFF},
        {"onTertiaryContainer", dark.scheme.onTertiaryContainer, 0xFF4CC38A},
        {"errorContainer", dark.scheme.errorContainer, 0xFF37171F},
        {"onErrorContainer", dark.scheme.onErrorContainer, 0xFFFFB3C4},
        {"surface", dark.scheme.surface, 0xFF171A22},
        {"onSurface", dark.scheme.onSurface, 0xFFF2F3F7},
        {"onSurfaceVariant", dark.scheme.onSurfaceVariant, 0xFFA4AABB},
        {"surfaceContainerLow", dark.scheme.surfaceContainerLow, 0xFF1B1E28},
        {"surfaceContainer", dark.scheme.surfaceContainer, 0xFF0D0F14},
        {"surfaceContainerHighest", dark.scheme.surfaceContainerHighest, 0xFF232734},
        {"outline", dark.scheme.outline, 0xFF7A8093},
        {"outlineVariant", dark.scheme.outlineVariant, 0xFF2A2F3D},
        {"shadow", dark.scheme.shadow, 0x1A14161C},
        {"scrim", dark.scheme.scrim, 0x99000000},
        {"inverseSurface", dark.scheme.inverseSurface, 0xFF1B1E28},
        {"inversePrimary", dark.scheme.inversePrimary, 0xFF8FA9FF},
    };
    for (const Role &r : roles) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.value.rgba(), r.expected);
    }
    EXPECT_EQ(dark.palette.color(QPalette::Window).rgba(), 0xFF0D0F14u);
    EXPECT_EQ(dark.palette.color(QPalette::Base).rgba(), 0xFF171A22u);
}

// Paints a control under the applied theme and reads the colour in its middle.
QRgb centrePixel(QWidget *w)
{
    // The middle is taken from the image and not from the widget, because a grab is sized in
    // device pixels.
    const QImage img = w->grab().toImage();
    return img.pixel(img.width() / 2, img.height() / 2);
}

QRgb edgePixel(QWidget *w)
{
    const QImage img = w->grab().toImage();
    // Column 1 at half height falls on the left border. The alpha is forced to opaque so that only
    // the colour is compared.
    return img.pixel(1, img.height() / 2) | 0xFF000000;
}

// The check box's box: its left border, and just inside it (clear of the tick).
std::pair<QRgb, QRgb> indicatorPixels(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    // The applied style is asked where the indicator lies, so the sample points follow the style
    // sheet's own box size and margins.
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage img = box->grab().toImage();
    const int y = r.center().y();
    return {img.pixel(r.left() + 1, y) | 0xFF000000, img.pixel(r.left() + 3, y) | 0xFF000000};
}

TEST(AppTheme, StyleSheetPaintsControlsWithTokens)
{
    DarkModeGuard guard;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString savedSheet = app->styleSheet();
    const QPalette savedPalette = app->palette();
    for (const bool darkMode : {false, true}) {
        SCOPED_TRACE(darkMode ? "dark" : "light");
        AdaptiveColor::darkMode = darkMode;
        (darkMode ? AppTheme::dark() : AppTheme::light()).apply(*app);

        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *filled = new QPushButton(u"Kaydet"_s, &page);
        auto *disabled = new QPushButton(u"Kaydet"_s, &page);
        disabled->setEnabled(false);
        auto *destructive = new QPushButton(u"Sil"_s, &page);
        // Set before the page is shown, so the property is already there when the style sheet is
        // matched against the button.
        destructive->setProperty("kind", u"destructive"_s);
        auto *edit = new QLineEdit(&page);
        auto *ticked = new QCheckBox(u"Aktif müvekkil"_s, &page);
        ticked->setChecked(true);
        auto *unticked = new QCheckBox(u"Aktif müvekkil"_s, &page);
        layout->addWidget(ticked);
        layout->addWidget(unticked);
        layout->addWidget(filled);
        layout->addWidget(disabled);
        layout->addWidget(destructive);
        layout->addWidget(edit);
        page.resize(400, 400);
        page.show();
        // Heights and pixels are read only after the window is exposed, when the layout has given
        // the controls their geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

        EXPECT_EQ(filled->height(), 52); // filled buttons are 52 high and take the width offered
        EXPECT_EQ(filled->width(), disabled->width());
        EXPECT_EQ(centrePixel(filled) | 0xFF000000, AppColors::primary.value());
        EXPECT_EQ(centrePixel(disabled) | 0xFF000000, AppColors::line.value());
        EXPECT_EQ(centrePixel(destructive) | 0xFF000000, AppColors::danger.value());
        EXPECT_EQ(edgePixel(edit), AppColors::line.value());
        // A check box reads on the dark field too: a muted border, filled with the primary colour
        // when ticked.
        EXPECT_EQ(indicatorPixels(ticked), std::pair(AppColors::primary.value(), AppColors::primary.value()));
        // The first value is the border and the second the inside, so an unticked box shows muted
        // around surface where a ticked one shows primary twice.
        EXPECT_EQ(indicatorPixels(unticked), std::pair(AppColors::muted.value(), AppColors::surface.value()));
        // Qt does not match a style sheet again when a dynamic property changes. Unpolishing and
        // polishing the field makes the style look at it anew, and without them the border would
        // keep its line colour.
        edit->setProperty("error", true);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
        EXPECT_EQ(edgePixel(edit), AppColors::danger.value());
    }
    app->setStyleSheet(savedSheet);
    app->setPalette(savedPalette);
}

TEST(AppTheme, ModeSwitchAndPageFade)
{
    DarkModeGuard guard;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QString savedSheet = app->styleSheet();
    const QPalette savedPalette = app->palette();
    AppTheme::applyMode(*app, true);
    EXPECT_TRUE(AdaptiveColor::darkMode);
    EXPECT_EQ(app->palette().color(QPalette::Window).rgba(), 0xFF0D0F14u);
    AppTheme::applyMode(*app, false);
    EXPECT_FALSE(AdaptiveColor::darkMode);
    EXPECT_EQ(app->palette().color(QPalette::Window).rgba(), 0xFFF2F3F6u);

    const AppTheme::InputBorder focused = AppTheme::inputBorder(AppColors::primary, 1.6);
    // This is the primary colour with the flag off, so the check depends on the applyMode call
    // with false above it.
    EXPECT_EQ(focused.color.rgba(), 0xFF14161Cu);
    EXPECT_EQ(focused.width, 1.6);
    EXPECT_EQ(focused.radius, 12);
    EXPECT_EQ(AppTheme::inputBorder(AppColors::line).width, 1.5);

    QWidget page;
    page.show();
    AppTheme::softFadeIn(&page, 60);
    // The effect must be in place as soon as the call returns and gone after the fade, so the test
    // checks first and only then waits for its removal.
    ASSERT_NE(page.graphicsEffect(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return page.graphicsEffect() == nullptr; }));
    app->setStyleSheet(savedSheet);
    app->setPalette(savedPalette);
}

TEST(FontNotices, ThreeOflTextsInOrderAndLazy)
{
    LicenseRegistry reg;
    yaziTipiLisanslariniKaydet(reg);
    const QList<LicenseEntry> all = reg.entries();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].packageName, u"Manrope (yazı tipi)"_s);
    EXPECT_EQ(all[1].packageName, u"Bricolage Grotesque (yazı tipi)"_s);
    EXPECT_EQ(all[2].packageName, u"Tinos (yazı tipi)"_s);
    for (const LicenseEntry &e : all) {
        SCOPED_TRACE(e.packageName.toStdString());
        EXPECT_TRUE(e.text.contains(u"SIL OPEN FONT LICENSE Version 1.1"_s));
        EXPECT_GT(e.text.count(u'\n'), 80); // line breaks kept
    }
    EXPECT_TRUE(all[0].text.contains(u"Manrope"_s));
    EXPECT_TRUE(all[1].text.contains(u"Bricolage Grotesque"_s));
    // The third text is recognised by Google, not by the package name as the first two are.
    EXPECT_TRUE(all[2].text.contains(u"Google"_s));

    int seen = 0;
    // The visitor returns whether to go on. At the first entry seen becomes 1 and 1 < 1 is false,
    // so the visit must stop with two entries unread.
    reg.visit([&](const LicenseEntry &) { return ++seen < 1; });
    EXPECT_EQ(seen, 1);
}

} // namespace

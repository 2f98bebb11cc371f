/*
 * Pins the palette's exact colours, the channel maths and comparison of a colour pair, the width
 * at which the sidebar appears, and the colour and icon chosen for a file extension. A token holds
 * one light and one dark ARGB value and picks between them by the static AdaptiveColor::darkMode
 * flag at each read, so the tests flip the flag and read the same token again. That flag is shared
 * by the whole process, and a test that writes it creates a DarkModeGuard first. The layout and
 * extension tests leave the flag alone.
 */
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_layout.h"
#include "tests/support/dark_mode_guard.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <limits>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(AdaptiveColor, TokensHaveTheirExactValuesInBothModes)
{
    DarkModeGuard guard;
    // The token is held by reference, so each read goes to the palette's own object. Both expected
    // values are 0xAARRGGBB; the alpha byte matters for cardEdge, which is fully transparent in
    // light mode.
    struct Row { const char *name; const AdaptiveColor &token; QRgb light; QRgb dark; };
    const Row rows[] = {
        {"ink", AppColors::ink, 0xFF14161C, 0xFFF2F3F7},
        {"muted", AppColors::muted, 0xFF5B6070, 0xFFA4AABB},
        {"faint", AppColors::faint, 0xFF8E95A3, 0xFF7A8093},
        {"slate", AppColors::slate, 0xFF4B5563, 0xFFB4BACB},
        {"surface", AppColors::surface, 0xFFFFFFFF, 0xFF171A22},
        {"surfaceLow", AppColors::surfaceLow, 0xFFF7F8FA, 0xFF1B1E28},
        {"surfaceHigh", AppColors::surfaceHigh, 0xFFEEF0F3, 0xFF232734},
        {"canvas", AppColors::canvas, 0xFFF2F3F6, 0xFF0D0F14},
        {"line", AppColors::line, 0xFFDCDFE5, 0xFF2A2F3D},
        {"divider", AppColors::divider, 0xFFE8EAEE, 0xFF222634},
        {"cardEdge", AppColors::cardEdge, 0x00000000, 0xFF262A38},
        {"primary", AppColors::primary, 0xFF14161C, 0xFF3F62E6},
        {"onPrimary", AppColors::onPrimary, 0xFFF4F5F7, 0xFFFFFFFF},
        {"accent", AppColors::accent, 0xFF2F52C2, 0xFF6F8EF7},
        {"accentSoft", AppColors::accentSoft, 0xFFE6EBF8, 0xFF1D2748},
        {"accentDeep", AppColors::accentDeep, 0xFF23419A, 0xFFA9BDFF},
        {"accentLight", AppColors::accentLight, 0xFF8FA9FF, 0xFF8FA9FF},
        {"success", AppColors::success, 0xFF1A7F55, 0xFF4CC38A},
        {"successSoft", AppColors::successSoft, 0xFFE0F2E9, 0xFF11291F},
        {"danger", AppColors::danger, 0xFFC23A5E, 0xFFFF6B8A},
        {"dangerSoft", AppColors::dangerSoft, 0xFFF8E7EC, 0xFF37171F},
        {"dangerDeep", AppColors::dangerDeep, 0xFF8E2445, 0xFFFFB3C4},
        {"alert", AppColors::alert, 0xFFA8385A, 0xFFFF8FAB},
        {"violet", AppColors::violet, 0xFF4B3C9A, 0xFFB7A5FF},
        {"violetSoft", AppColors::violetSoft, 0xFFEEEBFA, 0xFF231D42},
        {"teal", AppColors::teal, 0xFF1B7268, 0xFF5EE0CF},
        {"tealSoft", AppColors::tealSoft, 0xFFE4F2EF, 0xFF0F2C28},
        {"inkPanel", AppColors::inkPanel, 0xFF14161C, 0xFF1B1E28},
        {"onInkPanel", AppColors::onInkPanel, 0xFFF4F5F7, 0xFFF2F3F7},
        {"onInkPanelMuted", AppColors::onInkPanelMuted, 0xFF9CA3AF, 0xFF9AA0B2},
        {"emphasis", AppColors::emphasis, 0xFF14161C, 0xFF8FA9FF},
        {"alwaysWhite", AppColors::alwaysWhite, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    // A row dropped by mistake fails here, and adding one means raising the number. A palette
    // token that was never listed is not noticed.
    EXPECT_EQ(std::size(rows), 32u);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        AdaptiveColor::darkMode = false;
        EXPECT_EQ(r.token.value(), r.light);
        // The conversion to QColor is checked apart from value(). It needs rgba(), because rgb()
        // reports alpha as 0xFF and could not match cardEdge's light value.
        EXPECT_EQ(QColor(r.token).rgba(), r.light);
        AdaptiveColor::darkMode = true; // read again on the next call: nothing cached
        EXPECT_EQ(r.token.value(), r.dark);
        EXPECT_EQ(QColor(r.token).rgba(), r.dark);
    }
}

TEST(AdaptiveColor, ChannelsAndDerivedColours)
{
    DarkModeGuard guard;
    AdaptiveColor::darkMode = false;
    EXPECT_EQ(AppColors::cardEdge.alpha(), 0);
    EXPECT_DOUBLE_EQ(AppColors::cardEdge.opacity(), 0.0);
    EXPECT_EQ(AppColors::ink.red(), 20); // 0x14
    // Channels as fractions run from 0 to 1: 20 / 255 is 0.0784.
    EXPECT_NEAR(AppColors::ink.r(), 0.0784, 1e-4);
    EXPECT_EQ(AppColors::ink.green(), 0x16);
    EXPECT_EQ(AppColors::ink.blue(), 0x1C);
    EXPECT_NEAR(AppColors::surface.computeLuminance(), 1.0, 1e-9);
    // The bound tells a linearised luminance from a plain weighted sum: ink gives about 0.008 with
    // the sRGB curve undone, but about 0.086 from the raw channels.
    EXPECT_LT(AppColors::ink.computeLuminance(), 0.02);

    AdaptiveColor::darkMode = true;
    EXPECT_EQ(AppColors::cardEdge.alpha(), 255);
    const QColor tint = AppColors::danger.withValues(0.11);
    const QColor half = AppColors::danger.withOpacity(0.5);
    const QColor a30 = AppColors::danger.withAlpha(30);
    AdaptiveColor::darkMode = false; // derived colours stay frozen at the mode they were made in
    // The flag is light again by now, so a colour that followed it would show danger's light
    // C23A5E instead. Here rgb() leaves the alpha out on purpose; it is checked separately.
    EXPECT_EQ(tint.rgb(), QColor(0xFF, 0x6B, 0x8A).rgb());
    // The tolerance leaves room for alpha rounded to eight bits: 0.11 x 255 is 28.05, and 28 / 255
    // is 0.1098.
    EXPECT_NEAR(tint.alphaF(), 0.11, 0.005);
    EXPECT_EQ(half.rgb(), QColor(0xFF, 0x6B, 0x8A).rgb());
    EXPECT_EQ(a30.alpha(), 30);
    // Alpha outside 0 to 255 is clamped to the nearer end. Keeping just the low byte would turn
    // 999 into 231 and -4 into 252.
    EXPECT_EQ(AppColors::danger.withAlpha(999).alpha(), 255);
    EXPECT_EQ(AppColors::danger.withAlpha(-4).alpha(), 0);
}

TEST(AdaptiveColor, EqualityAndText)
{
    const AdaptiveColor &a = AppColors::ink;
    const AdaptiveColor &b = AppColors::ink;
    EXPECT_TRUE(a == b);
    // A pair built separately is equal when both values match, so equality does not rest on being
    // the same object.
    EXPECT_TRUE(AppColors::ink == AdaptiveColor(0xFF14161C, 0xFFF2F3F7));
    EXPECT_FALSE(AppColors::ink == AppColors::primary); // same light value, other dark value
    const QColor plain = QColor::fromRgba(0xFF14161C);
    // A token never equals a plain colour, in either operand order, even when its light value is
    // identical. Comparing through a conversion to QColor would make the answer depend on the
    // current mode.
    EXPECT_FALSE(AppColors::ink == plain);
    EXPECT_FALSE(plain == AppColors::ink);
    EXPECT_TRUE(AppColors::ink != plain);

    const QString text = AppColors::ink.toString();
    EXPECT_TRUE(text.startsWith(u"AdaptiveColor(light: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u", dark: "_s)) << text.toStdString();
    // The hex digits are expected in lower case, and both values appear whatever the mode.
    EXPECT_TRUE(text.contains(u"14161c"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"f2f3f7"_s)) << text.toStdString();
}

TEST(AppLayout, SidebarFromOneThousandPixels)
{
    EXPECT_FALSE(AppLayout::hasSidebar(999.0));
    // A fractional width is not rounded up to the threshold.
    EXPECT_FALSE(AppLayout::hasSidebar(999.9));
    EXPECT_TRUE(AppLayout::hasSidebar(1000.0));
    EXPECT_TRUE(AppLayout::hasSidebar(1600.0));
    // Every ordered comparison with NaN is false, so "width >= 1000" gives no sidebar, while the
    // seemingly equal "!(width < 1000)" would give one.
    EXPECT_FALSE(AppLayout::hasSidebar(std::numeric_limits<qreal>::quiet_NaN()));
    EXPECT_FALSE(AppLayout::hasSidebar(static_cast<const QWidget *>(nullptr)));

    QWidget window;
    // The child has no layout and is never resized itself, so the answers below can change only
    // through the width of its window. The window owns it and deletes it.
    auto *child = new QWidget(&window);
    window.resize(999, 600);
    EXPECT_FALSE(AppLayout::hasSidebar(child));
    window.resize(1000, 600);
    EXPECT_TRUE(AppLayout::hasSidebar(child));
}

// HEIC and TIFF carry a capital I, which lowering by Turkish locale rules would turn into a
// dotless one, sending both to the fallback. An empty or unknown extension gets slate and the
// plain file icon, and so does "pdf " with its trailing space, since the text is not trimmed.
TEST(AppStyles, DocumentTypesMatchInAnyCase)
{
    struct Case { QString ext; const AdaptiveColor &color; AppIcon icon; };
    const Case cases[] = {
        {u"pdf"_s, AppColors::danger, AppIcons::pictureAsPdfOutlined},
        {u"PDF"_s, AppColors::danger, AppIcons::pictureAsPdfOutlined},
        {u"DOCX"_s, AppColors::slate, AppIcons::descriptionOutlined},
        {u"Docx"_s, AppColors::slate, AppIcons::descriptionOutlined},
        {u"txt"_s, AppColors::slate, AppIcons::descriptionOutlined},
        {u"xlsx"_s, AppColors::success, AppIcons::tableChartOutlined},
        {u"CSV"_s, AppColors::success, AppIcons::tableChartOutlined},
        {u"pptx"_s, AppColors::violet, AppIcons::slideshowOutlined},
        {u"HEIC"_s, AppColors::teal, AppIcons::imageOutlined},
        {u"TIFF"_s, AppColors::teal, AppIcons::imageOutlined},
        {u"mp3"_s, AppColors::slate, AppIcons::micNoneOutlined},
        {u"zip"_s, AppColors::slate, AppIcons::folderZipOutlined},
        {u"UDF"_s, AppColors::accent, AppIcons::gavelOutlined},
        {u"eyp"_s, AppColors::accent, AppIcons::gavelOutlined},
        {u"eml"_s, AppColors::slate, AppIcons::mailOutline},
        {u""_s, AppColors::slate, AppIcons::insertDriveFileOutlined},
        {u"exe"_s, AppColors::slate, AppIcons::insertDriveFileOutlined},
        {u"pdf "_s, AppColors::slate, AppIcons::insertDriveFileOutlined},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        // Slate is shared by documents, audio, archives, mail and the fallback, so only the icon
        // check below tells those apart.
        EXPECT_TRUE(AppStyles::documentColor(c.ext) == c.color);
        EXPECT_EQ(AppStyles::documentIcon(c.ext).codepoint, c.icon.codepoint);
    }
}

} // namespace

#include "app/core/app_icon.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"
#include "app/widgets/common_views.h"
#include "app/widgets/offline_banner.h"
#include "tests/support/theme_restore.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStyleOption>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

QString inkRule(bool dark)
{
    const QColor c = QColor::fromRgba(dark ? AppColors::ink.darkValue() : AppColors::ink.lightValue());
    return u"color: "_s + cssColor(c);
}

} // namespace

// A button's icon is a picture in the colour it was drawn in: a switch of theme draws it again in
// the new theme's ink, as the button's text already changes.
TEST(ThemedIcon, IsDrawnAgainInTheInkOfEveryNewTheme)
{
    ThemeRestore restore;
    ASSERT_TRUE(restore.app);
    AppTheme::applyMode(*restore.app, false);
    QPushButton button;
    setThemedIcon(&button, AppIcons::refresh, AppColors::primary, 18);
    EXPECT_EQ(button.iconSize(), QSize(18, 18));
    ASSERT_NE(AppColors::primary.lightValue(), AppColors::primary.darkValue());
    EXPECT_EQ(inkOf(button.icon()), AppColors::primary.lightValue());
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*restore.app, dark);
        EXPECT_EQ(inkOf(button.icon()), dark ? AppColors::primary.darkValue() : AppColors::primary.lightValue());
    }
    // A later icon replaces the first: the switch draws only the new one.
    setThemedIcon(&button, AppIcons::refresh, AppColors::onPrimary, 18);
    AppTheme::applyMode(*restore.app, false);
    EXPECT_EQ(inkOf(button.icon()), AppColors::onPrimary.lightValue());
}

// Kit parts drawn in a theme colour follow a switch: the error view's retry icon, a spinner left
// at its default and one given a theme colour, and a button whose icon gives way to a spinner
// while it works (no icon may come back on a switch then).
TEST(ThemedIcon, KitPartsFollowEverySwitchOfTheme)
{
    ThemeRestore restore;
    ASSERT_TRUE(restore.app);
    AppTheme::applyMode(*restore.app, false);
    const auto spinnerInk = [](KitSpinner &spinner) {
        QImage image(spinner.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        spinner.render(&image, {}, {}, QWidget::DrawChildren);
        return inkOf(image);
    };
    ErrorView error(u"Sunucuya ulaşılamadı"_s, [] {});
    auto *retry = error.findChild<QPushButton *>(u"retry"_s);
    ASSERT_TRUE(retry);
    KitSpinner plain(24, 3);
    KitSpinner tinted(24, 3);
    tinted.setColor(AppColors::accent);
    QPushButton working;
    setThemedIcon(&working, AppIcons::refresh, AppColors::ink, 18);
    clearThemedIcon(&working);
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*restore.app, dark);
        const auto ink = [dark](const AdaptiveColor &c) { return dark ? c.darkValue() : c.lightValue(); };
        EXPECT_EQ(inkOf(retry->icon()), ink(AppColors::ink));
        EXPECT_EQ(spinnerInk(plain), ink(AppColors::primary));
        EXPECT_EQ(spinnerInk(tinted), ink(AppColors::accent));
        EXPECT_TRUE(working.icon().isNull());
    }
}

// A list keeps its items' icons where no switch reaches them: a themed icon takes the new theme's
// ink wherever it is drawn from, in the item, in the closed combo box and in a list's view.
TEST(ThemedIcon, ListItemsFollowEverySwitchOfTheme)
{
    ThemeRestore restore;
    ASSERT_TRUE(restore.app);
    AppTheme::applyMode(*restore.app, false);
    ASSERT_NE(AppColors::muted.lightValue(), AppColors::muted.darkValue());
    QComboBox box;
    box.addItem(themedIcon(AppIcons::refresh, AppColors::muted, 18), u"Yenile"_s);
    box.addItem(themedIcon(AppIcons::check, AppColors::accent, 18), u"Tamam"_s);
    box.setFixedWidth(200);
    // Large enough for the glyph's strokes to hold pixels of the ink alone.
    box.setIconSize(QSize(32, 32));
    QListWidget list;
    list.addItem(new QListWidgetItem(themedIcon(AppIcons::check, AppColors::ink, 18), u"Tamam"_s));
    // What the closed box shows: the pixels of its current item's icon as the style draws it.
    const auto shows = [&box](QRgb ink) {
        QStyleOptionComboBox option;
        option.initFrom(&box);
        const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
        QImage image(box.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        box.render(&image);
        // The icon stands at the field's start, before the text.
        const QImage icon = image.copy(QRect(field.left(), field.top(), box.iconSize().width() + 2, field.height()));
        int count = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                count += (icon.pixel(x, y) | 0xFF000000u) == (ink | 0xFF000000u) && qAlpha(icon.pixel(x, y)) == 255;
        return count > 0;
    };
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*restore.app, dark);
        const auto ink = [dark](const AdaptiveColor &c) { return dark ? c.darkValue() : c.lightValue(); };
        EXPECT_EQ(inkOf(box.itemIcon(0)), ink(AppColors::muted));
        EXPECT_EQ(inkOf(box.itemIcon(1)), ink(AppColors::accent));
        EXPECT_EQ(inkOf(list.item(0)->icon()), ink(AppColors::ink));
        box.setCurrentIndex(1);
        EXPECT_TRUE(shows(ink(AppColors::accent)));
        EXPECT_FALSE(shows(dark ? AppColors::accent.lightValue() : AppColors::accent.darkValue()));
        box.setCurrentIndex(0);
    }
    // Asked for a size, drawn at it (not a picture made once at another size and scaled).
    EXPECT_EQ(box.itemIcon(0).pixmap(QSize(24, 24)).size(), QSize(24, 24));
    EXPECT_EQ(box.itemIcon(0).availableSizes(), QList<QSize>{QSize(18, 18)});
}

TEST(ThemedStyleSheet, FollowsEveryThemeSwitchAndALaterBuilderReplacesTheFirst)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    ThemeRestore restore;
    ASSERT_NE(inkRule(false), inkRule(true)) << "the test needs ink to differ between the themes";
    AppTheme::applyMode(*app, true);
    QLabel prompt;
    setThemedStyleSheet(&prompt, [] { return u"QLabel { color: %1; }"_s.arg(cssColor(AppColors::ink)); });
    EXPECT_TRUE(prompt.styleSheet().contains(inkRule(true)));

    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*app, dark);
        EXPECT_TRUE(prompt.styleSheet().contains(inkRule(dark))) << prompt.styleSheet().toStdString();
    }

    int built = 0;
    setThemedStyleSheet(&prompt, [&built] {
        ++built;
        return u"QLabel { background: %1; }"_s.arg(cssColor(AppColors::surface));
    });
    AppTheme::applyMode(*app, true);
    EXPECT_EQ(built, 2) << "once when set, once on the switch: the first builder is gone";
    EXPECT_FALSE(prompt.styleSheet().contains(u"color:"_s));
    AppTheme::applyMode(*app, false);
}

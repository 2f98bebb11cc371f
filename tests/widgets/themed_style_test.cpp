#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

QString inkRule(bool dark)
{
    const QColor c = QColor::fromRgba(dark ? AppColors::ink.darkValue() : AppColors::ink.lightValue());
    return u"color: "_s + cssColor(c);
}

} // namespace

TEST(ThemedStyleSheet, FollowsEveryThemeSwitchAndALaterBuilderReplacesTheFirst)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    // The theme is the whole application's: the tests run after this one in the same program
    // measure fields without it.
    struct Restore {
        QApplication *app;
        QString styleSheet = app->styleSheet();
        QPalette palette = app->palette();
        QFont font = app->font();
        ~Restore()
        {
            app->setStyleSheet(styleSheet);
            app->setPalette(palette);
            app->setFont(font);
        }
    } restore{app};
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

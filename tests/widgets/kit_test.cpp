/*
 * Checks the app's shared widgets by building them directly, sending them mouse, key and hover
 * events, and reading back their state, callbacks, accessibility data and painted pixels. The text
 * tests compare two routes to one result: a label that reuses kept lines or shapes against a fresh
 * one, or against Qt's own layout and painter. Process-wide state reaches across tests:
 * AdaptiveColor::darkMode must be put back to false after use, and KitText's shared shapes are
 * emptied where a test needs a cold start. Tests that depend on real focus, hover or geometry show
 * a window first and wait for it.
 */
#include "app/core/ui/dialogs.h"
#include "app/widgets/common_views.h"
#include "app/widgets/data_table.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_menu.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/kit_text_line.h"
#include "tests/support/printers.h"
#include "tests/support/run_task.h"

#include "app/core/ui/app_fonts.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QTextLayout>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// QTest::keyClicks only knows ASCII; Turkish letters go in as key events carrying their text.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // sendEvent delivers synchronously and does not take ownership, so events on the stack
        // will do and the widget has handled one letter before the next is sent. The loop goes by
        // UTF-16 units, so a character outside the basic plane would arrive as two key presses.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Keeps the order of the items, so a result can be compared by position with a literal list such
// as {true, false, false}.
QList<bool> selectedStates(const QList<SelectorItem *> &items)
{
    QList<bool> out;
    for (auto *i : items)
        out << i->isSelected();
    return out;
}

TEST(Selectors, PillsAndLineTabsReportEveryTapAndShowOnlyTheGivenSelection)
{
    const QStringList labels{u"Tümü"_s, u"Açık"_s, u"Kapalı"_s};
    // With three labels only 1 names an item; -1 and 7 lie outside on either side and must select
    // nothing, without upsetting the taps that follow.
    for (int selected : {1, -1, 7}) {
        SCOPED_TRACE(selected);
        QList<int> pills, tabs;
        // The callbacks write to lists declared before the widgets, so the lists outlive the
        // widgets that refer to them.
        FilterPills p(labels, selected, [&](int i) { pills << i; });
        LineTabs t(labels, selected, [&](int i) { tabs << i; });
        // For 1 this is {false, true, false}; for -1 and 7 it is all false.
        const QList<bool> expected{selected == 0, selected == 1, selected == 2};
        EXPECT_EQ(selectedStates(p.items()), expected);
        EXPECT_EQ(selectedStates(t.items()), expected);
        // Tapping the selected item reports it too; the keyboard works like a tap.
        QTest::mouseClick(p.items().at(1), Qt::LeftButton);
        QTest::mouseClick(p.items().at(2), Qt::LeftButton);
        QTest::keyClick(p.items().at(0), Qt::Key_Space);
        QTest::mouseClick(t.items().at(1), Qt::LeftButton);
        QTest::keyClick(t.items().at(2), Qt::Key_Return);
        // When selected is 1, the leading 1 is a tap on the item already selected, so a selector
        // that swallowed such taps would give {2, 0} here.
        EXPECT_EQ(pills, (QList<int>{1, 2, 0}));
        EXPECT_EQ(tabs, (QList<int>{1, 2}));
        // The selectors keep no selection of their own.
        EXPECT_EQ(selectedStates(p.items()), expected);
    }
}

TEST(Selectors, TabsTellAccessibilityTheirNameAndSelectedState)
{
    // Index 1 is selected, so the second tab must report the state and the first must not.
    LineTabs t({u"Özet"_s, u"Belgeler"_s}, 1, [](int) {});
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(t.items().at(0));
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(t.items().at(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->role(), QAccessible::PageTab);
    EXPECT_EQ(second->text(QAccessible::Name), u"Belgeler"_s);
    // The selection is exposed through the checked flag of the accessible state, not through its
    // selected flag.
    EXPECT_TRUE(second->state().checked);
    EXPECT_FALSE(first->state().checked);
    EXPECT_EQ(t.items().at(0)->focusPolicy(), Qt::StrongFocus);
}

// The last constructor argument picks the form: with true there is a scroll area, with false
// scrollArea() is null and the widget's horizontal size is fixed.
TEST(Selectors, ScrollablePillsScrollAndPlainOnesKeepTheirNaturalWidth)
{
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << u"Seçenek "_s + QString::number(i);
    FilterPills scrolling(many, 0, [](int) {}, true);
    ASSERT_NE(scrolling.scrollArea(), nullptr);
    // 300 pixels is too narrow for twelve pills in a row, which is what gives the scroll bar a
    // range.
    scrolling.resize(300, scrolling.sizeHint().height());
    scrolling.show();
    // The scroll range is worked out during layout, so pending events have to run before the
    // maximum is read.
    QCoreApplication::processEvents();
    EXPECT_GT(scrolling.scrollArea()->horizontalScrollBar()->maximum(), 0);

    FilterPills plain(many.mid(0, 3), 0, [](int) {}, false);
    EXPECT_EQ(plain.scrollArea(), nullptr);
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(Selectors, SegmentsReportTheirValueAndBadgeOnlyPositiveCounts)
{
    // In each item the second field is the text shown and the third the value handed to the
    // callback.
    const QList<SegmentItem<QString>> items{{std::nullopt, u"Benim"_s, u"mine"_s},
                                            {std::nullopt, u"Paylaşılan"_s, u"shared"_s},
                                            {std::nullopt, u"Arşiv"_s, u"archive"_s}};
    QStringList changed;
    // The counts are looked up by value: "shared" has 3 and gets a badge, "archive" has 0 and gets
    // none, and "mine" has no entry, which counts as no badge too.
    SegmentTabs<QString> tabs(items, u"mine"_s, [&](const QString &v) { changed << v; },
                              {{u"shared"_s, 3}, {u"archive"_s, 0}});
    EXPECT_EQ(selectedStates(tabs.items()), (QList<bool>{true, false, false}));
    EXPECT_EQ(tabs.items().at(0)->hasBadge(), false);
    EXPECT_EQ(tabs.items().at(1)->hasBadge(), true);
    EXPECT_EQ(tabs.items().at(1)->count(), 3);
    EXPECT_EQ(tabs.items().at(2)->hasBadge(), false);
    QTest::mouseClick(tabs.items().at(1), Qt::LeftButton);
    QTest::mouseClick(tabs.items().at(0), Qt::LeftButton);
    // The tabs report values rather than positions, and going back to the tab that was selected at
    // the start is reported like any other tap.
    EXPECT_EQ(changed, (QStringList{u"shared"_s, u"mine"_s}));
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(tabs.items().at(0));
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(tabs.items().at(1));
    ASSERT_TRUE(first && second);
    // Segments present themselves as buttons, unlike LineTabs, whose items have the page tab role;
    // both use the checked flag for the selection.
    EXPECT_EQ(first->role(), QAccessible::Button);
    EXPECT_TRUE(first->state().checked);
    EXPECT_FALSE(second->state().checked);
    // The badge is only painted, so its count has to be part of the name for a screen reader to
    // tell it.
    EXPECT_EQ(second->text(QAccessible::Name), u"Paylaşılan (3)"_s);
}

TEST(AppSearchField, EveryChangeGoesOutAtOnceAndTheSearchKeySubmits)
{
    QStringList changes, submits;
    // The first callback gets the text after a change, the second the text when it is submitted.
    AppSearchField field(u"Dosya no, müvekkil ya da mahkeme"_s, [&](const QString &t) { changes << t; },
                         [&](const QString &t) { submits << t; });
    typeText(&field, u"Işık"_s);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Return);
    // Four letters give four growing texts and Backspace gives the fifth, "Işı". Return adds
    // nothing here; it shows up only in submits, with the text as it stands by then.
    EXPECT_EQ(changes, (QStringList{u"I"_s, u"Iş"_s, u"Işı"_s, u"Işık"_s, u"Işı"_s}));
    EXPECT_EQ(submits, (QStringList{u"Işı"_s}));
    EXPECT_EQ(field.placeholderText(), u"Dosya no, müvekkil ya da mahkeme"_s);
    EXPECT_EQ(field.accessibleName(), field.placeholderText());

    // Both callbacks are left empty, and the last argument asks for the compact form.
    AppSearchField compact(u"Çalışmalarımda ara"_s, {}, {}, true);
    EXPECT_DOUBLE_EQ(compact.verticalPadding(), 9.5);
    EXPECT_DOUBLE_EQ(compact.iconSize(), 17);
    // The style's size is in pixels while QFont reports points here, so the expected 13 pixels go
    // through the same conversion before the two are compared.
    EXPECT_EQ(compact.font().pointSizeF(), pointsFromPixels(13));
    EXPECT_GE(compact.iconBoxWidth(), 42);
    EXPECT_GE(compact.height(), 36);
    // The minimum of 36 above and this comparison together bound the compact height: low, yet
    // still big enough to hit.
    EXPECT_LT(compact.height(), field.height());
}

TEST(SheetSelection, DismissingGivesNoneAndKeepsTheFieldsValue)
{
    // Stands in for the real dialogs: a reply is set before the task runs, and what the code asked
    // for is recorded in requests, one entry for each sheet.
    ScriptedDialogs dialogs;
    const QStringList items{u"Ankara"_s, u"İstanbul"_s, u"İzmir"_s};
    auto labelOf = [](const QString &s) { return s; };
    std::optional<QString> stored = u"İzmir"_s;
    int taps = 0;
    // The field takes a plain value, so stored must hold one here; the sheet below takes the
    // optional itself, since it can also open with nothing chosen.
    SheetSelectField<QString> field(u"Şehir"_s, *stored, labelOf, [&] { ++taps; });
    EXPECT_EQ(field.valueText(), u"İzmir"_s);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(taps, 1); // the field itself opens nothing
    EXPECT_TRUE(dialogs.requests.isEmpty());

    dialogs.dismiss();
    // Dismissing ends the task with nullopt. The sheet hands back a result and does not write to
    // the field, so the field still shows İzmir and the caller decides what to do with an answer.
    const auto none = runTask(pickFromSheet(&field, u"Şehir seçin"_s, items, stored, labelOf));
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(field.value(), u"İzmir"_s);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].items, items);
    // The check mark comes from comparing the items with the stored value: İzmir is the third
    // item, so only the third flag is set.
    EXPECT_EQ(dialogs.requests[0].checked, (QList<bool>{false, false, true}));

    // The answer is a position in items. Picking the current item must return its value, or a
    // caller could not tell it from a dismissal.
    dialogs.answer(QVariant(2)); // the current item again
    EXPECT_EQ(runTask(pickFromSheet(&field, u"Şehir seçin"_s, items, stored, labelOf)), u"İzmir"_s);
    dialogs.answer(QVariant(0));
    EXPECT_EQ(runTask(pickFromSheet(&field, u"Şehir seçin"_s, items, std::optional<QString>(), labelOf)),
              u"Ankara"_s);
    // This is the third request, the one made with an empty optional, so no item is marked.
    EXPECT_EQ(dialogs.requests[2].checked, (QList<bool>{false, false, false}));
}

TEST(Rows, GroupsDivideOnlyBetweenRowsAndInertRowsDoNothing)
{
    // The rows are created without a parent and handed to the group, which takes them into its own
    // widget tree; n rows get n - 1 dividers, so a single row gets none.
    AppRowGroup one({new AppRow(u"Tek"_s)});
    EXPECT_EQ(one.dividerCount(), 0);
    AppRowGroup three({new AppRow(u"A"_s), new AppRow(u"B"_s), new AppRow(u"C"_s)});
    EXPECT_EQ(three.dividerCount(), 2);
    // Counts the divider widgets that really exist, so dividerCount() cannot merely be computed
    // from the number of rows.
    EXPECT_EQ(three.findChildren<KitDivider *>().size(), 2);

    int taps = 0;
    // Without onTap the row is inert: the click has nowhere to go, Tab passes it by, and it shows
    // no chevron.
    AppRow inert(u"Salt okunur"_s);
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_FALSE(inert.isTappable());
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(inert.hasChevron());
    AppRow live(u"Dosya"_s, {.subtitle = u"2025/12"_s, .onTap = [&] { ++taps; }, .showChevron = true});
    QTest::mouseClick(&live, Qt::LeftButton);
    QTest::keyClick(&live, Qt::Key_Enter);
    // One tap from the mouse and one from Enter. The counter is shared with the card below, which
    // brings it to 3.
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(live.hasChevron());
    EXPECT_EQ(live.accessibleName(), u"Dosya, 2025/12"_s);

    // The card is given no name of its own, so it has to take one from the text it holds.
    AppCard card(new KitText(u"Bu hafta 3 duruşma"_s, AppText::body), {.onTap = [&] { ++taps; }});
    EXPECT_EQ(card.accessibleName(), u"Bu hafta 3 duruşma"_s);
    EXPECT_EQ(card.focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&card, Qt::Key_Space);
    EXPECT_EQ(taps, 3);

    // A long title stops after two lines.
    AppRow longRow(QString(u"Çok uzun bir dosya başlığı "_s).repeated(12));
    EXPECT_EQ(longRow.titleText()->lineCountFor(200), 2);
    // The limit applies to the lines laid out, not to the stored text: 27 characters repeated 12
    // times make 324, and text() still returns more than 100 of them.
    EXPECT_TRUE(longRow.titleText()->text().size() > 100);
}

TEST(Rows, AGroupGrownAndShrunkAtItsEndMatchesOneMadeWithItsRows)
{
    // Makes a fresh row at each call, since a widget can sit in only one group. The subtitle is
    // optional so that rows of different heights are mixed.
    const auto row = [](const QString &title, bool subtitle) {
        return new AppRow(title, {.subtitle = subtitle ? std::optional(u"alt "_s + title) : std::nullopt,
                                  .onTap = [] {}, .showChevron = true});
    };
    AppRowGroup grown({row(u"A"_s, true)}, 16);
    for (const QString &t : {u"B"_s, u"C"_s, u"D"_s, u"E"_s})
        grown.addRow(row(t, t != u"C"_s));
    // Takes E and then D off the end. With F added the rows are A, B, C, F, the same as in the
    // group made at once below, where C is again the one without a subtitle.
    grown.removeLastRow();
    grown.removeLastRow();
    grown.addRow(row(u"F"_s, true));
    AppRowGroup made({row(u"A"_s, true), row(u"B"_s, true), row(u"C"_s, false), row(u"F"_s, true)}, 16);

    ASSERT_EQ(grown.rowCount(), 4);
    EXPECT_EQ(grown.dividerCount(), 3);
    // No event loop has run since the removals, so the dividers of the removed rows must have left
    // the widget tree at once, not at some later deletion.
    EXPECT_EQ(grown.findChildren<KitDivider *>().size(), 3);
    EXPECT_EQ(grown.findChildren<AppRow *>().size(), 4);
    // The groups are not shown yet, so nothing has laid them out; equal widths and a forced layout
    // pass give the positions read below.
    for (AppRowGroup *g : {&grown, &made}) {
        g->resize(360, g->sizeHint().height());
        g->layout()->activate();
    }
    QStringList order;
    int lastY = -1;
    for (int i = 0; i < grown.rowCount(); ++i) {
        auto *r = static_cast<AppRow *>(grown.row(i));
        order << r->titleText()->text();
        // Strictly growing y positions show that the order on screen agrees with the order of
        // row(i); a row added after a removal could otherwise land in the wrong place.
        EXPECT_GT(r->y(), lastY);
        lastY = r->y();
    }
    EXPECT_EQ(order, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"F"_s}));
    EXPECT_EQ(grown.size(), made.size());
    // Compares pixels, which catches what the counts cannot, such as a divider left at the wrong
    // height or a row that kept its old look as the last one.
    EXPECT_EQ(grown.grab().toImage(), made.grab().toImage());

    // emptied whole, it takes rows again
    for (int i = 0; i < 4; ++i)
        grown.removeLastRow();
    EXPECT_EQ(grown.rowCount(), 0);
    EXPECT_EQ(grown.dividerCount(), 0);
    EXPECT_TRUE(grown.findChildren<KitDivider *>().isEmpty());
    // The first row after emptying must not bring a divider with it, although a row added to a
    // filled group does.
    grown.addRow(row(u"G"_s, true));
    EXPECT_EQ(grown.dividerCount(), 0);
}

// Exposes the hover state the veil is painted from.
class HoverProbe : public Tappable {
public:
    using Tappable::isHovered;
    using Tappable::Tappable;
};

// Uses a line edit followed by two tappables. Qt's focus chain follows the order in which the
// children are created: field, first, second.
TEST(Tappables, RingOnlyForTabPressesAndNoHoverLeftBehindByHiding)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *first = new HoverProbe(&window);
    auto *second = new HoverProbe(&window);
    for (HoverProbe *t : {first, second}) {
        t->setOnTap([] {});
        t->setFixedSize(120, 30);
        column->addWidget(t);
    }
    // Puts the field on top of the column, so what is seen from top to bottom agrees with the
    // focus chain.
    column->insertWidget(0, field);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only while its window is active, so the hasFocus() checks below
    // mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The mouse reason keeps this first focus apart from the keyboard, so a ring seen later cannot
    // stem from it.
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());

    // The focused field goes away (as the sign-in form does): Qt moves the focus on by itself
    // with the Tab reason, but nobody used the keyboard.
    field->hide();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_FALSE(first->showsFocusRing());
    // A real Tab press shows the ring.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(second->showsFocusRing());

    // Hovered, then hidden under the pointer and shown again elsewhere: no veil is left.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(first, &enter);
    ASSERT_TRUE(first->isHovered());
    first->hide();
    first->show();
    EXPECT_FALSE(first->isHovered());
}

// Qt enters and leaves a control only as the pointer moves. A hovered control taken from under a
// still pointer (by a layout pass, by its holder's layout, by a scroll) must let its hover go;
// when the pointer then comes back over it, where Qt sends no second enter, it takes it again.
TEST(Tappables, HoverFollowsThePointerWhenTheControlIsTakenFromUnderIt)
{
    // Only window is held by value. The other members point into the widget tree below it, which
    // deletes them when the Page goes out of scope, so a Page must not be copied and its pointers
    // must not outlive it.
    struct Page {
        QWidget window;
        QScrollArea *scroll;
        QWidget *header;
        QWidget *lead;
        HoverProbe *probe;
    };
    struct Case {
        const char *name;
        // Takes the hovered control from under the pointer, which stays where it is.
        std::function<void(Page &page)> takeAway;
    };
    // The pointer rests at (50, 45) in page coordinates, over a control that covers x 20 to 140
    // and y 30 to 60. The first case moves the control to x 160, the second to y 60, and the third
    // scrolls it up to y 5 to 35. Each time the resting point ends up outside.
    const std::vector<Case> cases{
        {"laid out from under a still pointer", [](Page &page) { page.lead->setFixedWidth(160); }},
        // (the tab strip of a page whose header fills in after it is shown)
        {"its holder laid out from under a still pointer", [](Page &page) { page.header->setFixedHeight(60); }},
        // (Qt copies what is drawn of the scrolled page instead of painting it again)
        {"scrolled from under a still pointer", [](Page &page) { page.scroll->verticalScrollBar()->setValue(25); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.window.setGeometry(100, 100, 320, 200);
        page.scroll = new QScrollArea(&page.window);
        page.scroll->setGeometry(page.window.rect());
        // The content follows the width of the viewport, so the strip is laid out again when the
        // widths inside it change.
        page.scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        page.header = new QWidget(content);
        page.header->setFixedHeight(30);
        column->addWidget(page.header);
        auto *strip = new QWidget(content);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        page.lead = new QWidget(strip);
        page.lead->setFixedWidth(20);
        page.probe = new HoverProbe(strip);
        page.probe->setOnTap([] {});
        page.probe->setFixedSize(120, 30);
        row->addWidget(page.lead);
        row->addWidget(page.probe);
        // Takes up the spare width, so the lead alone decides where the control starts.
        row->addStretch();
        column->addWidget(strip);
        // The content becomes at least 460 high in a window of 200, which leaves the scroll bar
        // enough range for the 25 used above.
        column->addSpacing(400);
        page.scroll->setWidget(content);
        page.window.show();
        // Hover events reach a window only once it is on screen; moving the pointer earlier could
        // be lost.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
        HoverProbe *probe = page.probe;
        // Asks the real cursor position and maps it at each call, so the answer follows the
        // control when that moves under a still pointer.
        const auto pointerOverProbe = [&] { return probe->rect().contains(probe->mapFromGlobal(QCursor::pos())); };

        QTest::mouseMove(probe, QPoint(30, 15));
        // The pointer move passes through the window system, so the hover may come a little later;
        // if it never does, the rest of the case proves nothing and the test stops.
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe->isHovered(); }));
        c.takeAway(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !probe->isHovered(); }));
        // Confirms that the case did move the control away. Without this, a hover lost for some
        // other reason would pass as correct.
        ASSERT_FALSE(pointerOverProbe());

        // The control has moved, so the target is computed anew, from the part of it that is
        // visible at this moment.
        QTest::mouseMove(probe, probe->visibleRegion().boundingRect().center());
        ASSERT_TRUE(pointerOverProbe());
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe->isHovered(); }));
        // This point is outside the control in all three layouts, whose farthest reach is x 280
        // and y 90, so the ordinary leave is checked after the special one.
        QTest::mouseMove(&page.window, QPoint(300, 180));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !probe->isHovered(); }));
    }
}

// The wrapped lines are kept between layout passes: after every change the text must still wrap
// like a text given the same changes before it was ever measured, at each width asked for before.
TEST(KitTextWrapping, KeptLinesFollowEveryChangeOfTextStyleAndLimits)
{
    const QString longText = QString(u"Ankara 4. Asliye Hukuk Mahkemesi duruşması ertelendi. "_s).repeated(6);
    struct Step {
        const char *name;
        std::function<void(KitText &)> change;
    };
    // The steps build on each other: each one changes the label as the earlier ones left it.
    // "wrapping again", for instance, returns to the long text in the big font with a limit of six
    // lines.
    const std::vector<Step> steps{
        {"longer text", [&](KitText &t) { t.setText(longText); }},
        {"fewer lines", [](KitText &t) { t.setMaxLines(2); }},
        {"more lines", [](KitText &t) { t.setMaxLines(6); }},
        {"bigger font", [](KitText &t) { t.setStyle(AppText::body.withSize(26)); }},
        {"single line", [](KitText &t) { t.setSingleLine(true); }},
        {"wrapping again", [](KitText &t) { t.setSingleLine(false); }},
        {"short text", [](KitText &t) { t.setText(u"Kısa"_s); }},
        {"a name on one line",
         [](KitText &t) {
             t.setText(u"Av. Ayşe Yılmaz Öztürk"_s);
             t.setSingleLine(true);
         }},
        {"smaller font", [](KitText &t) { t.setStyle(AppText::body); }},
        {"line breaks", [](KitText &t) { t.setText(u"Birinci satır\nİkinci satır\nÜçüncü"_s); }},
    };
    // What is drawn at a width: a shown line must be the one a fresh label would cut.
    const auto picture = [](KitText &t, int w) {
        // the height the lines asked for at an earlier width is not what this picture is about
        t.setMinimumHeight(0);
        // The height is clamped to at least 1, because a QImage without height is null and two
        // null images would compare equal.
        t.resize(w, std::max(t.heightForWidth(w), 1));
        QImage image(t.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        t.render(&image);
        return image;
    };
    // 640 comes twice, with narrower widths between, so an answer kept for one width is asked for
    // again after others have been measured.
    const std::vector<int> widths{640, 180, 90, 640, 300};
    // Both labels start from the same text and limit, so that any difference later comes from what
    // was kept and not from how they were made.
    const auto start = [] {
        auto t = std::make_unique<KitText>(u"Duruşma"_s, AppText::body);
        t->setMaxLines(4);
        return t;
    };

    auto kept = start();
    // Measuring before the first step fills the kept lines; otherwise the first change would have
    // nothing stale to expose.
    for (int w : widths)
        ASSERT_EQ(kept->lineCountFor(w), 1) << w;
    std::set<int> countsSeen;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        steps[i].change(*kept);
        auto fresh = start();
        // Replays all steps up to this one on a label that has measured nothing so far. At step 2
        // it gets the long text, the limit of 2 and then the limit of 6, and is measured only
        // after that.
        for (size_t j = 0; j <= i; ++j)
            steps[j].change(*fresh);
        for (int w : widths) {
            SCOPED_TRACE(w);
            EXPECT_EQ(kept->lineCountFor(w), fresh->lineCountFor(w));
            EXPECT_EQ(kept->heightForWidth(w), fresh->heightForWidth(w));
            // Compares images with == inside EXPECT_TRUE, so a failure prints the trace of step
            // and width rather than trying to print two images.
            EXPECT_TRUE(picture(*kept, w) == picture(*fresh, w));
            // The counts are collected over all steps and widths: the single line gives 1, and the
            // long text at narrow widths runs into the limits of 4, 2 and 6 in turn.
            countsSeen.insert(kept->lineCountFor(w));
        }
        EXPECT_EQ(kept->sizeHint(), fresh->sizeHint());
    }
    // The steps did change the wrapping, so a stale answer would have shown.
    EXPECT_GE(countsSeen.size(), 4u);
}

// A text takes what a text before it shaped and measured only when it would measure the same.
TEST(KitTextWrapping, ATextMeasuresAsAloneWhateverWasMeasuredBeforeIt)
{
    const QString text = u"Ankara 4. Asliye Hukuk Mahkemesi duruşması ertelendi"_s;
    // A variant differs from the common label in one respect, either through change or through the
    // width it is measured at.
    struct Variant {
        const char *name;
        std::function<void(KitText &)> change;
        int width = 160;
    };
    const std::vector<Variant> variants{
        {"bigger font", [](KitText &t) { t.setStyle(AppText::body.withSize(18)); }},
        {"heavier", [](KitText &t) { t.setStyle(AppText::body.withWeight(800)); }},
        {"letter spacing",
         [](KitText &t) {
             TextStyle spaced = AppText::body;
             spaced.letterSpacing = 0.8;
             t.setStyle(spaced);
         }},
        {"fewer lines", [](KitText &t) { t.setMaxLines(2); }},
        {"one line", [](KitText &t) { t.setSingleLine(true); }},
        {"narrower", [](KitText &) {}, 90},
        {"capitals from the widget's font",
         [](KitText &t) {
             // Changes the widget's font directly and leaves the style alone, so a comparison by
             // style only would miss it.
             QFont f = t.font();
             f.setCapitalization(QFont::AllUppercase);
             t.setFont(f);
         }},
        {"another text", [](KitText &t) { t.setText(u"Ankara 4. Asliye Hukuk Mahkemesi duruşması görüldü"_s); }},
    };
    // What counts as looking the same: line count, size hint and pixels. The defaulted operator
    // compares all three.
    struct Seen {
        int lines;
        QSize hint;
        QImage image;
        bool operator==(const Seen &) const = default;
    };
    const auto seen = [](KitText &t, int w) {
        const int h = std::max(t.heightForWidth(w), 1);
        // A label on a single line has no height for a given width, so it gets a fixed 24 pixels;
        // a wrapping one gets the height it asks for.
        Seen s{t.lineCountFor(w), t.sizeHint(), QImage(QSize(w, t.hasHeightForWidth() ? h : 24),
                                                       QImage::Format_ARGB32_Premultiplied)};
        t.resize(s.image.size());
        s.image.fill(Qt::transparent);
        t.render(&s.image);
        return s;
    };
    const auto make = [&text] {
        auto t = std::make_unique<KitText>(text, AppText::body);
        t->setMaxLines(4);
        return t;
    };
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        // With the shared shapes emptied, the expected values come from this label alone and owe
        // nothing to earlier variants or tests.
        KitText::forgetSharedShapes();
        auto alone = make();
        v.change(*alone);
        const Seen expected = seen(*alone, v.width);
        alone.reset();

        // Emptied a second time, so that the only thing left to share is what the unchanged label
        // makes next.
        KitText::forgetSharedShapes();
        auto before = make();
        const Seen first = seen(*before, 160);
        // the row tells something only where the two texts do measure or look apart
        EXPECT_FALSE(first == expected);
        // Created while the shapes of the unchanged label are there to be taken. If sharing
        // ignored the property that v changes, this label would come out like first instead of
        // like expected.
        auto after = make();
        v.change(*after);
        const Seen second = seen(*after, v.width);
        EXPECT_EQ(second.lines, expected.lines);
        EXPECT_EQ(second.hint, expected.hint);
        EXPECT_TRUE(second.image == expected.image);
        // and one just like the first takes what the first made, looking the same
        auto again = make();
        EXPECT_TRUE(seen(*again, 160) == first);
    }
}

// A text that fits its width is taken as one line without laying it out: at and around the
// width where it stops fitting, the lines must be those the text layout itself would make.
TEST(KitTextWrapping, FittingTextsGiveTheLinesTheLayoutWouldMake)
{
    const QFont font = AppText::body.font();
    // The reference: breaks the text with QTextLayout alone, using none of the label's code, and
    // returns the lines without the spaces at their ends.
    const auto laidOut = [&](const QString &text, qreal width) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it has to be set before the
            // line's start and length are read and before the next line is created.
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    };
    // Mixes the cases where a shortcut by width could go wrong: spaces at both ends, one long word
    // that can only break inside, punctuation and dashes, and letter pairs a font may draw as
    // ligatures.
    const QStringList texts{u"Ankara 4. Asliye Hukuk"_s,
                            u"  Boşluklu başlık  "_s,
                            u"Tekkelimeliuzunbaşlık"_s,
                            u"İstinaf · 2025/1234 E."_s,
                            u"Duruşma ertelendi"_s,
                            u"Ankara 4. Asliye Hukuk Mahkemesi, 2024/118 Esas — bilirkişi raporu"_s,
                            u"fi fl ffi ligatürlü office file"_s};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        // The widths crowd around the point where the text stops fitting. For a natural width of
        // 100.4 they are 97, 99, 100, 100.4, 101, 102, 104, 140.4 and 50.2; the int() below turns
        // 100.4 into 100, since widgets have whole widths.
        for (const qreal width : {std::floor(natural) - 3, std::floor(natural) - 1, std::floor(natural), natural, std::ceil(natural),
                                  std::ceil(natural) + 1, std::ceil(natural) + 3, natural + 40, natural / 2}) {
            SCOPED_TRACE(width);
            KitText label(text, AppText::body);
            // Leaves room for the narrowest width, half the natural one, so the limit does not cut
            // lines that the reference counts.
            label.setMaxLines(4);
            // measured first, as a layout does, so that the natural width is known
            label.sizeHint();
            const QStringList expected = laidOut(text, int(width));
            // Stops at a mismatch, because the comparison of pictures below makes sense only when
            // both agree on the number of lines.
            ASSERT_EQ(label.lineCountFor(int(width)), expected.size());
            if (expected.size() == 1) {
                // one line: drawn as the whole trimmed text
                QImage drawn(int(width) + 2, 40, QImage::Format_ARGB32_Premultiplied);
                drawn.fill(Qt::transparent);
                label.resize(int(width), label.heightForWidth(int(width)));
                label.render(&drawn);
                // The trimmed text on a single line skips wrapping altogether. It gets the label's
                // size, so both lines sit at the same height.
                KitText plain(text.trimmed(), AppText::body);
                plain.setSingleLine(true);
                plain.resize(label.size());
                QImage reference(drawn.size(), QImage::Format_ARGB32_Premultiplied);
                reference.fill(Qt::transparent);
                plain.render(&reference);
                EXPECT_TRUE(drawn == reference);
            }
        }
    }
}

// A label keeps the lines it shaped for the next paints: what it draws must be what the
// painter's own drawText makes of the same line, for every alignment, direction and line height
// (a line taller than its room is clipped to it), and for lines the painter treats specially.
TEST(KitTextDrawing, LinesLookAsThePainterDrawsThem)
{
    // The program's own faces, heavy weights of them among the styles.
    AppFonts::load();
    TextStyle tight = AppText::body;
    // A line height below 1 makes the line lower than the font's own, which brings in the clipping
    // of lines taller than their room.
    tight.lineHeight = 0.9;
    const TextStyle styles[]{AppText::body, AppText::title.withSize(15).withWeight(800), tight, AppText::caption,
                             AppText::display.withSize(26)};
    // The texts include letter pairs that may form ligatures, Arabic within a left-to-right line,
    // spaces at the edges, a tab, and an ampersand, which drawText shows as it is unless a
    // mnemonic flag is given.
    const QStringList texts{u"Ankara 4. Asliye Hukuk"_s,
                            u"fi fl ffi ligatürlü office file"_s,
                            u"İstinaf · 2025/1234 E. — Çağrı"_s,
                            u"Vekil: مكتب المحاماة 2025"_s,
                            u"A&B Şirketi"_s,
                            u"  kenarında boşluk "_s,
                            u"sekme\tile"_s};
    // The painter's way, on a widget of the same size and palette.
    struct Reference : QWidget {
        QString text;
        TextStyle style;
        Qt::Alignment align;
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(style.font());
            p.setPen(style.resolvedColor(palette().color(QPalette::WindowText)));
            // The line height is the style's factor times its size, rounded up, or the font's own
            // line spacing when the style sets none. A size of 14 with the factor 0.9 gives 12.6,
            // hence 13.
            const qreal lh = qCeil(style.lineHeight ? style.size * *style.lineHeight
                                                    : QFontMetricsF(style.font()).lineSpacing());
            // The rectangle is centred in the widget and may start at half a pixel: 20 in a height
            // of 23 starts at 1.5. No flag against clipping is passed, so taller glyphs are cut at
            // its edges.
            p.drawText(QRectF(0, (height() - lh) / 2, width(), lh), int(align | Qt::AlignVCenter), text);
        }
    };
    const auto picture = [](QWidget &w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w.render(&image);
        return image;
    };
    int drawn = 0, cases = 0;
    for (const TextStyle &style : styles)
        for (const QString &text : texts)
            for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter})
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    SCOPED_TRACE(text.toStdString() + " size " + std::to_string(style.size) + " align "
                                 + std::to_string(int(align)) + " direction " + std::to_string(int(direction)));
                    KitText label(text, style);
                    label.setSingleLine(true);
                    label.setAlignment(align);
                    label.setLayoutDirection(direction);
                    // The spare width makes left, centred and right lines fall in different
                    // places, and the spare height makes the vertical centring count; at the exact
                    // hint size mistakes in either could stay hidden.
                    label.resize(label.sizeHint().width() + 37, label.sizeHint().height() + 3);
                    Reference reference;
                    reference.text = text;
                    reference.style = style;
                    reference.align = align;
                    // The direction matters to the painter as well: Qt swaps left and right
                    // alignment in a right-to-left widget unless AlignAbsolute is given.
                    reference.setLayoutDirection(direction);
                    reference.resize(label.size());
                    const QImage expected = picture(reference);
                    EXPECT_TRUE(picture(label) == expected);
                    // drawn again from what it kept
                    EXPECT_TRUE(picture(label) == expected);
                    QImage blank(expected.size(), expected.format());
                    blank.fill(Qt::transparent);
                    // Adds 1 when the painter drew something. Requiring this for all 210
                    // combinations (5 styles, 7 texts, 3 alignments, 2 directions) rules out a
                    // match between two empty pictures.
                    drawn += expected != blank;
                    ++cases;
                }
    EXPECT_EQ(drawn, cases);
}

// Short texts a painted widget draws on every paint (a month's day numbers and weekday names,
// a chip's label) are shaped once: drawn first and again from the kept shape, anywhere a cell of
// a seventh of a width puts them (fractional places), on pictures of ratio 1 and 2 and in any
// colour, they must come out as the painter's drawText makes them, clipped alike when wider than
// their room.
TEST(KitTextDrawing, KeptShortLinesLookAsThePainterDrawsThem)
{
    AppFonts::load();
    KitText::forgetSharedShapes();
    const QFont fonts[]{kit::styleFont(AppText::body, 13.5, 500), kit::styleFont(AppText::body, 13.5, 800),
                        AppText::overline.font(), kit::styleFont(AppText::small, 10.5, 700)};
    const QStringList texts{u"7"_s, u"31"_s, u"Pzt"_s, u"Çar"_s, u"Gecikti"_s, u"fi"_s, u"  "_s, u"a\tb"_s};
    // The first three rooms are cells of a seventh of 1100 or 733 pixels, so their edges are
    // fractional: the second starts at about 473.43, the third at about 628.29. The last is only
    // 6.2 wide, so that longer texts have to be clipped.
    const QRectF rooms[]{QRectF(0, 0, 1100 / 7.0, 30), QRectF(3 * 1100 / 7.0 + 2, 30.5, 1100 / 7.0 - 4, 20),
                         QRectF(6 * 733 / 7.0, 81.25, 733 / 7.0, 20), QRectF(11.3, 4.6, 6.2, 9)};
    const auto picture = [](qreal ratio, const std::function<void(QPainter &)> &paint) {
        // The image has ratio times as many pixels, while setting the device pixel ratio keeps the
        // painter's coordinates the same; the rooms therefore need no scaling of their own.
        QImage image(QSize(1200, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        return image;
    };
    int cases = 0, differentFromBlank = 0;
    for (const qreal ratio : {1.0, 2.0})
        for (const QFont &font : fonts)
            for (const QString &text : texts)
                for (const QRectF &room : rooms)
                    for (const Qt::Alignment align : {Qt::AlignCenter, Qt::AlignLeft, Qt::AlignRight}) {
                        SCOPED_TRACE(text.toStdString() + " ratio " + std::to_string(ratio) + " weight "
                                     + std::to_string(font.weight()) + " x " + std::to_string(room.x()) + " align "
                                     + std::to_string(int(align)));
                        // The ink alternates from case to case. Three alignments to a room shift
                        // the order each time, so the same text and font are drawn in both
                        // colours, and a shape kept with its first colour would show.
                        const QColor ink = cases % 2 ? QColor(30, 41, 59) : QColor(255, 255, 255, 200);
                        const auto draw = [&](bool kept) {
                            return picture(ratio, [&](QPainter &p) {
                                p.setFont(font);
                                p.setPen(ink);
                                // drawTextLine gets the horizontal alignment as it is, while the
                                // painter is told to centre vertically too; the two agree only if
                                // drawTextLine centres vertically by itself.
                                if (kept)
                                    kit::drawTextLine(p, room, align, text);
                                else
                                    p.drawText(room, int(align | Qt::AlignVCenter), text);
                            });
                        };
                        const QImage expected = draw(false);
                        EXPECT_TRUE(draw(true) == expected);
                        EXPECT_TRUE(draw(true) == expected); // from the kept shape
                        differentFromBlank += expected != picture(ratio, [](QPainter &) {});
                        ++cases;
                    }
    // Only the texts of spaces draw nothing.
    EXPECT_EQ(differentFromBlank, cases - cases / int(texts.size()));
}

// A row is named for assistive technology by the name given, else by its title and subtitle.
TEST(Rows, NameForReadersIsTheGivenOneOrTitleAndSubtitle)
{
    struct Case {
        std::optional<QString> subtitle;
        std::optional<QString> name;
        QString expected;
    };
    // In the last case the given name equals the title, so the result shows that a given name
    // replaces the joined one and the subtitle is not added to it.
    const Case cases[]{{std::nullopt, std::nullopt, u"Dava dilekçesi"_s},
                       {u"Belge"_s, std::nullopt, u"Dava dilekçesi, Belge"_s},
                       {u"Belge"_s, u"Dava dilekçesi"_s, u"Dava dilekçesi"_s}};
    for (const Case &c : cases) {
        AppRowOptions o;
        o.subtitle = c.subtitle;
        o.accessibleName = c.name;
        AppRow row(u"Dava dilekçesi"_s, o);
        EXPECT_EQ(row.accessibleName(), c.expected);
    }
}

TEST(Labels, TurkishCapitalsChipColoursAndIconGeometry)
{
    // In Turkish the small dotted i becomes İ, not I, which a plain conversion to capitals gets
    // wrong. The last argument turns the capitals on.
    EXPECT_EQ(AppTag(u"Şirket"_s, AppColors::slate, AppColors::surfaceHigh, true).shownText(), u"ŞİRKET"_s);
    EXPECT_EQ(AppTag(u"Müvekkil"_s, AppColors::slate, AppColors::surfaceHigh, true).shownText(), u"MÜVEKKİL"_s);
    EXPECT_EQ(AppTag(u"Müvekkil"_s, AppColors::slate, AppColors::surfaceHigh, false).shownText(), u"Müvekkil"_s);
    EXPECT_EQ(SectionLabel(u"İşlemler"_s).label()->text(), u"İŞLEMLER"_s);

    // darkMode is one flag for the whole process. It is set here because the colours below depend
    // on it, and put back to false afterwards for the tests that follow.
    AdaptiveColor::darkMode = false;
    StatusChip token(u"Açık"_s, AppColors::success);
    // resolved() yields a fixed colour at the time of the call, here the light one. In light mode
    // the two chips look alike; after the switch only the chip holding the adaptive colour
    // changes.
    StatusChip plain(u"Açık"_s, AppColors::success.resolved());
    EXPECT_EQ(token.fillColor(), plain.fillColor());
    EXPECT_EQ(token.textColor(), plain.textColor());
    AdaptiveColor::darkMode = true;
    EXPECT_EQ(token.textColor().rgba(), AppColors::success.darkValue());
    EXPECT_EQ(plain.textColor().rgba(), AppColors::success.lightValue());
    EXPECT_NE(token.fillColor(), plain.fillColor());
    AdaptiveColor::darkMode = false;

    TintIcon big(AppIcons::folderOpen, AppColors::slate, AppColors::surfaceHigh, 56);
    // The corner radius is 0.27 of the size and the glyph 0.46 of it: 56 gives 15.12 and 25.76.
    // The tolerance allows for floating-point rounding.
    EXPECT_NEAR(big.cornerRadius(), 15.12, 1e-9);
    EXPECT_NEAR(big.glyphSize(), 25.76, 1e-9);

    SectionLabel defaultPad(u"x"_s);
    EXPECT_EQ(defaultPad.layout()->contentsMargins(), QMargins(0, 0, 0, 9));
    SectionLabel given(u"x"_s, QMargins(4, 5, 6, 7));
    EXPECT_EQ(given.layout()->contentsMargins(), QMargins(4, 5, 6, 7));

    int actions = 0;
    SectionTitle title(u"Yaklaşan duruşmalar"_s, u"Tümü"_s, [&] { ++actions; });
    ASSERT_NE(title.action(), nullptr);
    QTest::mouseClick(title.action(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    // Without an action text there is no action widget, so callers have to check the pointer for
    // null.
    EXPECT_EQ(SectionTitle(u"Başlık"_s).action(), nullptr);
}

TEST(Bars, BreadcrumbAndHeadingShapes)
{
    // With no section and empty callbacks the bar has neither link nor back button; both accessors
    // return null.
    WideTopBar plain(u"Dosyalar"_s, std::nullopt, {}, {}, {new BarButton(u"Dışa aktar"_s, AppIcons::fileDownload, [] {})});
    EXPECT_EQ(plain.sectionLink(), nullptr);
    EXPECT_EQ(plain.backButton(), nullptr);
    EXPECT_EQ(plain.height(), 62);
    int sections = 0, backs = 0;
    WideTopBar crumb(u"2025/12 Esas"_s, u"Dosyalar"_s, [&] { ++sections; }, [&] { ++backs; });
    ASSERT_NE(crumb.sectionLink(), nullptr);
    QTest::mouseClick(crumb.sectionLink(), Qt::LeftButton);
    QTest::mouseClick(crumb.backButton(), Qt::LeftButton);
    EXPECT_EQ(sections, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(crumb.backButton()->toolTip(), u"Geri"_s);

    // Page titles must not read as disabled: the text's darkest pixel against the bar's white
    // reaches at least 4.5:1, with and without a section.
    AdaptiveColor::darkMode = false;
    // Relative luminance as used for contrast on the web: each channel is made linear first and
    // then weighted, giving 0 for black and 1 for white.
    auto luminance = [](QColor c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    for (WideTopBar *bar : {&plain, &crumb}) {
        bar->resize(600, 62);
        const QImage img = bar->titleText()->grab().toImage();
        double darkest = 1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                darkest = std::min(darkest, luminance(img.pixelColor(x, y)));
        // White has luminance 1, hence 1.05 on top. A ratio of 4.5 requires a darkest pixel of at
        // most about 0.183. The darkest one is taken because antialiasing leaves the edges of
        // glyphs lighter than the ink.
        EXPECT_GE(1.05 / (darkest + 0.05), 4.5) << bar->titleText()->text().toStdString();
    }

    // An action without a subtitle stays at the end of its own row.
    auto *add = new AddButton(u"Yeni dosya ekle"_s, [] {});
    PageHeading heading(u"Dosyalar"_s, std::nullopt, add, true);
    heading.resize(800, heading.sizeHint().height());
    heading.show();
    QCoreApplication::processEvents();
    // QRect::right() is the last column inside the rectangle, so a button flush with the edge of
    // an 800 wide heading ends at 799.
    EXPECT_EQ(add->geometry().right(), heading.width() - 1);
    // bottom() is likewise the last row of the title, so 1 leads to the row below it and 6 is the
    // gap: a title ending at row 29 puts the button at 36.
    EXPECT_EQ(add->geometry().top(), heading.titleText()->geometry().bottom() + 1 + 6);
    EXPECT_EQ(add->height(), 40);
}

TEST(CommonViews, AvatarGeometryRoleColoursAndOptionalButtons)
{
    AdaptiveColor::darkMode = false;
    UserSummary lawyer{1, u"Av. Selin Işık"_s, UserRole::avukat, std::nullopt};
    // The second argument is a radius: 20 gives a square of 40. Corner and font size follow from
    // it, 0.27 and 0.36 of the side, which makes 10.8 and 14.4.
    UserAvatar avatar(lawyer, 20);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    EXPECT_NEAR(avatar.cornerRadius(), 10.8, 1e-9);
    EXPECT_NEAR(avatar.fontSize(), 14.4, 1e-9);
    EXPECT_EQ(avatar.textColor(), AppColors::accent.resolved());
    EXPECT_EQ(avatar.backgroundColor(), AppColors::accent.withOpacity(0.12));

    // This role has a filled panel instead of a light tint, so its text must stay lighter than its
    // background in both modes, not only in one.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        AdaptiveColor::darkMode = dark;
        UserAvatar partner(UserSummary{2, u"Kemal Öz"_s, UserRole::ortak, std::nullopt}, 20);
        EXPECT_EQ(partner.textColor(), AppColors::onInkPanel.resolved());
        EXPECT_EQ(partner.backgroundColor(), AppColors::inkPanel.resolved());
        EXPECT_GT(partner.textColor().lightnessF(), partner.backgroundColor().lightnessF());
    }
    AdaptiveColor::darkMode = false;
    EXPECT_EQ(RoleChip(UserRole::mutfak).label(), u"Mutfak görevlisi"_s);

    int runs = 0;
    EXPECT_EQ(EmptyView(u"Kayıt yok"_s, AppIcons::folderOpen, u"Ekle"_s).actionButton(), nullptr);
    // The button needs both a label and a callback. Either one alone gives no button, so there is
    // never one that does nothing or has no text.
    EXPECT_EQ(EmptyView(u"Kayıt yok"_s, AppIcons::folderOpen, std::nullopt, [&] { ++runs; }).actionButton(), nullptr);
    EmptyView both(u"Kayıt yok"_s, AppIcons::folderOpen, u"Ekle"_s, [&] { ++runs; });
    ASSERT_NE(both.actionButton(), nullptr);
    QTest::mouseClick(both.actionButton(), Qt::LeftButton);
    ErrorView error(u"Liste yüklenemedi."_s, [&] { ++runs; });
    EXPECT_EQ(error.retryButton()->text(), u"Tekrar dene"_s);
    QTest::mouseClick(error.retryButton(), Qt::LeftButton);
    // One run from the action button and one from the retry button; the two views without a button
    // could not add to it.
    EXPECT_EQ(runs, 2);
}

TEST(Skeletons, PulseOnlyWhileShownAndCardShapes)
{
    QWidget host;
    // A child of a host that is not shown yet, so it is not visible and must not have started its
    // animation.
    auto *box = new Skeleton(120, 12, 8, &host);
    EXPECT_FALSE(box->isPulsing());
    host.show();
    // Waits for a value above 0, which shows that the animation advances and was not just marked
    // as running.
    ASSERT_TRUE(waitUntil([&] { return box->isPulsing() && box->pulseValue() > 0; }));
    const qreal alpha = box->fillColor().alphaF();
    // The pulse moves the opacity between 0.06 and 0.12. The small margin covers the rounding of
    // alpha inside QColor.
    EXPECT_GE(alpha, 0.06 - 1e-3);
    EXPECT_LE(alpha, 0.12 + 1e-3);
    box->hide();
    EXPECT_FALSE(box->isPulsing());
    box->show();
    EXPECT_TRUE(box->isPulsing());
    // Here only the parent is hidden. The box gets its hide event through the parent, and the
    // animation has to stop for that as well.
    host.hide();
    EXPECT_FALSE(box->isPulsing());

    auto widths = [](const SkeletonCard &card) {
        QList<int> w;
        for (auto *s : card.skeletons())
            w << s->width();
        // Sorted, so the check is about which boxes a card has and not about the order in which it
        // lists them.
        std::sort(w.begin(), w.end());
        return w;
    };
    EXPECT_EQ(widths(SkeletonCard(0)), (QList<int>{64, 84, 220}));
    // Compared with the card for 0, the argument 3 adds three boxes, 140, 140 and 200 wide, and
    // keeps the basic ones.
    EXPECT_EQ(widths(SkeletonCard(3)), (QList<int>{64, 84, 140, 140, 200, 220}));

    SkeletonList list(4);
    EXPECT_EQ(list.cards().size(), 4);
    EXPECT_EQ(list.layout()->spacing(), 8);
    EXPECT_EQ(list.layout()->contentsMargins(), QMargins(12, 8, 12, 90));
}

} // namespace

namespace {

// Screen readers read a text as the text it shows now (as the widget names itself, in the role
// of any plain widget), unless the text was given a name of its own.
TEST(Labels, ScreenReadersReadATextAsItShowsIt)
{
    KitText text(u"Duruşma"_s, AppText::body);
    // The same interface is used throughout, so the name has to be read from the widget at each
    // query; one stored at creation would still say "Duruşma" after setText.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&text);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Client);
    EXPECT_EQ(a->text(QAccessible::Name), u"Duruşma"_s);
    text.setText(u"Keşif, 3. kat"_s);
    EXPECT_EQ(a->text(QAccessible::Name), u"Keşif, 3. kat"_s);
    // From here the given name wins over the text shown.
    text.setAccessibleName(u"Sonraki keşif"_s);
    EXPECT_EQ(a->text(QAccessible::Name), u"Sonraki keşif"_s);
    // a cell of a table is a text like any other
    TableText cell(u"2025/12"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&cell)->text(QAccessible::Name), u"2025/12"_s);
}

// A server text of megabytes once held the UI thread for minutes while labels measured and
// shaped it: labels keep a bounded part, and cutting never splits a character.
TEST(Labels, TextsOfMegabytesAreCutBeforeLayout)
{
    const QString huge = QString(u"Çok uzun bir sunucu metni "_s).repeated(400000); // 10.4 M characters
    KitText text(huge, AppText::body);
    text.setMaxLines(6);
    EXPECT_LE(text.text().size(), kit::maxTextChars);
    EXPECT_TRUE(text.text().endsWith(QChar(0x2026)));
    // Without the ellipsis the kept part must be an exact beginning of the original, so nothing is
    // dropped or altered before the cut.
    EXPECT_TRUE(huge.startsWith(text.text().chopped(1)));
    EXPECT_EQ(text.lineCountFor(300), 6);
    EXPECT_GT(text.heightForWidth(300), 0);
    // The constructor and setText are separate ways in, and both have to apply the limit.
    text.setText(huge);
    EXPECT_LE(text.text().size(), kit::maxTextChars);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&text)->text(QAccessible::Name), text.text());
    text.setSingleLine(true);
    text.resize(300, 30);
    QImage image(300, 30, QImage::Format_ARGB32);
    // The picture is not looked at; the point is that measuring and painting a single line of this
    // text come to an end.
    text.render(&image);

    KitLink link(huge, AppText::body, QMargins(), 4, [] {});
    // A link has a limit of its own, maxLineChars, not the maxTextChars used for labels.
    EXPECT_LE(link.text().size(), kit::maxLineChars);

    struct Case { const char *name; QString text; qsizetype max; QString expected; };
    // In UTF-16 this is five units: a, b, two for the emoji, and c. With a limit of 4 there is
    // room for three units and the ellipsis, but the third would be half of the emoji, so it is
    // dropped whole and "ab…" has only three units.
    const QString smile = QString::fromUcs4(U"ab😀c");
    const Case cases[] = {
        {"short stays", u"abc"_s, 3, u"abc"_s},
        {"cut with an ellipsis", u"abcdef"_s, 4, u"abc…"_s},
        {"never inside a surrogate pair", smile, 4, u"ab…"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::capped(c.text, c.max), c.expected);
    }
}

} // namespace

// A screen's menu opens under its control and stays over the window: leftwards from a control
// on the right half, rightwards from one on the left.
TEST(ScreenMenus, OpenUnderTheirControlWithinTheWindow)
{
    QWidget window;
    window.resize(700, 500);
    auto *left = new QPushButton(u"⋮"_s, &window);
    left->setGeometry(8, 8, 32, 32);
    auto *right = new QPushButton(u"⋮"_s, &window);
    // Covers x 660 to 692 in a window 700 wide. A menu opening rightwards from here would have
    // only 40 pixels before leaving the window.
    right->setGeometry(700 - 40, 8, 32, 32);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect shown(window.mapToGlobal(QPoint(0, 0)), window.size());
    for (QPushButton *anchor : {left, right}) {
        SCOPED_TRACE(anchor == left ? "left" : "right");
        // The call returns while the menu is still open. The QPointer turns null when the menu is
        // deleted, which is how the end of the loop sees it go.
        QPointer<QMenu> menu = popScreenMenu(&window, anchor, u"menu"_s, [](QMenu *m) {
            // A long entry makes the menu much wider than its control, so the direction in which
            // it opens makes a difference.
            m->addAction(u"Sorumluyu değiştir ve bildirim gönder"_s);
            m->addAction(u"Dosyayı arşive kaldır"_s);
        });
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        EXPECT_EQ(menu->parent(), &window);
        // Positions of a popup are global, so the lower edge of the control is mapped to the
        // screen before they are compared.
        EXPECT_EQ(menu->geometry().top(), anchor->mapToGlobal(QPoint(0, anchor->height())).y());
        EXPECT_GE(menu->geometry().left(), shown.left());
        EXPECT_LE(menu->geometry().right(), shown.right());
        // On the left the left edges meet; on the right the right edges do. right() is the last
        // column inside the menu, so 1 is added to compare it with the edge just past the control.
        if (anchor == left)
            EXPECT_EQ(menu->geometry().left(), anchor->mapToGlobal(QPoint(0, 0)).x());
        else
            EXPECT_EQ(menu->geometry().right() + 1, anchor->mapToGlobal(QPoint(anchor->width(), 0)).x());
        menu->close();
        // Closing must also delete the menu, or menus would pile up as children of the window with
        // each opening. The wait leaves room for a deletion that happens in the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }));
    }
}

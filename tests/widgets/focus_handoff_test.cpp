#include "app/widgets/kit_base.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A search field over a list whose rows are named by their key, rebuilt the way the screens do
// it: the slot emptied, new rows put in it (Qt shows them on a later turn).
struct KeyedList {
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    QVBoxLayout *slot = new QVBoxLayout;
    QList<QPointer<Tappable>> rows;

    KeyedList()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addLayout(slot);
    }
    void rebuild(const QStringList &keys)
    {
        clearLayout(slot);
        rows.clear();
        for (const QString &key : keys) {
            auto *row = new Tappable(&window);
            row->setObjectName(u"row."_s + key);
            row->setOnTap([] {});
            row->setFixedSize(200, 30);
            slot->addWidget(row);
            rows << row;
        }
    }
    bool rowsShown() const
    {
        for (const auto &r : rows)
            if (!r || !r->isVisible())
                return false;
        return true;
    }
    Tappable *row(const QString &key) const
    {
        for (const auto &r : rows)
            if (r && r->objectName() == u"row."_s + key)
                return r;
        return nullptr;
    }
};

} // namespace

TEST(FocusHandoff, ARebuiltListGivesTheFocusToTheRowOfTheSameKey)
{
    struct Case {
        const char *name;
        QStringList after;
        bool byMouse;           // the row was clicked rather than reached with Tab
        bool fieldTakesFocus;   // the program focuses the field itself right after the rebuild
        QString expected;       // the key of the row that has the focus, "" for none
    };
    const Case cases[] = {
        {"the same rows again", {u"1"_s, u"2"_s, u"3"_s}, false, false, u"2"_s},
        {"another order and one more row", {u"4"_s, u"3"_s, u"2"_s, u"1"_s}, false, false, u"2"_s},
        {"clicked rather than tabbed to", {u"1"_s, u"2"_s, u"3"_s}, true, false, u"2"_s},
        {"the focused row is gone", {u"1"_s, u"3"_s}, false, false, QString()},
        {"the field was focused meanwhile", {u"1"_s, u"2"_s, u"3"_s}, false, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyedList list;
        list.rebuild({u"1"_s, u"2"_s, u"3"_s});
        list.window.show();
        list.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list.window));
        ASSERT_TRUE(waitUntil([&] { return list.rowsShown(); }));
        list.field->setFocus(Qt::MouseFocusReason);
        if (c.byMouse) {
            QTest::mouseClick(list.row(u"2"_s), Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QPointer<Tappable> old = list.row(u"2"_s);
        ASSERT_TRUE(old->hasFocus());
        ASSERT_EQ(old->showsFocusRing(), !c.byMouse);

        list.rebuild(c.after);
        if (c.fieldTakesFocus)
            list.field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return list.rowsShown(); }));
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list.row(c.expected); }))
                << "focus on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
        }
        flushQueued();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), c.fieldTakesFocus ? static_cast<QWidget *>(list.field) : nullptr);
            continue;
        }
        Tappable *heir = list.row(c.expected);
        ASSERT_TRUE(heir);
        EXPECT_NE(heir, old.data());
        EXPECT_TRUE(heir->hasFocus());
        // The ring stays for keyboard users and stays away after a click.
        EXPECT_EQ(heir->showsFocusRing(), !c.byMouse);
    }
}

// Tab from a search field lands on the first row of the list under it and Shift+Tab goes back:
// the scroll area the rows lie in is no stop of its own, which would show nothing and answer
// no Enter. A click on it still focuses it, for the keys that scroll.
TEST(FocusHandoff, TabGoesFromAFieldStraightToTheRowsOfAScrollArea)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    column->addWidget(field);
    auto *scroll = new QScrollArea(&window);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    int taps = 0;
    for (int i = 0; i < 2; ++i) {
        auto *row = new Tappable(list);
        row->setObjectName(u"row.%1"_s.arg(i));
        row->setOnTap([&taps] { ++taps; });
        row->setFixedSize(200, 30);
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    column->addWidget(scroll);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::MouseFocusReason);

    QTest::keyClick(field, Qt::Key_Tab);
    auto *first = list->findChild<Tappable *>(u"row.0"_s);
    ASSERT_EQ(QApplication::focusWidget(), first)
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_TRUE(first->showsFocusRing());
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(taps, 1);
    QTest::keyClick(first, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), field);

    QTest::mouseClick(scroll->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, scroll->viewport()->height() - 5));
    EXPECT_TRUE(scroll->hasFocus());
}

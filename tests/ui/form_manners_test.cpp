/*
 * Checks how the program's forms treat input: the wheel scrolls the page instead of changing a
 * control without focus, unsaved input is found by comparison with the last clean state, value
 * listeners end with their context, and discarding is confirmed first. Two structs build the forms
 * under test. Wheel events are made by hand and sent straight to a control, and dialog answers are
 * queued before the question is asked. The wheel test needs a window that is really shown and can
 * take the focus.
 */
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Turns the wheel one notch down over the middle of `w`, as the window system would.
void wheelDown(QWidget *w)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    // An angle of -120 is one notch: 15 degrees, counted in eighths of a degree.
    QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the event can live on the stack and callers can
    // read values right after. An ignored wheel event passes on to the parents, which is how it
    // reaches the scroll area.
    QApplication::sendEvent(w, &event);
}

// A form taller than its scroll area, with one of each value-holding control halfway down.
struct LongForm {
    // Owns the whole form through setWidget, so the three pointers below are valid only while it
    // lives.
    QScrollArea area;
    QComboBox *combo = nullptr;
    QSpinBox *spin = nullptr;
    QDateEdit *date = nullptr;

    LongForm()
    {
        installWheelGuard(*qApp);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // With 600 pixels above and below the controls and an area 300 tall, there is room to
        // scroll down from each.
        column->addSpacing(600);
        combo = new QComboBox(content);
        combo->addItems({u"2025/112 · Mustafa Çelik"_s, u"2025/142 · Hüseyin Aydın"_s, u"2025/150 · Ayşe Kaya"_s});
        spin = new QSpinBox(content);
        // The default value 0 is also the default minimum, where a notch down would change
        // nothing; 5 can go to 4.
        spin->setValue(5);
        date = new QDateEdit(QDate(2026, 3, 10), content);
        for (QWidget *w : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin), static_cast<QWidget *>(date)})
            column->addWidget(w);
        column->addSpacing(600);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.ensureWidgetVisible(combo);
    }
};

TEST(WheelGuard, WithoutFocusTheWheelScrollsThePageAndChangesNoValue)
{
    LongForm form;
    const struct {
        const char *name;
        QWidget *widget;
        std::function<QString()> value;
    } rows[] = {
        {"drop-down", form.combo, [&] { return form.combo->currentText(); }},
        {"spin box", form.spin, [&] { return form.spin->text(); }},
        {"date", form.date, [&] { return form.date->text(); }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        form.area.setFocus();
        form.area.ensureWidgetVisible(r.widget);
        const QString before = r.value();
        const int scrolled = form.area.verticalScrollBar()->value();
        wheelDown(r.widget);
        EXPECT_EQ(r.value(), before);
        EXPECT_FALSE(r.widget->hasFocus()); // the wheel does not hand it the focus either
        EXPECT_GT(form.area.verticalScrollBar()->value(), scrolled);

        // The same notch with focus must change the value, which shows that the guard depends on
        // focus and does not simply switch the wheel off.
        r.widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.widget->hasFocus(); }));
        wheelDown(r.widget);
        EXPECT_NE(r.value(), before);
    }
}

// A small form: two inputs and a value kept outside them.
struct SmallForm {
    QWidget page;
    QLineEdit *name = new QLineEdit(&page);
    QPlainTextEdit *notes = new QPlainTextEdit(&page);
    QCheckBox *active = new QCheckBox(&page);
    QLineEdit *readOnly = new QLineEdit(&page);
    int picked = 1;
    // Comes after picked, which its function reads through this; because of that pointer a
    // SmallForm must not be copied or moved.
    UnsavedChanges *changes = new UnsavedChanges(&page, [this] { return QVariantList{picked}; });
};

TEST(UnsavedChanges, CountsWhatDiffersFromTheLastCleanState)
{
    SmallForm f;
    f.readOnly->setReadOnly(true);
    f.name->setText(u"Fatma Erdoğan"_s); // loading, before the first clean mark
    // Nothing counts before the first markClean, so filling the form with a stored record does not
    // look like an edit.
    EXPECT_FALSE(f.changes->hasChanges());
    f.changes->markClean();
    EXPECT_FALSE(UnsavedChanges::pageHasChanges(&f.page));

    const struct {
        const char *name;
        std::function<void()> change;
        std::function<void()> undo;
    } rows[] = {
        {"line", [&] { f.name->setText(u"Fatma Erdoğan Kaya"_s); }, [&] { f.name->setText(u"Fatma Erdoğan"_s); }},
        {"paragraph", [&] { f.notes->setPlainText(u"Duruşma ertelendi."_s); }, [&] { f.notes->clear(); }},
        {"check box", [&] { f.active->setChecked(true); }, [&] { f.active->setChecked(false); }},
        {"value outside the inputs", [&] { f.picked = 2; }, [&] { f.picked = 1; }},
    };
    // Each row is undone before the next, so a leftover change cannot hide a missed one. picked is
    // a plain int that sends no signal: its change can only be found by calling the function when
    // asked.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        r.change();
        EXPECT_TRUE(f.changes->hasChanges());
        EXPECT_TRUE(UnsavedChanges::pageHasChanges(&f.page));
        // Typed back to what was saved is no change.
        r.undo();
        EXPECT_FALSE(f.changes->hasChanges());
    }
    f.readOnly->setText(u"salt okunur"_s); // shown, not typed
    EXPECT_FALSE(f.changes->hasChanges());

    f.name->setText(u"Yeni ad"_s);
    f.changes->markClean(); // saved
    EXPECT_FALSE(f.changes->hasChanges());
    f.name->setText(u"Bir daha"_s);
    // The new name is still unsaved at this point; after release the page reports no changes all
    // the same.
    f.changes->release(); // being left after a save
    EXPECT_FALSE(UnsavedChanges::pageHasChanges(&f.page));
}

TEST(OnValueChanged, FollowsEachKindOfInput)
{
    QWidget owner;
    auto *line = new QLineEdit(&owner);
    auto *plain = new QPlainTextEdit(&owner);
    auto *combo = new QComboBox(&owner);
    combo->addItems({u"Bir"_s, u"İki"_s});
    auto *check = new QCheckBox(&owner);
    auto *spin = new QSpinBox(&owner);
    const struct {
        const char *name;
        QWidget *input;
        std::function<void()> change;
    } rows[] = {
        {"line", line, [&] { line->setText(u"x"_s); }},
        {"paragraph", plain, [&] { plain->setPlainText(u"y"_s); }},
        {"drop-down", combo, [&] { combo->setCurrentIndex(1); }},
        {"check box", check, [&] { check->setChecked(true); }},
        {"spin box", spin, [&] { spin->setValue(7); }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // The listener refers to this local, so its connection has to end with context before the
        // turn does.
        int calls = 0;
        auto *context = new QObject(&owner);
        onValueChanged(r.input, context, [&calls] { ++calls; });
        r.change();
        EXPECT_EQ(calls, 1);
        delete context; // nothing is called once the context is gone
        r.change();
        EXPECT_EQ(calls, 1);
    }
}

TEST(ConfirmDiscard, AsksWithTheProgramsWords)
{
    QWidget screen;
    ScriptedDialogs dialogs;
    // Answers are used in the order queued: true for the first question, false for the second.
    dialogs.answer(QVariant(true)).answer(QVariant(false));
    EXPECT_TRUE(test::runTask(confirmDiscard(&screen)));
    EXPECT_FALSE(test::runTask(confirmDiscard(&screen)));
    // Stops here if a dialog was not asked for, as the indexing below would be out of range.
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests[0].title, u"Değişiklikler kaydedilmedi"_s);
    EXPECT_EQ(dialogs.requests[0].confirmLabel, u"Çık"_s);
    EXPECT_EQ(dialogs.requests[0].cancelLabel, u"Vazgeç"_s);
    EXPECT_TRUE(dialogs.requests[0].destructive);
}

} // namespace

/*
 * Drives the work item form through its page as a user would: a route opens it, widgets found by
 * object name are typed into and clicked, and the outcome is read from the router, the messages
 * shown and the request bodies logged. Cases cover creating, editing, a refused save and a change
 * of theme. The dropdown choices load asynchronously, so a test waits for them before it picks one
 * or reads a case id. Dialog answers and server faults are queued before the click that uses them.
 */
#include "app/core/json.h"
#include "app/core/ui/app_theme.h"
#include "app/features/work/work_style.h"
#include "app/data/case_providers.h"
#include "app/data/team_providers.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_form.h"
#include "tests/support/theme_restore.h"
#include "tests/work/work_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class WorkFormPage : public WorkScreenFixture {
protected:
    // Returns void because the ASSERT macros need it. A failed wait ends only this helper, and the
    // calling test runs on.
    void openForm(const QString &location, long long user = 1)
    {
        openAt(location, user);
        ASSERT_TRUE(waitVisible(u"workForm.submit"_s));
    }
    void typeTitle(const QString &text) { enter(find<QLineEdit>(u"workForm.title"_s), text); }
    // Looks for a FormField named with the ".field" suffix first, then for one on the current page
    // whose inner edit carries the plain name. An empty result means no error, but also that no
    // field was found.
    QString fieldError(const QString &name) const
    {
        auto *f = find<FormField>(name + u".field"_s);
        if (!f)
            for (auto *candidate : router->currentPage()->findChildren<FormField *>())
                if (candidate->edit()->objectName() == name)
                    f = candidate;
        return f && f->error() ? *f->error() : QString();
    }
    // Waits on both the assignable users and the case options, since either may arrive last.
    void waitChoices()
    {
        ASSERT_TRUE(waitUntil([this] {
            return container->read(assignableUsersProvider).isData() && container->read(caseOptionsProvider).isData();
        }));
        settle();
    }
    // Needs waitChoices first and a list that isn't empty, because it takes the front without
    // checking.
    qint64 firstCaseId() { return container->read(caseOptionsProvider).value().front().id; }
};

} // namespace

TEST_F(WorkFormPage, ChecksRunWhenSaving)
{
    openForm(u"/work/new"_s);
    // The rows share one form, so the assignee picked in the last row stays picked; a row
    // expecting the assignee error must come before it. "  ab  " is six characters long but still
    // too short, as the spaces around it don't count.
    const struct {
        const char *title;
        bool withAssignee;
        const char *titleError;
        const char *assigneeError;
    } rows[] = {
        {"ab", false, "Başlık en az 3 karakter olmalı.", "Bir kişi seçin."},
        {"abc", false, "", "Bir kişi seçin."},
        {"  ab  ", true, "Başlık en az 3 karakter olmalı.", ""},
    };
    waitChoices();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.title);
        typeTitle(QString::fromUtf8(r.title));
        if (r.withAssignee)
            choose(u"workForm.assignee"_s, 2);
        click(u"workForm.submit"_s);
        EXPECT_EQ(fieldError(u"workForm.title"_s), QString::fromUtf8(r.titleError));
        EXPECT_EQ(error(u"workForm.assignee"_s), QString::fromUtf8(r.assigneeError));
    }
    // Every row breaks at least one check, so no click may have reached the server.
    EXPECT_TRUE(bodiesTo("/api/work-items").empty());
}

TEST_F(WorkFormPage, ANewItemForAnInternSendsTheBodyAsIsAndTakesTheFormsPlace)
{
    openAt(u"/cases/9"_s); // the page below the form
    waitChoices();
    const qint64 caseId = firstCaseId();
    // Pushed rather than opened, so that the case page stays underneath for the pop at the end.
    router->push(u"/work/new?caseId="_s + QString::number(caseId) + u"&assignedToId=3"_s);
    ASSERT_TRUE(waitVisible(u"workForm.submit"_s));
    waitChoices();
    EXPECT_EQ(form()->chosenCase(), caseId);
    EXPECT_EQ(form()->chosenAssignee(), 3);
    EXPECT_EQ(find<QComboBox>(u"workForm.case"_s)->currentData().toLongLong(), caseId);
    // An intern: the note shows and the switch reads on, without deciding anything.
    EXPECT_TRUE(visible(u"workForm.internNote"_s));
    EXPECT_TRUE(find<QCheckBox>(u"workForm.approval"_s)->isChecked());
    // The switch reads on, yet the form holds no choice of its own, which is why the body below
    // carries null for requiresApproval.
    EXPECT_FALSE(form()->requiresApproval().has_value());

    typeTitle(u"  İstinaf dilekçesi  "_s);
    find<ToneChip>(u"workForm.priority:Acil"_s)->tap();
    // "1,5" is not a whole number of minutes, and the body carries null for it.
    enter(find<QLineEdit>(u"workForm.estimate"_s), u"1,5"_s);
    const QDate day = QDate::currentDate().addDays(3);
    // One click on the due row uses both answers, the date first and then the time.
    dialogs->answer(QVariant(day)).answer(QVariant(QTime(14, 0)));
    click(u"workForm.due"_s);
    ASSERT_TRUE(waitUntil([this] { return textOf(u"workForm.due.value"_s) != u"Seçilmedi"_s; }));
    // The reminder's dialog starts at the due time; cancelling it sets nothing.
    dialogs->dismiss();
    click(u"workForm.reminder"_s);
    EXPECT_EQ(dialogs->requests.back().initialDate, day);
    EXPECT_EQ(textOf(u"workForm.reminder.value"_s), u"Seçilmedi"_s);

    // Taken before saving: an equal depth afterwards shows a replacement, where a push would give
    // one more.
    const int depth = router->depth();
    click(u"workForm.submit"_s);
    ASSERT_TRUE(waitUntil([this] { return router->location().startsWith(u"/work/5"_s); }));
    // Built from 14:00 local time and converted to UTC, so the expected text holds in any time
    // zone.
    const std::string due = formatUtcIso(QDateTime(day, QTime(14, 0), Qt::LocalTime)).toStdString();
    // The whole body is compared as text, so the order of keys and the explicit nulls count too.
    // The title arrives without its outer spaces, and the kind is the one the form starts with, as
    // the test never picks one.
    EXPECT_EQ(sentLog.nextBody("/api/work-items", "POST"),
              R"({"title":"İstinaf dilekçesi","description":null,"kind":"Dilekce","priority":"Acil","caseId":)" +
                  std::to_string(caseId) + R"(,"assignedToId":3,"dueAt":")" + due +
                  R"(","reminderAt":null,"estimatedMinutes":null,"requiresApproval":null})");
    EXPECT_EQ(router->depth(), depth) << "the item's page took the form's place";
    ASSERT_TRUE(waitUntil([this] { return messages().contains(u"İş oluşturuldu ve atandı."_s); }));
    router->pop();
    EXPECT_EQ(router->location(), u"/cases/9"_s);
}

TEST_F(WorkFormPage, PresetsThatAreNotNumbersPresetNothing)
{
    // "7x" begins with a digit but must not be read as 7.
    openForm(u"/work/new?caseId=abc&assignedToId=7x"_s);
    EXPECT_FALSE(form()->chosenCase().has_value());
    EXPECT_FALSE(form()->chosenAssignee().has_value());
    waitChoices();
    EXPECT_EQ(find<QComboBox>(u"workForm.case"_s)->currentText(), u"Dosyasız iş"_s);
}

TEST_F(WorkFormPage, EditingSendsTheItemsOwnApprovalAndNeverTheAssignee)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1, true, 60 * 24);
    // Set before the page opens, so that the form's first load already has the 90 minutes.
    server.withOffice([id](fake::DemoOffice &o) { (*o.workItemById(id))["estimatedMinutes"] = 90; });
    openAt(u"/work/"_s + QString::number(id));
    router->push(u"/work/"_s + QString::number(id) + u"/edit"_s);
    ASSERT_TRUE(waitVisible(u"workForm.submit"_s));
    // The fields fill only once the item has loaded; the checks below would otherwise read an
    // empty form.
    ASSERT_TRUE(waitUntil([this] { return textOf(u"workForm.title"_s) == u"Test işi"_s; }));
    EXPECT_TRUE(visible(u"workForm.assigneeCard"_s));
    // The card is shown, but the picker inside it doesn't exist on an edit.
    EXPECT_EQ(find(u"workForm.assignee"_s), nullptr);
    EXPECT_EQ(textOf(u"workForm.estimate"_s), u"90"_s);

    // A refresh of the item while the form is open leaves the typed title alone.
    typeTitle(u"Yeni başlık"_s);
    const std::string itemPath = "/api/work-items/" + std::to_string(id);
    // Counted before the invalidate, so the wait can't be satisfied by the data already held: it
    // needs one more read and a finished load.
    const size_t reads = server.requestsTo(itemPath).size();
    container->invalidate(workDetailProvider(id));
    ASSERT_TRUE(waitUntil([&] {
        return server.requestsTo(itemPath).size() > reads && container->read(workDetailProvider(id)).isData();
    }));
    flushQueued();
    EXPECT_EQ(textOf(u"workForm.title"_s), u"Yeni başlık"_s);

    const int depth = router->depth();
    click(u"workForm.submit"_s);
    ASSERT_TRUE(waitUntil([this, depth] { return router->depth() == depth - 1; }));
    const std::string body = sentLog.nextBody("/api/work-items/" + std::to_string(id), "PUT");
    // The key must be absent altogether; a null would fail here as well.
    EXPECT_EQ(body.find("assignedToId"), std::string::npos);
    // The closing brace in the pattern pins these two as the last keys. Approval goes out as true
    // here, unlike the null of a new item.
    EXPECT_NE(body.find(R"("estimatedMinutes":90,"requiresApproval":true})"), std::string::npos) << body;
    EXPECT_NE(body.find(R"({"title":"Yeni başlık",)"), std::string::npos) << body;
    EXPECT_TRUE(messages().contains(u"İş güncellendi."_s));
}

TEST_F(WorkFormPage, ARefusedSaveKeepsTheForm)
{
    server.setFault("POST", "/api/work-items", {.status = 400, .body = R"({"title":"Atanacak kişi bulunamadı."})"});
    openForm(u"/work/new?assignedToId=2"_s);
    waitChoices();
    typeTitle(u"Keşif tutanağı"_s);
    click(u"workForm.submit"_s);
    ASSERT_TRUE(waitUntil([this] { return messages().contains(u"Atanacak kişi bulunamadı."_s); }));
    // The preset in the query is still there, so the form was neither replaced nor closed.
    EXPECT_EQ(router->location(), u"/work/new?assignedToId=2"_s);
    // The saving state must end on a refusal too.
    EXPECT_FALSE(form()->isSaving());
    EXPECT_EQ(textOf(u"workForm.title"_s), u"Keşif tutanağı"_s);
}

// The kinds' list keeps its icons in its items, where no switch of theme reaches: each icon takes
// the ink of every new theme, in the list and in the closed box, as the form's texts do.
TEST_F(WorkFormPage, TheKindsIconsFollowEverySwitchOfTheme)
{
    ThemeRestore restore;
    ASSERT_TRUE(restore.app);
    // Starts from light, so that the loop's first step, dark, is a real switch made after the
    // icons exist.
    AppTheme::applyMode(*restore.app, false);
    openForm(u"/work/new"_s);
    auto *kinds = find<QComboBox>(u"workForm.kind"_s);
    ASSERT_NE(kinds, nullptr);
    // Keeps the inner loop from passing on an empty or partly filled list.
    ASSERT_EQ(kinds->count(), int(std::size(enumMembers<WorkKind>)));
    // With equal inks, an icon left in the old theme's colour would pass unnoticed.
    ASSERT_NE(AppColors::muted.lightValue(), AppColors::muted.darkValue());
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*restore.app, dark);
        // Forces the alpha byte to opaque, so 0x00RRGGBB becomes 0xFFRRGGBB and compares equal to
        // a solid pixel.
        const QRgb ink = (dark ? AppColors::muted.darkValue() : AppColors::muted.lightValue()) | 0xFF000000u;
        for (int i = 0; i < kinds->count(); ++i) {
            SCOPED_TRACE(kinds->itemText(i).toStdString());
            EXPECT_EQ(inkOf(kinds->itemIcon(i)), ink);
        }
    }
}

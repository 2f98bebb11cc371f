// A name or a title of several megabytes from the server reaches no field, box or dialog whole:
// each entry point cuts it before anything lays it out (a text box holding such a name froze the
// window for minutes), and a form sends back what it was given while the user left it alone.

#include "app/core/text_limits.h"
#include "app/core/ui/dialogs.h"
#include "app/data/calendar_providers.h"
#include "app/data/team_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/documents/document_detail_screen.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// One word of three million characters (a paragraph without a place to break costs a layout
// the most), starting with something to recognise.
constexpr qsizetype kHugeChars = 3'000'000;

// Length is counted in UTF-16 units, as the caps are, while the string itself holds UTF-8. Each ş
// is one unit but two bytes, hence the doubled reserve. For the start "BAŞ-title-" (10 units, 11
// bytes) more is 2,999,990, and the result has 3,000,000 units in 5,999,991 bytes. The start has
// to be shorter than kHugeChars.
std::string hugeText(const std::string &start)
{
    std::string text = start;
    const qsizetype more = kHugeChars - QString::fromUtf8(start).size();
    text.reserve(text.size() + size_t(more) * 2);
    for (qsizetype i = 0; i < more; ++i)
        text += "ş";
    return text;
}

// What one place shows, and the most it may hold.
struct Shown {
    QString where;
    QString text;
    // Counted in UTF-16 units like QString::size(), so it compares directly with the text:
    // maxLineChars for a line field, maxTextChars for a box or a question.
    qsizetype cap;
};

// Sheets and dialogs are windows of their own, so they are looked up among the application's
// top-level widgets. A hidden one of the same name is passed over; nullptr means not open yet,
// which lets callers poll.
QWidget *visibleTopLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

class ServerTextCaps : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        signIn(1);
    }

    // A line field or a text box of the page shown, once the server's text is in it.
    std::optional<Shown> line(const QString &name) const
    {
        auto *e = find<QLineEdit>(name);
        // An empty field reads as not filled yet, so a form still waiting for its record is not
        // measured too early.
        if (!e || e->text().isEmpty())
            return std::nullopt;
        return Shown{name, e->text(), maxLineChars};
    }
    // Takes the widget instead of looking it up, for boxes reached another way: the one in the
    // edit sheet and the one in the chat. A null box reads as not filled yet.
    static std::optional<Shown> box(const QString &name, const QPlainTextEdit *e)
    {
        if (!e || e->toPlainText().isEmpty())
            return std::nullopt;
        return Shown{name, e->toPlainText(), maxTextChars};
    }
    std::optional<Shown> box(const QString &name) const { return box(name, find<QPlainTextEdit>(name)); }

    // Every place of a row once all of them show the server's text; empty before.
    using Places = std::function<std::vector<std::optional<Shown>>()>;
    // All or nothing: with five of the case form's six places filled the result is still empty,
    // and the caller polls again. The places are asked afresh on each call, so no widget pointer
    // outlives a poll in which the page was rebuilt.
    static std::vector<Shown> ready(const Places &places)
    {
        std::vector<Shown> out;
        for (const auto &p : places()) {
            if (!p)
                return {};
            out.push_back(*p);
        }
        return out;
    }

    // Chat views that exist but are hidden are skipped; nullptr while none is visible.
    AiChatView *shownChat() const
    {
        for (AiChatView *c : window->findChildren<AiChatView *>())
            if (c->isVisible())
                return c;
        return nullptr;
    }
    DocumentDetailScreen *documentScreen() const { return find<DocumentDetailScreen>(u"documentDetailScreen"_s); }
    // Triggers the action directly, without popping the menu up. A failed assertion here returns
    // from this helper alone; the row then fails at its own wait, because its places never fill.
    void openDocumentMenu(qint64 id, const QString &action)
    {
        router->go(u"/documents/"_s + QString::number(id));
        ASSERT_TRUE(waitUntil([&] { return documentScreen() && documentScreen()->actionsMenu(); }));
        auto *a = documentScreen()->actionsMenu()->findChild<QAction *>(action);
        ASSERT_NE(a, nullptr) << action.toStdString();
        a->trigger();
    }
};

} // namespace

// Each row makes one record huge, opens the place that shows it, waits until the text has arrived,
// checks it and puts the record back. The rows share one server and one window, so a row must
// leave both as it found them.
TEST_F(ServerTextCaps, EveryEntryPointCutsAHugeServerTextBeforeItIsLaidOut)
{
    // The consent question is still to be answered: closing it puts the request into the box.
    server.withOffice([](fake::DemoOffice &o) { o.accountById(1)->user["yapayZekaRizasi"] = nullptr; });
    start(1280);

    struct Row {
        const char *what;
        // Called twice, to blow the record up and to restore it, and must find the same record
        // both times. The pointer is used inside withOffice alone and not kept.
        std::function<fake::OJson *(fake::DemoOffice &)> record;
        std::vector<std::string> keys;
        // Runs after the record was changed, so whatever it loads already carries the huge texts.
        std::function<void()> open;
        Places places;
        // What the first place must still end with once cut, when anything.
        QString ending = {};
    };
    const std::vector<Row> rows{
        {"the case form",
         [](fake::DemoOffice &o) { return o.caseById(1000); },
         {"fileNumber", "title", "courtName", "courtFileNumber", "opposingParty", "description"},
         [&] { router->go(u"/cases/1000/edit"_s); },
         [&] {
             return std::vector{line(u"caseForm.fileNumber"_s), line(u"caseForm.title"_s), line(u"caseForm.court"_s),
                                line(u"caseForm.courtFileNumber"_s), line(u"caseForm.opposingParty"_s),
                                box(u"caseForm.notes"_s)};
         }},
        {"the client form",
         [](fake::DemoOffice &o) { return o.clientById(100); },
         {"fullName", "address", "notes", "contactPerson"},
         [&] { router->go(u"/clients/100/edit"_s); },
         [&] {
             return std::vector{line(u"clientForm.name"_s), box(u"clientForm.address"_s), box(u"clientForm.notes"_s),
                                line(u"clientForm.contact"_s)};
         }},
        {"the work item form",
         [](fake::DemoOffice &o) { return o.workItemById(2000); },
         {"title", "description"},
         [&] { router->go(u"/work/2000/edit"_s); },
         [&] { return std::vector{line(u"workForm.title"_s), box(u"workForm.description"_s)}; }},
        {"the employee form",
         [](fake::DemoOffice &o) { return &o.accountById(2)->user; },
         {"fullName", "title"},
         [&] {
             // This form is handed its user by the route instead of loading it by id. The list is
             // read here, after the change on the server, so the AppUser passed on holds the huge
             // name and title.
             const auto users = runTask(container->read(userRepositoryProvider)->list(true));
             const auto it = std::find_if(users.begin(), users.end(), [](const AppUser &u) { return u.id == 2; });
             ASSERT_NE(it, users.end());
             router->push(u"/team/edit"_s, std::any(*it));
         },
         [&] { return std::vector{line(u"kullanici.ad"_s), line(u"kullanici.unvan"_s)}; }},
        {"the hearing form",
         [](fake::DemoOffice &o) { return &o.hearings.front(); },
         {"title", "location", "notes"},
         [&] {
             const qint64 id = server.withOffice([](fake::DemoOffice &o) { return o.hearings.front()["id"].get<qint64>(); });
             const QDateTime now = QDateTime::currentDateTime();
             // The list wants a date range; five years to either side spare the test from knowing
             // the hearing's date. As with the employee, the record found is passed to the form
             // whole.
             const auto hearings =
                 runTask(container->read(hearingRepositoryProvider)->list(now.addYears(-5), now.addYears(5)));
             const auto it = std::find_if(hearings.begin(), hearings.end(), [id](const Hearing &h) { return h.id == id; });
             ASSERT_NE(it, hearings.end());
             router->push(u"/hearings/edit"_s, std::any(*it));
         },
         [&] { return std::vector{line(u"hearingForm.title"_s), line(u"hearingForm.location"_s), box(u"hearingForm.notes"_s)}; }},
        {"the document's edit sheet",
         [](fake::DemoOffice &o) { return o.documentById(4007); },
         {"description"},
         [&] { openDocumentMenu(4007, u"documentEdit"_s); },
         [&] {
             // Until the sheet is open there is no box to look for, and the null passed instead
             // keeps the row waiting.
             QWidget *sheet = visibleTopLevel(u"documentEditDialog"_s);
             return std::vector{box(u"editDescription"_s, sheet ? sheet->findChild<QPlainTextEdit *>(u"editDescription"_s) : nullptr)};
         }},
        {"the question before a document is removed",
         [](fake::DemoOffice &o) { return o.documentById(4011); },
         {"fileName"},
         [&] {
             dialogs->dismiss();
             openDocumentMenu(4011, u"documentDelete"_s);
         },
         [&] {
             // The vector's type is spelled out because both returns must agree, and braces around
             // a bare Shown would make a vector of Shown instead of optionals.
             if (dialogs->requests.isEmpty())
                 return std::vector<std::optional<Shown>>{std::nullopt};
             return std::vector<std::optional<Shown>>{Shown{u"the question"_s, dialogs->requests.last().message, maxTextChars}};
         }},
        {"the chat's box after \"AI ile incele\" and a closed consent question",
         [](fake::DemoOffice &o) { return o.documentById(4012); },
         {"fileName"},
         [&] {
             router->go(u"/documents/4012"_s);
             click(u"documentAiReview"_s);
             QWidget *consent = nullptr;
             // The condition also stores the window it found, so the pointer is set for the click
             // below once the wait succeeds.
             ASSERT_TRUE(waitUntil([&] { return (consent = visibleTopLevel(u"ai.rizaPenceresi"_s)) != nullptr; }));
             QTest::mouseClick(consent->findChild<QPushButton *>(u"ai.riza.vazgec"_s), Qt::LeftButton);
         },
         [&] {
             AiChatView *chat = shownChat();
             return std::vector{box(u"the chat's box"_s, chat ? chat->textBox() : nullptr)};
         },
         // the request still names its document
         u"[belgeId=4012]"_s},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A question left from an earlier row would otherwise be read as this row's, since its
        // place takes the last request.
        dialogs->requests.clear();
        std::vector<std::pair<std::string, fake::OJson>> kept;
        server.withOffice([&](fake::DemoOffice &o) {
            fake::OJson *record = row.record(o);
            ASSERT_NE(record, nullptr);
            for (const std::string &key : row.keys) {
                // The old value is copied before the next line overwrites it. The key goes into
                // the new text, so a title starts with "BAŞ-title-" and a failure message shows
                // which field it came from.
                kept.emplace_back(key, (*record)[key]);
                (*record)[key] = hugeText("BAŞ-" + key + "-");
            }
        });
        row.open();
        std::vector<Shown> shown;
        // The case form alone brings six texts of about 6 MB each, hence the long limit. This is
        // an expectation and not an assertion so that the clean-up below still runs; shown is then
        // empty and the checks are skipped.
        EXPECT_TRUE(waitUntil([&] { return !(shown = ready(row.places)).empty(); }, std::chrono::minutes(2))) << "never filled";
        for (const Shown &s : shown) {
            SCOPED_TRACE(s.where.toStdString());
            EXPECT_LE(s.text.size(), s.cap);
            // The cap alone would also pass for some unrelated short text. The marker is searched
            // for anywhere because a question or a request may put its own words before the file
            // name.
            EXPECT_TRUE(s.text.contains(u"BAŞ-"_s)) << s.text.left(80).toStdString();
        }
        // Cutting the finished request at the cap would lose its tail, so this holds only if the
        // file name was shortened and the rest kept.
        if (!row.ending.isEmpty() && !shown.empty()) {
            EXPECT_TRUE(shown.front().text.endsWith(row.ending)) << shown.front().text.right(80).toStdString();
        }

        // Back to a quiet page, and the record as it was.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        // Restored before going home, so that the requests of the home page and of the next row
        // meet ordinary texts again.
        server.withOffice([&](fake::DemoOffice &o) {
            fake::OJson *record = row.record(o);
            for (auto &[key, value] : kept)
                (*record)[key] = value;
        });
        router->go(u"/"_s);
        flushEvents();
    }
}

// A long note cut in the form is not cut on the server because the user changed another field;
// a field the user edited sends what the user made of it.
TEST_F(ServerTextCaps, AFormSendsBackTheWholeTextOfAFieldTheUserLeftAlone)
{
    const std::string title = hugeText("BAŞLIK-");
    const std::string notes = hugeText("NOT-");
    server.withOffice([&](fake::DemoOffice &o) {
        (*o.caseById(1000))["title"] = title;
        (*o.caseById(1000))["description"] = notes;
    });
    start(1280);
    router->go(u"/cases/1000/edit"_s);
    // Both fields must hold the server's text before the edit; typing into a box not yet filled
    // would test something else.
    ASSERT_TRUE(waitUntil([&] { return line(u"caseForm.title"_s).has_value() && box(u"caseForm.notes"_s).has_value(); }, std::chrono::minutes(2)));
    auto *notesBox = find<QPlainTextEdit>(u"caseForm.notes"_s);
    // insertPlainText writes at the cursor, and the check below expects the addition in front of
    // "NOT-".
    notesBox->moveCursor(QTextCursor::Start);
    notesBox->insertPlainText(u"Ek: "_s);
    // Requests made while the form loaded are dropped, leaving those that follow the submit.
    server.clearLog();
    click(u"caseForm.submit"_s);
    std::string sent;
    ASSERT_TRUE(waitUntil([&] {
        // The path also serves reads, so just a PUT with a body counts as the form's answer.
        for (const auto &r : server.requestsTo("/api/cases/1000"))
            if (r.method == "PUT" && !r.body.empty())
                sent = r.body;
        return !sent.empty();
    }, std::chrono::minutes(2)));
    const fake::OJson body = fake::OJson::parse(sent);
    // The field itself held at most maxLineChars, so the three million characters can only come
    // from the record the form was given.
    EXPECT_EQ(body["title"].get<std::string>(), title) << "the untouched field goes back whole";
    const QString sentNotes = QString::fromStdString(body["description"].get<std::string>());
    EXPECT_TRUE(sentNotes.startsWith(u"Ek: NOT-"_s)) << sentNotes.left(40).toStdString();
    // The box held at most maxTextChars before the edit, and "Ek: " adds four characters.
    EXPECT_LE(sentNotes.size(), maxTextChars + 4) << "the edited field goes as the user left it";
}

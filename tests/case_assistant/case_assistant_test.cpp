#include "app/data/ai_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_message_list.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/cases/assistant/case_assistant.h"
#include "app/features/home/ai_history_list.h"
#include "app/widgets/kit_rows.h"
#include "testserver/demo_ai.h"
#include "tests/cases/screen_fixture.h"
#include "tests/support/no_desktop_speech.h"

#include <QCoroTimer>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The demo case whose partner has nine conversations, and one with none.
constexpr qint64 kBusyCase = 1001;
// These two ids also fix the numbers in the tests: nine conversations, of which the panel shows
// eight, against none at all.
constexpr qint64 kQuietCase = 1005;

// The timer is a local of the coroutine, so it lives in the coroutine's frame until it fires and
// the wait resumes.
QCoro::Task<> caseAssistantTestPause(std::chrono::milliseconds ms)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

class CaseAssistantTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        withoutDesktopSpeech(*container);
        // The chat reads the conversation again every 20 ms instead of 2.5 s.
        AiChatPacing pacing;
        pacing.clock = std::make_shared<SystemClock>();
        // The time asked for is ignored and only the pause is replaced; the clock stays the real
        // one.
        pacing.wait = [](std::chrono::milliseconds) { return caseAssistantTestPause(std::chrono::milliseconds(20)); };
        container->overrideWith(aiChatPacingProvider, pacing);
        uploads = std::make_shared<Uploads>();
        // The loader captures this shared pointer and not the fixture, so an upload still waiting
        // when the test ends keeps its state alive.
        std::shared_ptr<Uploads> u = uploads;
        container->overrideWith(aiBelgeYukleyiciProvider,
                                AiDocumentLoader([u](QWidget *, ProviderContainer &, std::optional<qint64> caseId,
                                                     int) { return fakeUpload(u, caseId); }));
        server.withOffice([](fake::DemoOffice &o) {
            // An answer takes about three of the 20 ms reads, so the chat also meets the
            // conversation while it is still unanswered.
            o.ai->answerDelay = std::chrono::milliseconds(60);
            o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z";
        });
        // An empty selection is not a launch and is left out, so the length of the list counts
        // exactly the chats that were asked for.
        container->watch(aiSelectionProvider, &watcher, [this](const std::optional<AiLaunch> &l) {
            if (l)
                launches.push_back(*l);
        });
    }

    // The documents picked and uploaded for the AI; an upload lasts until `release` is set.
    struct Uploads {
        std::vector<std::optional<qint64>> caseIds;
        // True by default, so uploads finish by themselves; a test sets it to false beforehand to
        // hold one open.
        bool release = true;
    };
    // Both parameters are taken by value, because the coroutine goes on using them after the
    // caller has returned.
    static QCoro::Task<std::vector<DocumentItem>> fakeUpload(std::shared_ptr<Uploads> u, std::optional<qint64> caseId)
    {
        u->caseIds.push_back(caseId);
        // The pause comes before the first look at the flag, so even a released upload ends in a
        // later turn of the event loop and not inside the tap that began it.
        do
            co_await caseAssistantTestPause(std::chrono::milliseconds(5));
        while (!u->release);
        DocumentItem d;
        // Uploads made one after another get the ids 701, 702 and so on, which keeps the
        // attachments apart.
        d.id = 700 + qint64(u->caseIds.size());
        d.fileName = u"Tutanak-"_s + QString::number(d.id) + u".pdf"_s;
        co_return std::vector<DocumentItem>{d};
    }

    // Shows `make`'s widget as the page "/", in a window of `width` (wide from 1000 on), with
    // the AI's own pages as stand-ins that note what they were opened with.
    template<typename W>
    W *show(std::function<W *()> make, int width)
    {
        std::vector<RouteDef> ai;
        for (const char *p : {"/ai/sohbet", "/ai/:id"})
            ai.push_back({QString::fromLatin1(p), [this](const RouteState &s) {
                              // Written in the fully encoded form, so that it can be compared with
                              // the text of AiLaunch::route().
                              pushed << s.uri.toString(QUrl::FullyEncoded);
                              auto *page = new QLabel(s.uri.toString());
                              page->setObjectName(u"page:"_s + s.path);
                              return page;
                          }});
        auto home = [this, make](const RouteState &) -> QWidget * {
            auto *page = new QWidget;
            page->setObjectName(u"page:/"_s);
            auto *l = new QVBoxLayout(page);
            l->setContentsMargins(0, 0, 0, 0);
            W *made = make();
            // Kept as a guarded pointer: the widget belongs to the page, and the cast at the end
            // gives null if it was never built or is already gone.
            shown = made;
            l->addWidget(made);
            return page;
        };
        start(1, home, width, false, ai);
        return qobject_cast<W *>(shown.data());
    }
    static void flush()
    {
        // Two rounds, because handling the first events may post further ones, such as the late
        // showing of a child or a new layout.
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The ids of the case's conversations as the server lists them (newest first).
    std::vector<qint64> serverIds(qint64 caseId)
    {
        std::vector<std::pair<std::string, qint64>> rows;
        server.withOffice([&](fake::DemoOffice &o) {
            for (const auto &c : o.ai->conversations)
                if (c.ownerId == 1 && c.json["caseId"] == caseId)
                    rows.emplace_back(c.json["updatedAt"].get<std::string>(), c.json["id"].get<qint64>());
        });
        // The times are texts in one ISO format, so comparing them as strings orders them by time.
        // The larger comes first, and a stable sort leaves equal times in the server's order.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::vector<qint64> out;
        for (const auto &r : rows)
            out.push_back(r.second);
        return out;
    }

    template<typename T>
    static std::vector<T *> shownIn(QWidget *root)
    {
        // The order is that of findChildren, which the tests rely on when they compare rowIds()
        // with the server's list or pick a row by its index.
        std::vector<T *> out;
        for (T *w : root->findChildren<T *>())
            if (w->isVisibleTo(root) && w->isVisible())
                out.push_back(w);
        return out;
    }
    static std::vector<qint64> rowIds(QWidget *root)
    {
        // Only rows on screen are counted, so an empty result can also mean that the history has
        // not appeared yet; the tests wait for it.
        std::vector<qint64> out;
        for (AiHistoryRow *r : shownIn<AiHistoryRow>(root))
            out.push_back(r->item().id);
        return out;
    }
    // The panel's list of earlier conversations is on screen, and none of its parts waits for
    // Qt's later turn to show.
    static bool historySettled(QWidget *panel)
    {
        // No visible list counts as not settled, so a wait on this also covers the time before the
        // list is shown.
        QWidget *history = shownChild(panel, u"dosyaAi.eskiCalismalar"_s);
        if (!history)
            return false;
        // Qt shows a child added to a visible parent only in a later turn. Such a child is hidden
        // without the attribute that an explicit show or hide sets; one the program hid itself has
        // it and does not hold up the wait.
        for (QWidget *w : history->findChildren<QWidget *>())
            if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return false;
        return true;
    }
    // A chip can exist before it is shown, so the visible ones are counted and not the length of
    // the composer's list.
    static int shownChips(AiComposer *composer)
    {
        int n = 0;
        for (AiEkCipi *chip : composer->chips())
            n += chip->isVisible() ? 1 : 0;
        return n;
    }
    static QWidget *shownChild(QWidget *root, const QString &name)
    {
        // Hidden widgets of the same name are passed over, so null means that nothing by this name
        // is on screen, whether or not it exists.
        for (QWidget *w : root->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    std::shared_ptr<Uploads> uploads;
    // The widget show() made last; it turns null when its page is destroyed.
    QPointer<QWidget> shown;
    QObject watcher;
    std::vector<AiLaunch> launches;
    QStringList pushed;
};

// ---- the panel ----------------------------------------------------------------------------

TEST_F(CaseAssistantTest, PanelKeepsItsChatThroughTheFirstAnswerThenStartsOverOrOpensAChosenConversation)
{
    auto *panel = show<CaseAssistantPanel>([this] { return new CaseAssistantPanel(*container, kBusyCase); }, 1300);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), CaseAssistantPanel::kWidth);
    AiChatView *first = panel->chat();
    // The nonce is the launch's identity: it must survive the first answer and change when a fresh
    // chat begins.
    const qint64 nonce = panel->launch().nonce;
    EXPECT_EQ(panel->launch().caseId, kBusyCase);
    EXPECT_FALSE(panel->launch().conversationId);

    // The empty chat offers the case's first eight of nine, newest first, and no "Yeni çalışma".
    const std::vector<qint64> before = serverIds(kBusyCase);
    // Settles the starting point: with nine on the server, the eight rows below prove a limit and
    // not merely a short list.
    ASSERT_EQ(before.size(), 9u);
    ASSERT_TRUE(waitUntil([&] { return rowIds(panel).size() == 8; }));
    EXPECT_EQ(rowIds(panel), std::vector<qint64>(before.begin(), before.begin() + 8));
    EXPECT_FALSE(shownChild(panel, u"ai.yeniCalisma"_s));

    // The first message creates the conversation: the launch becomes its opened copy and the
    // chat goes on.
    first->textBox()->setPlainText(u"İşverenin fesih bildirimi yazılı mı yapılmış?"_s);
    // The button follows the text with a delay, and a tap on it while inactive would send nothing.
    ASSERT_TRUE(waitUntil([&] { return first->composer()->sendButton()->active(); }));
    first->composer()->sendButton()->tap();
    ASSERT_TRUE(waitUntil([&] { return panel->launch().conversationId.has_value(); }));
    const qint64 made = *panel->launch().conversationId;
    // Only the conversation's id was added to the launch. Had the nonce changed as well, the panel
    // would take it for another chat and the running answer would be lost from view.
    EXPECT_EQ(panel->launch().nonce, nonce);
    EXPECT_EQ(panel->launch().caseId, kBusyCase);
    EXPECT_FALSE(panel->launch().send);
    EXPECT_EQ(panel->chat(), first);
    ASSERT_TRUE(waitUntil([&] { return shownChild(panel, u"ai.yeniCalisma"_s) != nullptr; }));
    // Two messages are the question and its answer; waiting until the chat is idle as well makes
    // the next check cover the whole exchange.
    ASSERT_TRUE(waitUntil([&] { return !first->busy() && first->conversation() && first->conversation()->messages.size() >= 2; }));
    EXPECT_EQ(panel->chat(), first);

    // "Yeni çalışma": a fresh chat for the case, with the history again, the new one on top.
    ASSERT_TRUE(waitUntil([&] { return shownChild(panel, u"ai.yeniCalisma"_s) != nullptr; }));
    qobject_cast<Tappable *>(shownChild(panel, u"ai.yeniCalisma"_s))->tap();
    ASSERT_TRUE(waitUntil([&] { return panel->chat() != first; }));
    EXPECT_NE(panel->launch().nonce, nonce);
    EXPECT_FALSE(panel->launch().conversationId);
    EXPECT_EQ(panel->launch().caseId, kBusyCase);
    // The conversation just made was updated last, so it leads the list. There are ten now, and
    // still only eight are shown.
    ASSERT_TRUE(waitUntil([&] { return !rowIds(panel).empty() && rowIds(panel).front() == made; }));
    EXPECT_EQ(rowIds(panel).size(), 8u);
    EXPECT_FALSE(shownChild(panel, u"ai.yeniCalisma"_s));

    // A chosen conversation opens in a chat of its own that offers a fresh one.
    AiChatView *second = panel->chat();
    // The id is read before the tap, because the tap replaces the chat that holds these rows.
    const qint64 chosen = rowIds(panel)[2];
    shownIn<AiHistoryRow>(panel)[2]->tap();
    ASSERT_TRUE(waitUntil([&] { return panel->chat() != second; }));
    EXPECT_EQ(panel->launch().conversationId, chosen);
    // An existing conversation is opened by its id alone, so the launch names no case.
    EXPECT_FALSE(panel->launch().caseId);
    ASSERT_TRUE(waitUntil([&] { return panel->chat()->conversation() && panel->chat()->conversation()->id == chosen; }));
    EXPECT_TRUE(waitUntil([&] { return shownChild(panel, u"ai.yeniCalisma"_s) != nullptr; }));
    // Its question wraps inside the column instead of widening the list past it.
    AiMessageList *list = panel->chat()->list();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->findChild<QWidget *>(u"ai.kullaniciMetni"_s); }));
    flush();
    // If the content is no wider than the viewport, nothing has to scroll sideways.
    EXPECT_LE(list->widget()->width(), list->viewport()->width());
}

TEST_F(CaseAssistantTest, NineConversationsShowEightInThePanelAndAllInTheTabAndNoneShowNothing)
{
    // The last two members are filled in while the page is being built, so the checks can reach
    // each case's own tab and panel.
    struct Case {
        qint64 caseId;
        size_t panelRows;
        size_t tabRows;
        QString tabEmptyText;
        CaseAssistantPanel *panel = nullptr;
        CaseAiTab *tab = nullptr;
    };
    Case cases[] = {{kBusyCase, 8, 9, QString()}, {kQuietCase, 0, 0, u"Bu dosyada henüz AI çalışması yok."_s}};
    // All four widgets share one page, so the busy and the quiet case are checked side by side
    // under the same load. The builder writes into the table by reference, which works because the
    // table outlives the page's making.
    show<QWidget>(
        [&] {
            auto *all = new QWidget;
            auto *row = new QHBoxLayout(all);
            for (Case &c : cases) {
                c.tab = new CaseAiTab(*container, c.caseId);
                c.panel = new CaseAssistantPanel(*container, c.caseId);
                row->addWidget(c.tab, 1);
                row->addWidget(c.panel);
            }
            return all;
        },
        1300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caseId);
        // The tab and the panel's empty chat are built on their own: the panel may still be
        // loading, or placing its history, when the tab already shows the list.
        ASSERT_TRUE(waitUntil([&] {
            // The tab is ready when it has either rows or its text for an empty list; while it is
            // loading it has neither.
            return (!c.tab->history()->rows().isEmpty() || !c.tab->history()->emptyText().isEmpty())
                   && historySettled(c.panel);
        }));
        flush();
        EXPECT_EQ(size_t(c.tab->history()->rows().size()), c.tabRows);
        // The busy case expects an empty text here, so the message must not stand beside rows.
        EXPECT_EQ(c.tab->history()->emptyText(), c.tabEmptyText);
        EXPECT_EQ(rowIds(c.panel).size(), c.panelRows);
        // Rows of the panel cannot remove a conversation; those of the tab can.
        for (AiHistoryRow *r : shownIn<AiHistoryRow>(c.panel))
            EXPECT_FALSE(r->menuButton());
        for (AiHistoryRow *r : c.tab->history()->rows())
            EXPECT_TRUE(r->menuButton());
        // The label and the card come only with rows.
        EXPECT_EQ(shownChild(c.panel, u"dosyaAi.eskiCalismalar.kart"_s) != nullptr, c.panelRows > 0);
    }
}

// ---- the ready-made actions ---------------------------------------------------------------

TEST_F(CaseAssistantTest, EachActionOfTheDockAndTheTabOpensItsChatForTheCase)
{
    CaseAiDock *dock = nullptr;
    CaseAiTab *tab = nullptr;
    show<QWidget>(
        [&] {
            auto *both = new QWidget;
            auto *column = new QVBoxLayout(both);
            tab = new CaseAiTab(*container, kBusyCase);
            dock = new CaseAiDock(*container, kBusyCase);
            column->addWidget(tab, 1);
            column->addWidget(dock);
            return both;
        },
        1300);
    const auto &actions = caseAiActions();
    ASSERT_EQ(actions.size(), 5u);
    // The two prefixes name the buttons of the dock and the rows of the tab; both number the same
    // list of actions, so one loop checks both.
    for (const QString &prefix : {u"dosyaAi.hazirIs-"_s, u"dosyaAi.is-"_s})
        for (size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].opensPetitionPicker)
                continue; // asks for the petition type first
            SCOPED_TRACE(QString(prefix + QString::number(i)).toStdString());
            auto *control = qobject_cast<Tappable *>(shownChild(window.get(), prefix + QString::number(i)));
            ASSERT_TRUE(control);
            // The count before the tap is kept, so that exactly one new launch is expected from
            // each control.
            const size_t had = launches.size();
            control->tap();
            ASSERT_TRUE(waitUntil([&] { return launches.size() == had + 1; }));
            const AiLaunch &l = launches.back();
            EXPECT_EQ(l.caseId, kBusyCase);
            EXPECT_EQ(l.kind, actions[i].kind);
            EXPECT_EQ(l.message, actions[i].prompt);
            // A ready-made action goes out at once, with its prompt as the first message; the user
            // is not asked to confirm the text.
            EXPECT_TRUE(l.send);
            EXPECT_FALSE(l.conversationId);
        }

    // The tab's rows: the petition entry explains itself, general work has no subtitle.
    const QStringList expected = {label(AiConversationKind::ozetleme), u"Türü seçin, AI dosyayı okuyup taslağı yazsın"_s,
                                  QString(), QString(), label(AiConversationKind::derinArastirma)};
    for (int i = 0; i < 5; ++i) {
        auto *row = qobject_cast<AppRow *>(shownChild(tab, u"dosyaAi.is-"_s + QString::number(i)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->titleText()->text(), actions[size_t(i)].label);
        EXPECT_EQ(row->subtitleText() ? row->subtitleText()->text() : QString(), expected[i]) << i;
    }

    // A conversation of the tab opens by its id alone.
    ASSERT_TRUE(waitUntil([&] { return tab->history()->rows().size() == 9; }));
    AiHistoryRow *third = tab->history()->rows()[2];
    const qint64 id = third->item().id;
    third->tap();
    // The earlier launches have no conversation id, so this can only become true through the row
    // that was tapped.
    ASSERT_TRUE(waitUntil([&] { return !launches.empty() && launches.back().conversationId == id; }));
    EXPECT_FALSE(launches.back().caseId);
    EXPECT_FALSE(launches.back().send);
}

// ---- the dock's text box ------------------------------------------------------------------

TEST_F(CaseAssistantTest, DockSendsOpenANewLaunchEachTimeAndNothingWithoutTextOrAttachment)
{
    auto *dock = show<CaseAiDock>([this] { return new CaseAiDock(*container, kBusyCase); }, 1300);
    ASSERT_TRUE(dock);
    // Goes through the real button and the fake loader. It waits for one attachment more and also
    // for the end of the upload, because the dock is disabled until then.
    auto attach = [&] {
        const size_t had = dock->ekler()->ekler().size();
        qobject_cast<Tappable *>(shownChild(dock, u"ai.belgeEkle"_s))->tap();
        return waitUntil([&] { return dock->ekler()->ekler().size() == had + 1 && !dock->ekler()->yukleniyor(); });
    };

    struct Step {
        const char *what;
        QString text;
        int attachments;
        bool opens;
        std::optional<QString> message;
    };
    // The text is trimmed before it is judged. Spaces alone open nothing, but with an attachment
    // they open a launch whose message is absent and not empty. The repeated text must open a
    // second chat and not be taken for the first.
    const Step steps[] = {
        {"nothing", QString(), 0, false, std::nullopt},
        {"spaces only", u"   \n  "_s, 0, false, std::nullopt},
        {"text", u"  Fesih bildirimi yazılı mı?  "_s, 0, true, u"Fesih bildirimi yazılı mı?"_s},
        {"the same text again", u"Fesih bildirimi yazılı mı?"_s, 0, true, u"Fesih bildirimi yazılı mı?"_s},
        {"attachment only", u"  "_s, 1, true, std::nullopt},
        {"text and two attachments", u"Karşılaştır"_s, 2, true, u"Karşılaştır"_s},
    };
    std::vector<qint64> nonces;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < s.attachments; ++i)
            ASSERT_TRUE(attach());
        // Copied before sending, because sending empties the dock and the launch is compared with
        // what it held.
        const std::vector<AiEk> held = dock->ekler()->ekler();
        ASSERT_TRUE(waitUntil([&] { return shownChips(dock->composer()) == int(held.size()); }));
        dock->textBox()->setPlainText(s.text);
        const size_t had = launches.size();
        dock->send();
        // Gives a launch opened by mistake the chance to appear before the count is compared.
        flush();
        if (!s.opens) {
            EXPECT_EQ(launches.size(), had);
            continue;
        }
        ASSERT_EQ(launches.size(), had + 1);
        const AiLaunch &l = launches.back();
        EXPECT_EQ(l.caseId, kBusyCase);
        EXPECT_EQ(l.message, s.message);
        EXPECT_EQ(l.ekler, held);
        EXPECT_TRUE(l.send);
        EXPECT_FALSE(l.kind);
        EXPECT_FALSE(l.conversationId);
        // Sent: the box and the attachments are empty again.
        EXPECT_TRUE(dock->textBox()->toPlainText().isEmpty());
        EXPECT_TRUE(dock->ekler()->ekler().empty());
        EXPECT_EQ(shownChips(dock->composer()), 0);
        nonces.push_back(l.nonce);
    }
    ASSERT_EQ(nonces.size(), 4u);
    // A set drops duplicates, so equal sizes mean that every launch had a nonce of its own, even
    // the two with the same text.
    EXPECT_EQ(std::set<qint64>(nonces.begin(), nonces.end()).size(), nonces.size());
    // Three uploads in all: one for the step with an attachment only and two for the last step,
    // each made for the dock's case.
    EXPECT_EQ(uploads->caseIds, (std::vector<std::optional<qint64>>(3, kBusyCase)));
}

TEST_F(CaseAssistantTest, DockOnANarrowWindowOpensTheChatPageThatSendsAtOnce)
{
    // A width of 700 lies below the 1000 from which a window is wide, so the dock has to open a
    // page.
    auto *dock = show<CaseAiDock>([this] { return new CaseAiDock(*container, kBusyCase); }, 700);
    dock->textBox()->setPlainText(u"Tanıklara ne soralım?"_s);
    ASSERT_TRUE(waitUntil([&] { return dock->composer()->sendButton()->active(); }));
    dock->composer()->sendButton()->tap();
    ASSERT_TRUE(waitUntil([&] { return !pushed.isEmpty(); }));
    AiLaunch expected;
    expected.caseId = kBusyCase;
    expected.message = u"Tanıklara ne soralım?"_s;
    expected.send = true;
    // Exactly one page is opened, and its address carries the case, the text and the order to send
    // at once.
    EXPECT_EQ(pushed, QStringList{expected.route()});
    // The narrow way must not set the selection as well, or the same question would be opened
    // twice.
    EXPECT_TRUE(launches.empty());
}

TEST_F(CaseAssistantTest, DockTextBoxIsDisabledWhileDocumentsUpload)
{
    auto *dock = show<CaseAiDock>([this] { return new CaseAiDock(*container, kBusyCase); }, 700);
    // The text is there before the upload begins, so the button can turn inactive only because of
    // the upload and not for want of something to send.
    dock->textBox()->setPlainText(u"Bu tutanağı incele"_s);
    ASSERT_TRUE(waitUntil([&] { return dock->composer()->sendButton()->active(); }));
    // Holds the fake upload open, so the state during it can be looked at for as long as needed.
    uploads->release = false;
    qobject_cast<Tappable *>(shownChild(dock, u"ai.belgeEkle"_s))->tap();
    ASSERT_TRUE(waitUntil([&] { return dock->ekler()->yukleniyor(); }));
    EXPECT_FALSE(dock->textBox()->isEnabled());
    EXPECT_FALSE(dock->composer()->sendButton()->active());
    // A tap on the inactive send button sends nothing.
    dock->composer()->sendButton()->tap();
    EXPECT_TRUE(pushed.isEmpty());

    uploads->release = true;
    ASSERT_TRUE(waitUntil([&] { return !dock->ekler()->yukleniyor(); }));
    EXPECT_TRUE(dock->textBox()->isEnabled());
    EXPECT_TRUE(dock->composer()->sendButton()->active());
    EXPECT_TRUE(waitUntil([&] { return shownChips(dock->composer()) == 1; }));
    // What was typed before must come through the disabling and enabling of the box unchanged.
    EXPECT_EQ(dock->textBox()->toPlainText(), u"Bu tutanağı incele"_s);
}

} // namespace

// The panel swaps its chat in place, where the router does not look: "Yeni çalışma" and an
// earlier conversation picked from the empty chat ask first while the chat holds a question the
// user has not sent or a document they attached. "Vazgeç" keeps the chat and what it holds, "Çık"
// swaps; with nothing of the user's in the box nothing is asked.
TEST_F(CaseAssistantTest, PanelAsksBeforeAnotherChatDropsAnUnsentQuestion)
{
    auto *panel = show<CaseAssistantPanel>([this] { return new CaseAssistantPanel(*container, kBusyCase); }, 1300);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return rowIds(panel).size() == 8; }));
    const qint64 earlier = rowIds(panel)[1];
    // Looks the row up anew at each call, because every swap of the chat builds other rows. Null
    // means that it is not on screen, which the wait below uses.
    auto rowOf = [&](qint64 id) -> AiHistoryRow * {
        for (AiHistoryRow *r : shownIn<AiHistoryRow>(panel))
            if (r->item().id == id)
                return r;
        return nullptr;
    };

    struct Path {
        const char *name;
        bool fromConversation; // the chat shows a conversation (else it is empty, with the history)
        // The steps are functions that look their widgets up when they run, since the panel has
        // replaced them by then.
        std::function<void()> choose;
        std::function<bool()> swapped;
    };
    const std::vector<Path> paths{
        {"an earlier conversation", false, [&] { rowOf(earlier)->tap(); },
         [&] { return panel->launch().conversationId == earlier; }},
        {"Yeni çalışma", true, [&] { qobject_cast<Tappable *>(shownChild(panel, u"ai.yeniCalisma"_s))->tap(); },
         [&] { return !panel->launch().conversationId && panel->launch().caseId == kBusyCase; }},
    };
    enum class Draft { typed, attached, none };
    // Two ways of leaving times three states of the box make six runs on the same panel.
    for (const Path &path : paths)
        for (Draft draft : {Draft::typed, Draft::attached, Draft::none}) {
            SCOPED_TRACE(std::string(path.name) + " / " + std::to_string(int(draft)));
            // Questions and unused answers left by the run before would spoil the counts below.
            dialogs->requests.clear();
            dialogs->pending.clear();
            AiLaunch launch;
            if (path.fromConversation)
                launch.conversationId = earlier;
            else
                launch.caseId = kBusyCase;
            // Gives each run a chat of its own. The box is empty at this point, so nothing is
            // asked; the count of 0 in the runs without a draft confirms it.
            panel->open(launch);
            // A guarded pointer, so that a chat destroyed in spite of the refusal shows up as null
            // and not as a dangling pointer.
            QPointer<AiChatView> c = panel->chat();
            ASSERT_EQ(c->launch().nonce, launch.nonce);
            ASSERT_TRUE(waitUntil([&] { return !c->loading() && c->textBox()->isEnabled(); }));
            ASSERT_TRUE(waitUntil([&] {
                // The chat's contents and the means to leave it appear separately, so the control
                // that choose() is going to tap is waited for on its own.
                if (path.fromConversation)
                    return shownChild(panel, u"ai.yeniCalisma"_s) != nullptr;
                return historySettled(panel) && rowOf(earlier) != nullptr;
            }));
            if (draft == Draft::typed) {
                // The text goes in at the cursor of the focused box, much as typing would put it
                // there, and not by setting the whole content.
                c->textBox()->setFocus();
                c->textBox()->insertPlainText(u"Tanık listesi verildi mi?"_s);
            } else if (draft == Draft::attached) {
                c->composer()->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
                ASSERT_TRUE(waitUntil([&] { return shownChips(c->composer()) == 1; }));
            }
            const QString text = c->textBox()->toPlainText();

            if (draft != Draft::none) {
                // Prepared before the choice is made, because the question takes its answer as
                // soon as it is asked.
                dialogs->answer(QVariant(false)); // "Vazgeç"
                path.choose();
                ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
                EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi"_s);
                // Lets a swap that was wrongly set going take place before the chat is checked for
                // having stayed.
                flush();
                ASSERT_TRUE(c);
                EXPECT_EQ(panel->chat(), c.data());
                EXPECT_EQ(panel->launch().nonce, launch.nonce);
                EXPECT_TRUE(c->isVisible());
                EXPECT_EQ(c->textBox()->toPlainText(), text);
                EXPECT_EQ(shownChips(c->composer()), draft == Draft::attached ? 1 : 0);
                dialogs->answer(QVariant(true)); // "Çık"
            }
            path.choose();
            // If the old chat is already destroyed, the pointer is null and still differs from the
            // new one.
            ASSERT_TRUE(waitUntil([&] { return panel->chat() != c.data() && path.swapped(); }));
            // With a draft the question came twice, once refused and once accepted; without one it
            // never came.
            EXPECT_EQ(dialogs->requests.size(), draft == Draft::none ? 0 : 2);
            EXPECT_TRUE(panel->chat()->textBox()->toPlainText().isEmpty());
            // The new chat is left to finish loading, so that the next run does not replace it
            // halfway.
            ASSERT_TRUE(waitUntil([&] { return !panel->chat()->loading(); }));
        }
}

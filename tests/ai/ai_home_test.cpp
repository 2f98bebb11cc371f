#include "app/core/async.h"
#include "app/core/ui/dialogs.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/features/ai/ai_chat_parts.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/ai/ai_workspace.h"
#include "app/features/home/ai_history_list.h"
#include "app/features/home/sidebar.h"
#include "app/widgets/kit_rows.h"
#include "testserver/demo_ai.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fakes.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

AiOverlay *shownOverlay(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *o = qobject_cast<AiOverlay *>(w); o && o->isVisible() && o->objectName() == name)
            return o;
    return nullptr;
}

void closeAllOverlays()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *o = qobject_cast<AiOverlay *>(w); o && o->isVisible())
            o->close();
}

class AiHomeTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        signIn(1);
        server.withOffice([](fake::DemoOffice &o) {
            o.ai->answerDelay = std::chrono::milliseconds(100);
            o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z";
        });
        AiChatPacing pacing = container->read(aiChatPacingProvider);
        pacing.interval = std::chrono::milliseconds(40);
        container->overrideWith(aiChatPacingProvider, pacing);
        // A chat that asks for a document opens the picker at once: nothing is picked here
        // unless a test names what the next pick gives.
        auto picks = pickerCalls;
        auto next = nextPick;
        container->overrideWith(aiBelgeYukleyiciProvider,
                                AiDocumentLoader([picks, next](QWidget *, ProviderContainer &, std::optional<qint64>,
                                                               int) -> QCoro::Task<std::vector<DocumentItem>> {
                                    ++*picks;
                                    co_return std::exchange(*next, {});
                                }));
    }
    void TearDown() override
    {
        closeAllOverlays();
        ShellFixture::TearDown();
    }

    // The AI tab of the home shell, its home shown.
    AiHome *openHome(int width)
    {
        start(width);
        EXPECT_TRUE(waitFor(u"/"_s));
        container->set(homeTabProvider, u"AI"_s);
        AiHome *h = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (h = find<AiHome>(u"ai.ev"_s)) && h->isVisible(); }));
        return h;
    }
    AiHome *home() const { return find<AiHome>(u"ai.ev"_s); }
    bool homeReady() const { return home() && home()->isVisible() && home()->aiOn(); }
    AiChatView *chat() const { return find<AiChatView>(u"aiChatView"_s); }
    size_t sendCount() const
    {
        size_t n = 0;
        for (const auto &r : server.requests())
            if (r.method == "POST" && r.path == "/api/ai/send")
                ++n;
        return n;
    }
    // Taps a task of the home by its name, as the user would.
    void tapTask(const QString &key)
    {
        auto *t = home() ? home()->findChild<Tappable *>(key) : nullptr;
        ASSERT_NE(t, nullptr) << key.toStdString();
        ASSERT_TRUE(t->isTappable()) << key.toStdString();
        QTest::mouseClick(t, Qt::LeftButton);
    }
    std::optional<AiLaunch> selection() const { return container->read(aiSelectionProvider); }

    // The conversation the sidebar's history marks, if any.
    std::optional<qint64> markedRow() const
    {
        Sidebar *sidebar = router->currentPage()->findChild<Sidebar *>();
        if (!sidebar || !sidebar->history() || !sidebar->history()->list())
            return std::nullopt;
        for (auto *r : sidebar->history()->list()->rows())
            if (r->isSelected())
                return r->item().id;
        return std::nullopt;
    }
    AiHistoryRow *historyRow(qint64 id) const
    {
        Sidebar *sidebar = router->currentPage()->findChild<Sidebar *>();
        if (!sidebar || !sidebar->history() || !sidebar->history()->list())
            return nullptr;
        for (auto *r : sidebar->history()->list()->rows())
            if (r->item().id == id)
                return r;
        return nullptr;
    }
    // Puts a launch in the AI tab and waits for its chat to take input.
    // The history rows of the sidebar beside the page in front.
    QList<AiHistoryRow *> sidebarRows() const
    {
        QWidget *side = viewSidebar();
        auto *sidebar = side ? qobject_cast<Sidebar *>(side) : router->currentPage()->findChild<Sidebar *>();
        if (!sidebar || !sidebar->history() || !sidebar->history()->list())
            return {};
        return sidebar->history()->list()->rows();
    }
    // The home page alone, its AI tab on the sidebar's first conversation with a question being
    // written; `other` is the sidebar's second conversation.
    struct Drafted {
        QPointer<AiChatView> chat;
        AiLaunch launch;
        qint64 shown = 0;
        qint64 other = 0;
        QString text;
    };
    void openDraftedChat(Drafted &d)
    {
        router->go(u"/"_s);
        ASSERT_TRUE(waitUntil([&] { return router->depth() == 1 && find<AiWorkspaceScreen>(u"aiTab"_s); }));
        ASSERT_TRUE(waitUntil([&] {
            const auto rows = sidebarRows();
            if (rows.size() < 2)
                return false;
            d.shown = rows.at(0)->item().id;
            d.other = rows.at(1)->item().id;
            return true;
        }));
        d.launch.conversationId = d.shown;
        d.chat = select(d.launch);
        ASSERT_TRUE(d.chat);
        d.chat->textBox()->setFocus();
        d.chat->textBox()->insertPlainText(u"Kira tespit davasında emsal kira"_s);
        d.text = d.chat->textBox()->toPlainText();
    }
    AiChatView *select(const AiLaunch &launch)
    {
        container->set(aiSelectionProvider, std::optional<AiLaunch>(launch));
        AiChatView *c = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            c = chat();
            return c && c->isVisible() && c->launch().nonce == launch.nonce && !c->loading() &&
                   c->textBox()->isEnabled();
        }));
        return c;
    }

    std::shared_ptr<int> pickerCalls = std::make_shared<int>(0);
    std::shared_ptr<std::vector<DocumentItem>> nextPick = std::make_shared<std::vector<DocumentItem>>();
};

} // namespace

TEST_F(AiHomeTest, EachTaskOpensItsLaunch)
{
    openHome(1200);
    ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
    struct Case {
        QString key;
        AiConversationKind kind;
        std::optional<QString> message;
        std::optional<QString> hint;
        bool belgeIste;
    };
    const std::vector<Case> cases{
        {u"ai.gorev-derinArastirma"_s, AiConversationKind::derinArastirma, std::nullopt, u"Araştırılacak hukuki soru…"_s, false},
        {u"ai.gorev-ictihat"_s, AiConversationKind::arama, u"İçtihat ara: "_s, std::nullopt, false},
        {u"ai.gorev-mevzuat"_s, AiConversationKind::arama, u"Mevzuat ara: "_s, std::nullopt, false},
        {u"ai.gorev-dilekceIncele"_s, AiConversationKind::dilekceAnalizi, std::nullopt,
         u"Dilekçeyi ekleyin ya da metnini yapıştırın…"_s, true},
        {u"ai.gorev-sozlesmeHazirla"_s, AiConversationKind::sozlesmeHazirlama, std::nullopt,
         u"Ne tür bir sözleşme? Taraflar, konu, bedel…"_s, false},
        {u"ai.gorev-sozlesmeIncele"_s, AiConversationKind::sozlesmeAnalizi, std::nullopt,
         u"Sözleşmeyi ekleyin ya da metnini yapıştırın…"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        container->set(aiSelectionProvider, std::optional<AiLaunch>());
        ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
        const int picksBefore = *pickerCalls;
        tapTask(c.key);
        ASSERT_TRUE(selection());
        EXPECT_EQ(selection()->kind, c.kind);
        EXPECT_EQ(selection()->message, c.message);
        EXPECT_EQ(selection()->hint, c.hint);
        EXPECT_EQ(selection()->belgeIste, c.belgeIste);
        EXPECT_FALSE(selection()->send);
        EXPECT_FALSE(selection()->caseId);
        // The chat takes the home's place; a prepared message waits in its text box, unsent.
        ASSERT_TRUE(waitUntil([&] { return chat() && chat()->isVisible() && chat()->launch().nonce == selection()->nonce; }));
        EXPECT_FALSE(home()->isVisible());
        EXPECT_EQ(chat()->textBox()->toPlainText(), c.message.value_or(QString()));
        if (c.belgeIste) {
            EXPECT_TRUE(waitUntil([&] { return *pickerCalls == picksBefore + 1; }));
        }
    }
    EXPECT_EQ(sendCount(), 0u);

    // The Official Gazette is a page of its own.
    container->set(aiSelectionProvider, std::optional<AiLaunch>());
    ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
    tapTask(u"ai.gorev-resmiGazete"_s);
    EXPECT_EQ(router->location(), u"/resmi-gazete"_s);
    EXPECT_FALSE(selection());
}

TEST_F(AiHomeTest, CaseTasksAskForACaseFirst)
{
    openHome(1200);
    ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
    struct Case {
        const char *name;
        QString key;
        bool offersNoCase;
        std::optional<qint64> caseId; // none: "Dosya olmadan devam et"
        QString petitionRow;          // empty: no petition picker follows
        bool offersSuggestion;
        AiConversationKind kind;
        std::optional<QString> message;
        bool send;
        bool belgeIste;
    };
    const std::vector<Case> cases{
        {"summary of a case", u"ai.gorev-dosyaOzet"_s, false, 1003, {}, false, AiConversationKind::ozetleme,
         u"Bu dosyayı özetle."_s, true, false},
        {"document review without a case", u"ai.gorev-belgeIncele"_s, true, std::nullopt, {}, false,
         AiConversationKind::belgeInceleme, std::nullopt, false, true},
        {"document review of a case", u"ai.gorev-belgeIncele"_s, true, 1003, {}, false,
         AiConversationKind::belgeInceleme, std::nullopt, false, true},
        {"petition for a case", u"ai.gorev-dilekceHazirla"_s, true, 1003, u"ai.dilekce-9"_s, true,
         AiConversationKind::dilekceHazirlama, u"Bu dosya için istinaf dilekçesi taslağı hazırla."_s, true, false},
        {"petition without a case", u"ai.gorev-dilekceHazirla"_s, true, std::nullopt, u"ai.dilekce-9"_s, false,
         AiConversationKind::dilekceHazirlama,
         u"İstinaf dilekçesi taslağı hazırlamak istiyorum. Önce gerekli bilgileri bana sor."_s, true, false},
    };
    size_t sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        container->set(aiSelectionProvider, std::optional<AiLaunch>());
        ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
        tapTask(c.key);
        AiOverlay *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shownOverlay(u"ai.dosyaSeciciPenceresi"_s)) != nullptr; }));
        auto *none = sheet->findChild<Tappable *>(u"ai.dosyasiz"_s);
        EXPECT_EQ(none != nullptr, c.offersNoCase);
        if (c.caseId) {
            const QString row = u"ai.dosya-"_s + QString::number(*c.caseId);
            ASSERT_TRUE(waitUntil([&] { return sheet->findChild<AppRow *>(row) != nullptr; }));
            sheet->findChild<AppRow *>(row)->tap();
        } else {
            ASSERT_NE(none, nullptr);
            none->tap();
        }
        if (!c.petitionRow.isEmpty()) {
            AiOverlay *petitions = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (petitions = shownOverlay(u"ai.dilekceSecici"_s)) != nullptr; }));
            EXPECT_EQ(petitions->findChild<QWidget *>(u"ai.dilekceOner"_s) != nullptr, c.offersSuggestion);
            // No category: "Hukuk" comes first.
            QStringList groups;
            for (auto *g : petitions->findChildren<AppRowGroup *>())
                groups << g->objectName().section(u'-', 1);
            EXPECT_EQ(groups.value(0), u"Hukuk"_s);
            petitions->findChild<AppRow *>(c.petitionRow)->tap();
        }
        ASSERT_TRUE(waitUntil([&] { return selection().has_value(); }));
        EXPECT_EQ(selection()->caseId, c.caseId);
        EXPECT_EQ(selection()->kind, c.kind);
        EXPECT_EQ(selection()->message, c.message);
        EXPECT_EQ(selection()->send, c.send);
        EXPECT_EQ(selection()->belgeIste, c.belgeIste);
        ASSERT_TRUE(waitUntil([&] { return chat() && chat()->isVisible(); }));
        if (c.send) {
            ++sent;
            EXPECT_TRUE(waitUntil([&] { return sendCount() == sent; }));
        }
    }

    // A dismissed picker ends the task without a change.
    container->set(aiSelectionProvider, std::optional<AiLaunch>());
    ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
    tapTask(u"ai.gorev-dosyaOzet"_s);
    AiOverlay *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shownOverlay(u"ai.dosyaSeciciPenceresi"_s)) != nullptr; }));
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return shownOverlay(u"ai.dosyaSeciciPenceresi"_s) == nullptr; }));
    flushQueued(); // the task the picker ends resumes on a later turn
    EXPECT_FALSE(selection());
    EXPECT_TRUE(home() && home()->isVisible());
}

TEST_F(AiHomeTest, WithTheAiOffNothingStartsAndTheNoticeShows)
{
    server.withOffice([](fake::DemoOffice &o) { o.ai->enabled = false; });
    AiHome *h = openHome(1200);
    ASSERT_TRUE(h);
    // The status has to arrive before "off" means more than "not known yet".
    runTask(container->future(aiStatusProvider));
    flushEvents();
    EXPECT_FALSE(h->aiOn());
    EXPECT_TRUE(visible(u"ai.ev.kapali"_s));
    EXPECT_EQ(find<KitText>(u"ai.ev.kapali"_s)->text(), u"AI şu anda kullanılamıyor."_s);
    EXPECT_TRUE(visible(u"ai.ev.baslik"_s));
    EXPECT_TRUE(visible(u"ai.ev.kaynakli"_s));
    const QStringList tasks{u"ai.gorev-derinArastirma"_s, u"ai.gorev-ictihat"_s,     u"ai.gorev-mevzuat"_s,
                            u"ai.gorev-resmiGazete"_s,    u"ai.gorev-dilekceHazirla"_s, u"ai.gorev-dilekceIncele"_s,
                            u"ai.gorev-sozlesmeHazirla"_s, u"ai.gorev-sozlesmeIncele"_s, u"ai.gorev-belgeIncele"_s,
                            u"ai.gorev-dosyaOzet"_s};
    for (const QString &key : tasks) {
        SCOPED_TRACE(key.toStdString());
        auto *t = h->findChild<Tappable *>(key);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isTappable());
        QTest::mouseClick(t, Qt::LeftButton);
    }
    EXPECT_FALSE(selection());
    EXPECT_EQ(router->location(), u"/"_s);
    EXPECT_FALSE(shownOverlay(u"ai.dosyaSeciciPenceresi"_s));
    EXPECT_FALSE(h->composer()->sendButton()->active());
    EXPECT_EQ(h->textBox()->placeholderText(), u"AI şu anda kapalı"_s);
    h->textBox()->setPlainText(u"Soru"_s);
    h->composer()->sendButton()->tap();
    EXPECT_FALSE(selection());
}

TEST_F(AiHomeTest, ComposerSendsTextOrAttachmentsAndIgnoresBlankText)
{
    AiHome *h = openHome(700);
    ASSERT_TRUE(h);
    ASSERT_TRUE(waitUntil([&] { return h->aiOn(); }));
    EXPECT_EQ(h->textBox()->placeholderText(), u"Ne yapmak istersiniz? Belge de ekleyebilirsiniz."_s);

    // Only spaces: nothing happens.
    h->textBox()->setPlainText(u"   \n  "_s);
    h->send();
    EXPECT_EQ(router->location(), u"/"_s);
    EXPECT_EQ(h->textBox()->toPlainText(), u"   \n  "_s);

    // Text: a new chat page that sends it, trimmed; the box is emptied.
    h->textBox()->setPlainText(u"  Kira artışı ne kadar olabilir?  "_s);
    h->send();
    EXPECT_TRUE(h->textBox()->toPlainText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/ai/sohbet"); }));
    AiChatView *c = chat();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->launch().message, u"Kira artışı ne kadar olabilir?"_s);
    EXPECT_TRUE(c->launch().send);
    ASSERT_TRUE(waitUntil([&] { return sendCount() == 1u; }));
    ASSERT_TRUE(waitUntil([&] { return c->conversationId().has_value() && !c->busy(); }, std::chrono::seconds(10)));

    // An attachment and no text: a chat that sends at once with no message.
    router->pop();
    ASSERT_TRUE(waitFor(u"/"_s));
    h = home();
    ASSERT_TRUE(h);
    h->ekler()->ekle({AiEk{42, u"Bilirkişi raporu.pdf"_s}});
    EXPECT_TRUE(h->composer()->sendButton()->active());
    h->send();
    EXPECT_TRUE(h->ekler()->ekler().empty());
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/ai/sohbet"); }));
    c = chat();
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->launch().message);
    ASSERT_EQ(c->launch().ekler.size(), 1u);
    EXPECT_EQ(c->launch().ekler[0].documentId, 42);
    EXPECT_TRUE(c->launch().send);
    ASSERT_TRUE(waitUntil([&] { return sendCount() == 2u; }));
}

TEST_F(AiHomeTest, NarrowHomeListsTheFiveLatestAndLeadsToTheHistory)
{
    AiHome *h = openHome(700);
    ASSERT_TRUE(h);
    ASSERT_TRUE(waitUntil([&] { return h->findChild<QWidget *>(u"ai.sonCalismalar"_s) != nullptr; }));
    auto all = runTask(container->future(aiConversationsProvider));
    ASSERT_GT(all.size(), 5u);
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.updatedAt > b.updatedAt; });
    QList<qint64> shown;
    for (auto *row : h->findChild<QWidget *>(u"ai.sonCalismalar"_s)->findChildren<AiHistoryRow *>()) {
        shown << row->item().id;
        EXPECT_FALSE(row->isSelected());
        EXPECT_EQ(row->menuButton(), nullptr);
        EXPECT_EQ(row->openMenu(), nullptr);
    }
    QList<qint64> newest;
    for (size_t i = 0; i < 5; ++i)
        newest << all[i].id;
    EXPECT_EQ(shown, newest);

    // Two columns of research tasks here.
    auto *grid = h->findChild<QWidget *>(u"ai.arastirma"_s);
    ASSERT_TRUE(grid);
    auto *layout = qobject_cast<QGridLayout *>(grid->layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->columnCount(), 2);
    EXPECT_EQ(layout->rowCount(), 2);
    EXPECT_TRUE(h->findChild<QWidget *>(u"ai.gecmis"_s));

    // A row opens its chat page; "Tümü" and "Geçmiş" open the history.
    auto *first = h->findChild<QWidget *>(u"ai.sonCalismalar"_s)->findChildren<AiHistoryRow *>().value(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(router->location(), u"/ai/"_s + QString::number(newest[0]));
    router->pop();
    ASSERT_TRUE(waitForPage(u"/"_s));
    click(u"ai.sonCalismalar.tumu"_s);
    EXPECT_EQ(router->location(), u"/ai"_s);
    router->pop();
    ASSERT_TRUE(waitForPage(u"/"_s));
    click(u"ai.gecmis"_s);
    EXPECT_EQ(router->location(), u"/ai"_s);

    // Widening the window keeps the typed text and shows four columns and no recent block.
    router->pop();
    ASSERT_TRUE(waitForPage(u"/"_s));
    home()->textBox()->setPlainText(u"yarım kalan soru"_s);
    resize(1200);
    ASSERT_TRUE(waitUntil([&] { return home() && home()->isWide(); }));
    EXPECT_EQ(home()->textBox()->toPlainText(), u"yarım kalan soru"_s);
    EXPECT_FALSE(home()->findChild<QWidget *>(u"ai.sonCalismalar"_s));
    EXPECT_EQ(qobject_cast<QGridLayout *>(home()->findChild<QWidget *>(u"ai.arastirma"_s)->layout())->columnCount(), 4);
}

TEST_F(AiHomeTest, NarrowHomeWithoutConversationsShowsNoRecentBlock)
{
    container->overrideWith(aiConversationsProvider,
                            [](Ref) -> QCoro::Task<std::vector<AiConversationItem>> { co_return {}; });
    AiHome *h = openHome(700);
    ASSERT_TRUE(h);
    runTask(container->future(aiConversationsProvider));
    flushEvents();
    ASSERT_TRUE(h->findChild<QWidget *>(u"ai.dosya"_s));
    EXPECT_FALSE(h->findChild<QWidget *>(u"ai.sonCalismalar"_s));
}

TEST_F(AiHomeTest, WideSendShowsTheChatHighlightsItAndNewWorkBringsTheHomeBack)
{
    AiHome *h = openHome(1200);
    ASSERT_TRUE(h);
    ASSERT_TRUE(waitUntil([&] { return h->aiOn(); }));
    h->textBox()->setPlainText(u"Tahliye davası ne kadar sürer?"_s);
    h->composer()->sendButton()->tap();
    ASSERT_TRUE(selection());
    const qint64 nonce = selection()->nonce;
    EXPECT_EQ(router->location(), u"/"_s);
    ASSERT_TRUE(waitUntil([&] { return chat() && chat()->isVisible(); }));
    QPointer<AiChatView> c(chat());
    EXPECT_FALSE(h->isVisible());

    // Once the server made the conversation, the selection names it under the same nonce: the
    // chat stays, nothing is sent again, and the sidebar highlights it.
    ASSERT_TRUE(waitUntil([&] { return selection() && selection()->conversationId.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(selection()->nonce, nonce);
    EXPECT_EQ(selection()->conversationId, c->conversationId());
    EXPECT_FALSE(selection()->send);
    ASSERT_TRUE(waitUntil([&] { return !c->busy(); }, std::chrono::seconds(10)));
    flushEvents();
    EXPECT_EQ(chat(), c.data());
    EXPECT_EQ(sendCount(), 1u);
    Sidebar *sidebar = router->currentPage()->findChild<Sidebar *>();
    ASSERT_TRUE(sidebar);
    const qint64 id = *selection()->conversationId;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *r : sidebar->history()->list()->rows())
            if (r->isSelected())
                return r->item().id == id;
        return false;
    }));

    // "Yeni çalışma" in the chat's header brings the home back, text box empty.
    auto *newChat = c->header()->findChild<Tappable *>(u"ai.yeniCalisma"_s);
    ASSERT_TRUE(newChat);
    newChat->tap();
    EXPECT_FALSE(selection());
    ASSERT_TRUE(waitUntil([&] { return home() && home()->isVisible(); }));
    EXPECT_TRUE(home()->textBox()->toPlainText().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !chat(); }));

    // Deleting the conversation shown in the tab also brings the home back.
    AiLaunch open;
    open.conversationId = id;
    container->set(aiSelectionProvider, std::optional<AiLaunch>(open));
    ASSERT_TRUE(waitUntil([&] { return chat() && chat()->isVisible(); }));
    AiHistoryRow *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *r : sidebar->history()->list()->rows())
            if (r->item().id == id)
                row = r;
        return row != nullptr;
    }));
    dialogs->answer(true);
    ASSERT_TRUE(row->menuButton());
    row->menuButton()->tap();
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    menu->findChild<QAction *>(u"ai.gecmis.kaldir"_s)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return !selection().has_value(); }));
    EXPECT_EQ(messages().value(messages().size() - 1), u"Çalışma kaldırıldı."_s);
    ASSERT_TRUE(waitUntil([&] { return home() && home()->isVisible(); }));
}

TEST_F(AiHomeTest, TheHomeAsksForTheStatusAgainAfterAFailedOne)
{
    // A failed status request reads as "AI off"; the home must not stay off once the server
    // answers again.
    enum class Recovery { shownAgain, serverBack };
    struct Case {
        const char *name;
        fake::Fault fault;
        Recovery recovery;
    };
    const Case cases[] = {
        {"refused, the tab shown again", {.status = 403, .body = R"({"title":"Yetkiniz yok."})"}, Recovery::shownAgain},
        {"server error, the tab shown again", {.status = 500, .body = R"({"title":"Sunucu hatası."})"}, Recovery::shownAgain},
        {"connection dropped, the tab shown again", {.dropMidBody = true}, Recovery::shownAgain},
        {"unavailable while away, the server answers again", {.status = 503, .body = R"({"title":"Bakımdayız."})"},
         Recovery::serverBack},
    };
    // The first failure comes at start, as the shell builds the tab.
    server.setFault("GET", "/api/ai/status", cases[0].fault);
    AiHome *h = openHome(1200);
    ASSERT_TRUE(h);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (&k != &cases[0]) {
            server.setFault("GET", "/api/ai/status", k.fault);
            container->invalidate(aiStatusProvider);
        }
        ASSERT_TRUE(waitUntil([&] { return container->read(aiStatusProvider).hasData() && !container->read(aiStatusProvider).isLoading(); }));
        ASSERT_TRUE(waitUntil([&] { return visible(u"ai.ev.kapali"_s); }));
        EXPECT_FALSE(home()->aiOn());
        if (k.recovery == Recovery::serverBack) {
            // (A status served from the offline copy keeps the AI on: here another request found
            // the server away.)
            container->read(offlineProvider)->reportConnection(false);
        }
        server.clearFaults();
        if (k.recovery == Recovery::shownAgain) {
            container->set(homeTabProvider, u"Dosyalar"_s);
            ASSERT_TRUE(waitUntil([&] { return !home() || !home()->isVisible(); }));
            container->set(homeTabProvider, u"AI"_s);
        } else {
            // any answer of the server tells the program it is back
            runTask(container->read(apiClientProvider)->get(u"/api/cases"_s, {}, false));
        }
        ASSERT_TRUE(waitUntil([&] { return homeReady(); }));
        EXPECT_FALSE(visible(u"ai.ev.kapali"_s));
    }
}

TEST_F(AiHomeTest, HistoryPageSearchesOpensAndStartsNewWork)
{
    start(700);
    ASSERT_TRUE(waitFor(u"/"_s));
    router->push(u"/ai"_s);
    ASSERT_TRUE(waitForPage(u"/ai"_s));
    auto *screen = find<AiHistoryScreen>(u"aiHistoryScreen"_s);
    ASSERT_TRUE(screen);
    const auto all = runTask(container->future(aiConversationsProvider));
    ASSERT_TRUE(waitUntil([&] { return size_t(screen->list()->rows().size()) == all.size(); }));
    EXPECT_GE(screen->list()->headings().size(), 3);
    // Every row offers removal here and none is highlighted.
    for (auto *r : screen->list()->rows()) {
        EXPECT_TRUE(r->menuButton());
        EXPECT_FALSE(r->isSelected());
    }

    // The kind's label finds a conversation whose title does not name it; capitals with a dotted
    // İ find a title in lower case.
    field(u"ai.gecmisSayfasi.ara"_s)->setText(u"  BELGE İNCELEME "_s);
    flushEvents();
    EXPECT_EQ(screen->query(), u"BELGE İNCELEME"_s);
    ASSERT_FALSE(screen->list()->rows().isEmpty());
    for (auto *r : screen->list()->rows())
        EXPECT_EQ(r->item().kind, AiConversationKind::belgeInceleme);
    field(u"ai.gecmisSayfasi.ara"_s)->setText(u"İTİRAZIN"_s);
    flushEvents();
    ASSERT_EQ(screen->list()->rows().size(), 1);
    EXPECT_EQ(screen->list()->rows()[0]->item().title, u"İtirazın iptali dosyasının özeti"_s);
    field(u"ai.gecmisSayfasi.ara"_s)->setText(u"zzz-yok"_s);
    flushEvents();
    EXPECT_TRUE(screen->list()->rows().isEmpty());
    EXPECT_EQ(screen->list()->emptyText(), u"Bu aramaya uyan çalışma yok."_s);

    // A right click asks to remove, like the menu; cancelling changes nothing.
    field(u"ai.gecmisSayfasi.ara"_s)->setText(QString());
    flushEvents();
    AiHistoryRow *row = screen->list()->rows().value(0);
    ASSERT_TRUE(row);
    const auto before = server.requests().size();
    dialogs->answer(false);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(row, &menu);
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    EXPECT_EQ(dialogs->requests[0].title, u"Çalışmayı kaldır"_s);
    flushEvents();
    for (size_t i = before; i < server.requests().size(); ++i)
        EXPECT_NE(server.requests()[i].method, "DELETE");

    // The conversations come again while a row's menu is open (one was started elsewhere): the
    // rows are made anew, the menu stays open and removes the conversation it was opened for.
    ASSERT_TRUE(waitUntil([&] { return !screen->list()->rows().isEmpty(); }));
    QPointer<AiHistoryRow> opened = screen->list()->rows().value(0);
    const AiConversationItem item = opened->item();
    QPointer<QMenu> rowMenu = opened->openMenu();
    ASSERT_TRUE(rowMenu);
    container->invalidate(aiConversationsProvider);
    ASSERT_TRUE(waitUntil([&] {
        return !opened && container->read(aiConversationsProvider).isData() && !screen->list()->rows().isEmpty();
    }));
    ASSERT_TRUE(rowMenu);
    EXPECT_EQ(QApplication::activePopupWidget(), rowMenu.data());
    dialogs->requests.clear();
    dialogs->answer(false);
    rowMenu->findChild<QAction *>(u"ai.gecmis.kaldir"_s)->trigger();
    rowMenu->close();
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    EXPECT_EQ(dialogs->requests[0].message, u"\""_s + item.title + u"\" geçmişten kaldırılacak."_s);

    // A row opens its conversation; "Yeni çalışma" replaces the page with an empty chat. The
    // rows were built anew when the search was cleared, and a tap counts only inside the row:
    // the click waits for the list's layout to give the first row its place.
    ASSERT_TRUE(waitUntil([&] {
        AiHistoryRow *first = screen->list()->rows().value(0);
        return first && first->isVisible() && !first->rect().isEmpty();
    }));
    const qint64 id = screen->list()->rows().value(0)->item().id;
    QTest::mouseClick(screen->list()->rows().value(0), Qt::LeftButton);
    EXPECT_EQ(router->location(), u"/ai/"_s + QString::number(id));
    router->pop();
    ASSERT_TRUE(waitForPage(u"/ai"_s));
    click(u"ai.gecmisSayfasi.yeni"_s);
    EXPECT_EQ(router->location(), u"/ai/sohbet"_s);
    EXPECT_EQ(router->depth(), 2);
}

TEST_F(AiHomeTest, AHistoryRowKeepsTheKeyboardFocusWhenTheListIsLoadedAgain)
{
    start(700);
    ASSERT_TRUE(waitFor(u"/"_s));
    router->push(u"/ai"_s);
    ASSERT_TRUE(waitForPage(u"/ai"_s));
    auto *screen = find<AiHistoryScreen>(u"aiHistoryScreen"_s);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->list()->rows().size() >= 2; }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // From the search field, Tab to the second row.
    field(u"ai.gecmisSayfasi.ara"_s)->setFocus(Qt::MouseFocusReason);
    const QString second = screen->list()->rows()[1]->objectName();
    for (int i = 0; i < 12 && QApplication::focusWidget()->objectName() != second; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QPointer<AiHistoryRow> old = qobject_cast<AiHistoryRow *>(QApplication::focusWidget());
    ASSERT_TRUE(old && old->objectName() == second);
    ASSERT_TRUE(old->showsFocusRing());

    // Loaded again (F5, a change elsewhere): the rows are built anew, twice over (while the
    // list loads and once it has), and the keyboard stays on the same conversation.
    container->invalidate(aiConversationsProvider);
    ASSERT_TRUE(waitUntil([&] { return !container->read(aiConversationsProvider).isLoading(); }));
    ASSERT_TRUE(waitUntil([&] {
        auto *focus = qobject_cast<AiHistoryRow *>(QApplication::focusWidget());
        return focus && focus != old && focus->objectName() == second;
    })) << "focus on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    auto *heir = qobject_cast<AiHistoryRow *>(QApplication::focusWidget());
    EXPECT_TRUE(heir->showsFocusRing());
    EXPECT_TRUE(screen->list()->rows().contains(heir));
}

TEST_F(AiHomeTest, HistoryRowShowsKindMetaAndSelection)
{
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime));
    struct Case {
        AiConversationKind kind;
        std::optional<QString> number;
        QDateTime at;
        QString meta;
    };
    const std::vector<Case> cases{
        {AiConversationKind::genel, std::nullopt, clock.now().addSecs(-2 * 3600), u"Sohbet · 2 saat önce"_s},
        {AiConversationKind::genel, u"2025/109"_s, clock.now().addSecs(-300), u"Sohbet · 2025/109 · 5 dk önce"_s},
        {AiConversationKind::dilekceHazirlama, u""_s, clock.now().addDays(-3), u"Dilekçe Hazırlama · 3 gün önce"_s},
        {AiConversationKind::belgeInceleme, u"2025/100"_s, QDateTime(QDate(2025, 2, 1), QTime(9, 0), Qt::LocalTime),
         u"Belge İnceleme · 2025/100 · 01.02.2025"_s},
    };
    for (const Case &c : cases) {
        AiConversationItem item;
        item.kind = c.kind;
        item.caseFileNumber = c.number;
        item.updatedAt = c.at;
        EXPECT_EQ(aiHistoryMeta(item, clock), c.meta);
    }

    AiConversationItem item;
    item.id = 5;
    item.title = u"Kira tespiti"_s;
    item.kind = AiConversationKind::sozlesmeAnalizi;
    int taps = 0;
    AiHistoryRow plain(item, AiHistoryRow::Options{false, [&] { ++taps; }, {}});
    AiHistoryRow selected(item, AiHistoryRow::Options{true, {}, [] {}});
    EXPECT_EQ(plain.findChild<KitIcon *>()->icon(), aiConversationKindIcon(AiConversationKind::sozlesmeAnalizi));
    EXPECT_NE(aiConversationKindIcon(AiConversationKind::genel), aiConversationKindIcon(AiConversationKind::arama));
    EXPECT_EQ(plain.titleColor(), QColor(AppColors::ink));
    EXPECT_EQ(plain.iconColor(), QColor(AppColors::muted));
    EXPECT_EQ(selected.titleColor(), QColor(0xFF23419A));
    EXPECT_EQ(selected.iconColor(), QColor(0xFF23419A));
    EXPECT_EQ(plain.menuButton(), nullptr);
    ASSERT_NE(selected.menuButton(), nullptr);
    EXPECT_EQ(selected.menuButton()->toolTip(), u"Diğer"_s);
    QSignalSpy asked(&plain, &AiHistoryRow::removeRequested);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&plain, &menu);
    EXPECT_EQ(asked.count(), 0);
    plain.tap();
    EXPECT_EQ(taps, 1);
}

// The wide tab swaps its chat inside the page, where the router does not look: every way of
// choosing something else asks first while the chat holds a question the user has not sent or a
// document they attached. "Vazgeç" keeps the chat, its text and the selection with the sidebar's
// marked row; "Çık" swaps. The words a launch opened the chat with are not the user's.
TEST_F(AiHomeTest, TheWideTabAsksBeforeAnotherChoiceDropsAnUnsentQuestion)
{
    openHome(1280);
    std::optional<qint64> first, second;
    ASSERT_TRUE(waitUntil([&] {
        Sidebar *sidebar = router->currentPage()->findChild<Sidebar *>();
        if (!sidebar || !sidebar->history() || !sidebar->history()->list() || sidebar->history()->list()->rows().size() < 2)
            return false;
        first = sidebar->history()->list()->rows().at(0)->item().id;
        second = sidebar->history()->list()->rows().at(1)->item().id;
        return true;
    }));

    struct Path {
        const char *name;
        std::function<void()> choose;
        bool toHome; // else the second conversation
    };
    const std::vector<Path> paths{
        {"the chat's Yeni çalışma", [&] { chat()->header()->findChild<Tappable *>(u"ai.yeniCalisma"_s)->tap(); }, true},
        {"the chat's back", [&] { chat()->header()->findChild<Tappable *>(u"ai.geri"_s)->tap(); }, true},
        {"another conversation in the sidebar", [&] { QTest::mouseClick(historyRow(*second), Qt::LeftButton); }, false},
        {"the sidebar's new work", [&] { click(u"ai.gecmis.yeni"_s); }, true},
        {"the AI destination again", [&] { click(u"nav.AI"_s); }, true},
    };
    enum class Draft { typed, attached, launchWords };
    for (const Path &path : paths)
        for (Draft draft : {Draft::typed, Draft::attached, Draft::launchWords}) {
            SCOPED_TRACE(std::string(path.name) + " / " + std::to_string(int(draft)));
            dialogs->requests.clear();
            dialogs->pending.clear();
            AiLaunch launch;
            launch.conversationId = first;
            if (draft == Draft::launchWords) {
                launch.conversationId.reset();
                launch.kind = AiConversationKind::arama;
                launch.message = u"İçtihat ara: "_s;
            }
            QPointer<AiChatView> c = select(launch);
            ASSERT_TRUE(c);
            if (!path.toHome) {
                ASSERT_TRUE(historyRow(*second));
            }
            if (draft == Draft::typed) {
                c->textBox()->setFocus();
                c->textBox()->insertPlainText(u"Fesih bildirimine itiraz süresi"_s);
            } else if (draft == Draft::attached) {
                DocumentItem d;
                d.id = 41;
                d.fileName = u"Fesih-bildirimi.pdf"_s;
                *nextPick = {d};
                c->composer()->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
                ASSERT_TRUE(waitUntil([&] { return c->composer()->chips().size() == 1; }));
            }
            const QString text = c->textBox()->toPlainText();
            const std::optional<AiLaunch> before = selection();
            ASSERT_TRUE(waitUntil([&] { return markedRow() == before->conversationId; }));

            // While the question is open, the sidebar goes on marking the chat on the screen.
            std::optional<qint64> markedWhileAsked;
            std::optional<qint64> nonceWhileAsked;
            const auto whileAsked = [&] {
                markedWhileAsked = markedRow();
                nonceWhileAsked = selection() ? std::optional<qint64>(selection()->nonce) : std::nullopt;
            };
            if (draft != Draft::launchWords) {
                dialogs->answer(QVariant(false), whileAsked); // "Vazgeç"
                path.choose();
                ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
                EXPECT_EQ(markedWhileAsked, before->conversationId);
                EXPECT_EQ(nonceWhileAsked, before->nonce);
                EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi"_s);
                ASSERT_TRUE(waitUntil([&] { return selection() && selection()->nonce == before->nonce; }));
                flushEvents();
                EXPECT_EQ(chat(), c.data());
                ASSERT_TRUE(c);
                EXPECT_TRUE(c->isVisible());
                EXPECT_EQ(c->textBox()->toPlainText(), text);
                EXPECT_EQ(c->composer()->chips().size(), draft == Draft::attached ? 1 : 0);
                EXPECT_EQ(selection()->conversationId, before->conversationId);
                EXPECT_EQ(container->read(homeTabProvider), u"AI"_s);
                EXPECT_TRUE(waitUntil([&] { return markedRow() == before->conversationId; }));
                EXPECT_FALSE(home()->isVisible());
                markedWhileAsked.reset();
                nonceWhileAsked.reset();
                dialogs->answer(QVariant(true), whileAsked); // "Çık"
            }
            path.choose();
            ASSERT_TRUE(waitUntil([&] {
                if (path.toHome)
                    return home() && home()->isVisible() && !chat();
                return chat() && chat() != c.data() && chat()->launch().conversationId == second;
            }));
            EXPECT_EQ(dialogs->requests.size(), draft == Draft::launchWords ? 0 : 2);
            if (draft != Draft::launchWords) {
                EXPECT_EQ(markedWhileAsked, before->conversationId);
                EXPECT_EQ(nonceWhileAsked, before->nonce);
            }
            EXPECT_TRUE(waitUntil([&] { return markedRow() == (path.toHome ? std::nullopt : second); }));
            waitUntil([&] { return !chat() || !chat()->loading(); });
        }
}

// Whatever else is on the screen, the question being written in the wide tab's chat is asked
// about exactly once before it goes: from under another page (the history page, with the sidebar
// beside it) every way to another chat asks, and removing the conversation the tab shows says in
// its own question that the question goes too. "Vazgeç" keeps the chat and its text; the other
// answer lets it go without a second question. Something that changes the selection while the
// tab is covered, without the router (the guided tour), waits: the tab asks once it is back.
TEST_F(AiHomeTest, AnUnsentQuestionInTheWideTabIsAskedAboutOnceFromAnywhere)
{
    openHome(1280);
    const auto rowOf = [](const QList<AiHistoryRow *> &rows, qint64 id) -> AiHistoryRow * {
        for (auto *r : rows)
            if (r->item().id == id)
                return r;
        return nullptr;
    };
    const auto removeFrom = [&](AiHistoryRow *row) {
        ASSERT_TRUE(row);
        QPointer<QMenu> menu = row->openMenu();
        ASSERT_TRUE(menu);
        menu->findChild<QAction *>(u"ai.gecmis.kaldir"_s)->trigger();
        menu->close();
    };
    const QString drops = u" Sohbette yazıp göndermediğiniz soru da silinecek."_s;

    enum class Then { home, other, removed };
    struct Path {
        const char *name;
        bool covered; // under the history page
        std::function<void(qint64 shown, qint64 other)> choose;
        Then then;
        QString title;
    };
    const QString discard = u"Değişiklikler kaydedilmedi"_s;
    const QString remove = u"Çalışmayı kaldır"_s;
    const std::vector<Path> paths{
        {"covered: the sidebar's new work", true, [&](qint64, qint64) { click(u"ai.gecmis.yeni"_s); }, Then::home, discard},
        {"covered: the AI destination", true, [&](qint64, qint64) { click(u"nav.AI"_s); }, Then::home, discard},
        {"covered: another conversation in the sidebar", true,
         [&](qint64, qint64 other) { QTest::mouseClick(rowOf(sidebarRows(), other), Qt::LeftButton); }, Then::other, discard},
        {"covered: a link to another conversation", true,
         [&](qint64, qint64 other) { router->push(u"/ai/"_s + QString::number(other)); }, Then::other, discard},
        {"covered: removing it in the sidebar", true, [&](qint64 shown, qint64) { removeFrom(rowOf(sidebarRows(), shown)); },
         Then::removed, remove},
        {"covered: removing it on the history page", true,
         [&](qint64 shown, qint64) {
             auto *page = find<AiHistoryScreen>(u"aiHistoryScreen"_s);
             ASSERT_TRUE(page);
             removeFrom(rowOf(page->list()->rows(), shown));
         },
         Then::removed, remove},
        {"in front: removing it in the sidebar", false, [&](qint64 shown, qint64) { removeFrom(rowOf(sidebarRows(), shown)); },
         Then::removed, remove},
    };
    for (const Path &path : paths) {
        SCOPED_TRACE(path.name);
        Drafted d;
        ASSERT_NO_FATAL_FAILURE(openDraftedChat(d));
        const std::optional<qint64> shown = d.shown, other = d.other;
        QPointer<AiChatView> c = d.chat;
        const AiLaunch launch = d.launch;
        const QString text = d.text;
        if (path.covered) {
            router->push(u"/ai"_s);
            ASSERT_TRUE(waitForPage(u"/ai"_s));
            ASSERT_TRUE(waitUntil([&] {
                auto *page = find<AiHistoryScreen>(u"aiHistoryScreen"_s);
                return page && rowOf(page->list()->rows(), *shown) && rowOf(sidebarRows(), *other);
            }));
        }
        dialogs->requests.clear();
        dialogs->pending.clear();

        dialogs->answer(QVariant(false)); // "Vazgeç"
        path.choose(*shown, *other);
        ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
        EXPECT_EQ(dialogs->requests[0].title, path.title);
        if (path.then == Then::removed) {
            EXPECT_EQ(dialogs->requests[0].message, u"\""_s + rowOf(sidebarRows(), *shown)->item().title
                                                        + u"\" geçmişten kaldırılacak."_s + drops);
        }
        flushEvents();
        EXPECT_EQ(dialogs->requests.size(), 1);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->textBox()->toPlainText(), text);
        EXPECT_EQ(selection()->nonce, launch.nonce);
        EXPECT_TRUE(rowOf(sidebarRows(), *shown));
        // Nothing of a link is left over the page it was followed from.
        const QStringList stack = path.covered ? QStringList{u"/"_s, u"/ai"_s} : QStringList{u"/"_s};
        EXPECT_EQ(router->locations(), stack);

        dialogs->answer(QVariant(true)); // "Çık", "Kaldır"
        path.choose(*shown, *other);
        ASSERT_TRUE(waitUntil([&] {
            switch (path.then) {
            case Then::home:
                return router->location() == u"/" && home() && home()->isVisible() && !chat();
            case Then::other:
                return router->location() == u"/" && chat() && chat()->launch().conversationId == other;
            case Then::removed:
                return !c && !selection() && !rowOf(sidebarRows(), *shown);
            }
            return false;
        }));
        flushEvents();
        EXPECT_EQ(dialogs->requests.size(), 2);
        if (path.covered && path.then == Then::removed) {
            EXPECT_EQ(router->location(), u"/ai"_s);
        }
        waitUntil([&] { return !chat() || !chat()->loading(); });
    }

    // The tour puts the tab on its home without the router: under a page nothing goes unasked,
    // and back in front the tab asks.
    router->go(u"/"_s);
    ASSERT_TRUE(waitUntil([&] { return router->depth() == 1 && find<AiWorkspaceScreen>(u"aiTab"_s); }));
    AiLaunch launch;
    launch.kind = AiConversationKind::sozlesmeHazirlama;
    QPointer<AiChatView> c = select(launch);
    ASSERT_TRUE(c);
    c->textBox()->setFocus();
    c->textBox()->insertPlainText(u"Kira sözleşmesi, iki yıl"_s);
    router->push(u"/ai"_s);
    ASSERT_TRUE(waitForPage(u"/ai"_s));
    dialogs->requests.clear();
    dialogs->pending.clear();
    container->set(aiSelectionProvider, std::optional<AiLaunch>());
    flushEvents();
    EXPECT_TRUE(dialogs->requests.isEmpty());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->textBox()->toPlainText(), u"Kira sözleşmesi, iki yıl"_s);
    dialogs->answer(QVariant(false));
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    flushEvents();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->textBox()->toPlainText(), u"Kira sözleşmesi, iki yıl"_s);
    EXPECT_EQ(selection()->nonce, launch.nonce);
}

// A link to an AI conversation on a wide window (a row of the history page, a law found by the
// search, a link over the home page) hands its launch to the AI tab. When the tab's chat holds a
// question not sent, one question decides: "Vazgeç" leaves the page stack as it was, with nothing
// of the link left on top of it, and the chat with its text; the other answer shows what the link
// leads to in the tab of a home page alone.
TEST_F(AiHomeTest, ALinkToAConversationOverAnUnsentQuestionAsksOnceAndVazgecLeavesAllAsItWas)
{
    openHome(1280);
    const QString law = u"Türk Borçlar Kanunu hakkında özet bilgi ver."_s;
    struct Source {
        const char *name;
        QString under; // the page the link is followed from; empty: the home page itself
        std::function<void(qint64 other)> follow;
        std::function<bool(const AiLaunch &, qint64 other)> leadsTo;
    };
    const auto toOther = [](const AiLaunch &l, qint64 other) { return l.conversationId == other; };
    const std::vector<Source> sources{
        {"a link over the home page", {}, [&](qint64 other) { router->push(u"/ai/"_s + QString::number(other)); }, toOther},
        {"a row of the history page", u"/ai"_s,
         [&](qint64 other) {
             auto *page = find<AiHistoryScreen>(u"aiHistoryScreen"_s);
             ASSERT_TRUE(page);
             AiHistoryRow *row = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 for (auto *r : page->list()->rows())
                     if (r->item().id == other && r->isVisible())
                         row = r;
                 return row != nullptr;
             }));
             QTest::mouseClick(row, Qt::LeftButton);
         },
         toOther},
        {"a law found by the search", u"/arama"_s,
         [&](qint64) {
             type(u"arama.alan"_s, u"6098"_s);
             click(u"arama.sonuc:mevzuat:0"_s);
         },
         [&](const AiLaunch &l, qint64) { return !l.conversationId && l.message == law; }},
    };
    for (const Source &source : sources)
        for (const bool leave : {false, true}) {
            SCOPED_TRACE(std::string(source.name) + (leave ? " / Çık" : " / Vazgeç"));
            Drafted d;
            ASSERT_NO_FATAL_FAILURE(openDraftedChat(d));
            const qint64 other = d.other;
            QPointer<AiChatView> c = d.chat;
            const AiLaunch launch = d.launch;
            const QString text = d.text;
            if (!source.under.isEmpty()) {
                router->push(source.under);
                ASSERT_TRUE(waitForPage(source.under));
            }
            const QStringList before = router->locations();
            dialogs->requests.clear();
            dialogs->pending.clear();

            dialogs->answer(QVariant(leave));
            source.follow(other);
            ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
            EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi"_s);
            if (!leave) {
                ASSERT_TRUE(waitUntil([&] { return router->locations() == before; })) << router->locations().join(u' ').toStdString();
                flushEvents();
                EXPECT_EQ(router->locations(), before);
                EXPECT_TRUE(router->currentPage()->isVisible());
                EXPECT_FALSE(router->view()->findChild<QWidget *>(u"aiChatHandover"_s));
                ASSERT_TRUE(c);
                EXPECT_EQ(chat(), source.under.isEmpty() ? c.data() : nullptr);
                EXPECT_EQ(c->isVisible(), source.under.isEmpty());
                EXPECT_EQ(c->textBox()->toPlainText(), text);
                EXPECT_EQ(selection()->nonce, launch.nonce);
                EXPECT_EQ(dialogs->requests.size(), 1);
                // The next case starts from a home page built anew, without a question.
                c->textBox()->clear();
                continue;
            }
            ASSERT_TRUE(waitUntil([&] {
                return router->locations() == QStringList{u"/"_s} && chat() && chat()->isVisible() &&
                       source.leadsTo(chat()->launch(), other);
            }));
            flushEvents();
            EXPECT_FALSE(c);
            EXPECT_EQ(container->read(homeTabProvider), u"AI"_s);
            EXPECT_FALSE(router->view()->findChild<QWidget *>(u"aiChatHandover"_s));
            EXPECT_EQ(dialogs->requests.size(), 1);
            waitUntil([&] { return !chat()->loading(); });
        }
}

// On the home page with another tab in front, a link that hands a launch to the AI tab while its
// chat holds a question not sent asks over the screen the user is on, before the tab comes to the
// front: "Vazgeç" leaves that screen in front with the pages, the chat and its text as they were;
// the other answer shows what the link leads to in the AI tab, without a second question.
TEST_F(AiHomeTest, ALinkOverTheHiddenAiTabAsksBeforeItComesToTheFront)
{
    openHome(1280);
    const QString law = u"Türk Borçlar Kanunu hakkında özet bilgi ver."_s;
    struct Source {
        const char *name;
        QString under; // a page over the home page the link is followed from
        std::function<void(qint64 other)> follow;
        std::function<bool(const std::optional<AiLaunch> &, qint64 other)> leadsTo;
    };
    const auto toOther = [](const std::optional<AiLaunch> &l, qint64 other) { return l && l->conversationId == other; };
    const std::vector<Source> sources{
        {"a link on the home page", {}, [&](qint64 other) { router->push(u"/ai/"_s + QString::number(other)); }, toOther},
        {"another conversation in the sidebar", {},
         [&](qint64 other) {
             for (auto *r : sidebarRows())
                 if (r->item().id == other)
                     QTest::mouseClick(r, Qt::LeftButton);
         },
         toOther},
        {"the sidebar's new work", {}, [&](qint64) { click(u"ai.gecmis.yeni"_s); },
         [](const std::optional<AiLaunch> &l, qint64) { return !l; }},
        {"a law found by the search", u"/arama"_s,
         [&](qint64) {
             type(u"arama.alan"_s, u"6098"_s);
             click(u"arama.sonuc:mevzuat:0"_s);
         },
         [&](const std::optional<AiLaunch> &l, qint64) { return l && !l->conversationId && l->message == law; }},
    };
    const QString front = u"Ana Sayfa"_s;
    for (const Source &source : sources)
        for (const bool leave : {false, true}) {
            SCOPED_TRACE(std::string(source.name) + (leave ? " / Çık" : " / Vazgeç"));
            container->set(homeTabProvider, u"AI"_s);
            Drafted d;
            ASSERT_NO_FATAL_FAILURE(openDraftedChat(d));
            QPointer<AiChatView> c = d.chat;
            QPointer<AiWorkspaceScreen> tab = find<AiWorkspaceScreen>(u"aiTab"_s);
            click(u"nav."_s + front);
            ASSERT_TRUE(waitUntil([&] { return container->read(homeTabProvider) == front && tab && !tab->isVisible(); }));
            if (!source.under.isEmpty()) {
                router->push(source.under);
                ASSERT_TRUE(waitForPage(source.under));
            }
            const QStringList before = router->locations();
            dialogs->requests.clear();
            dialogs->pending.clear();

            // What is in front while the question is open.
            QString tabWhileAsked;
            bool aiTabSeenWhileAsked = true;
            dialogs->answer(QVariant(leave), [&] {
                tabWhileAsked = container->read(homeTabProvider);
                aiTabSeenWhileAsked = tab && tab->isVisible();
            });
            source.follow(d.other);
            ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
            EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi"_s);
            EXPECT_EQ(tabWhileAsked, front);
            EXPECT_FALSE(aiTabSeenWhileAsked);
            if (!leave) {
                ASSERT_TRUE(waitUntil([&] { return router->locations() == before; })) << router->locations().join(u' ').toStdString();
                flushEvents();
                EXPECT_EQ(router->locations(), before);
                EXPECT_EQ(container->read(homeTabProvider), front);
                ASSERT_TRUE(tab);
                EXPECT_FALSE(tab->isVisible());
                EXPECT_TRUE(router->currentPage()->isVisible());
                ASSERT_TRUE(c);
                EXPECT_EQ(tab->chat(), c.data());
                EXPECT_EQ(c->textBox()->toPlainText(), d.text);
                EXPECT_EQ(selection()->nonce, d.launch.nonce);
                EXPECT_EQ(dialogs->requests.size(), 1);
                c->textBox()->clear();
                continue;
            }
            ASSERT_TRUE(waitUntil([&] {
                return router->locations() == QStringList{u"/"_s} && container->read(homeTabProvider) == u"AI" &&
                       source.leadsTo(selection(), d.other) && (selection() ? chat() && chat()->isVisible()
                                                                            : home() && home()->isVisible());
            }));
            flushEvents();
            EXPECT_FALSE(c);
            EXPECT_EQ(dialogs->requests.size(), 1);
            waitUntil([&] { return !chat() || !chat()->loading(); });
        }
}

// The home page's ask-AI box hands its question to the AI and empties only once the AI has it.
// On a wide window with the AI tab behind "Ana Sayfa" holding a question not sent, one question
// decides: "Vazgeç" keeps the box's text and attachments as typed and the tab as it was; "Çık"
// gives the box's question to the tab. Without a question in the tab, or on a narrow window
// where the AI opens as a page of its own, nothing is asked.
TEST_F(AiHomeTest, TheHomePageAskBoxEmptiesOnlyOnceTheAiHasItsQuestion)
{
    openHome(1280);
    struct Row {
        const char *name;
        int width;
        bool tabDrafted;
        bool attach;
    };
    const Row rows[] = {
        {"a question in the tab", 1280, true, false},
        {"a question in the tab, an attachment in the box", 1280, true, true},
        {"nothing in the tab", 1280, false, true},
        {"a narrow window over a question in the tab", 700, true, true},
    };
    const QString question = u"Kira artış oranı bu yıl ne kadar?"_s;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        resize(1280);
        container->set(homeTabProvider, u"AI"_s);
        Drafted d;
        ASSERT_NO_FATAL_FAILURE(openDraftedChat(d));
        if (!row.tabDrafted)
            d.chat->textBox()->clear();
        click(u"nav.Ana Sayfa"_s);
        resize(row.width);
        QPlainTextEdit *box = nullptr;
        AiComposer *composer = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            box = find<QPlainTextEdit>(u"pano.aiKutusu.metin"_s);
            composer = find<AiComposer>(u"pano.aiKutusu.yazici"_s);
            return box && composer && box->isVisible() && !(d.chat && d.chat->isVisible());
        }));
        box->setFocus();
        box->insertPlainText(question);
        std::vector<AiEk> attached;
        if (row.attach) {
            DocumentItem doc;
            doc.id = 42;
            doc.fileName = u"Kira sözleşmesi.pdf"_s;
            *nextPick = {doc};
            composer->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
            ASSERT_TRUE(waitUntil([&] { return composer->chips().size() == 1; }));
            attached = {composer->chips().at(0)->ek()};
        }
        const bool asks = row.tabDrafted && row.width == 1280;
        const auto chipsOf = [&] {
            std::vector<AiEk> out;
            for (auto *chip : composer->chips())
                if (!chip->isHidden()) // a removed chip goes on the next turn
                    out.push_back(chip->ek());
            return out;
        };
        const QStringList before = router->locations();

        for (const bool leave : asks ? std::vector<bool>{false, true} : std::vector<bool>{true}) {
            SCOPED_TRACE(leave ? "Çık" : "Vazgeç");
            dialogs->requests.clear();
            dialogs->pending.clear();
            if (asks)
                dialogs->answer(QVariant(leave));
            QTest::keyClick(box, Qt::Key_Return);
            if (!leave) {
                ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
                EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi"_s);
                flushEvents();
                EXPECT_EQ(router->locations(), before);
                EXPECT_EQ(container->read(homeTabProvider), u"Ana Sayfa"_s);
                EXPECT_TRUE(box->isVisible());
                EXPECT_EQ(box->toPlainText(), question);
                EXPECT_EQ(chipsOf(), attached);
                ASSERT_TRUE(d.chat);
                EXPECT_EQ(d.chat->textBox()->toPlainText(), d.text);
                EXPECT_EQ(selection()->nonce, d.launch.nonce);
                continue;
            }
            // Where the AI shows the question: the tab's chat, or the page pushed over the home page.
            const auto handedOver = [&]() -> std::optional<AiLaunch> {
                if (row.width == 1280) {
                    if (container->read(homeTabProvider) != u"AI" || !chat() || !chat()->isVisible())
                        return std::nullopt;
                    return chat()->launch();
                }
                if (!router->location().startsWith(u"/ai/sohbet"_s))
                    return std::nullopt;
                return AiLaunch::fromQuery(decodeQuery(QUrl(router->location()).query(QUrl::FullyEncoded)));
            };
            ASSERT_TRUE(waitUntil([&] { return handedOver().has_value(); }));
            const AiLaunch launch = *handedOver();
            EXPECT_EQ(launch.message, question);
            EXPECT_EQ(launch.ekler, attached);
            EXPECT_TRUE(launch.send);
            EXPECT_EQ(dialogs->requests.size(), asks ? 1 : 0);
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->toPlainText().isEmpty());
            EXPECT_TRUE(chipsOf().empty());
            if (row.width != 1280) {
                // The tab's own question stays under the page.
                ASSERT_TRUE(d.chat);
                EXPECT_EQ(d.chat->textBox()->toPlainText(), d.text);
                d.chat->textBox()->clear();
            }
            waitUntil([&] { return !chat() || !chat()->loading(); });
        }
    }
}

// A change of width is not the user leaving: the chat on the screen stays through it, text and
// attachment with it, and nothing is asked. Going back from it still asks.
TEST_F(AiHomeTest, NarrowingAndWideningKeepTheChatAndItsUnsentQuestion)
{
    openHome(1280);
    AiLaunch launch;
    launch.kind = AiConversationKind::sozlesmeHazirlama;
    QPointer<AiChatView> c = select(launch);
    ASSERT_TRUE(c);
    c->textBox()->setFocus();
    c->textBox()->insertPlainText(u"Kira sözleşmesi, iki yıl, aylık 30.000 TL"_s);
    DocumentItem d;
    d.id = 42;
    d.fileName = u"Tapu.pdf"_s;
    *nextPick = {d};
    c->composer()->findChild<Tappable *>(u"ai.belgeEkle"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return c->composer()->chips().size() == 1; }));
    const QString text = c->textBox()->toPlainText();

    for (int width : {700, 1280, 999}) {
        SCOPED_TRACE(width);
        resize(width);
        flushEvents();
        EXPECT_TRUE(dialogs->requests.isEmpty());
        EXPECT_EQ(chat(), c.data());
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isVisible());
        EXPECT_FALSE(home() && home()->isVisible());
        EXPECT_EQ(c->textBox()->toPlainText(), text);
        EXPECT_EQ(c->composer()->chips().size(), 1);
        EXPECT_EQ(selection()->nonce, launch.nonce);
        EXPECT_TRUE(router->hasUnsavedChanges());
    }

    // Narrow, the chat's back leads to the AI home, after the same question.
    dialogs->answer(QVariant(false));
    c->header()->findChild<Tappable *>(u"ai.geri"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    flushEvents();
    EXPECT_EQ(chat(), c.data());
    EXPECT_EQ(c->textBox()->toPlainText(), text);
    dialogs->answer(QVariant(true));
    c->header()->findChild<Tappable *>(u"ai.geri"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return home() && home()->isVisible() && !chat(); }));
    EXPECT_FALSE(selection());
    EXPECT_FALSE(router->hasUnsavedChanges());
}

// The bridge accounts page and its actions against the fake office server, and the key: shown
// once, copied on request, and found nowhere else afterwards.

#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/features/courtsync/screens/bridge_actions.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/courtsync_screens/court_screen_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <mutex>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Everything the program hands to the offline store, kept for inspection.
class RecordingOfflineStore final : public OfflineStore {
public:
    // The key and body go into the record before the inner store gets them. This is a plain
    // function that hands back the inner task, so the text is recorded at the call, even if the
    // task is awaited later.
    QCoro::Task<> saveResponse(QString key, QString body) override
    {
        written << key + u' ' + body;
        return inner.saveResponse(key, body);
    }
    QCoro::Task<std::optional<CachedResponse>> readResponse(QString key) override { return inner.readResponse(key); }
    QCoro::Task<> clearResponses() override { return inner.clearResponses(); }
    QCoro::Task<OutboxEntry> enqueue(std::optional<QString> body, QString label, QString method, QString path) override
    {
        // A missing body is recorded as empty text. The method is passed on but not recorded: only
        // the body, label and path are searched for a key later.
        written << body.value_or(QString()) + u' ' + label + u' ' + path;
        return inner.enqueue(body, label, method, path);
    }
    QCoro::Task<std::vector<OutboxEntry>> pending() override { return inner.pending(); }
    QCoro::Task<int> pendingCount() override { return inner.pendingCount(); }
    QCoro::Task<> remove(qint64 id) override { return inner.remove(id); }
    QCoro::Task<> markFailed(qint64 id, QString error) override
    {
        // An error text is recorded too, since it could quote an answer from the server.
        written << error;
        return inner.markFailed(id, error);
    }
    QCoro::Task<> clearOutbox() override { return inner.clearOutbox(); }

    // Does the real storing, so the program reads back what it saved and behaves as with an
    // ordinary store.
    MemoryOfflineStore inner;
    // Only grows: removing an entry or clearing the store touches the inner store alone, so a text
    // that was saved and then deleted is still found here.
    QStringList written;
};

// Every line the program writes to the console while installed.
QStringList g_bridgeLog;
// A plain function with a global list, because Qt's message handler is a function pointer and
// cannot carry an object. Lines are not passed on to the previous handler while this one is
// installed.
void recordBridgeLog(QtMsgType, const QMessageLogContext &, const QString &text) { g_bridgeLog << text; }

// Adds two recorders to the court screen fixture, one for the offline store and one for console
// lines, so that a test can search everything they received after the actions are over. The
// helpers look widgets up again on each call, because the page replaces its cards when data is
// loaded again.
class Bridges : public CourtScreenFixture {
protected:
    void SetUp() override
    {
        CourtScreenFixture::SetUp();
        recorder = std::make_shared<RecordingOfflineStore>();
        // Done before a test opens the page, so the page's own loads already go through the
        // recorder. Both pointers share one object: the program writes to it while the test reads
        // its record.
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(recorder));
        // The list outlives a single test, so lines from an earlier one are dropped before
        // recording starts.
        g_bridgeLog.clear();
        previousHandler = qInstallMessageHandler(recordBridgeLog);
    }
    void TearDown() override
    {
        // The old handler returns before the base class takes the program down, so lines written
        // during that teardown are not recorded.
        qInstallMessageHandler(previousHandler);
        CourtScreenFixture::TearDown();
    }
    // Null when no such card is on the page, which the tests use to wait for a card to appear or
    // to go.
    QWidget *card(qint64 id) const { return find<QWidget>(u"bridge:"_s + QString::number(id)); }
    // The labels in the order the chips are found, so callers can compare whole lists. The card
    // must already be there: it is used without a null check.
    QStringList chipsOf(qint64 id) const
    {
        QStringList out;
        for (auto *c : card(id)->findChildren<StatusChip *>())
            out << c->label();
        return out;
    }
    // Opens the card's menu and picks an entry.
    void menuAction(qint64 id, const QString &entry)
    {
        auto *button = card(id)->findChild<KitIconButton *>(u"bridgeMenu"_s);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), u"İşlemler");
        button->tap();
        QMenu *menu = nullptr;
        // The menu is a window of its own, so it is searched for among the top-level widgets and
        // not under the card. Asking for a visible one leaves out a menu from an earlier call that
        // is closed but not yet deleted.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<QMenu *>(w); m && m->objectName() == u"bridgeActions" && m->isVisible())
                    menu = m;
            return menu != nullptr;
        }));
        QStringList entries;
        for (QAction *a : menu->actions())
            entries << a->text();
        // Checked on each call, so every use of this helper also proves that the menu has these
        // two entries in this order.
        EXPECT_EQ(entries, (QStringList{u"Anahtarı yenile"_s, u"Köprüyü kaldır"_s}));
        // The entry is chosen by its data, such as "rotate" or "revoke", and not by the text the
        // user reads.
        for (QAction *a : menu->actions())
            if (a->data().toString() == entry)
                a->trigger();
        // Triggering an action from code does not close the popup as a click would, so it is
        // closed here before the queued work is let through.
        menu->close();
        settle();
    }
    // Reads the key from the fake server's own data, so the tests compare what the program shows
    // with what the server issued. Gives an empty string for an unknown bridge.
    std::string tokenOf(qint64 id)
    {
        return demo([id](fake::CourtSyncDemo &d) {
            for (const auto &b : d.bridges)
                if (b.account["id"] == id)
                    return b.token;
            return std::string();
        });
    }
    // Every text a live widget of the program shows.
    static QStringList widgetTexts()
    {
        QStringList out;
        // Covers hidden widgets and those without a parent too, not just the open page. A widget
        // that is closed but not yet deleted still counts, so callers deliver pending deletions
        // first.
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *l = qobject_cast<QLabel *>(w))
                out << l->text();
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                out << e->text();
            else if (auto *t = qobject_cast<KitText *>(w))
                out << t->text();
        }
        return out;
    }

    std::shared_ptr<RecordingOfflineStore> recorder;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(Bridges, CardsRunsAndLiveness)
{
    demo([](fake::CourtSyncDemo &d) {
        // The two accounts sit on either side of the limit: 29 minutes is the last whole minute
        // that counts as alive, 30 the first that counts as silent. The data is changed before the
        // page opens, so its first load already has it.
        d.bridges[0].account["lastSeenAt"] = fake::isoFromNow(-29);
        d.bridges[1].account["lastSeenAt"] = fake::isoFromNow(-30);
        d.runs[4]["sourceInfo"] = nullptr;
        d.runs[4]["triggeredBy"] = nullptr;
        return 0;
    });
    openBridges();
    // Cards and runs come from two separate loads that can finish in either order, so both are
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return card(1) && visible(u"bridgeRunsHeader"_s); }));
    EXPECT_NE(card(1)->findChild<KitIcon *>(u"bridgeAlive"_s), nullptr) << "29 minutes ago is alive";
    EXPECT_NE(card(2)->findChild<KitIcon *>(u"bridgeSilent"_s), nullptr) << "30 minutes ago is not";
    // The card shows just the first eight characters of the key and an ellipsis. The expected
    // prefix is cut from the server's key in the same way.
    const QString prefix = QString::fromStdString(tokenOf(1).substr(0, 8));
    EXPECT_EQ(chipsOf(1), (QStringList{u"Ofis bilgisayarı"_s, u"anahtar "_s + prefix + u"…"_s, u"14 dosya"_s}));
    EXPECT_EQ(chipsOf(2).last(), u"Kapalı") << "an account that is off";
    EXPECT_EQ(card(1)->findChild<KitText *>(u"bridgeUser"_s)->text(), u"Av. Selin Aydın adına");
    // Only the start is compared, up to the time of the last data, which this test does not set.
    EXPECT_TRUE(card(1)->findChild<KitText *>(u"bridgeContact"_s)->text().startsWith(u"Son bağlantı 29 dk önce · son veri "));

    const auto runs = router->currentPage()->findChildren<QWidget *>(u"run"_s);
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0]->findChild<KitText *>(u"runCounts"_s)->text(),
              u"48 dosya · 6 yeni hareket · 11 güncelleme · 3 duruşma · 3 eşleşmeyen");
    EXPECT_EQ(runs[1]->findChild<KitText *>(u"runBy"_s)->text(), u"Av. Mehmet Kaya aktardı");
    EXPECT_EQ(runs[1]->findChild<KitText *>(u"runErrorText"_s)->text(), u"2 dosyanın safahatı okunamadı.");
    EXPECT_EQ(runs[3]->findChild<StatusChip *>(u"runStatus"_s)->label(), u"Hatalı");
    // Only its first two lines: no source, no one who started it, no error.
    for (const char *absent : {"runSource", "runBy", "runErrorText"})
        EXPECT_EQ(runs[4]->findChild<QWidget *>(QString::fromLatin1(absent)), nullptr) << absent;
    for (const char *key : {"kopruler.ekle", "kopruler.ilk"})
        EXPECT_TRUE(OgreticiHedefleri::varMi(QString::fromLatin1(key))) << key;

    // Without bridges: the empty view, and still the runs of other sources.
    demo([](fake::CourtSyncDemo &d) { d.bridges.clear(); return 0; });
    // Changing the server's data does not reach the page by itself; invalidating the provider
    // makes it ask again.
    container->invalidate(courtSyncAccountsProvider);
    ASSERT_TRUE(waitVisible(u"bridgeEmpty"_s));
    EXPECT_TRUE(visible(u"bridgeRunsHeader"_s));
    EXPECT_TRUE(visible(u"bridgeInfo"_s));

    // The state fails to load again later: the runs last loaded stay.
    server.setFault("GET", "/api/court-sync/status", {.status = 500, .body = "{}"});
    container->invalidate(courtSyncStatusProvider);
    // Waits for the error itself and then settles, so the page has had its chance to drop the runs
    // before they are looked for.
    ASSERT_TRUE(waitUntil([&] { return container->read(courtSyncStatusProvider).isError(); }));
    settle();
    EXPECT_TRUE(visible(u"bridgeRunsHeader"_s));
}

// The runs come again while a card's menu is open (a transfer has ended): every card is made
// anew, the menu stays open and its entry acts on the bridge it was opened for.
TEST_F(Bridges, AMenuStaysOpenWhileTheCardsAreMadeAgain)
{
    openBridges();
    ASSERT_TRUE(waitUntil([&] { return card(2) && visible(u"bridgeRunsHeader"_s); }));
    // Read before the reload, because this label goes away with its card.
    const QString name = card(2)->findChild<KitText *>(u"bridgeName"_s)->text();
    // A guarded pointer turns null when the button is deleted, which is how the test knows that
    // the old card is really gone.
    QPointer<KitIconButton> button = card(2)->findChild<KitIconButton *>(u"bridgeMenu"_s);
    ASSERT_TRUE(button);
    button->tap();
    QPointer<QMenu> menu;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    container->invalidate(courtSyncStatusProvider);
    // All three are needed: the old button deleted, a new card in its place, and the status
    // loaded. Any one alone could hold while the rebuild is still under way.
    ASSERT_TRUE(waitUntil([&] { return !button && card(2) && container->read(courtSyncStatusProvider).isData(); }));
    ASSERT_TRUE(menu);
    EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
    // The answer is queued before the entry is triggered, since the question is asked during the
    // trigger. It is a refusal, so no bridge is removed; only the question matters here.
    dialogs->answer(QVariant(false));
    for (QAction *a : menu->actions())
        if (a->data().toString() == u"revoke")
            a->trigger();
    menu->close();
    ASSERT_EQ(dialogs->requests.size(), 1);
    // The name in the question shows that the entry still acts on bridge 2, although the card it
    // was opened from no longer exists.
    EXPECT_TRUE(dialogs->requests[0].message.startsWith(u"\""_s + name + u"\" bir daha"_s))
        << dialogs->requests[0].message.toStdString();
}

TEST_F(Bridges, ARefusedLoadShowsTheServersMessage)
{
    openBridges(2); // no "courtSync.manage"
    ASSERT_TRUE(waitVisible(u"bridgeError"_s));
    EXPECT_FALSE(visible(u"bridgeRunsHeader"_s));
    QStringList texts;
    for (auto *l : find<QWidget>(u"bridgeError"_s)->findChildren<QLabel *>())
        texts << l->text();
    for (auto *t : find<QWidget>(u"bridgeError"_s)->findChildren<KitText *>())
        texts << t->text();
    // The wording is left open: text is gathered from both kinds of label, and it is enough that
    // something other than blanks is shown.
    EXPECT_FALSE(texts.join(u' ').trimmed().isEmpty());
}

TEST_F(Bridges, NoUsersNoSheetAndNoMessage)
{
    openBridges();
    ASSERT_TRUE(waitUntil([&] { return card(1) != nullptr; }));
    server.setFault("GET", "/api/users/assignable", {.status = 500, .body = R"({"title":"Sunucu hatası"})"});
    click(u"bridgeAdd"_s);
    // First the request arrives, then the provider turns to an error. Looking for a missing sheet
    // any earlier would pass before the program had a chance to open one.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/users/assignable").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return container->read(assignableUsersProvider).isError(); }));
    settle();
    EXPECT_EQ(dialogNamed(u"bridgeSheet"_s), nullptr);
    EXPECT_TRUE(messages().isEmpty());
    // The method is checked and not the number of requests, because the list of accounts may be
    // read from the same path.
    for (const auto &r : server.requestsTo("/api/court-sync/accounts"))
        EXPECT_NE(r.method, "POST");
}

TEST_F(Bridges, CreateRotateAndRevokeAndTheKeyIsShownOnlyOnce)
{
    openBridges();
    ASSERT_TRUE(waitUntil([&] { return card(1) != nullptr; }));
    // Emptied so that the later comparison can only be met by what the copy button puts there.
    QGuiApplication::clipboard()->clear();

    // Create: the form, then the key.
    server.clearLog();
    click(u"bridgeAdd"_s);
    QDialog *sheet = waitDialog(u"bridgeSheet"_s);
    ASSERT_NE(sheet, nullptr);
    auto *form = sheet->findChild<BridgeFormSheet *>();
    EXPECT_EQ(form->nameField()->text(), u"Ofis bilgisayarı");
    EXPECT_EQ(form->nameField()->placeholderText(), u"Örn. Ofis PC – Ali e-imza");
    enter(form->nameField(), u"   "_s);
    // Three blanks are not empty text, so this shows that the name is judged without its
    // surrounding spaces.
    EXPECT_FALSE(form->submitButton()->isEnabled()) << "a blank name cannot be sent";
    enter(form->nameField(), u"ali pc"_s);
    EXPECT_EQ(form->nameField()->text(), u"Ali pc") << "a sentence starts with a capital";
    EXPECT_TRUE(form->submitButton()->isEnabled());
    auto *mehmet = sheet->findChild<Tappable *>(u"bridgeUser:2"_s);
    ASSERT_NE(mehmet, nullptr);
    mehmet->tap();
    EXPECT_EQ(form->chosenUser(), 2);
    sheet->findChild<Tappable *>(u"bridgeUser:2"_s)->tap();
    EXPECT_EQ(form->chosenUser(), std::nullopt) << "tapping the chosen one again leaves no one chosen";
    // Three taps in all: chosen, cleared, chosen again. The form is therefore sent with user 2,
    // which the request body below confirms.
    sheet->findChild<Tappable *>(u"bridgeUser:2"_s)->tap();
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    QDialog *keyDialog = waitDialog(u"bridgeToken"_s);
    ASSERT_NE(keyDialog, nullptr);
    const auto created = posts("/api/court-sync/accounts");
    ASSERT_EQ(created.size(), 1u);
    // Compared as exact text, so an extra field, a changed order or a name without its capital
    // would fail.
    EXPECT_EQ(created[0].body, R"({"name":"Ali pc","userId":2,"provider":"UyapKoprusu"})");
    // The fake server appends new bridges, so the last one is the bridge just made.
    const qint64 newId = demo([](fake::CourtSyncDemo &d) { return d.bridges.back().account["id"].get<qint64>(); });
    const QString firstKey = QString::fromStdString(tokenOf(newId));
    EXPECT_EQ(keyDialog->findChild<QLabel *>(u"bridgeTokenText"_s)->text(), firstKey);
    EXPECT_EQ(keyDialog->findChild<QLabel *>(u"bridgeTokenAccount"_s)->text(), u"Ali pc · Av. Mehmet Kaya adına");
    // Plain text makes the label show the key character for character; with Qt's automatic format,
    // text that looks like markup would be rendered instead.
    EXPECT_EQ(keyDialog->findChild<QLabel *>(u"bridgeTokenText"_s)->textFormat(), Qt::PlainText);
    QTest::mouseClick(keyDialog->findChild<QPushButton *>(u"bridgeTokenCopy"_s), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), firstKey);
    EXPECT_EQ(messages(), QStringList{u"Anahtar kopyalandı."_s});
    EXPECT_TRUE(keyDialog->isVisible()) << "copying leaves the dialog open";
    QTest::mouseClick(keyDialog->findChild<QPushButton *>(u"bridgeTokenDone"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogNamed(u"bridgeToken"_s) == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return card(newId) != nullptr; })) << "the accounts load again";
    // the status is asked for beside the accounts and may answer after them
    EXPECT_TRUE(waitUntil([&] { return !server.requestsTo("/api/court-sync/status").empty(); }));

    // Rotate: the question, then the new key (closed with Escape).
    dialogs->answer(QVariant(true));
    // Runs with the confirmation already queued above, so the question is answered without a real
    // dialog and the next thing to appear is the new key.
    menuAction(newId, u"rotate"_s);
    keyDialog = waitDialog(u"bridgeToken"_s);
    ASSERT_NE(keyDialog, nullptr);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Anahtarı yenile");
    EXPECT_EQ(dialogs->requests[0].message,
              u"\"Ali pc\" köprüsünün anahtarı yenilenecek. Eski anahtar geçersiz olur ve ajanın ayar dosyasına yeni "
              u"anahtarı yazmanız gerekir. Eşleşmeler ve geçmiş hareketler korunur.");
    EXPECT_EQ(dialogs->requests[0].confirmLabel, u"Yenile");
    EXPECT_EQ(dialogs->requests[0].cancelLabel, u"Vazgeç");
    EXPECT_FALSE(dialogs->requests[0].destructive);
    // Read only once the key dialog is up: by then the server has replaced the key, so this is the
    // new one.
    const QString secondKey = QString::fromStdString(tokenOf(newId));
    EXPECT_NE(secondKey, firstKey);
    EXPECT_EQ(keyDialog->findChild<QLabel *>(u"bridgeTokenText"_s)->text(), secondKey);
    // The creation dialog was closed with its button; this one takes the other way out, and the
    // search at the end covers both.
    QTest::keyClick(keyDialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialogNamed(u"bridgeToken"_s) == nullptr; }));

    // An answer that cannot be read must not echo the key in its message.
    const std::string leaked = "kvb_gizlianahtarhicgosterilmemeli";
    // The answer has status 200 but a number where the account object belongs, so reading it fails
    // while a key is in the text. It is served once, and later requests get the usual answers.
    server.setFault("POST", "/api/court-sync/accounts/" + std::to_string(newId) + "/rotate-token",
                    {.status = 200, .body = R"({"account": 5, "token": ")" + leaked + R"("})", .times = 1});
    // Emptied first, so that the wait below ends with the message of this failed rotation and not
    // with the earlier one about copying.
    dialogs->messages.clear();
    dialogs->answer(QVariant(true));
    menuAction(newId, u"rotate"_s);
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_TRUE(dialogs->messages[0].isError);
    EXPECT_EQ(dialogNamed(u"bridgeToken"_s), nullptr);

    // Cancelled removal sends nothing; confirmed removal deletes and says so.
    dialogs->messages.clear();
    dialogs->requests.clear();
    dialogs->answer(QVariant(false));
    menuAction(newId, u"revoke"_s);
    settle();
    // The rotations above went to a longer path ending in "/rotate-token" and do not count here; a
    // removal would go to the bridge's own path.
    EXPECT_TRUE(server.requestsTo("/api/court-sync/accounts/" + std::to_string(newId)).empty());
    dialogs->answer(QVariant(true));
    menuAction(newId, u"revoke"_s);
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages(), QStringList{u"Köprü kaldırıldı."_s});
    // The list was emptied before the cancelled attempt, so it holds two questions: the refused
    // one at 0 and the confirmed one at 1.
    ASSERT_EQ(dialogs->requests.size(), 2);
    EXPECT_EQ(dialogs->requests[1].title, u"Köprüyü kaldır");
    EXPECT_EQ(dialogs->requests[1].message, u"\"Ali pc\" bir daha veri gönderemez. Eşleşmeler ve gelmiş hareketler "
                                            u"korunur. Tekrar kurmak isterseniz yeni köprü eklersiniz.");
    EXPECT_EQ(dialogs->requests[1].confirmLabel, u"Kaldır");
    EXPECT_TRUE(dialogs->requests[1].destructive);
    ASSERT_TRUE(waitUntil([&] { return card(newId) == nullptr; }));

    // The keys are nowhere but where the user put them: not in the console, the preferences,
    // the offline store, any message, or a widget still alive.
    flushQueued();
    // Closed dialogs may be waiting for deletion with their labels still alive. Qt delivers such
    // deletions only from an event loop or when asked for by type, as here; without this the key
    // could still be found in a dead dialog's label.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList stored;
    // Names and values are both kept, so a key used as the name of a preference would be found as
    // well.
    for (auto it = prefs->values.begin(); it != prefs->values.end(); ++it)
        stored << it.key() + u'=' + it.value().toString();
    QStringList shown;
    for (const auto &m : dialogs->messages)
        shown << m.text;
    const QStringList widgets = widgetTexts();
    // The key from creation, the key from rotation and the one in the unreadable answer are each
    // searched for in every record.
    for (const QString &key : {firstKey, secondKey, QString::fromStdString(leaked)}) {
        SCOPED_TRACE(key.toStdString());
        // Guards the searches below: an empty or very short text would match by chance and say
        // nothing about a key.
        ASSERT_GT(key.size(), 20);
        EXPECT_FALSE(g_bridgeLog.join(u'\n').contains(key));
        EXPECT_FALSE(stored.join(u'\n').contains(key));
        EXPECT_FALSE(recorder->written.join(u'\n').contains(key));
        EXPECT_FALSE(shown.join(u'\n').contains(key));
        EXPECT_FALSE(widgets.join(u'\n').contains(key));
    }
    // Without this, a store that the program never used would pass the search above with nothing
    // in it.
    EXPECT_FALSE(recorder->written.isEmpty()) << "the recorder sees the program's cached answers";
}

} // namespace

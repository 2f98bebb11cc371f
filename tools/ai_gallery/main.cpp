// Shows the AI workspace's conversation page filled from the demo office (an in-process fake
// server) and saves PNGs of it: two conversations, wide and narrow, light and dark, with the
// tool steps open, the law article window and its failure, the composer with attachments, and
// the chat: empty by kind, thinking, answered, failing, with its consent dialog and pickers, also
// inside the home shell (KOVNEL_GALLERY_CHAT=1: only the chat).
//   kovnel-ai-gallery OUT_DIR      (runs offscreen unless QT_QPA_PLATFORM is set)
#include "app/core/ui/app_theme.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_links.h"
#include "app/router_provider.h"
#include "app/routing/router.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/ai/ai_tasks.h"
#include "app/data/ai_providers.h"
#include "app/core/async.h"
#include "testserver/demo_ai.h"
#include <QScreen>
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/ai_message_list.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/ai/mevzuat_maddesi_penceresi.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Keeps the event loop turning for at least the given time, so that replies, layout and painting
// can happen before a shot. A plain sleep would stop them all, as the views run on this same
// thread.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs a task to its end on the event loop (the gallery has no test support's runner).
void runTaskQuietly(QCoro::Task<> task)
{
    // Set by the wrapper when the task has ended, whether it succeeded or threw. The wrapper
    // swallows exceptions, so a failed task ends the wait as well instead of stopping the gallery.
    bool done = false;
    // The task and the flag are passed as parameters, not captured, because a coroutine keeps its
    // parameters in its own frame.
    auto wrap = [](QCoro::Task<> t, bool *flag) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
        *flag = true;
    };
    auto running = wrap(std::move(task), &done);
    QElapsedTimer t;
    t.start();
    // Gives up waiting after ten seconds, so one stuck task cannot hold up the whole run.
    while (!done && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Draws the widget and its children into the picture. Other windows lying over it are not part of
// that, which is why dialogs go through saveScreen.
bool save(QWidget *w, const QString &out, const QString &name)
{
    const QString file = QDir(out).filePath(name + u".png"_s);
    QTextStream(stderr) << file << "\n";
    return w->grab().save(file);
}

// A window of the canvas colour holding a widget.
QWidget *frame(QWidget *child, int width, int height)
{
    // The layout makes the child part of the new window, so callers delete the returned window
    // alone and the child goes with it.
    auto *w = new QWidget;
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, AppColors::canvas.resolved());
    w->setPalette(p);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child);
    w->resize(width, height);
    w->show();
    return w;
}

// The whole screen, for shots where a sheet or a dialog lies over the window (X11 only; the
// offscreen platform gives the window alone).
bool saveScreen(QWidget *w, const QString &out, const QString &name)
{
    // Cuts the window's rectangle out of the screen, so whatever lies over it is in the picture as
    // well. When the platform yields no screen picture, the window is drawn by itself.
    const QString file = QDir(out).filePath(name + u".png"_s);
    QTextStream(stderr) << file << "\n";
    QScreen *screen = w->screen();
    QPixmap shot = screen ? screen->grabWindow(0, w->x(), w->y(), w->width(), w->height()) : w->grab();
    if (shot.isNull())
        shot = w->grab();
    return shot.save(file);
}

AiChatView *chatIn(ProviderContainer &container, AiLaunch launch, int width, QWidget **window)
{
    // The returned chat belongs to *window and must not be deleted on its own. The window is put
    // at the screen's corner, so that saveScreen finds it at a known place.
    AiChatView::Options options;
    options.standalone = true;
    options.onNewChat = [] {};
    options.onHistory = [] {};
    auto *chat = new AiChatView(container, std::move(launch), options);
    *window = frame(chat, width, 820);
    (*window)->move(0, 0);
    return chat;
}

// Takes the chat's pictures at both widths for one theme, with mode as the end of each file name.
// It changes the demo account's consent and the answer delay on the server, and leaves the consent
// cleared, so what runs next has to set what it needs.
void chatShots(ProviderContainer &container, fake::FakeOfficeServer &server, const QString &out, const QString &mode)
{
    // Two documents of the first case that has some.
    std::vector<AiEk> ekler;
    // Zero means that no case has been chosen yet. The first document with a case decides it, and
    // then up to two documents of that case are taken: for case ids null, 7, 9, 7, 7 these are the
    // second and the fourth.
    qint64 askCase = 0;
    server.withOffice([&](fake::DemoOffice &o) {
        for (const auto &d : o.documents) {
            if (!d["caseId"].is_number_integer())
                continue;
            if (!askCase)
                askCase = d["caseId"].get<long long>();
            if (d["caseId"].get<long long>() == askCase && ekler.size() < 2)
                ekler.push_back(AiEk{d["id"].get<long long>(), QString::fromStdString(d["fileName"].get<std::string>())});
        }
    });
    for (const int width : {1280, 700}) {
        const QString w = QString::number(width);
        // The empty chat of each kind, with and without a case.
        struct Empty {
            QString name;
            std::optional<AiConversationKind> kind;
            std::optional<qint64> caseId;
        };
        for (const Empty &e : std::vector<Empty>{{u"genel"_s, std::nullopt, std::nullopt},
                                                  {u"dosya"_s, std::nullopt, 1001},
                                                  {u"arastirma"_s, AiConversationKind::derinArastirma, std::nullopt},
                                                  {u"dilekce"_s, AiConversationKind::dilekceHazirlama, std::nullopt},
                                                  {u"ozet-dosya"_s, AiConversationKind::ozetleme, 1001},
                                                  {u"sozlesme"_s, AiConversationKind::sozlesmeHazirlama, std::nullopt}}) {
            AiLaunch launch;
            launch.kind = e.kind;
            launch.caseId = e.caseId;
            QWidget *win = nullptr;
            chatIn(container, launch, width, &win);
            settle(500);
            // The name is put together from kind, width and theme, for example
            // chat-bos-genel-1280-light.png.
            save(win, out, u"chat-bos-"_s + e.name + u'-' + w + mode);
            delete win;
        }
        // A question with a case and two attachments: thinking, then the answer.
        server.withOffice([](fake::DemoOffice &o) {
            o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z";
            // The delay makes room for the picture of the thinking state. The first wait of 1800
            // ms ends before the answer is due at 3000 ms, and the next 4000 ms end well after it.
            // Change these three numbers together.
            o.ai->answerDelay = std::chrono::milliseconds(3000);
        });
        // The consent was changed on the server only, so the session is restored before the next
        // chat opens. The same order is kept wherever the field is changed.
        runTaskQuietly(container.read(authControllerProvider)->restore());
        AiLaunch ask;
        ask.caseId = askCase;
        ask.message = u"Bilirkişi raporuna karşı itiraz noktalarını çıkar; süreyi de hesapla."_s;
        ask.ekler = ekler;
        // Makes the chat send the question by itself on opening, without a click.
        ask.send = true;
        QWidget *win = nullptr;
        AiChatView *chat = chatIn(container, ask, width, &win);
        settle(1800);
        save(win, out, u"chat-dusunuyor-"_s + w + mode);
        settle(4000);
        save(win, out, u"chat-cevap-"_s + w + mode);
        // The error strip after a refused follow-up.
        server.setFault("POST", "/api/ai/send", fake::Fault{503, R"({"title":"Yapay zekâ şu an kullanılamıyor."})", "application/json", 0, false, false, 1});
        // The fault is already in place when this follow-up goes out, so the request meets it and
        // the error strip appears below the earlier answer.
        chat->textBox()->setPlainText(u"Peki karşı tarafın cevap süresi ne zaman doluyor?"_s);
        startDetached(chat->send(), u"gallery: "_s);
        settle(800);
        save(win, out, u"chat-hata-"_s + w + mode);
        delete win;

        // The consent dialog and the two pickers, over the window.
        server.withOffice([](fake::DemoOffice &o) { o.accountById(1)->user["yapayZekaRizasi"] = fake::OJson(); });
        // With the consent now cleared, the message sent on opening brings up the consent dialog
        // instead of an answer.
        runTaskQuietly(container.read(authControllerProvider)->restore());
        AiLaunch fresh;
        fresh.message = u"Bu hafta hangi duruşmalarım var?"_s;
        fresh.send = true;
        chat = chatIn(container, fresh, width, &win);
        settle(800);
        // The dialog is a top-level window of its own, so save() would miss it.
        saveScreen(win, out, u"chat-riza-"_s + w + mode);
        // Closes whatever overlay is still open, so that the next picture does not show it too.
        // The list of windows is returned by value and is not disturbed by closing some of them
        // inside the loop.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *o = qobject_cast<AiOverlay *>(t))
                o->reject();
        settle(200);
        // Started without waiting, because the picker's task ends only when the picker closes and
        // the picture is needed while it is open. The chat is a parameter and not a capture, since
        // the lambda itself is gone after this statement.
        startDetached([](QWidget *c) -> QCoro::Task<> { co_await showPetitionPicker(c, true, CaseCategory::icra, true); }(chat),
                      u"gallery: "_s);
        settle(600);
        saveScreen(win, out, u"chat-dilekce-"_s + w + mode);
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *o = qobject_cast<AiOverlay *>(t))
                o->reject();
        settle(200);
        // The container travels as a pointer parameter for the same reason: the coroutine's frame
        // then holds all it needs after the lambda has gone.
        startDetached([](QWidget *c, ProviderContainer *pc) -> QCoro::Task<> { co_await showCasePicker(c, *pc, true); }(chat, &container),
                      u"gallery: "_s);
        settle(900);
        saveScreen(win, out, u"chat-dosyasec-"_s + w + mode);
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *o = qobject_cast<AiOverlay *>(t))
                o->reject();
        settle(200);
        // Comes after the last picker was rejected and had time to finish, as the pickers were
        // opened over this chat.
        delete win;
    }
}

// The chat where the program shows it: the AI tab beside the sidebar on a wide window, its own
// page on a narrow one; a question with the case and two attachments, answered.
void shellShots(ProviderContainer &container, fake::FakeOfficeServer &server, const QString &out, const QString &mode)
{
    std::vector<AiEk> ekler;
    qint64 askCase = 0;
    server.withOffice([&](fake::DemoOffice &o) {
        // Set again here because chatShots ends with the consent cleared, and the question below
        // would otherwise stop at the dialog.
        o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z";
        // Longer than in chatShots. The shot at about 3200 ms still shows the thinking state, and
        // the one 5000 ms later comes after the answer.
        o.ai->answerDelay = std::chrono::milliseconds(5000);
        for (const auto &d : o.documents) {
            if (!d["caseId"].is_number_integer())
                continue;
            if (!askCase)
                askCase = d["caseId"].get<long long>();
            if (d["caseId"].get<long long>() == askCase && ekler.size() < 2)
                ekler.push_back(AiEk{d["id"].get<long long>(), QString::fromStdString(d["fileName"].get<std::string>())});
        }
    });
    runTaskQuietly(container.read(authControllerProvider)->restore());
    auto router = container.read(routerProvider);
    auto *window = new QWidget;
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    // The view is only borrowed: the router goes on using it after this window is gone, so it has
    // to be taken out again at the end.
    l->addWidget(router->view());
    for (const int width : {1280, 700}) {
        window->resize(width, 820);
        window->move(0, 0);
        window->show();
        // Each width begins on the home page, so the chat is opened from there as a user would
        // open it, with the window already at its size.
        router->go(u"/"_s);
        settle(800);
        AiLaunch ask;
        ask.caseId = askCase;
        ask.message = u"Bilirkişi raporuna karşı itiraz noktalarını çıkar; süreyi de hesapla."_s;
        ask.ekler = ekler;
        ask.send = true;
        openAi(router->currentPage(), container, ask);
        settle(3200);
        save(window, out, u"kabuk-dusunuyor-"_s + QString::number(width) + mode);
        settle(5000);
        save(window, out, u"kabuk-cevap-"_s + QString::number(width) + mode);
        // Leaves the chat, so that the next width does not start with the earlier conversation on
        // show.
        router->go(u"/"_s);
        settle(300);
    }
    l->removeWidget(router->view());
    // Without this, deleting the window would delete the router's view with it, and the run for
    // the second theme would have nothing to show.
    router->view()->setParent(nullptr);
    delete window;
}

} // namespace

int main(int argc, char **argv)
{
    // Must happen before QApplication is made, as the platform is chosen in its constructor.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    // Zero or less means that the server did not start, and the program ends with 1 before any
    // window is made.
    if (server.start() <= 0)
        return 1;
    // Set before the container and its providers exist, so that they find the in-process server's
    // address when they first look for it.
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    auto prefs = std::make_shared<test::MemoryPreferenceStore>();
    // These tokens are for account 1, the same account whose consent is switched in the chat
    // pictures. Being in the store before the session is used, they stand in for a login.
    const auto [access, refresh] = server.issueTokens(1);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    auto session = std::make_shared<SessionStore>(secrets, prefs);
    ProviderContainer container;
    // The overrides come before the first read of a provider, so nothing is built on the real
    // stores.
    container.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    container.overrideWith(offlineStoreProvider,
                           std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    // Keeps transitions out of the pictures, which are taken after fixed waits.
    container.set(reduceAnimationsProvider, true);
    // The demo partner has seen the guided tour, so it does not cover the home shell's shots.
    runTaskQuietly(session->setOgreticiGoruldu(1));

    // Only the presence of the variable counts: KOVNEL_GALLERY_CHAT=0 limits the run just as 1
    // does.
    const bool onlyChat = qEnvironmentVariableIsSet("KOVNEL_GALLERY_CHAT");
    // The whole set is taken once per theme, with the same server and container both times, so a
    // state left by the light run is met by the dark one.
    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        chatShots(container, server, out, mode);
        shellShots(container, server, out, mode);
        if (onlyChat)
            continue;
        for (const auto &[id, name] : {std::pair{1, u"genel"_s}, std::pair{9, u"dilekce"_s}}) {
            for (const int width : {1280, 700}) {
                AiLaunch launch;
                launch.conversationId = id;
                auto *page = new AiChatView(container, launch, AiChatView::Options{});
                QWidget *w = frame(page, width, 900);
                settle(600);
                // Scrolls only after the first wait, when the conversation has had time to load;
                // the second wait lets the view settle at its new position.
                page->list()->scrollToEnd();
                settle(200);
                save(w, out, u"ai-"_s + name + u'-' + QString::number(width) + mode);
                if (width == 1280) {
                    // The run of tool steps opened, at the top of the conversation.
                    for (auto *chip : page->findChildren<Tappable *>(u"ai.adimlar"_s))
                        chip->tap();
                    // Opening the steps changes the height of the content, so the position is set
                    // after the taps and not before.
                    page->list()->verticalScrollBar()->setValue(0);
                    settle(300);
                    save(w, out, u"ai-"_s + name + u"-adimlar"_s + mode);
                }
                delete w;
            }
        }
        // An answer too long to show whole: its end, with the line that says so.
        for (const int width : {1280, 700}) {
            AiMessage m;
            m.id = 990;
            m.role = AiMessageRole::asistan;
            // Repeats one section until the text holds at least 1,048,576 UTF-16 units, the unit
            // in which QString counts its size. The message goes straight into the list and needs
            // no server.
            while (m.content.size() < 1024 * 1024)
                m.content += u"## Bölüm\n\nKiracı, TBK m. 344 uyarınca artışın **aşan kısmını** geri isteyebilir; "
                             u"hâkim hakkaniyete göre karar verir.\n\n"_s;
            auto *list = new AiMessageList(container);
            list->setMessages({m});
            QWidget *w = frame(list, width, 700);
            settle(400);
            list->scrollToEnd();
            settle(300);
            save(w, out, u"ai-uzun-cevap-"_s + QString::number(width) + mode);
            delete w;
        }
        // The article window, as its dialog shows it.
        auto *article = new MevzuatMaddesiPenceresi(container, 6098, u"344"_s, u"TBK m. 344"_s);
        QWidget *aw = frame(article, 640, 460);
        aw->setContentsMargins(24, 20, 24, 20);
        settle(600);
        save(aw, out, u"ai-madde"_s + mode);
        delete aw;
        // Asks for an article that is meant to fail, to get the window's error state. The frame is
        // lower because only a message has to fit.
        auto *missing = new MevzuatMaddesiPenceresi(container, 1, u"999"_s, u"Kanun m. 999"_s);
        QWidget *mw = frame(missing, 640, 240);
        mw->setContentsMargins(24, 20, 24, 20);
        settle(600);
        save(mw, out, u"ai-madde-hata"_s + mode);
        delete mw;
        // The composer with attachments, a disabled one, and the thinking row.
        auto *column = new QWidget;
        auto *l = new QVBoxLayout(column);
        l->setContentsMargins(20, 20, 20, 20);
        l->setSpacing(16);
        AiComposer::Options options;
        options.hint = u"AI'a bir şey sorun…"_s;
        options.ekler = {AiEk{1, u"Bilirkişi raporu.pdf"_s}, AiEk{2, u"Kira sözleşmesi (imzalı, son sürüm) 2025.docx"_s},
                         AiEk{3, u"README"_s}};
        options.onRemove = [](const AiEk &) {};
        options.onSend = [] {};
        options.container = &container;
        auto *text = new QPlainTextEdit;
        text->setPlainText(u"Bu belgelerdeki riskli maddeleri çıkar."_s);
        l->addWidget(new AiComposer(text, options));
        // The same options as above, now switched off, so that the enabled and the disabled
        // composer can be compared in one picture. The third composer has the hint only.
        options.enabled = false;
        l->addWidget(new AiComposer(new QPlainTextEdit, options));
        l->addWidget(new AiComposer(new QPlainTextEdit, AiComposer::Options{.hint = u"AI'a bir şey sorun…"_s}));
        auto *list = new AiMessageList(container);
        AiMessage q;
        q.id = 1;
        q.role = AiMessageRole::kullanici;
        // The id in the text is the id of the attachment below, so the two belong together.
        q.content = u"Bu dosyayı incele. [belgeId=12]"_s;
        q.ekler = {AiEk{12, u"Dava dilekçesi.udf"_s}};
        AiMessage note;
        note.id = 2;
        note.role = AiMessageRole::sistem;
        note.content = u"Günlük AI sınırına ulaşıldı; yarın yeniden deneyin."_s;
        // The thinking row is switched on by hand, with a tool's name, so no request has to be
        // running for it.
        list->setMessages({q, note}, AiThinkingState{true, u"belge_oku"_s});
        // Holds room for the list under the three composers, which could otherwise squeeze it in
        // the shared column.
        list->setMinimumHeight(260);
        l->addWidget(list);
        l->addStretch(1);
        QWidget *cw = frame(column, 700, 640);
        settle(300);
        save(cw, out, u"ai-composer"_s + mode);
        delete cw;
    }
    // Reached after the shots of both themes, because the pages fetch their data from this server
    // while they are on show.
    server.stop();
    return 0;
}

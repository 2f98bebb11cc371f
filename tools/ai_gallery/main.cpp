// Shows the AI workspace's conversation page filled from the demo office (an in-process fake
// server) and saves PNGs of it: two conversations, wide and narrow, light and dark, with the
// tool steps open, the law article window and its failure, and the composer with attachments.
//   kovnel-ai-gallery OUT_DIR      (runs offscreen unless QT_QPA_PLATFORM is set)
#include "app/core/ui/app_theme.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_chat_view.h"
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

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget *w, const QString &out, const QString &name)
{
    const QString file = QDir(out).filePath(name + u".png"_s);
    QTextStream(stderr) << file << "\n";
    return w->grab().save(file);
}

// A window of the canvas colour holding a widget.
QWidget *frame(QWidget *child, int width, int height)
{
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

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    if (server.start() <= 0)
        return 1;
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    auto prefs = std::make_shared<test::MemoryPreferenceStore>();
    const auto [access, refresh] = server.issueTokens(1);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    auto session = std::make_shared<SessionStore>(secrets, prefs);
    ProviderContainer container;
    container.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    container.overrideWith(offlineStoreProvider,
                           std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    container.set(reduceAnimationsProvider, true);

    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        for (const auto &[id, name] : {std::pair{1, u"genel"_s}, std::pair{9, u"dilekce"_s}}) {
            for (const int width : {1280, 700}) {
                AiLaunch launch;
                launch.conversationId = id;
                auto *page = new AiChatView(container, launch, AiChatView::Options{});
                QWidget *w = frame(page, width, 900);
                settle(600);
                page->list()->scrollToEnd();
                settle(200);
                save(w, out, u"ai-"_s + name + u'-' + QString::number(width) + mode);
                if (width == 1280) {
                    // The run of tool steps opened, at the top of the conversation.
                    for (auto *chip : page->findChildren<Tappable *>(u"ai.adimlar"_s))
                        chip->tap();
                    page->list()->verticalScrollBar()->setValue(0);
                    settle(300);
                    save(w, out, u"ai-"_s + name + u"-adimlar"_s + mode);
                }
                delete w;
            }
        }
        // The article window, as its dialog shows it.
        auto *article = new MevzuatMaddesiPenceresi(container, 6098, u"344"_s, u"TBK m. 344"_s);
        QWidget *aw = frame(article, 640, 460);
        aw->setContentsMargins(24, 20, 24, 20);
        settle(600);
        save(aw, out, u"ai-madde"_s + mode);
        delete aw;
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
        options.enabled = false;
        l->addWidget(new AiComposer(new QPlainTextEdit, options));
        l->addWidget(new AiComposer(new QPlainTextEdit, AiComposer::Options{.hint = u"AI'a bir şey sorun…"_s}));
        auto *list = new AiMessageList(container);
        AiMessage q;
        q.id = 1;
        q.role = AiMessageRole::kullanici;
        q.content = u"Bu dosyayı incele. [belgeId=12]"_s;
        q.ekler = {AiEk{12, u"Dava dilekçesi.udf"_s}};
        AiMessage note;
        note.id = 2;
        note.role = AiMessageRole::sistem;
        note.content = u"Günlük AI sınırına ulaşıldı; yarın yeniden deneyin."_s;
        list->setMessages({q, note}, AiThinkingState{true, u"belge_oku"_s});
        list->setMinimumHeight(260);
        l->addWidget(list);
        l->addStretch(1);
        QWidget *cw = frame(column, 700, 640);
        settle(300);
        save(cw, out, u"ai-composer"_s + mode);
        delete cw;
    }
    server.stop();
    return 0;
}

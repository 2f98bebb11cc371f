// Not a test: writes what the case's AI controls show, for a person to look at. Runs only when
// KOVNEL_ASISTAN_SHOTS names a folder (KOVNEL_ASISTAN_DARK=1 for the dark theme).

#include "app/core/ui/app_theme.h"
#include "app/data/ai_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/cases/assistant/case_assistant.h"
#include "app/widgets/kit_chips.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_ai.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Each picture follows the same path: open() builds a window around the widgets, shot() saves it
// and close() drops it, so that the next open() starts afresh.
class CaseAssistantLook : public ScreenFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("KOVNEL_ASISTAN_SHOTS");
        // Skipping returns from SetUp before the fixture's own part has run. GoogleTest still
        // calls TearDown, which therefore looks at the folder too.
        if (folder.isEmpty())
            GTEST_SKIP() << "KOVNEL_ASISTAN_SHOTS is not set";
        dark = qEnvironmentVariable("KOVNEL_ASISTAN_DARK") == u"1";
        AppTheme::applyMode(*qApp, dark);
        QDir().mkpath(folder);
        ScreenFixture::SetUp();
        server.withOffice([](fake::DemoOffice &o) { o.accountById(1)->user["yapayZekaRizasi"] = "2025-03-03T07:00:00Z"; });
    }
    void TearDown() override
    {
        // The theme belongs to the application object, which outlives this test, so the light one
        // is put back for the tests that follow.
        if (!folder.isEmpty())
            AppTheme::applyMode(*qApp, false);
        ScreenFixture::TearDown();
    }
    // A stand-in of the case page: a plain area with the given widget at its right or bottom.
    void open(int width, std::function<QWidget *(QWidget *page)> make)
    {
        start(
            1,
            [make](const RouteState &) -> QWidget * {
                auto *page = new QWidget;
                page->setObjectName(u"page:/"_s);
                page->setAutoFillBackground(true);
                // The given function lays its widgets into the page itself; what it returns is not
                // used.
                make(page);
                return page;
            },
            width, false, {}, 760);
    }
    void shot(const QString &name)
    {
        // Gives layout, late data and animations 400 ms to come to rest, since a picture cannot be
        // waited for by a condition.
        QTest::qWait(400);
        // The theme is part of the name, as in "panel_bos_dark.png", so a light and a dark run can
        // share one folder.
        window->grab().save(folder + u'/' + name + (dark ? u"_dark"_s : u"_light"_s) + u".png"_s);
    }
    void close()
    {
        window.reset();
        router.reset();
    }
    QString folder;
    bool dark = false;
    // The panel goes with its page, so this pointer turns null by itself once close() has
    // destroyed it.
    QPointer<CaseAssistantPanel> panel;
};

TEST_F(CaseAssistantLook, PanelDockAndTab)
{
    auto widePage = [this](QWidget *page) {
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(20, 16, 16, 16);
        // The stretch takes up the free width and pushes the panel to the right edge.
        row->addStretch(1);
        panel = new CaseAssistantPanel(*container, 1001);
        row->addWidget(panel);
        return page;
    };
    open(1280, widePage);
    ASSERT_TRUE(waitUntil([&] { return panel && panel->findChild<QWidget *>(u"dosyaAi.eskiCalismalar.kart"_s); }));
    shot(u"panel_gecmis"_s);

    // A conversation with its answer.
    qint64 id = 0;
    server.withOffice([&](fake::DemoOffice &o) {
        // There is no break, so the last matching conversation wins.
        for (const auto &c : o.ai->conversations)
            if (c.ownerId == 1 && c.json["caseId"] == 1001 && c.json["kind"] == "DerinArastirma")
                id = c.json["id"].get<qint64>();
    });
    AiLaunch launch;
    launch.conversationId = id;
    panel->open(launch);
    ASSERT_TRUE(waitUntil([&] { return panel->chat()->conversation().has_value() && !panel->chat()->loading(); }));
    shot(u"panel_sohbet"_s);
    close();

    // A case without earlier work.
    open(1280, [this](QWidget *page) {
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(20, 16, 16, 16);
        row->addStretch(1);
        panel = new CaseAssistantPanel(*container, 1005);
        row->addWidget(panel);
        return page;
    });
    QTest::qWait(300);
    shot(u"panel_bos"_s);
    close();

    for (qint64 caseId : {1001, 1005}) {
        QPointer<CaseAiDock> dock;
        // The dock is handed out through a reference to the loop's local; close() at the end of
        // the round removes the page before that local goes.
        open(700, [this, caseId, &dock](QWidget *page) {
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(new CaseAiTab(*container, caseId), 1);
            dock = new CaseAiDock(*container, caseId);
            column->addWidget(dock);
            return page;
        });
        QTest::qWait(300);
        shot(u"sekme_ve_cubuk_"_s + QString::number(caseId));
        // Only the case without earlier work gets this second picture. The attachments have
        // made-up ids, which is enough because they are drawn and never sent.
        if (caseId == 1005 && dock) {
            dock->ekler()->ekle({AiEk{9001, u"Arabuluculuk son tutanağı.pdf"_s}, AiEk{9002, u"Fesih bildirimi.udf"_s}});
            dock->textBox()->setPlainText(u"Bu iki belgeyi karşılaştır, fesih gerekçesi tutarlı mı?"_s);
            shot(u"cubuk_ekli"_s);
        }
        close();
    }
}

} // namespace

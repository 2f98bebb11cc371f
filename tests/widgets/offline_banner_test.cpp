#include "app/core/provider.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"
#include "app/widgets/offline_banner.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the controller: its state is set by the test; a replay answers with a scripted
// result and the state the real one would end in, and can be held open to look at the strip
// while it runs.
class StandInOffline : public OfflineController {
public:
    // The base gets a Ref whose core pointer is empty, so no container stands behind it; the
    // overrides below work on the state alone.
    StandInOffline() : OfflineController(Ref(std::weak_ptr<detail::Core>(), nullptr, 0)) {}
    void set(OfflineState s) { replaceState(std::move(s)); }

    QCoro::Task<SyncResult> sync() override
    {
        // Counted before any suspension, so a test can tell that a replay began even while it is
        // held.
        ++calls;
        set(state().copyWith({.isSyncing = true}));
        if (hold) {
            // Each held run gets a new promise, since a finished one cannot be used to wait again.
            gate = std::make_shared<QPromise<void>>();
            gate->start();
            auto waiting = gate->future();
            co_await waiting;
        }
        set(after);
        // The end state is already set here, while the caller has not yet received the result.
        // Tests that wait for isSyncing to drop must still let events run before they look at
        // messages.
        const SyncResult r = result;
        co_return r;
    }
    // Lets a held replay go on; does nothing if no run was ever held.
    void release()
    {
        if (gate)
            gate->finish();
    }

    int calls = 0;
    bool hold = false;
    std::shared_ptr<QPromise<void>> gate;
    SyncResult result;
    // Must have isSyncing false, or the tests' waits for the end of the replay would time out.
    OfflineState after;
};

class OfflineBannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // darkMode is static and outlives a test, so it is set here and put back in TearDown; the
        // expected colours are resolved from the same palette.
        AdaptiveColor::darkMode = false;
        controller = std::make_shared<StandInOffline>();
        container.overrideWith(offlineProvider, std::static_pointer_cast<OfflineController>(controller));
        banner = std::make_unique<OfflineBanner>(container, nullptr, &clock);
        banner->resize(600, 40);
    }
    void TearDown() override { AdaptiveColor::darkMode = false; }

    // Leaves persistent and storeProblem at their defaults; the cases that need them changed wrap
    // the returned state.
    OfflineState state(bool online, int pending, std::optional<QDateTime> last = std::nullopt, bool syncing = false)
    {
        OfflineState s;
        s.isOnline = online;
        s.pendingCount = pending;
        s.lastOnlineAt = last;
        s.isSyncing = syncing;
        return s;
    }
    void tap()
    {
        QTest::mouseClick(banner.get(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The clock and container are declared before the banner and so destroyed after it, as the
    // banner is built on both.
    ManualClock clock;
    ProviderContainer container;
    std::shared_ptr<StandInOffline> controller;
    std::unique_ptr<OfflineBanner> banner;
    ScriptedDialogs dialogs;
};

TEST_F(OfflineBannerTest, TextsActionsAndColoursFollowTheState)
{
    const QString problem = u"Gönderilen değişiklikler bu bilgisayarda kaydedilemedi, gönderim durduruldu."_s;
    const auto inMemory = [](OfflineState s) {
        s.persistent = false;
        return s;
    };
    const auto withProblem = [&](OfflineState s) {
        s.storeProblem = problem;
        return s;
    };
    struct Case {
        const char *name;
        OfflineState st;
        bool shown;
        QString text;
        QString action;
        bool errorColours;
    };
    // Taken from the manual clock the banner also uses: 300 s back gives "5 dk önce" whatever the
    // real time is.
    const QDateTime fiveMinutesAgo = clock.now().addSecs(-5 * 60);
    // Pending changes give "Gönder", an empty outbox offline gives "Dene", and a running replay
    // gives no action. Error colours go with being offline or with a store problem, which also
    // replaces the count: online with 1 pending shows the problem text in danger colours.
    const Case cases[] = {
        {"online, nothing pending", state(true, 0), false, {}, {}, false},
        {"online, 3 pending", state(true, 3), true, u"3 değişiklik gönderilmeyi bekliyor"_s, u"Gönder"_s, false},
        {"offline, nothing pending, seen 5 min ago", state(false, 0, fiveMinutesAgo), true,
         u"Bağlantı yok · son bilinen bilgiler gösteriliyor · son bağlantı 5 dk önce"_s, u"Dene"_s, true},
        {"offline, nothing pending, never seen", state(false, 0), true,
         u"Bağlantı yok · son bilinen bilgiler gösteriliyor"_s, u"Dene"_s, true},
        {"offline, 2 pending", state(false, 2), true, u"Bağlantı yok · 2 değişiklik bekliyor"_s, u"Gönder"_s, true},
        {"sending", state(false, 2, std::nullopt, true), true, u"Bekleyen değişiklikler gönderiliyor…"_s, {}, true},
        {"online, 1 pending in a memory outbox", inMemory(state(true, 1)), true,
         u"1 değişiklik gönderilmeyi bekliyor · çevrimdışı değişiklikler program kapanınca kaybolur"_s, u"Gönder"_s, false},
        {"offline with a memory outbox", inMemory(state(false, 0)), true,
         u"Bağlantı yok · son bilinen bilgiler gösteriliyor · çevrimdışı değişiklikler program kapanınca kaybolur"_s,
         u"Dene"_s, true},
        {"the device could not record what was sent", withProblem(state(true, 1)), true, problem, u"Gönder"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same banner takes all the states in turn, so each row also checks that nothing of
        // the previous one is left.
        controller->set(c.st);
        EXPECT_EQ(banner->isHidden(), !c.shown);
        // What a hidden strip would say is left open.
        if (!c.shown)
            continue;
        EXPECT_EQ(banner->message(), c.text);
        EXPECT_EQ(banner->action(), c.action);
        EXPECT_EQ(banner->showsSpinner(), c.st.isSyncing);
        EXPECT_EQ(banner->targetBackground(), (c.errorColours ? AppColors::dangerSoft : AppColors::accentSoft).resolved());
        EXPECT_EQ(banner->foreground(), (c.errorColours ? AppColors::dangerDeep : AppColors::accentDeep).resolved());
    }
}

TEST_F(OfflineBannerTest, DeneOnAnEmptyOutboxTurnsOnlineWithoutAMessageWhenTheServerAnswers)
{
    controller->set(state(false, 0));
    controller->result = SyncResult{0, 0, 0, false};
    controller->after = state(true, 0);
    tap();
    // isSyncing is false before the tap too, so the call count is what proves that a replay took
    // place.
    ASSERT_TRUE(waitUntil([&] { return controller->calls == 1 && !controller->state().isSyncing; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OfflineBannerTest, ReplayOutcomesAreWordedAsMessages)
{
    struct Case {
        const char *name;
        SyncResult result;
        OfflineState after;
        QList<ScriptedDialogs::Message> messages;
    };
    // In these rows the result's first number is what was sent, the second what was refused, and
    // the third matches the pending count in after. {2, 1, 1, false} thus gives two messages, "2
    // değişiklik gönderildi." and then the refusal of 1, flagged true as an error.
    const Case cases[] = {
        {"still offline", {0, 0, 2, true}, state(false, 2), {{u"Sunucuya hâlâ ulaşılamıyor."_s, true}}},
        {"two sent, one refused",
         {2, 1, 1, false},
         state(true, 1),
         {{u"2 değişiklik gönderildi."_s, false}, {u"1 değişiklik sunucu tarafından kabul edilmedi."_s, true}}},
        {"all sent", {3, 0, 0, false}, state(true, 0), {{u"3 değişiklik gönderildi."_s, false}}},
        {"nothing happened", {0, 0, 2, false}, state(true, 2), {}},
        {"sent, then the device could not record it",
         {1, 0, 1, false, u"Diskte yer açıp yeniden deneyin."_s},
         state(true, 1),
         {{u"1 değişiklik gönderildi."_s, false}, {u"Diskte yer açıp yeniden deneyin."_s, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        // Back to zero for each row, because the wait below expects exactly one call.
        controller->calls = 0;
        // Makes the strip tappable again: the "all sent" row leaves it online with nothing
        // pending, which hides it.
        controller->set(state(false, 2));
        controller->result = c.result;
        controller->after = c.after;
        tap();
        ASSERT_TRUE(waitUntil([&] { return controller->calls == 1 && !controller->state().isSyncing; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messages, c.messages);
    }
    // still offline: the count stays on the strip
    controller->set(state(false, 2));
    controller->result = SyncResult{0, 0, 2, true};
    controller->after = state(false, 2);
    tap();
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isSyncing; }));
    EXPECT_EQ(banner->message(), u"Bağlantı yok · 2 değişiklik bekliyor"_s);
}

TEST_F(OfflineBannerTest, TapsAreIgnoredWhileAReplayRuns)
{
    controller->set(state(true, 3));
    controller->hold = true;
    controller->result = SyncResult{3, 0, 0, false};
    controller->after = state(true, 0);
    tap();
    ASSERT_TRUE(waitUntil([&] { return controller->state().isSyncing; }));
    EXPECT_TRUE(banner->showsSpinner());
    EXPECT_EQ(banner->message(), u"Bekleyen değişiklikler gönderiliyor…"_s);
    EXPECT_EQ(banner->action(), QString());
    EXPECT_FALSE(banner->isTappable());
    // Neither a second click nor the Return key may start another replay; the count stays at 1.
    tap();
    QTest::keyClick(banner.get(), Qt::Key_Return);
    EXPECT_EQ(controller->calls, 1);
    controller->release();
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isSyncing; }));
    // The message follows the state change, so it needs its own wait.
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); }));
    EXPECT_EQ(dialogs.messages, (QList<ScriptedDialogs::Message>{{u"3 değişiklik gönderildi."_s, false}}));
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(OfflineBannerTest, ABannerClosedDuringTheReplayShowsNothing)
{
    controller->set(state(false, 1));
    controller->hold = true;
    controller->result = SyncResult{0, 0, 1, true};
    controller->after = state(false, 1);
    tap();
    ASSERT_TRUE(waitUntil([&] { return controller->state().isSyncing; }));
    // The banner goes while its replay is still suspended; the fixture's own pointer keeps the
    // controller alive to finish. The scripted result would raise the "still offline" message on a
    // living banner, so an empty list shows that the closed one stayed silent.
    banner.reset();
    controller->release();
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isSyncing; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace

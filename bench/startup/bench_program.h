#pragma once

// The program as start-up builds it, with an in-memory keychain and preferences and no session
// bus: what the start-up benchmarks measure.
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/kovnel_root.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <optional>

namespace kovnel::bench {

inline void prepareApplication(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("kovnel-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kovnel-bench"));
    AppFonts::load();
    AppTheme::applyMode(app, false);
}

struct BenchProgram {
    explicit BenchProgram(QApplication &app) : root(&app, KovnelRoot::Options{})
    {
        window.resize(1280, 820);
        window.show();
        StartupSeams seams;
        seams.secrets = std::make_shared<test::MemorySecretStore>();
        seams.preferences = std::make_shared<test::MemoryPreferenceStore>();
        seams.dataFolder = data.path();
        seams.notifications = std::make_shared<test::UnavailableNotifications>();
        started.emplace(root.start(seams, &window));
    }
    // The router's view belongs to the container, not to the window.
    ~BenchProgram() { window.takeCentralWidget(); }

    QTemporaryDir data;
    QMainWindow window;
    KovnelRoot root;
    std::optional<QCoro::Task<>> started;
};

} // namespace kovnel::bench

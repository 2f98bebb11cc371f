#pragma once

#include "app/core/provider.h"
#include "app/data/auth_controller.h"
#include "app/data/preference_controllers.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kovnel {

// The office-administration entry is for whoever holds one of the rights behind the hub's main
// rows; reading court files or documents alone does not make an office manager.
bool isOfficeManager(const AuthState &state);

// "Otomatik", "Açık" or "Koyu".
QString appearanceLabel(ThemeMode mode);

// The account hub ("/hesap"): the user's card, the administration entries the user is entitled
// to and the personal settings. Holds nothing of its own: every value comes from a provider and
// the page is laid out again when one of them changes.
class AccountScreen : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Starts the guided tour (the tour lives above the features).
        std::function<void()> startTour;
        // The AI consent row, placed as it is; none while the AI workspace offers none.
        std::function<QWidget *()> consentRow;
    };
    AccountScreen(ProviderContainer &container, Hooks hooks, QWidget *parent = nullptr);

private:
    void rebuild();
    void push(const QString &path);
    QCoro::Task<> pickTheme();
    QCoro::Task<> signOut();

    ProviderContainer &m_container;
    Hooks m_hooks;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    // Kept across layouts: they hold state of their own (a running update check, a dialog).
    QWidget *m_updateRow = nullptr;
    QWidget *m_consentRow = nullptr;
};

// The page of the licence notices the program carries (fonts, speech engine, voice model, Qt).
void showLicences(QWidget *context);

} // namespace kovnel

#pragma once

#include "app/core/provider.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kovnel {

class KitSpinner;
class KitText;
class BusyButton;

// Shown while the stored session is restored: the product's mark and a spinner, or why the
// session could not be restored with "Tekrar dene".
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(ProviderContainer &container, QWidget *parent = nullptr);
    // The same screen while the program's state does not exist yet (its stores still opening):
    // the spinner only, nothing to retry.
    explicit SplashScreen(QWidget *parent = nullptr);
    bool showsSpinner() const;
    QString message() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void build();

    KitSpinner *m_spinner;
    KitText *m_message;
    QPushButton *m_retry;
};

// Tests and stores the office server's address. The test asks "/health" through a client of
// its own that carries no session, caches nothing and reports nothing, so neither the stored
// tokens nor a cached answer can leak into it.
class ServerSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServerSettingsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    bool isTesting() const { return m_testing; }
    std::optional<QString> result() const { return m_result; }
    bool reached() const { return m_reached; }

private:
    void showResult();
    QCoro::Task<> test();
    QCoro::Task<> save();

    ProviderContainer &m_container;
    QLineEdit *m_address;
    bool m_testing = false;
    std::optional<QString> m_result;
    bool m_reached = false;
    QPushButton *m_testButton;
    KitSpinner *m_testSpinner;
    QWidget *m_resultRow;
    class KitIcon *m_okIcon;
    class KitIcon *m_errorIcon;
    KitText *m_resultText;
};

} // namespace kovnel

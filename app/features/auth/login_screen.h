#pragma once

#include "app/core/provider.h"
#include "app/data/auth_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kovnel {

class BusyButton;
class FormField;
class KitText;

// How often the sign-in screen asks whether an awaited registration link was confirmed.
extern const Provider<std::chrono::milliseconds> registrationPollIntervalProvider;

// The four ways of getting a session.
enum class GirisModu { giris, kayit, sifre, kodluGiris };

// The one screen through which a user gets a session: password sign-in, account creation by an
// e-mailed link, a forgotten password set with an e-mailed code, and sign-in with an e-mailed
// code after too many failed attempts. It keeps nothing on disk and only navigates between the
// signed-out pages; a successful sign-in moves the router away from it.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    LoginScreen(ProviderContainer &container, GirisModu mod, std::optional<QString> email, bool hesapOlusturuldu,
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    GirisModu mod() const { return m_mod; }
    bool isBusy() const { return m_busy; }
    bool isWaitingForLink() const { return m_bekleyen.has_value(); }
    bool linkExpired() const { return m_suresiDoldu; }
    bool isPolling() const { return m_pollTimer.isActive(); }
    bool isCodeStep() const { return m_kodGonderildi && (m_mod == GirisModu::sifre || m_mod == GirisModu::kodluGiris); }
    bool isWideLayout() const { return m_wideLayout; }

    // Polls the awaited registration link once (the timer's tick; also on return to the
    // foreground). Does nothing while no link is awaited.
    void pollNow();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QString eposta() const;
    bool validate();
    void render();
    void arrange(bool wide);
    void setBusy(bool busy);
    void go(const QString &location);
    void beklemeyiBaslat(KayitBeklemesi link);
    void bilgilereDon();
    void kodaGec();
    void startSubmit();
    void startResend();
    QCoro::Task<> submit();
    QCoro::Task<> resend();
    QCoro::Task<> poll();

    ProviderContainer &m_container;
    GirisModu m_mod;
    bool m_hesapOlusturuldu;

    bool m_sifreGizli = true;
    bool m_busy = false;
    bool m_kodGonderildi;
    std::optional<KayitBeklemesi> m_bekleyen;
    quint64 m_bekleyenNesli = 0; // which request the awaited link came from
    bool m_suresiDoldu = false;
    QTimer m_pollTimer;
    bool m_yokluyor = false;
    bool m_wideLayout = false;
    bool m_arranged = false;

    QWidget *m_hero = nullptr;
    QWidget *m_formPanel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_narrowColumn = nullptr;
    KitText *m_title;
    KitText *m_subtitle;
    FormField *m_name;
    FormField *m_email;
    FormField *m_code;
    FormField *m_password;
    QWidget *m_waitingRow;
    BusyButton *m_submit;
    QWidget *m_codeLinks;
    QPushButton *m_resendCode;
    QPushButton *m_changeAddress;
    QWidget *m_linkLinks;
    QPushButton *m_resendLink;
    QPushButton *m_editDetails;
    QPushButton *m_createAccount;
    QWidget *m_haveAccount;
    QPushButton *m_signInLink;
    QPushButton *m_forgotPassword;
    QPushButton *m_backToLogin;
};

} // namespace kovnel

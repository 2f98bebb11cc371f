#pragma once

#include "app/core/provider.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;

namespace kovnel {

class BusyButton;
class UnsavedChanges;
class FormField;
class KitText;

// The forced step after a sign-in with a one-time password: the user sets an own password or
// signs out; there is no way back.
class SetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetPasswordScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // The checklist as shown: each rule's text and whether it is met, in order.
    QList<QPair<QString, bool>> rules() const;
    bool isBusy() const { return m_busy; }

private:
    std::optional<QString> heldPassword() const;
    QString currentPassword() const;
    void rebuildRules();
    bool validate();
    void setBusy(bool busy);
    QCoro::Task<> submit();
    QCoro::Task<> signOut();

    ProviderContainer &m_container;
    bool m_busy = false;
    bool m_sifreGizli = true;
    FormField *m_oneTime;
    FormField *m_new;
    FormField *m_repeat;
    QWidget *m_rules;
    BusyButton *m_submit;
    QPushButton *m_signOut;
};

// The ordinary password change; closes itself after a successful change.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(ProviderContainer &container, QWidget *parent = nullptr);
    bool isBusy() const { return m_busy; }

private:
    bool validate();
    void setBusy(bool busy);
    QCoro::Task<> submit();

    ProviderContainer &m_container;
    bool m_busy = false;
    FormField *m_current;
    FormField *m_new;
    FormField *m_repeat;
    BusyButton *m_submit;
    UnsavedChanges *m_changes;
};

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/models/app_user.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kovnel {

class UnsavedChanges;

class BusyButton;
class FormField;
class KitText;

// Adds an employee ("/team/new") or edits one ("/team/edit" with the AppUser handed over). A new
// employee's login e-mail receives an invitation; an existing one's cannot change.
class UserFormScreen : public QWidget {
    Q_OBJECT
public:
    UserFormScreen(ProviderContainer &container, std::optional<AppUser> user, QWidget *parent = nullptr);

    UserRole role() const { return m_role; }
    bool isSaving() const { return m_saving; }

private:
    void setRole(UserRole role);
    bool validate();
    void startSubmit();
    QCoro::Task<> submit();

    ProviderContainer &m_container;
    std::optional<AppUser> m_user;
    UserRole m_role = UserRole::stajyer;
    bool m_saving = false;
    UnsavedChanges *m_changes = nullptr;
    FormField *m_fullName = nullptr;
    FormField *m_email = nullptr;
    FormField *m_title = nullptr;
    FormField *m_phone = nullptr;
    FormField *m_barNumber = nullptr;
    QWidget *m_barBox = nullptr;
    QList<QPushButton *> m_chips;
    KitText *m_roleText = nullptr;
    QCheckBox *m_active = nullptr;
    BusyButton *m_submit = nullptr;
};

// What a role may do, shown under the role chips.
QString roleDescription(UserRole role);

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/models/app_user.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace kovnel {

// The office's staff ("/ekip"). Who may read reports sees everyone's workload, document
// activity and closed accounts; everybody else the plain list of active employees. Who may
// manage users also adds, edits, invites and closes accounts.
class TeamScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamScreen(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void rebuild();
    QCoro::Task<> refresh();
    void buildWorkload(QVBoxLayout *col);
    void buildSimpleList(QVBoxLayout *col);
    QWidget *userMenu(const AppUser &user);
    void openWork(const UserSummary &user);
    QCoro::Task<> invite(AppUser user);
    QCoro::Task<> deactivate(AppUser user);

    ProviderContainer &m_container;
    bool m_reports = false;
    bool m_manage = false;
    bool m_documents = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_fab = nullptr;
};

} // namespace kovnel

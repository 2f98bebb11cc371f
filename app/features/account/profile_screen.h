#pragma once

#include "app/core/provider.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace kovnel {

// The signed-in user's own record and a few personal settings ("/profile"). Changes nothing on
// the server itself: the switch goes through the push controller, sign-out through the session.
class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void rebuild();
    void push(const QString &path);
    QCoro::Task<> signOut();

    ProviderContainer &m_container;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kovnel

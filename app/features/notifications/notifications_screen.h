#pragma once

#include "app/core/provider.h"
#include "app/data/models/notification_records.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class KitText;

// The signed-in user's notifications in the server's order ("/notifications"). A tap marks an
// unread one read and opens what it is about; nothing here is kept apart from the shared list.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // Where a tap leads: the document, work item or case it names (in that order, as the desktop
    // notifications), else the page of its kind; none for a kind with no page.
    static std::optional<QString> route(const AppNotification &n);

    // Fetches the list and the unread count again and waits for the list (F5, the refresh button).
    QCoro::Task<> refresh();

private:
    void render();
    // False when the page shows no list to take the answer in place.
    bool refill(const std::vector<AppNotification> &list);
    QWidget *buildCard(const AppNotification &n, KitText **age);
    QCoro::Task<> open(AppNotification n);
    QCoro::Task<> markAllRead();

    ProviderContainer &m_container;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    // The cards on the page, in their order, with what each shows.
    struct Shown {
        AppNotification note;
        QWidget *card = nullptr;
        KitText *age = nullptr;
    };
    std::vector<Shown> m_shown;
};

} // namespace kovnel

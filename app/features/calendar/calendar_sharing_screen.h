#pragma once

#include "app/core/provider.h"
#include "app/data/models/calendar_records.h"
#include "app/core/ui/sheet.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QDialog>
#include <QWidget>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kovnel {

class CalendarChipWrap;
class CalendarSwitchRow;

// What the share sheet answers: the person and whether they may add entries.
struct ShareChoice {
    qint64 viewerId = 0;
    bool canEdit = false;
};

// The sheet that picks a colleague to share the calendar with: one chip per person (at most
// one chosen; a second tap clears it), the switch that lets them add entries, and "Paylaş",
// enabled only while a person is chosen.
class CalendarShareSheet : public Sheet {
    Q_OBJECT
public:
    CalendarShareSheet(const std::vector<UserSummary> &users, QWidget *context);

    std::optional<qint64> chosen() const { return m_chosen; }
    bool canEdit() const;
    QPushButton *shareButton() const { return m_share; }
    // Taps the chip of a user as the mouse does.
    void tapUser(qint64 id);

private:
    void renderChips();

    std::vector<UserSummary> m_users;
    std::optional<qint64> m_chosen;
    CalendarChipWrap *m_chips = nullptr;
    CalendarSwitchRow *m_canEdit = nullptr;
    QPushButton *m_share = nullptr;
};

// Who may see the user's calendar and the link that outside calendar programs subscribe to
// ("/takvim/paylasim"). The link is a secret: it is shown and copied, never written elsewhere.
class CalendarSharingScreen : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSharingScreen(ProviderContainer &container, QWidget *parent = nullptr);

    QCoro::Task<> refresh();
    QCoro::Task<> share();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void renderFeed();
    void renderShares();
    QCoro::Task<> rotate();
    QCoro::Task<> unshare(qint64 viewerId);
    void openColleague(qint64 ownerId);

    ProviderContainer &m_container;
    QVBoxLayout *m_feedSlot = nullptr;
    QVBoxLayout *m_sharesSlot = nullptr;
};

} // namespace kovnel

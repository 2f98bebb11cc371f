#pragma once

// The home page's cards about the office beyond the user's own work: how fresh the court files
// are, the lawyers' figures and who carries how much open work.

#include "app/core/provider.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/notification_records.h"
#include "app/data/work_repository.h"
#include "app/widgets/kit_base.h"

#include <QDateTime>
#include <QList>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace kovnel {

struct AuthState;
class KitIcon;
class KitText;

// "Henüz güncellenmedi", "Bugün güncellendi", "Dün güncellendi" or "N gün önce güncellendi", by
// the local calendar days between the last synchronisation and `now`.
QString courtLastUpdateText(const std::optional<QDateTime> &lastSyncAt, const QDateTime &now);
// The strip's second line: the last-update text (none without a state) and "N yeni hareket",
// joined with " · "; empty when both are absent.
QString courtStripSubtitle(const CourtSyncState *state, qint64 unseen, const QDateTime &now);
// The banner's text, or none when it is not shown (nothing unseen and not stale).
std::optional<QString> courtBannerText(const CourtSyncState *state, qint64 unseen, const QDateTime &now);

// At most four lawyers: those with overdue work or unseen court events first, then by active
// cases, largest first.
std::vector<LawyerOverview> lawyersToShow(std::vector<LawyerOverview> lawyers);
// The members with open or overdue work, in the server's order.
std::vector<TeamWorkload> busyMembers(const std::vector<TeamWorkload> &team);
// The board's whole filter for one member's open work.
WorkFilter memberWorkFilter(qint64 userId);
// The larger of 1 and the largest open count.
qint64 workloadScale(const std::vector<TeamWorkload> &members);

// The court page: a home tab beside the sidebar, a page of its own without it.
void openCourtPage(QWidget *context, ProviderContainer &container);

// The narrow layout's court card: title "UYAP", freshness and new events, "Güncelle".
class DashboardCourtStrip : public Tappable {
    Q_OBJECT
public:
    explicit DashboardCourtStrip(ProviderContainer &container, QWidget *parent = nullptr);
    KitText *subtitle() const { return m_subtitle; }
    bool isAlert() const { return m_alert; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    ProviderContainer &m_container;
    KitText *m_subtitle;
    bool m_alert = false;
};

// The wide layout's court line: shown only while the files are stale or new events wait.
class DashboardCourtBanner : public Tappable {
    Q_OBJECT
public:
    explicit DashboardCourtBanner(ProviderContainer &container, QWidget *parent = nullptr);
    KitText *text() const { return m_text; }
    bool isAlert() const { return m_alert; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    ProviderContainer &m_container;
    KitText *m_text;
    KitIcon *m_icon = nullptr;
    QHBoxLayout *m_row;
    bool m_alert = false;
};

// The rounded list surface for rows whose height follows their width (work rows, workload
// rows): rows stacked with a divider between each two.
class DashboardRowSurface : public QWidget {
    Q_OBJECT
public:
    explicit DashboardRowSurface(const QList<QWidget *> &rows, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *m_rows;
};

// "Kimde ne var": one row per busy member.
QWidget *dashboardWorkloadCard(ProviderContainer &container, const std::vector<TeamWorkload> &members);

// The office cards of the wide layout's right column, in order (possibly none).
QList<QWidget *> dashboardOfficeSection(ProviderContainer &container, const AuthState &auth, const OfficeSummary &office);

} // namespace kovnel

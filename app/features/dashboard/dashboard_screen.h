#pragma once

// The home page of a signed-in user: date and greeting, quick buttons, the user's own counts,
// the next hearings, what waits for the user's approval, a box to ask the AI, the court and
// office cards, and the work board beside or below all of it.

#include "app/core/provider.h"
#include "app/data/work_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace kovnel {

class ScreenRefresh;

class WorkBoard;
struct Dashboard;
struct Hearing;

// The greeting by the local hour ("Günaydın" before 11, "İyi günler" until 18, then "İyi
// akşamlar"), followed by ", " and the first name when someone is signed in.
QString dashboardGreeting(int hour, const std::optional<QString> &fullName);
// The first word of a full name that does not end with "." (a title such as "Av." is passed
// over); the whole name when no word qualifies.
QString dashboardFirstName(const QString &fullName);
// "PAZARTESİ, 15 ARALIK".
QString dashboardDateText(const QDateTime &now);
// How far a hearing is, by local calendar days: "Bugün", "Yarın" or "N gün sonra".
QString hearingDistanceText(const QDateTime &at, const QDateTime &now);
// The board's whole filter for the user's own work, optionally due today or overdue.
WorkFilter myWorkFilter(bool dueToday, bool overdue);

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    // Below this width the page is one column under a dark band; from it on, two columns.
    static constexpr int wideMinWidth = 980;

    explicit DashboardScreen(ProviderContainer &container, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    WorkBoard *board() const { return m_board; }
    // Puts a new filter on the board and, in the narrow layout, scrolls the board into view.
    void showWork(const WorkFilter &filter);
    // Fetches the dashboard, the work list, the unread count and the court state again and waits
    // for the dashboard (F5 and the refresh button).
    QCoro::Task<> refresh();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void render();
    void keepPlace();
    QWidget *buildNarrow();
    QWidget *buildWide();
    void openCalendar();
    void push(const QString &location);
    QList<QWidget *> headerButtons(bool onBand);
    QWidget *statTiles(const Dashboard *record);
    QWidget *heroHearing(const Hearing &h);
    QWidget *hearingRows(const std::vector<Hearing> &hearings, size_t from);
    QWidget *wideHearings(const std::vector<Hearing> &hearings);
    QWidget *approvals(const Dashboard &record);
    QWidget *wideHearingSection(const std::vector<Hearing> &hearings, bool calendarLink);
    // Brings the sections whose data differ between the two records up to date and leaves the
    // rest of the page as it is.
    void updateSections(const Dashboard &before, const Dashboard &now);

    ProviderContainer &m_container;
    ScreenRefresh *m_refresh = nullptr;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
    // The record last shown: a failed refresh keeps it on screen.
    std::shared_ptr<const Dashboard> m_last;
    // What the content on screen was built from: an answer that changes none of it (a refresh,
    // the loading state before it) leaves the content as it is.
    struct BuiltFrom {
        std::shared_ptr<const Dashboard> record;
        bool firstLoad = false;
        bool wide = false;
        bool sidebar = false;
        QString day;
        QString greeting;
        std::optional<QString> fullName;
        QStringList permissions;
        // which sections the record fills: a record that fills the same ones is brought up to
        // date section by section
        bool hasRecord = false;
        size_t hearings = 0; // 0, 1, or 2 for more
        bool approvals = false;
        bool office = false;
        bool busy = false;
        bool operator==(const BuiltFrom &) const = default;
        bool sameSections(const BuiltFrom &other) const;
    };
    std::optional<BuiltFrom> m_builtFrom;
    BuiltFrom builtFromNow();
    // The sections an answer can change without changing the page around them (any may be null).
    QPointer<QWidget> m_tiles;
    QPointer<QWidget> m_heroPlace;
    QPointer<QWidget> m_hearingsPlace;
    QPointer<QWidget> m_approvalsPlace;
    QPointer<QWidget> m_workloadPlace;
    WorkBoard *m_board;
    QWidget *m_ai;
    QVariantAnimation *m_scrollAnimation = nullptr;
    // Where the reader scrolled to, apart from the bar's value: a page rebuilt by an answer is
    // briefly shorter, and the bar it clamps must not become the place kept for the next build.
    int m_place = 0;
    bool m_placing = false;
    bool m_wide = false;
    bool m_sidebar = false;
    bool m_built = false;
};

} // namespace kovnel

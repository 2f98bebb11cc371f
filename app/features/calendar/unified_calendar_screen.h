#pragma once

#include "app/core/async_value.h"
#include "app/core/provider.h"
#include "app/data/models/calendar_records.h"
#include "app/widgets/kit_rows.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace kovnel {

class KitText;
namespace kit {
class PaintedItem;
}

// The month grid: weekday names and one row of seven cells per week, a dot per source that
// occurs on a day. Painted in one piece: a busy month costs no widgets per day.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 30;
    static constexpr int cellHeight = 50;

    MonthGrid(QDate month, std::vector<std::pair<QDate, std::vector<CalendarEventSource>>> dots,
              std::optional<QDate> selected, QDate today, std::function<void(QDate)> onDay, QWidget *parent = nullptr);

    int rowCount() const;
    // Where a day of the shown month is drawn; empty for any other day.
    QRect cellRect(const QDate &day) const;
    // The sources dotted under a day.
    std::vector<CalendarEventSource> dotsOf(const QDate &day) const;
    QDate month() const { return m_month; }
    std::optional<QDate> selected() const { return m_selected; }
    QDate today() const { return m_today; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QDate dayAtPoint(const QPoint &p) const;

    QDate m_month;
    std::vector<std::pair<QDate, std::vector<CalendarEventSource>>> m_dots;
    std::optional<QDate> m_selected;
    QDate m_today;
    std::function<void(QDate)> m_onDay;
};

// One item of the day list: the time in the source's tone, a bar, the title, the file and
// client, the place and the chips.
class CalendarEventTile : public AppCard {
    Q_OBJECT
public:
    CalendarEventTile(const CalendarEvent &event, std::function<void()> onTap, QWidget *parent = nullptr);
    const CalendarEvent &event() const { return m_event; }
    // What the card draws as text: the time's lines ("Tüm", "gün" for an all-day item), the file
    // and client, the place (empty when it has none) and the chips' labels.
    QStringList timeLines() const { return m_time; }
    QString factsText() const { return m_facts; }
    QString locationText() const { return m_location; }
    QStringList chipLabels() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    struct Chip {
        QString label;
        KitColor color;
        std::optional<AppIcon> icon;
        QSize size;
    };
    CalendarEvent m_event;
    QStringList m_time;
    QString m_facts;
    QString m_location;
    std::vector<Chip> m_chips;
    // Owned by the layouts that place them.
    std::vector<kit::PaintedItem *> m_parts;
};

// The calendar page ("/takvim" and the home shell's "Takvim" tab): one month of one person's
// hearings, work due dates and appointments on a grid and in a day list.
class UnifiedCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit UnifiedCalendarScreen(ProviderContainer &container, QWidget *parent = nullptr);

    std::optional<QDate> selectedDay() const { return m_selected; }
    // Chooses a day as a tap on its cell does (a second tap on the selected day clears it).
    void tapDay(QDate day);
    MonthGrid *grid() const;
    // The page's answer to a pull-down: invalidates the view and waits for the new answer.
    QCoro::Task<> refresh();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderMonth();
    void renderFilters();
    void renderOwner();
    void renderBody();
    // Day headers and tiles for `events`, after those already in the day list.
    void appendEvents(std::vector<CalendarEvent>::const_iterator from, std::vector<CalendarEvent>::const_iterator to);
    void buildLaterEvents(int generation);
    // Builds the items the view's height has room for, before the list's first paint.
    void fillView();
    // Shows the items just put in the day list and gives its body the height of all it holds, at
    // the view's width.
    void showBody();
    void placeFab();
    void openEvent(const CalendarEvent &event);
    void moveMonth(int delta);
    void goToday();
    QCoro::Task<> addSomething();

    ProviderContainer &m_container;
    std::optional<QDate> m_selected;
    // A new month or owner is being fetched: the old answer is not shown meanwhile.
    bool m_awaitingNew = false;
    // The body shows a month's answer (not placeholders or a failure).
    bool m_showingData = false;
    // The day list's items below the view, built once the list has been painted.
    std::vector<CalendarEvent> m_laterEvents;
    bool m_laterStarted = true;
    // The view's height the items built so far were counted for, and the room left below them
    // (at most 0 once counted).
    int m_viewCounted = 0;
    int m_viewRoom = 0;
    int m_bodyGeneration = 0;
    QDate m_lastListedDay;

    KitText *m_monthTitle = nullptr;
    QHBoxLayout *m_filterRow = nullptr;
    QVBoxLayout *m_ownerSlot = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    QWidget *m_fab = nullptr;
};

// The choice of the add sheet: "randevu", "durusma", or none when the sheet was closed.
QCoro::Task<std::optional<QString>> askWhatToAdd(QWidget *context, bool canAddHearing);

} // namespace kovnel

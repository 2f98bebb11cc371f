/*
 * Connects the calendar's choices to the requests that depend on them. Both the month's hearings
 * and the calendar view watch the chosen month, but only the view watches the owner. The fetches
 * do not watch the filter, so it plays no part in what is asked of the server. The feed and the
 * sharing depend on the repository alone.
 */
#include "app/data/calendar_providers.h"

#include "app/data/session_scope.h"

#include "app/data/home_providers.h"
#include "app/data/session_providers.h"

namespace kovnel {

namespace {

QDateTime firstOfMonth(const QDateTime &shown)
{
    // Keeps only year and month: 17 March 15:20 becomes 1 March 00:00 local time.
    const QDate d = shown.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::LocalTime);
}

} // namespace

const Provider<std::shared_ptr<HearingRepository>> hearingRepositoryProvider{"hearingRepository", repositoryOver<HearingRepository>};
const Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider{"calendarRepository", repositoryOver<CalendarRepository>};

const StateProvider<QDateTime> calendarMonthProvider{
    "calendarMonth", sessionChoice([]() { return firstOfMonth(QDateTime::currentDateTime()); })};
const StateProvider<std::optional<qint64>> calendarOwnerProvider{"calendarOwner",
                                                                 sessionChoice([]() { return std::optional<qint64>(); })};
const StateProvider<std::vector<CalendarEventSource>> calendarFilterProvider{
    "calendarFilter", sessionChoice([]() {
        return std::vector<CalendarEventSource>{CalendarEventSource::durusma, CalendarEventSource::isTeslimi,
                                                CalendarEventSource::randevu};
    })};

std::pair<QDateTime, QDateTime> monthWindow(const QDateTime &shown)
{
    const QDateTime from = firstOfMonth(shown);
    // The end is the last second inside the month, so February 2024 runs from 1 February 00:00:00
    // to 29 February 23:59:59. Adding a month to day 1 never has to shorten the day, as it would
    // from the 31st.
    return {from, from.addMonths(1).addSecs(-1)};
}

std::pair<QDateTime, QDateTime> calendarWindow(const QDateTime &shown)
{
    // A fixed span of seconds, not calendar days, on both sides.
    constexpr qint64 week = 7 * 24 * 3600;
    const QDateTime from = firstOfMonth(shown);
    // June gives 25 May 00:00 to 8 July 00:00. If the clocks change within one of the added weeks,
    // that bound falls an hour off midnight.
    return {from.addSecs(-week), from.addMonths(1).addSecs(week)};
}

namespace {

QCoro::Task<std::vector<Hearing>> fetchMonthHearings(Ref ref)
{
    // The repository and the month are both watched before the request is awaited, so the
    // dependencies are in place while it is still running.
    auto repo = ref.watch(hearingRepositoryProvider);
    const auto [from, to] = monthWindow(ref.watch(calendarMonthProvider));
    co_return co_await repo->list(from, to);
}

QCoro::Task<CalendarView> fetchCalendarView(Ref ref)
{
    auto repo = ref.watch(calendarRepositoryProvider);
    // Without a chosen owner, nullopt is passed on to the repository as it is.
    const auto owner = ref.watch(calendarOwnerProvider);
    const auto [from, to] = calendarWindow(ref.watch(calendarMonthProvider));
    co_return co_await repo->view(from, to, owner);
}

QCoro::Task<CalendarFeed> fetchCalendarFeed(Ref ref) { co_return co_await ref.watch(calendarRepositoryProvider)->feed(); }

QCoro::Task<CalendarSharing> fetchCalendarSharing(Ref ref)
{
    co_return co_await ref.watch(calendarRepositoryProvider)->sharing();
}

} // namespace

const FutureProvider<std::vector<Hearing>> monthHearingsProvider{"monthHearings", fetchMonthHearings};
const FutureProvider<CalendarView> calendarViewProvider{"calendarView", fetchCalendarView};
const FutureProvider<CalendarFeed> calendarFeedProvider{"calendarFeed", fetchCalendarFeed};
const FutureProvider<CalendarSharing> calendarSharingProvider{"calendarSharing", fetchCalendarSharing};

// The dashboard is refreshed along with the two month queries. The chosen month, owner and filter
// stay, and so do the feed and the sharing.
void invalidateCalendar(ProviderContainer &c)
{
    c.invalidate(calendarViewProvider);
    c.invalidate(monthHearingsProvider);
    c.invalidate(dashboardProvider);
}

} // namespace kovnel

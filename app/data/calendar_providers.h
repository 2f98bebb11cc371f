#pragma once

// The calendar: hearings and calendar entries of the month shown, the feed and the sharing.

#include "app/core/provider.h"
#include "app/data/calendar_repositories.h"
#include "app/data/case_repositories.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kovnel {

extern const Provider<std::shared_ptr<HearingRepository>> hearingRepositoryProvider;
extern const Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider;

extern const StateProvider<QDateTime> calendarMonthProvider;
extern const StateProvider<std::optional<qint64>> calendarOwnerProvider;
extern const StateProvider<std::vector<CalendarEventSource>> calendarFilterProvider;

extern const FutureProvider<std::vector<Hearing>> monthHearingsProvider;
extern const FutureProvider<CalendarView> calendarViewProvider;
extern const FutureProvider<CalendarFeed> calendarFeedProvider;
extern const FutureProvider<CalendarSharing> calendarSharingProvider;

// The windows the calendar asks for, from the month it shows (local time).
std::pair<QDateTime, QDateTime> monthWindow(const QDateTime &shown);
std::pair<QDateTime, QDateTime> calendarWindow(const QDateTime &shown);

void invalidateCalendar(ProviderContainer &c);

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/models/calendar_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QPlainTextEdit;

namespace kovnel {

class UnsavedChanges;

class BusyButton;
class CalendarPickerField;
class CalendarSwitchRow;
class FormField;

// Adds an appointment, a meeting, a reminder or leave to the user's own calendar
// ("/takvim/randevu/yeni", optionally starting on a given day). Given an existing appointment
// ("/takvim/randevu/:id" with the calendar's item handed along) it shows that appointment's
// values read-only: the server offers no way to change an entry, and a save here would only
// make a second copy.
class CalendarEntryFormScreen : public QWidget {
    Q_OBJECT
public:
    CalendarEntryFormScreen(ProviderContainer &container, std::optional<QDateTime> startDay,
                            std::optional<CalendarEvent> existing = std::nullopt, QWidget *parent = nullptr);

    bool isReadOnly() const { return m_existing.has_value(); }
    bool isSaving() const { return m_saving; }
    QDateTime start() const { return m_start; }
    std::optional<QDateTime> end() const { return m_end; }
    bool isAllDay() const { return m_allDay; }
    CalendarEntryKind kind() const { return m_kind; }
    // The input the form would send now.
    CalendarEntryInput input() const;

    // The start day of "?gun=": an ISO 8601 date-time; none when absent or unreadable.
    static std::optional<QDateTime> startDayFromQuery(const QString &text);

private:
    void renderKinds();
    void showTimes();
    void fillCases();
    bool validate();
    void startSubmit();
    QCoro::Task<> submit();
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();

    ProviderContainer &m_container;
    std::optional<CalendarEvent> m_existing;
    CalendarEntryKind m_kind = CalendarEntryKind::muvekkilGorusmesi;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
    bool m_allDay = false;
    std::optional<qint64> m_caseId;
    // The colleague whose calendar was on screen when the form opened; none for one's own.
    std::optional<qint64> m_ownerId;
    bool m_saving = false;
    UnsavedChanges *m_changes = nullptr;

    QHBoxLayout *m_kindRow = nullptr;
    FormField *m_title = nullptr;
    CalendarSwitchRow *m_allDaySwitch = nullptr;
    CalendarPickerField *m_startField = nullptr;
    CalendarPickerField *m_endField = nullptr;
    FormField *m_location = nullptr;
    QComboBox *m_case = nullptr;
    QPlainTextEdit *m_note = nullptr;
    BusyButton *m_submit = nullptr;
};

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/case_repositories.h"
#include "app/data/models/case_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QPlainTextEdit;

namespace kovnel {

class UnsavedChanges;

class BusyButton;
class CalendarLabelled;
class CalendarPickerField;
class FormField;
class KitIconButton;

// Adds a hearing ("/hearings/new", optionally for a preset case) or changes or deletes one
// ("/hearings/edit" with the hearing handed along). The case and the attending lawyer stay
// chosen when the option lists do not hold them, and are sent unchanged.
class HearingFormScreen : public QWidget {
    Q_OBJECT
public:
    HearingFormScreen(ProviderContainer &container, std::optional<Hearing> hearing, std::optional<qint64> presetCaseId,
                      QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    std::optional<qint64> chosenCaseId() const { return m_caseId; }
    std::optional<qint64> chosenLawyerId() const { return m_lawyerId; }
    QDateTime scheduledAt() const { return m_scheduledAt; }
    HearingStatus chosenStatus() const { return m_status; }
    // The input the form would send now.
    HearingInput input() const;

private:
    void fillCases();
    void fillLawyers();
    void showDate();
    bool validate();
    void startSubmit();
    QCoro::Task<> submit();
    QCoro::Task<> pickDate();
    QCoro::Task<> deleteHearing();

    ProviderContainer &m_container;
    std::optional<Hearing> m_hearing;
    std::optional<qint64> m_caseId;
    std::optional<qint64> m_lawyerId;
    QDateTime m_scheduledAt;
    HearingStatus m_status = HearingStatus::planlandi;
    bool m_saving = false;
    UnsavedChanges *m_changes = nullptr;

    QComboBox *m_case = nullptr;
    CalendarLabelled *m_caseBox = nullptr;
    FormField *m_title = nullptr;
    CalendarPickerField *m_date = nullptr;
    FormField *m_location = nullptr;
    QComboBox *m_lawyer = nullptr;
    QComboBox *m_statusBox = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    BusyButton *m_submit = nullptr;
    KitIconButton *m_delete = nullptr;
};

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/work_providers.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/common_views.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPlainTextEdit;
class QVBoxLayout;

namespace kovnel {

class UnsavedChanges;

class BusyButton;
class FormField;
class KitText;

// The estimate field's text as minutes: a whole number of at most nine digits, else none
// (empty, "1,5", "bir saat", "-5").
std::optional<qint64> parseEstimateMinutes(const QString &text);

// A tappable date field: icon, label, the value ("Seçilmedi" when empty), an optional note
// under it and a clear button while it has a value.
class WorkDateField : public Tappable {
    Q_OBJECT
public:
    WorkDateField(const QString &name, const QString &label, std::optional<QString> note, std::function<void()> onPick,
                  std::function<void()> onClear, QWidget *parent = nullptr);
    void setValue(const std::optional<QDateTime> &value);
    QString valueText() const;

private:
    KitText *m_value;
    QWidget *m_clear;
};

// Gives a new work item to a colleague ("/work/new") or edits one ("/work/:id/edit"). The item
// being edited is copied into the form once; later refreshes leave the user's edits alone.
class WorkFormScreen : public QWidget {
    Q_OBJECT
public:
    WorkFormScreen(ProviderContainer &container, std::optional<qint64> id, std::optional<qint64> caseId,
                   std::optional<qint64> assignedToId, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    std::optional<qint64> chosenAssignee() const { return m_assignedToId; }
    std::optional<qint64> chosenCase() const { return m_caseId; }
    std::optional<bool> requiresApproval() const { return m_requiresApproval; }
    bool approvalShownOn() const;

private:
    QWidget *buildForm();
    void showState();
    void prefill(const WorkItemDetail &detail);
    void fillAssignees();
    void fillCases();
    void refreshChoices();
    bool assigneeIsIntern() const;
    bool validate();
    void startSubmit();
    QCoro::Task<> submit();
    QCoro::Task<> pickDue();
    QCoro::Task<> pickReminder();

    ProviderContainer &m_container;
    std::optional<qint64> m_id;
    std::optional<qint64> m_caseId;
    std::optional<qint64> m_assignedToId;
    WorkKind m_kind = WorkKind::dilekce;
    WorkPriority m_priority = WorkPriority::normal;
    std::optional<QDateTime> m_dueAt;
    std::optional<QDateTime> m_reminderAt;
    std::optional<bool> m_requiresApproval;
    std::optional<UserSummary> m_assignee; // of the edited item
    bool m_saving = false;
    bool m_prefilled = false;
    UnsavedChanges *m_changes = nullptr;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_form = nullptr;
    std::optional<RecordFormStates> m_states;
    KitText *m_pageTitle = nullptr;
    FormField *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_assigneeBox = nullptr;
    KitText *m_assigneeError = nullptr;
    QVBoxLayout *m_assigneeSlot = nullptr;
    KitText *m_internNote = nullptr;
    QComboBox *m_caseBox = nullptr;
    QComboBox *m_kindBox = nullptr;
    QHBoxLayout *m_prioritySlot = nullptr;
    WorkDateField *m_due = nullptr;
    WorkDateField *m_reminder = nullptr;
    FormField *m_estimate = nullptr;
    QCheckBox *m_approval = nullptr;
    BusyButton *m_submit = nullptr;
};

} // namespace kovnel

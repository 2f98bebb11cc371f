#pragma once

#include "app/core/provider.h"
#include "app/data/models/case_records.h"
#include "app/widgets/common_views.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class QVBoxLayout;

namespace kovnel {

class BusyButton;
class FormField;
class KitText;
class SheetSelectFieldBase;
class UnsavedChanges;

// Blank-to-null for the optional texts of the record forms: the trimmed text, or none when
// nothing but white space is left.
std::optional<QString> nullIfEmpty(const QString &text);

// A label above a control and the message of a failed check below it, in the look of the
// form fields; the message is named "<name>.error".
class LabelledControl : public QWidget {
    Q_OBJECT
public:
    LabelledControl(const QString &name, const QString &label, QWidget *control, QWidget *parent = nullptr);
    void setError(const std::optional<QString> &message);
    QWidget *control() const { return m_control; }

private:
    QWidget *m_control;
    KitText *m_error;
};

// Opens a new case ("/cases/new", optionally for a chosen client) or edits one
// ("/cases/:id/edit"). The case being edited is copied into the form once, so later refreshes
// of it never overwrite what the user typed.
class CaseFormScreen : public QWidget {
    Q_OBJECT
public:
    CaseFormScreen(ProviderContainer &container, std::optional<qint64> id, std::optional<qint64> clientId,
                   QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    std::optional<qint64> chosenClientId() const { return m_clientId; }
    std::optional<qint64> chosenLawyerId() const { return m_lawyerId; }
    std::optional<QDateTime> openingDate() const { return m_openedAt; }

private:
    QWidget *buildForm();
    void showState();
    void prefill(const CaseDetail &detail);
    void fillClients();
    QCoro::Task<> lookUpClient(qint64 id);
    QCoro::Task<> pickClient();
    void fillLawyers();
    void refreshPickers();
    bool validate();
    void startSubmit();
    QCoro::Task<> submit();
    QCoro::Task<> pickCategory();
    QCoro::Task<> pickStatus();
    QCoro::Task<> pickDate();

    ProviderContainer &m_container;
    std::optional<qint64> m_id;
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_lawyerId;
    // The current client and lawyer of the edited case, kept selectable when the option lists
    // do not hold them (an inactive client, a lawyer who left).
    std::optional<std::pair<qint64, QString>> m_currentClient;
    std::optional<UserSummary> m_currentLawyer;
    CaseCategory m_category = CaseCategory::hukuk;
    CaseStatus m_status = CaseStatus::aktif;
    std::optional<QDateTime> m_openedAt;
    bool m_saving = false;
    bool m_prefilled = false;

    QVBoxLayout *m_root = nullptr;
    std::optional<RecordFormStates> m_states;
    QWidget *m_form = nullptr;
    FormField *m_fileNumber = nullptr;
    FormField *m_title = nullptr;
    FormField *m_court = nullptr;
    FormField *m_courtFileNumber = nullptr;
    FormField *m_opposingParty = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    SheetSelectFieldBase *m_client = nullptr;
    KitText *m_clientError = nullptr;
    bool m_clientLookedUp = false;
    bool m_clientLookUpPending = false;
    QComboBox *m_lawyer = nullptr;
    QVBoxLayout *m_pickerSlot = nullptr;
    BusyButton *m_submit = nullptr;
    UnsavedChanges *m_changes = nullptr;
};

} // namespace kovnel

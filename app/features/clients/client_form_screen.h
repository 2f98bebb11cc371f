/*
 * Declares the form screen for creating or editing a client. The optional id given to the
 * constructor picks the mode and decides whether a client is loaded, and the private methods carry
 * the form from loading through typing to saving.
 */
#pragma once

#include "app/core/provider.h"
#include "app/data/models/case_records.h"
#include "app/widgets/common_views.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QCheckBox;
class QPlainTextEdit;
class QVBoxLayout;

namespace kovnel {

class BusyButton;
class FormField;
class LabelledControl;
class UnsavedChanges;

// Creates a client ("/clients/new") or edits one ("/clients/:id/edit"). The edited client is
// copied into the form once; a later reload of it never overwrites what the user typed.
class ClientFormScreen : public QWidget {
    Q_OBJECT
public:
    ClientFormScreen(ProviderContainer &container, std::optional<qint64> id, QWidget *parent = nullptr);

    // True from the moment a valid submit starts until its answer is back, whether it succeeded or
    // failed.
    bool isSaving() const { return m_saving; }
    ClientType clientType() const { return m_type; }

private:
    QWidget *buildForm();
    void showState();
    void prefill(const ClientDetail &c);
    void setType(ClientType type);
    void renderTypeSelector();
    void startSubmit();
    QCoro::Task<> submit();

    ProviderContainer &m_container;
    std::optional<qint64> m_id;
    ClientType m_type = ClientType::gercekKisi;
    bool m_saving = false;
    // Set by the first prefill(). From then on neither a reload nor a failed one replaces the
    // form.
    bool m_prefilled = false;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_form = nullptr;
    // Optional because it can only be made once the root layout and the form exist.
    std::optional<RecordFormStates> m_states;
    QVBoxLayout *m_typeSlot = nullptr;
    FormField *m_name = nullptr;
    FormField *m_identity = nullptr;
    FormField *m_contact = nullptr;
    QWidget *m_contactBox = nullptr;
    FormField *m_phone = nullptr;
    FormField *m_email = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QCheckBox *m_active = nullptr;
    QWidget *m_activeRow = nullptr;
    BusyButton *m_submit = nullptr;
    UnsavedChanges *m_changes = nullptr;
};

} // namespace kovnel

#pragma once

// The ready-made legal tasks that several screens offer, and the two pickers they need: the
// petition type and the case.

#include "app/core/app_icon.h"
#include "app/core/container_link.h"
#include "app/data/models/case_records.h"
#include "app/data/models/enums.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class ProviderContainer;
class KitText;

// One action on a case: a chat of `kind` that sends `prompt` at once; the petition entry asks
// for the petition type first.
struct CaseAiAction {
    QString label;
    AppIcon icon;
    AiConversationKind kind = AiConversationKind::genel;
    std::optional<QString> prompt;
    bool opensPetitionPicker = false;
};

// In the order screens show them.
const std::vector<CaseAiAction> &caseAiActions();

struct PetitionType {
    QString name;
    QString description;
    QString group; // the heading the picker lists it under
};

const std::vector<PetitionType> &petitionTypes();

// The request text for one type: for a case, "Bu dosya için <name in Turkish lower case>
// taslağı hazırla."; without one, a request that asks the assistant to ask first.
QString petitionRequest(const PetitionType &type, bool hasCase);

// The picker's groups in their order: the case's own area first (by its category), then the
// others in the order their first type appears; empty groups left out.
std::vector<std::pair<QString, std::vector<const PetitionType *>>> petitionGroups(std::optional<CaseCategory> category);

// The text of the entry that lets the assistant choose the petition.
QString petitionSuggestionRequest();

// Lets the user choose a petition type; answers the request text, none when dismissed.
QCoro::Task<std::optional<QString>> showPetitionPicker(QWidget *context, bool offerSuggestion,
                                                       std::optional<CaseCategory> category = std::nullopt,
                                                       bool hasCase = true);

// The answer of the case picker: the chosen case, or none when the user chose to go on without
// one (offered only with allowNone). Dismissing the picker answers no CasePick at all.
struct CasePick {
    std::optional<CaseListItem> item;
};

// Whether a case matches the picker's search text (ordinary lower case, not the Turkish rule).
bool casePickerMatches(const CaseListItem &item, const QString &search);
// The picker shows at most this many cases.
inline constexpr int kCasePickerLimit = 60;

QCoro::Task<std::optional<CasePick>> showCasePicker(QWidget *context, ContainerLink container,
                                                    bool allowNone = false,
                                                    QString title = QStringLiteral("Hangi dosya?"));

// Runs a case action: the petition entry asks for the type first (a dismissed picker ends it);
// then the AI opens on a new chat of the action's kind that sends at once.
QCoro::Task<> runCaseAiAction(QWidget *context, ContainerLink container, CaseAiAction action, qint64 caseId);

// The request texts of the document pages' tasks; the bracketed id tells the server which
// document is meant and is hidden when the message is shown.
QString summarizeDocumentRequest(qint64 documentId, const QString &fileName);
QString reviewDocumentRequest(qint64 documentId, const QString &fileName);
void summarizeDocument(QWidget *context, ProviderContainer &container, std::optional<qint64> caseId, qint64 documentId,
                       const QString &fileName);
void reviewDocument(QWidget *context, ProviderContainer &container, std::optional<qint64> caseId, qint64 documentId,
                    const QString &fileName);

// The case picker's body: the title, the choice without a case, the search field and the
// matching cases of the office.
class CasePickerSheet : public QWidget {
    Q_OBJECT
public:
    CasePickerSheet(ProviderContainer &container, bool allowNone, const QString &title, QWidget *parent = nullptr);
    QString search() const { return m_search; }
    void setSearch(const QString &text);

Q_SIGNALS:
    void chosen(std::optional<kovnel::CaseListItem> item);

private:
    void showCases();

    ProviderContainer &m_container;
    QString m_search;
    QVBoxLayout *m_cases = nullptr;
};

} // namespace kovnel

#pragma once

#include "app/core/ui/adaptive_color.h"
#include "app/data/models/case_records.h"
#include "app/widgets/kit_base.h"

#include <QWidget>

namespace kovnel {

// The three colours a case's status is drawn in: the dot, the label and the tint behind a tag.
struct CaseStatusTone {
    const AdaptiveColor *dot;
    const AdaptiveColor *text;
    const AdaptiveColor *tint;
};
CaseStatusTone caseStatusTone(CaseStatus status);
// Closed and archived cases are drawn quieter.
bool isMutedCase(CaseStatus status);
// The text shown as a case's title: "client — title", or the title alone when the client name
// is empty or the title already begins with it.
QString caseRowTitle(const CaseListItem &item);

// The compact body of one case: file number and status, title, court and lawyer, tags.
class CaseRowBody : public QWidget {
    Q_OBJECT
public:
    explicit CaseRowBody(const CaseListItem &item, QWidget *parent = nullptr);
};

// One case as a row of the narrow case list; a tap opens the case.
class CaseTile : public Tappable {
    Q_OBJECT
public:
    explicit CaseTile(const CaseListItem &item, QWidget *parent = nullptr);
    qint64 caseId() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qint64 m_id;
};

// One case as a card in other screens' lists; a tap opens the case.
class CaseCard : public QWidget {
    Q_OBJECT
public:
    explicit CaseCard(const CaseListItem &item, QWidget *parent = nullptr);
    qint64 caseId() const { return m_id; }
    Tappable *surface() const { return m_surface; }

private:
    qint64 m_id;
    Tappable *m_surface;
};

// Pushes the case's page from a control inside the router's view.
void openCase(QWidget *context, qint64 id);

} // namespace kovnel

#pragma once

#include "app/core/provider.h"
#include "app/data/models/case_records.h"
#include "app/data/models/paged.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace kovnel {

class KitText;

// The status chosen on a lawyer's case list; none for all. One for the whole program, reset to
// none whenever a lawyer's case list opens.
extern const StateProvider<std::optional<CaseStatus>> lawyerCaseStatusProvider;
// One lawyer's cases (at most 200) in the chosen status.
extern const FutureFamily<Paged<CaseListItem>, qint64> lawyerCasesProvider;

// The office's totals and one card per responsible lawyer ("/avukatlar").
class LawyerOverviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit LawyerOverviewScreen(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    QCoro::Task<> refresh();

    ProviderContainer &m_container;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

// One lawyer's cases with a filter by status ("/cases/avukat/:id").
class LawyerCasesScreen : public QWidget {
    Q_OBJECT
public:
    LawyerCasesScreen(ProviderContainer &container, qint64 id, QWidget *parent = nullptr);

private:
    void renderTitle();
    QCoro::Task<> refresh();
    void renderChips();
    void renderCases();

    ProviderContainer &m_container;
    qint64 m_id;
    KitText *m_title = nullptr;
    QWidget *m_chips = nullptr;
    QVBoxLayout *m_chipSlot = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kovnel

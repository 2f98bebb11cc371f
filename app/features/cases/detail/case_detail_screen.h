#pragma once

// The page of one case: its summary, its overview, its work, its documents, its history and its
// AI, on wide windows beside the sidebar and on narrow ones under a coloured header.

#include "app/core/clock.h"
#include "app/core/fmt.h"
#include "app/core/provider.h"
#include "app/data/auth_controller.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/case_records.h"
#include "app/data/models/document_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

class ScreenRefresh;

// Everything the page shows, gathered afresh on every redraw once the case has loaded.
struct CaseData {
    CaseDetail detail;
    // Empty without "courtSync.read" and while the list loads or after it failed.
    std::vector<CourtEvent> courtEvents;
    // None without "documents.read" and while the list loads or after it failed; an empty list
    // still counts as 0.
    std::optional<std::vector<DocumentItem>> documents;
    bool aiEnabled = false;
    AuthState auth;

    // Work items that are neither done nor cancelled.
    int openWorkCount() const;
    // The open item due first; items without a due time after all dated ones.
    std::optional<WorkItem> nextWork() const;
    // The earliest planned hearing strictly after `now`.
    std::optional<Hearing> nextHearing(const QDateTime &now) const;
    // "Özet", "İşler", "Belgeler", "Hareketler" (and "AI" when asked); with `counts`, the open
    // work count when above 0 and the document count whenever the list is there.
    QStringList tabLabels(bool counts, bool ai = false) const;
    bool operator==(const CaseData &) const = default;
};

// The case page. Court events are asked for only with "courtSync.read", documents only with
// "documents.read"; every action shows only with its right. The chosen tab is one value for
// both layouts, so it survives a change of window width: "Hareketler" is the first tab wide
// windows show, "Özet" the first of narrow ones; the wide strip has no "AI" tab.
class CaseDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideDefaultTab = 3;
    static constexpr int narrowDefaultTab = 0;
    static constexpr int assistantWidth = 380;

    CaseDetailScreen(ProviderContainer &container, qint64 caseId, QWidget *parent = nullptr,
                     const Clock &clock = Fmt::systemClock());

    qint64 caseId() const { return m_caseId; }
    bool isWide() const { return m_wide; }
    // The tab the current layout shows.
    int shownTab() const;
    // The gathered data; none before the case has loaded or after it failed.
    std::optional<CaseData> data() const;
    // Invalidates the case and the court event and document lists: the error view's retry.
    void refreshData();
    // The same, then waits for the case's next answer (the pull to refresh of touch screens).
    QCoro::Task<> refresh();
    // Marks a court event seen and refreshes the case's court data; a failure changes nothing.
    QCoro::Task<> markEventSeen(qint64 eventId);
    // Counts the page's full redraws (for checks that an answer redraws once).
    int redraws() const { return m_redraws; }
    // True between a change of what the page shows and the redraw that follows in the next turn.
    // Also while the AI column of a page just drawn waits to be made (after the page's first paint).
    bool redrawPending() const { return m_renderPending || m_assistantStand; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void followRights(const AuthState &auth);
    void scheduleRender();
    void render();
    void renderWide(const std::optional<CaseData> &data);
    void renderNarrow(const std::optional<CaseData> &data);
    // Makes the AI column in the place kept for it.
    void makeAssistant();
    QWidget *loadingOrError();
    // Made on `parent`, the place they are shown in.
    QWidget *tabContent(const CaseData &data, int tab, QWidget *parent);
    QWidget *workTab(const CaseData &data, QWidget *parent);
    // Made on `parent`, from the outside in.
    QWidget *summaryCard(const CaseData &data, QWidget *parent);
    QWidget *narrowHeader(const CaseData &data, QWidget *parent);
    QWidget *moreMenuButton(const AuthState &auth, bool onHeader);
    void selectTab(int index);
    void goBack();
    void goToCases();
    void push(const QString &location);
    void uploadDocument();
    void runMenuEntry(const QString &key);

    ProviderContainer &m_container;
    qint64 m_caseId;
    ScreenRefresh *m_refresh = nullptr;
    const Clock *m_clock;
    std::optional<int> m_tab;
    bool m_wide = false;
    bool m_decided = false;
    bool m_renderPending = false;
    bool m_aiOn = false;
    int m_redraws = 0;
    QString m_rightsKey;
    QVBoxLayout *m_root;
    // Owns the watches of the lists the user may read; replaced when the rights change.
    QPointer<QObject> m_watches;
    // The AI controls live across redraws (a running chat, a typed message) and go with a
    // change of layout, whose new box takes the message being typed.
    QPointer<QWidget> m_assistant;
    QPointer<QWidget> m_dock;
    // The wide AI column's place until the column is made, and whether the next wide redraw
    // makes the column at once (it takes the message typed in the narrow box).
    QPointer<QWidget> m_assistantStand;
    bool m_assistantNow = false;
    QPointer<QScrollArea> m_scroll;
    // The wide page's row: the page's column and the AI column.
    QPointer<QBoxLayout> m_wideRow;
    // What the last redraw showed, so that the content keeps its scroll position when only
    // the data changed.
    int m_shownKey = -1;
    // What the page was last drawn from; none while it shows the loading or an error.
    struct Shown {
        CaseData data;
        std::optional<int> tab;
        qint64 minute = 0;
    };
    std::optional<Shown> m_shown;
};

} // namespace kovnel

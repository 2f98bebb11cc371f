#pragma once

#include "app/core/debouncer.h"
#include "app/core/provider.h"
#include "app/data/document_providers.h"

#include <QPointer>
#include <QWidget>
#include <vector>

#include <QScrollArea>
class QVBoxLayout;
class QHBoxLayout;

namespace kovnel {

class AppSearchField;
class DocumentTile;

// What the archive says when nothing matches the filter.
QString documentEmptyMessage(const DocumentFilter &filter);

// The filter sheet on its own: a working copy of the filter with one kind and one origin at most.
class DocumentFilterSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int cleared = 10;
    static constexpr int applied = 11;
    explicit DocumentFilterSheet(DocumentFilter current, QWidget *parent = nullptr);
    // What the sheet gives back for the way it was closed.
    DocumentFilter result(int code) const;
    const DocumentFilter &draft() const { return m_draft; }

private:
    void sync();

    DocumentFilter m_draft;
};

// The office's document archive: scopes, search, filters, endless pages. The filter and the
// pages live in shared providers; the screen keeps its scroll place, the typed search and
// whether the search field is open.
class DocumentListScreen : public QWidget {
    Q_OBJECT
public:
    explicit DocumentListScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~DocumentListScreen() override;

    bool searchOpen() const { return m_searchOpen; }
    // How many times a tile was built (the benchmark's measure of rebuilt rows).
    int tilesBuilt() const { return m_tilesBuilt; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Fetches the "Gelen" count and the list again; the rows stay until the new ones arrive.
    QCoro::Task<> refresh();
    // The cards built so far (a long page is built over a few turns of the event loop).
    int shownCount() const { return int(m_shown.size()); }

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void renderToolbar();
    void renderChips();
    void renderList();
    void updateFilter(const DocumentFilter &filter);
    void toggleSearch();
    void submitSearch(const QString &text);
    void openFilterSheet();
    void onScroll(int value);
    void push(const QString &location);
    void placeFab();
    void renderFab();
    void ensureListArea();
    void updateTileMargins();
    void showState(QWidget *w);
    void showAdded(const std::vector<QWidget *> &added);
    void continueList();
    void givePlaceBack();
    int shownBottom() const;
    void startAdd();

    ProviderContainer &m_container;
    QString m_searchText;
    Debouncer m_debouncer;
    bool m_searchOpen = false;
    bool m_wide = false;
    int m_tilesBuilt = 0;
    bool m_continuing = false;
    bool m_built = false;
    bool m_filling = false;
    bool m_continueAsked = false;
    // The reader's place in a list made again out of sight: given back once it is shown as tall.
    int m_placeToKeep = 0;

    QVBoxLayout *m_toolbarSlot = nullptr;
    QVBoxLayout *m_searchSlot = nullptr;
    QVBoxLayout *m_chipsSlot = nullptr;
    QVBoxLayout *m_listSlot = nullptr;
    QPointer<QScrollArea> m_scroll;
    QPointer<QVBoxLayout> m_tiles;
    QPointer<QWidget> m_footer;
    QPointer<QWidget> m_stateBox;
    QPointer<AppSearchField> m_search;
    QPointer<QWidget> m_fab;
    // What the list shows now, to append a page instead of building every row again.
    std::vector<DocumentItem> m_shown;
    std::optional<DocumentFilter> m_shownFilter;
};

} // namespace kovnel

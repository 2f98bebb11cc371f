#pragma once

#include "app/data/ai/ai_launch.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/shell_row.h"

#include <QPointer>
#include <functional>
#include <optional>

class QVBoxLayout;
class QScrollArea;

namespace kovnel {

// A row of the sidebar: a tab or a shortcut, with an optional alert badge.
class SidebarRow : public ShellRow {
    Q_OBJECT
public:
    SidebarRow(const AppIcon &icon, const QString &label, bool selected, std::optional<QString> badge,
               std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    std::optional<QString> badge() const { return m_badge; }
    void setBadge(std::optional<QString> badge);
    QSize sizeHint() const override { return {240, 38}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppIcon m_icon;
    QString m_label;
    std::optional<QString> m_badge;
};

class AiHistoryList;

// The sidebar's past AI conversations: a heading with a "new" button, a search field and the
// list. Opening a conversation shows it in the home shell's "AI" tab.
class SidebarHistory : public QWidget {
    Q_OBJECT
public:
    SidebarHistory(ProviderContainer &container, bool expanded, std::optional<qint64> selectedConversationId,
                   QWidget *parent = nullptr);
    // Expanded: takes the height left and scrolls by itself; otherwise natural height.
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setSelectedConversationId(std::optional<qint64> id);
    AiHistoryList *list() const { return m_list; }
    QString query() const { return m_query; }

private:
    void buildList();

    ProviderContainer &m_container;
    bool m_expanded;
    std::optional<qint64> m_selectedId;
    QString m_query;
    QVBoxLayout *m_column = nullptr;
    AiHistoryList *m_list = nullptr;
};

// Puts the widget's tab stops (its own and its children's) right before the first of `next`.
// Qt chains widgets for tabbing in the order they were made; a part made later than what
// follows it on screen (the sidebar's history, a frame's sidebar made on widening) is put back
// in reading order.
void tabBefore(QWidget *widget, QWidget *next);

// Shows the AI tab of the home shell with a launch (none: the AI home), closing any pages
// above the home shell. `taken` runs once the tab has the launch; not when the user keeps what
// is there instead ("Vazgeç" to a question not sent in the tab, or on a page above).
void showAiInHome(QWidget *context, ProviderContainer &container, std::optional<AiLaunch> launch,
                  std::function<void()> taken = {});

// The fixed 272 px column of wide layouts: the tabs in groups, the reports and notifications
// shortcuts and the account row. The home shell builds its own; the framed pages of a page
// stack share one (WideShellFrame).
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(ProviderContainer &container, std::vector<HomeDestination> destinations, QString selected,
            std::function<void(const QString &)> onSelect, QWidget *parent = nullptr);

    void setDestinations(std::vector<HomeDestination> destinations);
    void setSelected(const QString &key);
    QString selected() const { return m_selected; }
    // The rows as shown, top to bottom (tabs and shortcuts).
    QList<SidebarRow *> rows() const;
    SidebarHistory *history() const { return m_history; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void rebuild();
    void updateBadges();
    std::optional<QString> uyapBadge() const;
    std::optional<QString> bellBadge() const;
    void arrange();
    void updateHistorySelection();

    ProviderContainer &m_container;
    std::vector<HomeDestination> m_destinations;
    QString m_selected;
    std::function<void(const QString &)> m_onSelect;
    AuthState m_auth;
    qint64 m_unread = 0;
    qint64 m_unseen = 0;
    bool m_watchingCourt = false;
    QWidget *m_groups = nullptr;
    QWidget *m_footer = nullptr;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_scrolled = nullptr;
    SidebarHistory *m_history = nullptr;
    std::optional<AiLaunch> m_aiSelection;
    std::optional<bool> m_tall;
};

// The floating dark bar of narrow layouts.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    BottomBar(std::vector<HomeDestination> destinations, QString selected, std::function<void(const QString &)> onSelect,
              QWidget *parent = nullptr);
    QSize sizeHint() const override { return {390, 82}; }
    QList<Tappable *> items() const;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace kovnel

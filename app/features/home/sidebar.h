#pragma once

#include "app/features/home/home_screen.h"
#include "app/widgets/kit_base.h"

#include <QPointer>
#include <optional>

class QVBoxLayout;

namespace kovnel {

// A row of the sidebar: a tab or a shortcut, with an optional alert badge.
class SidebarRow : public Tappable {
    Q_OBJECT
public:
    SidebarRow(const AppIcon &icon, const QString &label, bool selected, std::optional<QString> badge,
               std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    std::optional<QString> badge() const { return m_badge; }
    QSize sizeHint() const override { return {240, 38}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppIcon m_icon;
    QString m_label;
    std::optional<QString> m_badge;
};

// The fixed 272 px column of wide layouts: the tabs in groups, the reports and notifications
// shortcuts and the account row. The home shell and the page frames each build their own.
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

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    ProviderContainer &m_container;
    std::vector<HomeDestination> m_destinations;
    QString m_selected;
    std::function<void(const QString &)> m_onSelect;
    AuthState m_auth;
    qint64 m_unread = 0;
    QWidget *m_groups = nullptr;
    QWidget *m_footer = nullptr;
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

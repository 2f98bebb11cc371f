#pragma once

#include "app/widgets/kit_base.h"

#include <QHash>
#include <QList>
#include <optional>

namespace kovnel {

class KitLink;

// The compact filled "add" button with a plus icon of list-page headings.
class AddButton : public Tappable {
    Q_OBJECT
public:
    AddButton(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
};

// The title block of list pages, with an optional subtitle and action.
class PageHeading : public QWidget {
    Q_OBJECT
public:
    PageHeading(const QString &title, std::optional<QString> subtitle = std::nullopt, QWidget *action = nullptr,
                bool wide = false, QWidget *parent = nullptr);
    KitText *titleText() const { return m_title; }
    KitText *subtitleText() const { return m_subtitle; }

private:
    KitText *m_title;
    KitText *m_subtitle = nullptr;
};

// A button of the wide top bar: filled (primary) or outlined.
class BarButton : public Tappable {
    Q_OBJECT
public:
    BarButton(const QString &label, const AppIcon &icon, std::function<void()> onTap, bool primary = false,
              QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isPrimary() const { return m_primary; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;
    QString m_label;
    AppIcon m_icon;
    bool m_primary;
};

// A round icon-only button with a tooltip (the bar's back arrow).
class KitIconButton : public Tappable {
    Q_OBJECT
public:
    KitIconButton(const AppIcon &icon, qreal iconSize, const QString &tooltip, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppIcon m_icon;
    qreal m_iconSize;
};

// The bar at the top of wide pages: back arrow, breadcrumb and actions.
class WideTopBar : public QWidget {
    Q_OBJECT
public:
    WideTopBar(const QString &title, std::optional<QString> section = std::nullopt, std::function<void()> onSection = {},
               std::function<void()> onBack = {}, const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);
    KitText *titleText() const { return m_title; }
    // The tappable section link, or nullptr without a section.
    KitLink *sectionLink() const { return m_section; }
    KitIconButton *backButton() const { return m_back; }
    // One more action after the ones given (a child of the bar already stays where it is).
    void addAction(QWidget *action);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    KitText *m_title;
    KitLink *m_section = nullptr;
    KitIconButton *m_back = nullptr;
};

// Places its child at the top centre, no wider than maxWidth.
class ContentWidth : public QWidget {
    Q_OBJECT
public:
    ContentWidth(QWidget *child, qreal maxWidth, QWidget *parent = nullptr);
    // For a child refilled in place, with nothing in it waiting to be shown: its height is
    // measured again at once instead of on a later turn, so that the page around it is laid out
    // once, with the new content, before it is painted.
    void childRefilled();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followLater();
    void follow();
    bool childSettling() const;
    void placeChild();
    int childWidth(int width) const;
    int childHeight(int width) const;
    QWidget *m_child;
    qreal m_maxWidth;
    bool m_followPending = false;
    int m_waited = 0;
    // The child's heights last given, by width: kept until the child has settled.
    mutable QHash<int, int> m_given;
};

} // namespace kovnel

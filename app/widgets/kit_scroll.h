#pragma once

#include <QScrollArea>

namespace kovnel {

// The scroll area of a page. When the focused widget is disabled (a move in flight) or hidden,
// Qt hands the focus on along the chain and a plain QScrollArea scrolls to whichever widget
// takes it: the page would jump away from where the user is. This one follows the focus only
// when the user moved it (Tab, Shift+Tab), and otherwise hands it on in place.
// A widget that grows (a part of the page shown after the page) takes its new height at once,
// before anything is painted; the scroll bars follow on the next turn of the event loop, as
// they do for any other change.
class KitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit KitScrollArea(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KitScrollWidgetFollower;
    // Called when the widget's layout has run or its size constraints changed.
    void followWidget();

    bool m_growing = false;
};

} // namespace kovnel

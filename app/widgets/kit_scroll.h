#pragma once

#include <QScrollArea>

namespace kovnel {

// The scroll area of a page. When the focused widget is disabled (a move in flight) or hidden,
// Qt hands the focus on along the chain and a plain QScrollArea scrolls to whichever widget
// takes it: the page would jump away from where the user is. This one follows the focus only
// when the user moved it (Tab, Shift+Tab), and otherwise hands it on in place.
class KitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit KitScrollArea(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace kovnel

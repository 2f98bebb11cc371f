#pragma once

#include "app/widgets/kit_base.h"

#include <QWidget>

namespace kovnel {

// A box that only holds and lays out other widgets: it draws nothing and no rule of the
// program's style sheets names it, so it takes its polish without the style sheet's (see
// kit::polishPlainly), which a list of items built from such boxes would otherwise pay for each
// of them. Not for a place a style sheet reaches into with plain QWidget selectors.
class KitBox : public QWidget {
public:
    explicit KitBox(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    bool event(QEvent *e) override { return kit::polishPlainly(this, e) || QWidget::event(e); }
};

} // namespace kovnel

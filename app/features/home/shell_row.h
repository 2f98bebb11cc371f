#pragma once

#include "app/widgets/kit_base.h"

#include <QPainter>

namespace kovnel {

// A row of the sidebar (destinations, account, past AI conversations): they share the tint of
// the selected row and the hover and press veil.
class ShellRow : public Tappable {
    Q_OBJECT
public:
    using Tappable::Tappable;

protected:
    void paintRowBackground(QPainter &p) const
    {
        const QRectF r(rect());
        if (isSelected()) {
            p.setPen(Qt::NoPen);
            p.setBrush(selectedFill.resolved());
            kit::drawRoundedRect(p, r, 9);
        }
        paintInteraction(p, r, 9, AppColors::ink);
    }

private:
    static constexpr AdaptiveColor selectedFill{0xFFEEF1FA, 0xFF2A2F3D};
};

} // namespace kovnel

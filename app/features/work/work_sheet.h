#pragma once

#include "app/core/app_icon.h"
#include "app/core/ui/sheet.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class QVBoxLayout;

namespace kovnel {

// The work screens' bottom sheets: the kit's sheet with its content in a scroll area and a close
// button (they have no cancel button).
class BottomSheet : public Sheet {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget *context, const QString &objectName);
    // Where the sheet's content goes.
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

// One row of a choice sheet.
struct SheetRow {
    QString label;
    std::optional<QString> subtitle;
    std::optional<AppIcon> icon;
    std::optional<KitColor> tone;
    QWidget *leading = nullptr; // instead of the icon (an avatar); the sheet takes it
    QString objectName;
};

// A sheet of rows under a title and an optional header; gives the tapped row's index or none
// when dismissed. While a dialog seam is installed (tests) the seam answers a sheet request with
// the title and the row labels instead.
QCoro::Task<std::optional<int>> chooseFromSheet(QWidget *context, QString title, QWidget *header, QList<SheetRow> rows,
                                                QString objectName);

} // namespace kovnel

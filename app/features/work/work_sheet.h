#pragma once

#include "app/core/app_icon.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class QVBoxLayout;

namespace kovnel {

// A dialog pinned to the bottom of the window, with a drag handle and a rounded top: the work
// screens' bottom sheets. Escape dismisses it.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget *context, const QString &objectName);
    // Where the sheet's content goes.
    QVBoxLayout *body() const { return m_body; }
    // Sizes the sheet to its content (at most 85 % of the window's height) and pins it.
    void place();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QVBoxLayout *m_body;
};

// Shows a dialog window-modal and waits for its result without a nested event loop;
// QDialog::Rejected when it is destroyed first.
QCoro::Task<int> waitForDialog(QDialog *dialog);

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

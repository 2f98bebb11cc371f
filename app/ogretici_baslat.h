#pragma once

#include "app/core/container_link.h"
#include "app/core/provider.h"

#include <QCoroTask>
#include <QWidget>
#include <set>

namespace kovnel {

// Opens the guided tour over the router's window: "Ana Sayfa" at "/", then the overlay with the
// steps for the window's layout. Completes when the tour has closed (at once when there is no
// shown window to lay it over). Closing marks the tour as seen for the signed-in user.
QCoro::Task<> ogreticiyiAc(ContainerLink container);

// Rides on the home shell's page and opens the tour by itself, once per user and run, for a user
// who has not seen it: 900 ms after the page is first shown, and only when the page is still the
// router's top page and no modal dialog is open by then. It is a child object of the page, so
// the page itself stays what the router shows.
class OgreticiKendiliginden : public QObject {
    Q_OBJECT
public:
    OgreticiKendiliginden(ProviderContainer &container, QWidget *child);
    // Puts the automatic start on `child` and gives `child` back.
    static QWidget *sar(ProviderContainer &container, QWidget *child);

    QWidget *child() const { return m_child; }

    // The users for whom the automatic start has begun in this run (of this container).
    static std::set<qint64> &acilanlar(ProviderContainer &container);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> bak();

    ProviderContainer &m_container;
    QWidget *m_child;
    bool m_baktim = false;
};

} // namespace kovnel

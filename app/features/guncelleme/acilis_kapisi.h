#pragma once

#include "app/core/provider.h"

#include <QObject>
#include <memory>

namespace kovnel {

// Where the start stands after sign-in: still checking for an update, open, or sent to the
// update page.
enum class AcilisKapisi { denetleniyor, acik, guncelleme };

// Holds the program's pages back after sign-in until the update check has given a sign, at
// most for the platform's limit (4 seconds), then opens them or sends the user to the update
// page. UI thread only.
class AcilisKapisiDenetcisi : public Notifier<AcilisKapisi>, public std::enable_shared_from_this<AcilisKapisiDenetcisi> {
public:
    explicit AcilisKapisiDenetcisi(Ref ref);
    void baslat();
    // The user goes on without updating.
    void devamEt();

private:
    QCoro::Task<> denetle();

    Ref m_ref;
    QObject m_baglam;
    quint64 m_kusak = 0;
};

extern const ControllerProvider<AcilisKapisiDenetcisi> acilisKapisiProvider;

} // namespace kovnel

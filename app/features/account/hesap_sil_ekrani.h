#pragma once

#include "app/core/provider.h"
#include "app/data/models/notification_records.h"

#include <QCoroTask>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace kovnel {

class BusyButton;

// What deleting one's own account does, asked of the server each time the page opens.
extern const FutureProvider<HesapSilmeBilgisi> hesapSilmeBilgisiProvider;

// Deleting one's own account for good ("/hesap-sil"); for the office's sole partner this closes
// the office. The server decides which case applies; the page explains it, asks for the password
// (and the office's name), confirms, sends and signs out.
class HesapSilEkrani : public QWidget {
    Q_OBJECT
public:
    explicit HesapSilEkrani(ProviderContainer &container, QWidget *parent = nullptr);
    bool isBusy() const { return m_busy; }

private:
    void render(const AsyncValue<HesapSilmeBilgisi> &info);
    void updateButton();
    QCoro::Task<> sil(HesapSilmeBilgisi bilgi);

    ProviderContainer &m_container;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QLineEdit *m_officeName = nullptr;
    QLineEdit *m_password = nullptr;
    BusyButton *m_button = nullptr;
    bool m_busy = false;
    bool m_closesOffice = false;
};

// The explanation shown for the server's answer.
QString hesapSilmeAciklamasi(const HesapSilmeBilgisi &bilgi);

} // namespace kovnel

#pragma once

// The one-time consent to the assistant: the user confirms having read the privacy notice
// before the first message. The server keeps the moment on the user.

#include "app/core/container_link.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QDateTime>
#include <optional>

namespace kovnel {

class AppRow;
class ProviderContainer;

// The gate before every send: true when a consent exists or was just recorded. Without a
// signed-in user: false, no dialog. A refusal at the server shows its message and gives false.
QCoro::Task<bool> yapayZekaRizasiAl(QWidget *context, ContainerLink container);

// The consent dialog: true for "Devam et", false for "Vazgeç", none when closed another way.
QCoro::Task<std::optional<bool>> yapayZekaRizaPenceresi(QWidget *context);

// The round check box of the consent dialog.
class ConsentBox : public Tappable {
    Q_OBJECT
public:
    explicit ConsentBox(QWidget *parent = nullptr);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    QSize sizeHint() const override { return {26, 26}; }

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_checked = false;
};

// "Verildi · dd.MM.yyyy", or "Verilmedi".
QString yapayZekaIzniMetni(const std::optional<QDateTime> &verildi);

// The account row: shows the consent and gives or withdraws it.
class YapayZekaIzniSatiri : public QWidget {
    Q_OBJECT
public:
    explicit YapayZekaIzniSatiri(ProviderContainer &container, QWidget *parent = nullptr);
    AppRow *row() const { return m_row; }

private:
    QCoro::Task<> dokun();
    QCoro::Task<> geriAl();

    ProviderContainer &m_container;
    AppRow *m_row = nullptr;
};

} // namespace kovnel

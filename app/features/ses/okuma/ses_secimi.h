#pragma once

#include "app/core/container_link.h"
#include "app/features/ses/okuma/sesli_okuma.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class QLabel;

namespace kovnel {

// One voice row of the voice choice: radio mark, name, description, and a play/stop button for
// the voice's sample.
class VoiceRow final : public Tappable {
    Q_OBJECT
public:
    VoiceRow(OkumaSesi ses, QWidget *parent);
    void goster(bool secili, bool caliyor);
    Tappable *dugme() const { return m_dugme; }
    bool secili() const { return m_secili; }
    bool caliyor() const { return m_caliyor; }
    OkumaSesi ses() const { return m_ses; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    OkumaSesi m_ses;
    bool m_secili = false;
    bool m_caliyor = false;
    // Room for the radio mark, which the row draws itself so it takes the current theme's ink.
    QWidget *m_isaret;
    Tappable *m_dugme;
};

// The voice choice: female voices, then male ones; tapping a row chooses that voice and plays
// its sample, the row's button plays or stops the sample alone. Closing it stops a sample.
class SesSecimi final : public QWidget {
    Q_OBJECT
public:
    SesSecimi(ProviderContainer &container, QWidget *parent = nullptr);
    ~SesSecimi() override;
    VoiceRow *satir(OkumaSesi ses) const;

private:
    void yenile();

    ProviderContainer &m_container;
    std::shared_ptr<SesliOkuma> m_okuma;
    QList<VoiceRow *> m_satirlar;
};

// Opens the voice choice as a sheet over `context`'s window; completes when it closes.
QCoro::Task<> okumaSesiSec(QWidget *context, ContainerLink container);

} // namespace kovnel

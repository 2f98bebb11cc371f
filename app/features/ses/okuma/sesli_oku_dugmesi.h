#pragma once

#include "app/features/ses/okuma/sesli_okuma.h"
#include "app/widgets/kit_base.h"

#include <memory>

namespace kovnel {

// The small "Dinle" button beside a text: reads it aloud under its own reading id and shows
// "Hazırlanıyor" and "Durdur" while that reading is prepared and heard.
class SesliOkuDugmesi : public Tappable {
    Q_OBJECT
public:
    SesliOkuDugmesi(ProviderContainer &container, QString kimlik, QString metin, bool kaldirilincaDurdur,
                    QWidget *parent = nullptr);
    ~SesliOkuDugmesi() override;

    QString kimlik() const { return m_kimlik; }
    QString etiket() const;
    AppIcon simge() const;
    // Preparing or playing this button's reading.
    bool etkin() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void basildi();

    std::shared_ptr<SesliOkuma> m_okuma;
    QString m_kimlik;
    QString m_metin;
    bool m_kaldirilincaDurdur;
    SesliOkumaDurumu m_durum;
};

} // namespace kovnel

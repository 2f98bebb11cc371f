#pragma once

#include "app/data/ai/ai_records.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kovnel {

class KitText;
class ProviderContainer;

// The text of one law article, fetched when the window is built: its title (the tapped link's
// text until the article's own title arrives), heading, law, text, and the way to the full text
// on the legislation portal.
class MevzuatMaddesiPenceresi : public QWidget {
    Q_OBJECT
public:
    MevzuatMaddesiPenceresi(ProviderContainer &container, qint64 kanunNo, QString madde, QString baslik,
                            QWidget *parent = nullptr);

    // The host name the source line names.
    static QString kaynakSunucusu();

Q_SIGNALS:
    // The body's content changed height (the article or an error arrived).
    void contentChanged();

private:
    enum class State { yukleniyor, hazir, hata };
    QCoro::Task<> getir();
    void render();

    ProviderContainer &m_container;
    qint64 m_kanunNo;
    QString m_madde;
    QString m_baslik;
    State m_durum = State::yukleniyor;
    std::optional<MevzuatMaddesi> m_maddesi;
    QString m_hata;
    quint64 m_generation = 0;

    KitText *m_title = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace kovnel

#pragma once

#include "app/core/clock.h"
#include "app/data/offline_controller.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QVariantAnimation>

#include <optional>

namespace kovnel {

class ProviderContainer;

// A spinning arc, for work in progress.
class KitSpinner : public QWidget {
    Q_OBJECT
public:
    KitSpinner(qreal size, qreal stroke, QWidget *parent = nullptr);
    void setColor(const QColor &c)
    {
        m_color = c;
        m_token.reset();
        update();
    }
    // A theme colour: the arc follows a switch of theme.
    void setColor(const AdaptiveColor &token)
    {
        m_token = token;
        update();
    }
    bool isSpinning() const { return m_spin.state() == QAbstractAnimation::Running; }

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_size;
    qreal m_stroke;
    QColor m_color;
    // The theme's primary colour unless told otherwise, as a progress indicator is by default.
    std::optional<AdaptiveColor> m_token = AppColors::primary;
    QVariantAnimation m_spin;
};

// The one-line strip above the home tabs that says the server cannot be reached or that changes
// wait in the outbox, and sends them on a tap. It keeps no state of its own: it shows the
// controller's state and takes no space when no banner is needed.
class OfflineBanner : public Tappable {
    Q_OBJECT
public:
    explicit OfflineBanner(ProviderContainer &container, QWidget *parent = nullptr, const Clock *clock = nullptr);

    // The text for a state (the line in the middle of the strip).
    static QString messageFor(const OfflineState &state, const Clock &clock);
    // The action word for a state: "Dene", "Gönder", or empty while sending.
    static QString actionFor(const OfflineState &state);

    const OfflineState &shownState() const { return m_state; }
    QString message() const;
    QString action() const;
    bool showsSpinner() const;
    // Background and foreground the strip is heading to (the colour change animates).
    QColor targetBackground() const;
    QColor foreground() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void show(const OfflineState &state);
    QCoro::Task<> runSync();

    ProviderContainer &m_container;
    const Clock *m_clock;
    OfflineState m_state;
    bool m_hasState = false;
    KitSpinner *m_spinner;
    class KitIcon *m_icon = nullptr;
    class KitText *m_text;
    class KitText *m_action;
    QColor m_background;
    QVariantAnimation m_fade;
    bool m_builtDark = false;
};

} // namespace kovnel

#pragma once

#include "app/widgets/kit_base.h"

#include <QPointer>

class QPlainTextEdit;

namespace kovnel {

// The microphone button beside a text box that types what the user says into it. This build
// has no Turkish speech recogniser: the first press says so and the button stays disabled, as
// it does wherever the recogniser cannot start.
class DikteDugmesi : public Tappable {
    Q_OBJECT
public:
    // `controller`: the text box it writes into (its text and caret).
    explicit DikteDugmesi(QPlainTextEdit *controller, QWidget *parent = nullptr);

    bool unavailable() const { return m_unavailable; }
    bool listening() const { return false; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void pressed();

    QPointer<QPlainTextEdit> m_controller;
    bool m_unavailable = false;
};

} // namespace kovnel

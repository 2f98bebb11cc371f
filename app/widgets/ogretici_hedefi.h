#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

namespace kovnel {

// Marks a control as a target of the guided tour under a fixed key for as long as the control
// lives. The marker is a child object of the control: it goes with it, and the registry forgets
// it when it goes. Screens call `isaretle`; the tour finds the control through
// `OgreticiHedefleri`.
class OgreticiHedefi : public QObject {
    Q_OBJECT
public:
    OgreticiHedefi(QWidget *child, QString anahtar);
    ~OgreticiHedefi() override;

    // Marks `child` under `anahtar`; a control already marked moves to the new key.
    static OgreticiHedefi *isaretle(QWidget *child, const QString &anahtar);

    QString anahtar() const { return m_anahtar; }
    void setAnahtar(const QString &anahtar);
    QWidget *child() const { return m_child.data(); }

private:
    QString m_anahtar;
    QPointer<QWidget> m_child;
};

// The process-wide table from key to the controls marked under it, newest last. A key is in the
// table only while something is marked under it. Rectangles are in the coordinates of the
// control's top-level window, which is where the tour's overlay lies.
class OgreticiHedefleri {
public:
    OgreticiHedefleri() = delete;

    // The rectangle of the newest usable registration: the control is alive, shown, laid out
    // and not empty. With `ekran` (the window's size) the rectangle must also overlap it.
    static std::optional<QRect> konum(const QString &anahtar, std::optional<QSize> ekran = std::nullopt);
    // The newest control marked under the key that is still in a window (it may be hidden).
    static QWidget *baglam(const QString &anahtar);
    // Whether anything is registered under the key.
    static bool varMi(const QString &anahtar);

private:
    friend class OgreticiHedefi;
    static void kaydet(const QString &anahtar, OgreticiHedefi *hedef);
    static void sil(const QString &anahtar, OgreticiHedefi *hedef);
};

} // namespace kovnel

#include "app/widgets/ogretici_hedefi.h"

#include <QHash>
#include <vector>

namespace kovnel {

namespace {

// Key to its registrations, oldest first. UI thread only.
QHash<QString, std::vector<OgreticiHedefi *>> &tablo()
{
    static QHash<QString, std::vector<OgreticiHedefi *>> t;
    return t;
}

// A control taken out of its window (a rebuilt bar waiting for deletion) no longer counts; one
// that is a window of its own counts while it is shown.
bool yerinde(const QWidget *w)
{
    return w && (w->parentWidget() != nullptr || w->isVisible());
}

} // namespace

OgreticiHedefi::OgreticiHedefi(QWidget *child, QString anahtar)
    : QObject(child), m_anahtar(std::move(anahtar)), m_child(child)
{
    OgreticiHedefleri::kaydet(m_anahtar, this);
}

OgreticiHedefi::~OgreticiHedefi() { OgreticiHedefleri::sil(m_anahtar, this); }

OgreticiHedefi *OgreticiHedefi::isaretle(QWidget *child, const QString &anahtar)
{
    if (auto *mevcut = child->findChild<OgreticiHedefi *>(QString(), Qt::FindDirectChildrenOnly)) {
        mevcut->setAnahtar(anahtar);
        return mevcut;
    }
    return new OgreticiHedefi(child, anahtar);
}

void OgreticiHedefi::setAnahtar(const QString &anahtar)
{
    if (anahtar == m_anahtar)
        return;
    OgreticiHedefleri::sil(m_anahtar, this);
    m_anahtar = anahtar;
    OgreticiHedefleri::kaydet(m_anahtar, this);
}

void OgreticiHedefleri::kaydet(const QString &anahtar, OgreticiHedefi *hedef)
{
    tablo()[anahtar].push_back(hedef);
}

void OgreticiHedefleri::sil(const QString &anahtar, OgreticiHedefi *hedef)
{
    auto it = tablo().find(anahtar);
    if (it == tablo().end())
        return;
    std::erase(*it, hedef);
    if (it->empty())
        tablo().erase(it);
}

bool OgreticiHedefleri::varMi(const QString &anahtar) { return tablo().contains(anahtar); }

QWidget *OgreticiHedefleri::baglam(const QString &anahtar)
{
    auto it = tablo().constFind(anahtar);
    if (it == tablo().constEnd())
        return nullptr;
    for (auto h = it->rbegin(); h != it->rend(); ++h) {
        QWidget *w = (*h)->child();
        if (yerinde(w))
            return w;
    }
    return nullptr;
}

std::optional<QRect> OgreticiHedefleri::konum(const QString &anahtar, std::optional<QSize> ekran)
{
    auto it = tablo().constFind(anahtar);
    if (it == tablo().constEnd())
        return std::nullopt;
    for (auto h = it->rbegin(); h != it->rend(); ++h) {
        QWidget *w = (*h)->child();
        // Not shown yet (a widget added to a shown parent appears a turn later), hidden in
        // another tab, or its window not shown: nothing to point at.
        if (!yerinde(w) || !w->isVisible())
            continue;
        const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        if (!ekran)
            return r;
        const bool ustuste = r.left() < ekran->width() && r.left() + r.width() > 0 && r.top() < ekran->height()
                             && r.top() + r.height() > 0;
        if (ustuste)
            return r;
    }
    return std::nullopt;
}

} // namespace kovnel

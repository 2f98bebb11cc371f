#include "app/widgets/dikte_dugmesi.h"

#include "app/core/ui/dialogs.h"

#include <QPainter>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {
constexpr AppIcon kMicOutline{0xe02a, "mic_none"};
}

DikteDugmesi::DikteDugmesi(QPlainTextEdit *controller, QWidget *parent) : Tappable(parent), m_controller(controller)
{
    setObjectName(u"dikteDugmesi"_s);
    setToolTip(u"Sesle yaz"_s);
    setAccessibleName(u"Sesle yaz"_s);
    setFixedSize(36, 36);
    setOnTap([this] { pressed(); });
}

void DikteDugmesi::pressed()
{
    if (m_unavailable)
        return;
    m_unavailable = true;
    setOnTap({});
    setEnabled(false);
    update();
    showMessage(this, u"Sesli dikte kullanılamıyor. Cihaz ayarlarından mikrofon iznini kontrol edin."_s);
}

void DikteDugmesi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_unavailable ? AppColors::faint.resolved() : AppColors::muted.resolved();
    kit::paintIcon(p, kMicOutline, rect(), 20, color);
    if (!m_unavailable)
        paintInteraction(p, rect(), 18, AppColors::ink.resolved());
}

} // namespace kovnel

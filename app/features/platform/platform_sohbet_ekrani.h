#pragma once

#include "app/core/provider.h"
#include "app/features/platform/platform_records.h"

#include <QWidget>

class QVBoxLayout;

namespace kovnel {

class KitText;

// One watched conversation of the demo account ("/platform/sohbet/:id"), read only. Every text
// in it is outside input and is shown as plain text: no Markdown, no links.
class PlatformSohbetEkrani : public QWidget {
    Q_OBJECT
public:
    PlatformSohbetEkrani(ProviderContainer &container, qint64 id, QWidget *parent = nullptr);

private:
    void render(const AsyncValue<PlatformSohbetDetay> &chat);

    ProviderContainer &m_container;
    qint64 m_id;
    KitText *m_title = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kovnel

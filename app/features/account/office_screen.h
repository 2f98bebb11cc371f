#pragma once

#include "app/core/provider.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kovnel {

// The office administration hub ("/ofis"): one row per area the user holds the right for.
class OfficeScreen : public QWidget {
    Q_OBJECT
public:
    // `importCourtExport` starts the import of a portal export file over the given context.
    OfficeScreen(ProviderContainer &container, std::function<void(QWidget *)> importCourtExport,
                 QWidget *parent = nullptr);

private:
    void rebuild();
    void push(const QString &path);

    ProviderContainer &m_container;
    std::function<void(QWidget *)> m_import;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    bool m_watchingCourt = false;
};

} // namespace kovnel

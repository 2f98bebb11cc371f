#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kovnel {

class ProviderContainer;

// The body of the account page until its screen comes: the rows that already work, the guided
// tour, the settings rows other features give, and signing out (after a confirmation).
QWidget *accountPlaceholder(ProviderContainer &container, std::function<void()> startTour,
                            QList<QWidget *> settingRows = {});

} // namespace kovnel

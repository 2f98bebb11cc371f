#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kovnel {

// A widget's own style sheet built from theme colours: built now and again on every theme switch,
// since a sheet holds the colours it was given, not the tokens they came from.
void setThemedStyleSheet(QWidget *widget, std::function<QString()> build);

} // namespace kovnel

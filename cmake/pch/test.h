// The screens' headers and GoogleTest. QTest stays out: it reads each test program's own
// QT_TESTCASE_BUILDDIR, which would make one compiled header unusable for the others.
#include "ui.h"

#include <gtest/gtest.h>

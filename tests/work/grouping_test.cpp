#include "app/features/work/work_board.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

TEST(WorkGroupingSmoke, Builds) { EXPECT_EQ(workGroupNames().size(), 6); }

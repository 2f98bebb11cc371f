#pragma once

#include "testserver/demo_office.h"

namespace kovnel::fake {

// The AI side of the demo office.
struct AiDemo {
};

std::shared_ptr<AiDemo> seedAi(const DemoOffice &office);

} // namespace kovnel::fake

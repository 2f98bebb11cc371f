#include "testserver/demo_ai.h"

namespace kovnel::fake {

std::shared_ptr<AiDemo> seedAi(const DemoOffice &office)
{
    (void)office;
    return std::make_shared<AiDemo>();
}

} // namespace kovnel::fake

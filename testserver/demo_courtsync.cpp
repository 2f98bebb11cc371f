#include "testserver/demo_courtsync.h"

namespace kovnel::fake {

std::shared_ptr<CourtSyncDemo> seedCourtSync(const DemoOffice &office)
{
    (void)office;
    return std::make_shared<CourtSyncDemo>();
}

} // namespace kovnel::fake

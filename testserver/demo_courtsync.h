#pragma once

#include "testserver/demo_office.h"

namespace kovnel::fake {

// The court-synchronisation side of the demo office.
struct CourtSyncDemo {
};

std::shared_ptr<CourtSyncDemo> seedCourtSync(const DemoOffice &office);

} // namespace kovnel::fake

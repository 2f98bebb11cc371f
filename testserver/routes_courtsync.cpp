#include "testserver/routes.h"

namespace kovnel::fake {

using namespace routes;

void installCourtSyncRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    (void)server;
    (void)srv;
}

} // namespace kovnel::fake

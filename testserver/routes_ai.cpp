#include "testserver/routes.h"

namespace kovnel::fake {

using namespace routes;

void installAiRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    (void)server;
    (void)srv;
}

} // namespace kovnel::fake

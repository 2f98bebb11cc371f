#include "testserver/fake_office_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iostream>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
} // namespace

// kovnel-fake-server --port N [--demo buyuk [--cases N]] : serves the demo office on 127.0.0.1
// until interrupted; "buyuk" is the large office of a few hundred cases.
int main(int argc, char **argv)
{
    int port = 8765;
    bool large = false;
    int cases = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--demo") == 0 && i + 1 < argc)
            large = std::strcmp(argv[++i], "buyuk") == 0;
        else if (std::strcmp(argv[i], "--cases") == 0 && i + 1 < argc)
            cases = std::max(60, std::atoi(argv[++i]));
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    kovnel::fake::FakeOfficeServer server;
    if (large)
        server.withOffice([cases](kovnel::fake::DemoOffice &o) { o = kovnel::fake::DemoOffice::seededLarge(cases); });
    const int bound = server.start(port);
    if (bound <= 0) {
        std::cerr << "Sahte sunucu başlatılamadı: 127.0.0.1:" << port << '\n';
        return 1;
    }
    std::cout << "Sahte ofis sunucusu http://127.0.0.1:" << bound << " adresinde çalışıyor." << std::endl;
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}

#include "testserver/fake_office_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
} // namespace

// kovnel-fake-server --port N : serves the demo office on 127.0.0.1 until interrupted.
int main(int argc, char **argv)
{
    int port = 8765;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    kovnel::fake::FakeOfficeServer server;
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

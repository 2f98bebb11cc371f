#include "testserver/fake_office_server.h"
#include "testserver/fake_uyap_portal.h"
#include "testserver/hostile_office_server.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
} // namespace

// kovnel-fake-server --port N : serves the demo office on 127.0.0.1 until interrupted.
//   --demo buyuk [--cases N]: the large office of a few hundred cases.
//   --portal-port N: the fake court portal's port (default: the office's port + 1; 0: none);
//   --portal-sinir N: the portal answers its request-limit code after N requests of a session.
//   --paket FILE --paket-surum S --paket-derleme N [--en-az-derleme N]: publishes FILE as the
//   newest Linux release in the update manifest (see `make release-package`).
//   --hostile-port N [--hostile-kind KIND]: also a hostile office on port N: it signs in like
//   the demo, then answers every other request with a broken or hostile answer, each kind in
//   turn or only KIND (malformedJson, wrongTypes, nullObjects, hugeStrings, oddIds, html,
//   emptyBody, deepNesting, drip, resetMidBody, hugeErrorTitle, gzipBomb).
int main(int argc, char **argv)
{
    int port = 8765;
    bool large = false;
    int cases = 600;
    std::string paket, surum = "0.1.1";
    long long derleme = 2, enAz = 0;
    int portalPort = -1, portalLimit = 0;
    int hostilePort = 0;
    std::string hostileKind;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--demo") == 0 && i + 1 < argc)
            large = std::strcmp(argv[++i], "buyuk") == 0;
        else if (std::strcmp(argv[i], "--cases") == 0 && i + 1 < argc)
            cases = std::max(60, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--portal-port") == 0 && i + 1 < argc)
            portalPort = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--portal-sinir") == 0 && i + 1 < argc)
            portalLimit = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--paket") == 0 && i + 1 < argc)
            paket = argv[++i];
        else if (std::strcmp(argv[i], "--paket-surum") == 0 && i + 1 < argc)
            surum = argv[++i];
        else if (std::strcmp(argv[i], "--paket-derleme") == 0 && i + 1 < argc)
            derleme = std::atoll(argv[++i]);
        else if (std::strcmp(argv[i], "--en-az-derleme") == 0 && i + 1 < argc)
            enAz = std::atoll(argv[++i]);
        else if (std::strcmp(argv[i], "--hostile-port") == 0 && i + 1 < argc)
            hostilePort = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hostile-kind") == 0 && i + 1 < argc)
            hostileKind = argv[++i];
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    kovnel::fake::FakeOfficeServer server;
    if (large)
        server.withOffice([cases](kovnel::fake::DemoOffice &o) { o = kovnel::fake::DemoOffice::seededLarge(cases); });
    if (!paket.empty()) {
        std::ifstream in(paket, std::ios::binary);
        if (!in) {
            std::cerr << "Paket okunamadı: " << paket << '\n';
            return 1;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string name = paket.substr(paket.find_last_of('/') + 1);
        server.updates().publish("linux", {surum, derleme, name, bytes.str()});
        server.updates().setMinimumBuild(enAz);
    }
    const int bound = server.start(port);
    if (bound <= 0) {
        std::cerr << "Sahte sunucu başlatılamadı: 127.0.0.1:" << port << '\n';
        return 1;
    }
    std::cout << "Sahte ofis sunucusu http://127.0.0.1:" << bound << " adresinde çalışıyor." << std::endl;
    kovnel::fake::FakeUyapPortal portal;
    if (portalPort != 0) {
        server.withOffice([&portal](kovnel::fake::DemoOffice &o) { portal.seedFrom(o); });
        if (portalLimit > 0)
            portal.setRequestLimit(portalLimit);
        if (portal.start(portalPort < 0 ? bound + 1 : portalPort) <= 0) {
            std::cerr << "Sahte UYAP portalı başlatılamadı." << std::endl;
            return 1;
        }
        std::cout << "Sahte UYAP portalı " << portal.baseUrl() << " adresinde çalışıyor." << std::endl;
    }
    kovnel::fake::HostileOfficeServer hostile;
    if (hostilePort > 0) {
        const auto kind = kovnel::fake::HostileOfficeServer::fromName(hostileKind);
        if (!hostileKind.empty() && !kind) {
            std::cerr << "Bilinmeyen yanıt türü: " << hostileKind << '\n';
            return 1;
        }
        if (kind)
            hostile.answerWith(*kind);
        else
            hostile.answerInTurn();
        if (hostile.start(hostilePort) <= 0) {
            std::cerr << "Düşmanca sunucu başlatılamadı: 127.0.0.1:" << hostilePort << '\n';
            return 1;
        }
        std::cout << "Düşmanca ofis sunucusu " << hostile.baseUrl() << " adresinde çalışıyor." << std::endl;
    }
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    hostile.stop();
    portal.stop();
    server.stop();
    return 0;
}

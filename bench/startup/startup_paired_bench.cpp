// Start-up of the program against a bare Qt Widgets window, in alternating runs on the same
// machine: from just before the process is created (so loading and relocating the libraries
// counts) to the first painted frame, and the peak memory by then. The ratios are the figures
// that count on a shared machine. Usage: bench_startup_paired [pairs]
#include "bench/startup/first_paint_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Run {
    double ms = -1;
    double peakMb = -1;
};

std::string besideThisProgram(const char *name)
{
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string self(buffer.data(), n > 0 ? size_t(n) : 0);
    return self.substr(0, self.rfind('/') + 1) + name;
}

Run runOnce(const std::string &program)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const long long started = kovnel::bench::monotonicNanoseconds();
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        return {};
    }
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const size_t at = text.find("painted-at-ns ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        return {};
    const long long painted = std::atoll(text.c_str() + at + std::strlen("painted-at-ns "));
    return {double(painted - started) / 1e6, double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string program = besideThisProgram("bench_startup");
    const std::string bare = besideThisProgram("bench_bare_window");
    std::vector<double> programMs, bareMs, programMb, bareMb, ratios;
    for (int i = 0; i < pairs; ++i) {
        // Alternating which goes first keeps a warm cache from favouring either side.
        Run p, b;
        if (i % 2) {
            b = runOnce(bare);
            p = runOnce(program);
        } else {
            p = runOnce(program);
            b = runOnce(bare);
        }
        if (p.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "run %d failed (%s)\n", i, p.ms < 0 ? program.c_str() : bare.c_str());
            return 1;
        }
        programMs.push_back(p.ms);
        bareMs.push_back(b.ms);
        programMb.push_back(p.peakMb);
        bareMb.push_back(b.peakMb);
        ratios.push_back(p.ms / b.ms);
    }
    std::printf("start -> first painted frame, %d pairs (medians)\n", pairs);
    std::printf("  program      %7.1f ms   peak %6.1f MB\n", median(programMs), median(programMb));
    std::printf("  bare window  %7.1f ms   peak %6.1f MB\n", median(bareMs), median(bareMb));
    std::printf("  ratio        %7.2fx (median of pair ratios; goal 1.5x)   memory %.2fx (goal 1.5x)\n",
                median(ratios), median(programMb) / median(bareMb));
    return 0;
}

// Start-up of the program against a bare Qt Widgets window, in alternating runs on the same
// machine: from just before the process is created (so loading and relocating the libraries
// counts) to the end of the first painted frame, and the peak memory by then; and for the program, to its
// sign-in page painted. The ratios are the figures that count on a shared machine.
// Usage: bench_startup_paired [pairs]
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

// Each pair launches two executables one after the other and collects what they print through a
// pipe as keys followed by numbers. Those numbers and the kernel's usage figures for the child
// become one Run, and the medians over the pairs are printed at the end. Start times are taken
// here and the other times in the child, so both processes must read the same monotonic clock.
extern char **environ;

namespace {

// Negative means not measured, so a default Run doubles as the failure result.
struct Run {
    double ms = -1;
    double peakMb = -1;
    double signInMs = -1; // the program only
    double wholePeakMb = -1;
    double beforeMainMs = -1;
};

// Takes the first match in the text; a missing key gives -1, which callers test for.
long long valueAfter(const std::string &text, const char *key)
{
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + std::strlen(key));
}

// "/a/b/x" gives "/a/b/" + name. If the link can't be read, rfind's npos + 1 wraps to 0 and the
// bare name is left, relative to the working directory.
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
    // Taken before the spawn so that loading the executable and its libraries is counted.
    const long long started = kovnel::bench::monotonicNanoseconds();
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end, the read loop below would never see end of file.
    close(out[1]);
    if (failed) {
        close(out[0]);
        return {};
    }
    std::string text;
    char chunk[512];
    // Drained before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    // Reports this child's usage alone, not the largest of all children so far.
    wait4(child, &status, 0, &usage);
    // The leading newline keeps this from matching inside "sign-in-painted-at-ns ".
    const long long painted = valueAfter(text, "\npainted-at-ns ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || painted < 0)
        return {};
    const long long peakKb = valueAfter(text, "peak-kb-at-paint ");
    const long long signIn = valueAfter(text, "sign-in-painted-at-ns ");
    Run run;
    run.ms = double(painted - started) / 1e6;
    // Both sources are in kilobytes; the fallback covers the child's whole life, not just up to
    // the paint.
    run.peakMb = double(peakKb >= 0 ? peakKb : usage.ru_maxrss) / 1024.0;
    run.signInMs = signIn >= 0 ? double(signIn - started) / 1e6 : -1;
    run.wholePeakMb = double(usage.ru_maxrss) / 1024.0;
    const long long mainAt = valueAfter(text, "main-at-ns ");
    run.beforeMainMs = mainAt >= 0 ? double(mainAt - started) / 1e6 : -1;
    return run;
}

// Sorts its own copy, and needs at least one value: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Text that isn't a number reads as 0 and is raised to 1, so the medians have a value.
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // The 0 keeps a platform the caller already set; children inherit it through environ.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string program = besideThisProgram("bench_startup");
    const std::string bare = besideThisProgram("bench_bare_window");
    std::vector<double> programMs, bareMs, programMb, bareMb, ratios, signInMs, signInMb, signInRatios, programPre,
        barePre;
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
        // Divided within the pair, so a slowdown hitting both cancels: 300/200 and 600/400 are
        // both 1.5.
        ratios.push_back(p.ms / b.ms);
        programPre.push_back(p.beforeMainMs);
        barePre.push_back(b.beforeMainMs);
        if (p.signInMs > 0) {
            signInMs.push_back(p.signInMs);
            signInMb.push_back(p.wholePeakMb);
            signInRatios.push_back(p.signInMs / b.ms);
        }
    }
    std::printf("start -> first painted frame, %d pairs (medians)\n", pairs);
    std::printf("  program      %7.1f ms   peak %6.1f MB   (%.1f ms of it before main)\n", median(programMs),
                median(programMb), median(programPre));
    std::printf("  bare window  %7.1f ms   peak %6.1f MB   (%.1f ms of it before main)\n", median(bareMs), median(bareMb),
                median(barePre));
    std::printf("  ratio        %7.2fx (median of pair ratios; goal 1.5x)   memory %.2fx (goal 1.5x)\n",
                median(ratios), median(programMb) / median(bareMb));
    // Runs without a sign-in time were left out, so these vectors can be empty.
    if (!signInMs.empty())
        std::printf("  sign-in page %7.1f ms   peak %6.1f MB   ratio %.2fx to the bare window\n", median(signInMs),
                    median(signInMb), median(signInRatios));
    return 0;
}

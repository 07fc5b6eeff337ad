// Resident memory of long headless runs: the executable run for 2,000 and for 20,000 frames,
// each in a child process, and the peak resident size of each. Goal: growth under 10 %.
// Usage: soak_rss [PINVALE] (default: the build's executable).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef PINVALE_EXECUTABLE
#define PINVALE_EXECUTABLE "pinvale"
#endif

// Peak resident size of one run in MB, or a negative value when the run failed.
static double RunMB(const char* exe, long frames)
{
    std::string count = std::to_string(frames);
    char cardTemplate[] = "/tmp/soak_rss_card_XXXXXX";
    if (!mkdtemp(cardTemplate))
        return -1;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl(exe, exe, "--headless", "--frames", count.c_str(), "--card", cardTemplate, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::string cleanup = std::string("rm -rf ") + cardTemplate;
    if (std::system(cleanup.c_str()) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int main(int argc, char** argv)
{
    const char* exe = argc > 1 ? argv[1] : PINVALE_EXECUTABLE;
    double shortRun = RunMB(exe, 2000);
    double longRun = RunMB(exe, 20000);
    if (shortRun <= 0 || longRun <= 0) {
        std::fprintf(stderr, "soak_rss: a run of %s failed\n", exe);
        return 1;
    }
    std::printf("soak_rss_mb_2000: %.1f\n", shortRun);
    std::printf("soak_rss_mb_20000: %.1f\n", longRun);
    std::printf("soak_rss_growth_percent: %.1f (goal under 10)\n", 100.0 * (longRun - shortRun) / shortRun);
    return 0;
}

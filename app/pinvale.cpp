// The executable: reads the host options, then runs the game's main loop.
#include "pad/padscript.h"
#include "pc/pcconfig.h"
#include "vi/vi.h"
#include "shell/main.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#ifndef PINVALE_DEFAULT_DISC
// Turns the command line into the shared PCConfig, checks the disc folder, runs GameMain and
// derives the process's exit status. Option parsing returns -1 to go on, or a final status: 0
// after the help text, 2 for a bad command line. The defaults are stored first, so options simply
// overwrite them.
#define PINVALE_DEFAULT_DISC "disc"
#endif

static const char* kUsage =
    "usage: pinvale [options]\n"
    "  --disc DIR               the disc folder (default: the generated stand-in disc)\n"
    "  --card DIR               memory card slot A, a folder of .gci files\n"
    "                           (default: $XDG_DATA_HOME/pinvale/card or ~/.local/share/pinvale/card)\n"
    "  --headless               no window: offscreen video, no sound, unpaced\n"
    "  --frames N               end the run (status 0) after the Nth presented frame\n"
    "  --input FILE             scripted controller input (see docs/formats/input-script.md)\n"
    "  --screenshot FRAME:FILE  write the picture presented at FRAME as a PNG (repeatable)\n"
    "  --log                    developer log to stderr\n"
    "  --help                   this text\n";

static int Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "pinvale: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// The largest frame count a run takes (a little over a year at 60 frames a second).
static const long kMaxFrames = 0x7fffffffL;

static bool ParseCount(const char* text, long* out)
{
    // strtol would skip leading blanks and accept a sign, so the first character must be a digit:
    // " 12" and "+12" are refused.
    if (!text || *text < '0' || *text > '9')
        return false;
    // strtol does not clear errno on success, so an ERANGE left from earlier would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The end test refuses trailing text such as "12x". The kMaxFrames test matters where long is
    // wider than 32 bits. On failure *out keeps its value.
    if (*end != '\0' || errno == ERANGE || v <= 0 || v > kMaxFrames)
        return false;
    *out = v;
    return true;
}

static std::string DefaultCardDir()
{
    // An empty variable counts as unset, here and for HOME. With neither set, the path is relative
    // to the current folder: ./.local/share/pinvale/card.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/pinvale/card";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/pinvale/card";
}

static bool IsDirectory(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder passes; a missing path does not.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static void OnSignal(int) { PCRequestQuit(0); }

// Parses argv into the host configuration; returns -1 to go on, else an exit status.
static int ParseOptions(int argc, char** argv, PCConfig& cfg)
{
    cfg.discDir = PINVALE_DEFAULT_DISC;
    cfg.cardDir = DefaultCardDir();
    // restartArgs collects the program name and the disc, card, headless and log options;
    // --frames, --input and --screenshot are left out of it.
    cfg.restartArgs.push_back(argv[0]);
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Advances i, so the loop skips the value it took. The next argument is taken whatever it
        // looks like: in "--disc --log" the folder is "--log". When none is left, the message is
        // already printed and the caller just returns 2.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                Usage((a + " needs " + what).c_str());
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--disc") {
            const char* v = value("a folder");
            if (!v)
                return 2;
            cfg.discDir = v;
            cfg.restartArgs.insert(cfg.restartArgs.end(), {a, v});
        } else if (a == "--card") {
            const char* v = value("a folder");
            if (!v)
                return 2;
            cfg.cardDir = v;
            cfg.restartArgs.insert(cfg.restartArgs.end(), {a, v});
        } else if (a == "--headless") {
            cfg.headless = true;
            cfg.restartArgs.push_back(a);
        } else if (a == "--log") {
            cfg.log = true;
            cfg.restartArgs.push_back(a);
        } else if (a == "--frames") {
            const char* v = value("a frame count");
            if (!v)
                return 2;
            if (!ParseCount(v, &cfg.frames))
                return Usage("--frames needs a number from 1 to 2147483647");
        } else if (a == "--input") {
            const char* v = value("a file");
            if (!v)
                return 2;
            // Loaded only to find errors before the game starts: the script is dropped at the end
            // of this block and the configuration keeps just the path.
            PadScript script;
            std::string error;
            if (!PadScriptLoadFile(v, &script, &error)) {
                std::fprintf(stderr, "pinvale: %s\n", error.c_str());
                return 2;
            }
            cfg.inputFile = v;
        } else if (a == "--screenshot") {
            const char* v = value("FRAME:FILE.png");
            if (!v)
                return 2;
            // The first colon separates the parts, so the file name may hold others: "60:a:b.png"
            // means frame 60 and file "a:b.png".
            const char* colon = std::strchr(v, ':');
            long frame = 0;
            if (!colon || !ParseCount(std::string(v, colon).c_str(), &frame) || colon[1] == '\0')
                return Usage("--screenshot needs FRAME:FILE.png, FRAME from 1 to 2147483647");
            cfg.screenshots.push_back({frame, colon + 1});
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    return -1;
}

int main(int argc, char** argv)
{
    PCConfig& cfg = PCGetConfig();
    int status = ParseOptions(argc, argv, cfg);
    if (status >= 0)
        return status;
    if (!IsDirectory(cfg.discDir)) {
        std::fprintf(stderr, "pinvale: disc folder not found: %s\n", cfg.discDir.c_str());
        return 1;
    }
    // Installed after the checks above, so until then these signals keep the effect they had at
    // start.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (GameMain() != 0)
        return 1;
    int result = PCRunExitStatus();
    // Only a status of 0 is replaced, so a more specific one from the run is kept.
    if (VIScreenshotProblems() > 0 && result == 0)
        result = 1;
    if (result == 3)
        std::fprintf(stderr, "pinvale: the run met %d disc data error(s)\n", PCDataErrorCount());
    return result;
}

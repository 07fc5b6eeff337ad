// Host-side run configuration: what the command line of the PC build sets.
// Read by the stand-in SDK layers (disc folder, card folder, headless video, scripted input).
#pragma once
#include <string>
#include <vector>

struct PCScreenshot {
    long frame;        // presented-frame number (1 = first presented frame)
    std::string path;  // PNG file to write
};

struct PCConfig {
    std::string discDir;    // the disc as a directory
    std::string cardDir;    // memory card slot A as a folder of .gci files
    bool headless = false;  // offscreen video, dummy audio, unpaced, synchronous reads
    long frames = 0;        // end the run after this presented frame (0 = never)
    std::string inputFile;  // scripted controller input (empty = live devices)
    std::vector<PCScreenshot> screenshots;
    bool log = false;                      // developer log (DPRINTF, LOGTOFILE) to stderr
    std::vector<std::string> restartArgs;  // argv used by a reset restart (window mode)
};

// The one configuration of the process; filled before anything else starts.
PCConfig& PCGetConfig();

// Quit requests from the host (window closed, --frames reached, SIGINT). The game's frame hub
// turns a request into ApplicationQuitting.
void PCRequestQuit(int exitStatus);
bool PCQuitRequested();
int PCQuitExitStatus();
// Set while the process winds down: helper threads leave their loops and can be joined.
bool PCShuttingDown();
void PCBeginShutdown();

// Damaged or missing disc data met during the run (an archive that does not open or is damaged,
// a fatal drive error). Each file is named once on stderr, in every run; a headless run that met
// one ends with status 3 (PCRunExitStatus), so scripted runs cannot pass over a broken disc.
void PCReportDataError(const char* file, const char* problem);
int PCDataErrorCount();
// The process's exit status once the game has returned: the quit request's status, or 3 for a
// headless run that met a data error.
int PCRunExitStatus();

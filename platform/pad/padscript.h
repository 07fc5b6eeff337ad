// Scripted controller input: frame-indexed pad states from a text file
// (docs/formats/input-script.md).
#pragma once
#include "pad/pad.h"

#include <string>
#include <vector>

struct PadScriptLine {
    u32 frame;
    int port;
    PADStatus status;  // err PAD_ERR_NO_CONTROLLER for "unplug"
};

struct PadScript {
    std::vector<PadScriptLine> lines;  // sorted by frame, stable
};

// Parses the whole text; on failure `error` holds "LINE: message" (tokens shown escaped).
bool PadScriptParse(const char* text, PadScript* out, std::string* error);
// Reads and parses a script file: a regular file of at most kPadScriptMaxBytes, read as bytes,
// no NUL. On failure `error` holds "FILE:LINE: message" or "FILE: message".
constexpr long kPadScriptMaxBytes = 16L << 20;
bool PadScriptLoadFile(const std::string& path, PadScript* out, std::string* error);
// The raw status of `port` at presented frame `frame`: the latest line of that port whose
// frame is not after `frame`. Port 0 is present with nothing held before its first line;
// ports 1-3 report no controller before theirs.
void PadScriptState(const PadScript& script, u32 frame, int port, PADStatus* out);

/*
 * Turns a text script of controller input into a frame-sorted list of pad states and answers what
 * a port reads at a given frame. PadScriptLoadFile checks and reads the file, then hands the text
 * to PadScriptParse, which builds one complete PADStatus per line and sorts the lines;
 * PadScriptState looks the result up. The lookup depends on that sort order. A failed load or
 * parse leaves the line list empty and puts the reason in the error string.
 */
#include "pad/padscript.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Name {
    const char* name;
    u16 bit;
};

const Name kButtons[] = {
    {"a", PAD_BUTTON_A},   {"b", PAD_BUTTON_B},       {"x", PAD_BUTTON_X},       {"y", PAD_BUTTON_Y},
    {"z", PAD_TRIGGER_Z},  {"l", PAD_TRIGGER_L},      {"r", PAD_TRIGGER_R},      {"start", PAD_BUTTON_START},
    {"up", PAD_BUTTON_UP}, {"down", PAD_BUTTON_DOWN}, {"left", PAD_BUTTON_LEFT}, {"right", PAD_BUTTON_RIGHT},
};

// A token as it may be shown on a terminal: printable ASCII as it stands, the rest as \\xNN.
std::string Shown(const std::string& s)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Bytes are taken as unsigned so that the shift below stays within kHex: byte 0x1b becomes
    // \x1b. A backslash is escaped too, so plain text cannot pass for an escape.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseInt(const std::string& s, long lo, long hi, long* out)
{
    // strtol reads an empty string as 0 with nothing left over, so it could pass the test below.
    if (s.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool ParsePair(const std::string& s, s8* x, s8* y)
{
    size_t comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    long a, b;
    // Extra commas fail here: for "1,2,3" the second half is "2,3", where strtol stops at the
    // comma. The outputs are written only when both halves are good.
    if (!ParseInt(s.substr(0, comma), -128, 127, &a) || !ParseInt(s.substr(comma + 1), -128, 127, &b))
        return false;
    *x = static_cast<s8>(a);
    *y = static_cast<s8>(b);
    return true;
}

}  // namespace

bool PadScriptParse(const char* text, PadScript* out, std::string* error)
{
    out->lines.clear();
    std::istringstream in(text ? text : "");
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) {
        *error = std::to_string(lineNo) + ": " + msg;
        out->lines.clear();
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line number in
        // the file.
        lineNo++;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string frameWord, portWord, w;
        if (!(words >> frameWord))
            continue;  // blank or comment
        if (!(words >> portWord))
            return fail("expected a port after the frame");
        long frame, port;
        if (!ParseInt(frameWord, 0, 0x7fffffffL, &frame))
            return fail("bad frame \"" + Shown(frameWord) + "\"");
        if (!ParseInt(portWord, 0, PAD_MAX_CONTROLLERS - 1, &port))
            return fail("bad port \"" + Shown(portWord) + "\" (0-3)");
        PadScriptLine sl{};
        sl.frame = static_cast<u32>(frame);
        sl.port = static_cast<int>(port);
        sl.status.err = PAD_ERR_NONE;
        bool any = false;
        while (words >> w) {
            any = true;
            std::string lw = Lower(w);
            if (lw == "-")
                continue;
            if (lw == "unplug") {
                sl.status = PADStatus{};
                sl.status.err = PAD_ERR_NO_CONTROLLER;
                continue;
            }
            size_t eq = lw.find('=');
            if (eq != std::string::npos) {
                std::string key = lw.substr(0, eq), val = lw.substr(eq + 1);
                long v;
                if (key == "stick" && ParsePair(val, &sl.status.stickX, &sl.status.stickY))
                    continue;
                if (key == "cstick" && ParsePair(val, &sl.status.substickX, &sl.status.substickY))
                    continue;
                if (key == "ltrigger" && ParseInt(val, 0, 255, &v)) {
                    sl.status.triggerLeft = static_cast<u8>(v);
                    continue;
                }
                if (key == "rtrigger" && ParseInt(val, 0, 255, &v)) {
                    sl.status.triggerRight = static_cast<u8>(v);
                    continue;
                }
                // Reached by an unknown key as well as by a known key whose value did not parse,
                // since each test above needs both.
                return fail("bad value \"" + Shown(w) + "\"");
            }
            bool found = false;
            for (const Name& n : kButtons)
                if (lw == n.name) {
                    sl.status.button |= n.bit;
                    found = true;
                }
            if (!found)
                return fail("unknown button \"" + Shown(w) + "\"");
        }
        if (!any)
            return fail("expected a state after the port (\"-\" for none)");
        // "unplug" wins over the whole line, whatever the token order: in "10 0 unplug a" the A
        // bit is set after the reset above and cleared here.
        if (sl.status.err != PAD_ERR_NONE)
            sl.status = PADStatus{static_cast<u16>(0), 0, 0, 0, 0, 0, 0, 0, 0, PAD_ERR_NO_CONTROLLER};
        // A held digital trigger is also fully pressed unless the line gives its level.
        if ((sl.status.button & PAD_TRIGGER_L) && sl.status.triggerLeft == 0)
            sl.status.triggerLeft = 255;
        if ((sl.status.button & PAD_TRIGGER_R) && sl.status.triggerRight == 0)
            sl.status.triggerRight = 255;
        out->lines.push_back(sl);
    }
    // Stability makes the later of two lines with the same frame and port win, because
    // PadScriptState keeps the last match.
    std::stable_sort(out->lines.begin(), out->lines.end(),
                     [](const PadScriptLine& a, const PadScriptLine& b) { return a.frame < b.frame; });
    return true;
}

void PadScriptState(const PadScript& script, u32 frame, int port, PADStatus* out)
{
    *out = PADStatus{};
    out->err = port == 0 ? PAD_ERR_NONE : PAD_ERR_NO_CONTROLLER;
    for (const PadScriptLine& l : script.lines) {
        if (l.frame > frame)
            break;
        // A line replaces the whole state and nothing is merged: with "5 0 a" and "9 0 b", frames
        // 5 to 8 hold A and frame 9 onwards holds B alone.
        if (l.port == port)
            *out = l.status;
    }
}

bool PadScriptLoadFile(const std::string& path, PadScript* out, std::string* error)
{
    out->lines.clear();
    auto fail = [&](const std::string& msg) {
        *error = Shown(path) + ": " + msg;
        return false;
    };
    // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, so the file type
    // test below gets to refuse it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno == ENOENT ? "no such file" : "cannot be read");
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return fail("not a regular file");
    }
    if (st.st_size > kPadScriptMaxBytes) {
        close(fd);
        return fail("larger than " + std::to_string(kPadScriptMaxBytes) + " bytes");
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t got = read(fd, &text[done], text.size() - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    // Trims the zero padding when the file got shorter after fstat; left in, it would be reported
    // as a NUL byte.
    text.resize(done);
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        long line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n'));
        *error = Shown(path) + ":" + std::to_string(line) + ": NUL byte";
        return false;
    }
    std::string parseError;
    if (!PadScriptParse(text.c_str(), out, &parseError)) {
        *error = Shown(path) + ":" + parseError;
        return false;
    }
    return true;
}

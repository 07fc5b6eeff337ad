/*
 * Sends diagnostic text to stderr when logging is on, and to the sink, if one is set, regardless
 * of that switch.
 */
#include "shell/debug.h"

#include "pc/pcconfig.h"

#include <cstdarg>
#include <cstdio>

static DebugSink sSink = nullptr;

void DebugSetSink(DebugSink sink) { sSink = sink; }

void DPRINTF(const char* format, ...)
{
    if (!PCGetConfig().log && !sSink)
        return;
    // A formatted line longer than 1023 characters is cut, not overrun.
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (PCGetConfig().log)
        std::fputs(line, stderr);
    if (sSink)
        sSink(line);
}

void LOGTOFILE(const char* text)
{
    if (!text)
        return;
    if (PCGetConfig().log) {
        std::fputs(text, stderr);
        // The newline goes to stderr only; the sink gets the bare text.
        std::fputc('\n', stderr);
    }
    if (sSink)
        sSink(text);
}

void LOGTOFILE(char* text) { LOGTOFILE(static_cast<const char*>(text)); }

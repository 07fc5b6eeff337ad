// Developer diagnostics. Silent in normal play; the --log switch sends them to stderr.
#pragma once

void DPRINTF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOGTOFILE(char* text);
void LOGTOFILE(const char* text);

// Tests: every diagnostic line is also handed to the sink (nullptr removes it).
typedef void (*DebugSink)(const char* line);
void DebugSetSink(DebugSink sink);

// The sound-bank files: a ".spt" sound table and a ".spd" sample file
// (docs/formats/soundbank.md). The game reads them through sp.h; tools write them here.
#pragma once
#include "types.h"

#include <string>
#include <vector>

#define SPT_MAGIC "PVST"
#define SPT_VERSION 1
#define SPT_HEADER_BYTES 16
#define SPT_ENTRY_BYTES 32
#define SPT_MAX_ENTRIES 256
#define SPT_FLAG_LOOP 0x1u
#define SPT_FORMAT_PCM16 0

// One entry as stored in the table: offsets in bytes into the sample file, lengths and loop
// points in samples (loopEnd exclusive).
struct SPFileSound {
    u32 flags;
    u32 format;
    u32 sampleRate;
    u32 offset;
    u32 length;
    u32 loopStart;
    u32 loopEnd;
};

// Validates a whole table file; false with a message on anything out of bounds.
bool SPParseTableFile(const u8* data, size_t size, std::vector<SPFileSound>* out, u32* sampleBytes, std::string* error);

// A sound to write: mono 16-bit samples; loop points in samples, loopEnd exclusive (0 = end).
struct SPBankSound {
    std::vector<s16> samples;
    u32 sampleRate = 22050;
    bool loop = false;
    u32 loopStart = 0;
    u32 loopEnd = 0;
};

bool SPWriteBank(const std::vector<SPBankSound>& sounds, std::vector<u8>* spt, std::vector<u8>* spd,
                 std::string* error);

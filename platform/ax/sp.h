// Stand-in for the console's sound-table library: a loaded ".spt" table bound to its samples
// in auxiliary memory, and voice set-up for one of its entries.
#pragma once
#include "ax/ax.h"
#include "types.h"

#define SP_TYPE_ONESHOT 0
#define SP_TYPE_LOOP 1

struct SPSoundEntry {
    u32 type;  // SP_TYPE_ONESHOT or SP_TYPE_LOOP
    u32 sampleRate;
    u32 offset;     // bytes into the sample file
    u32 length;     // samples
    u32 loopStart;  // samples
    u32 loopEnd;    // samples, exclusive
    // Set by SPInitSoundTable: sample addresses (byte address / 2) in auxiliary memory.
    u32 currentAddr;
    u32 loopAddr;
    u32 endAddr;
};

struct SPSoundTable {
    u32 entries;
    u32 sampleBytes;  // the sample file's size the table was written for
    SPSoundEntry sound[1];
};

// Reads and validates a table from the disc into a block of the current heap (OSFree it);
// NULL when the file is missing, malformed or the heap is full.
SPSoundTable* SPReadSoundTable(const char* path);
// Binds the table to samples pushed at aramBase (aramBytes long). FALSE, leaving the table
// unusable (no entries), when the samples are shorter than the table needs.
BOOL SPInitSoundTable(SPSoundTable* table, u32 aramBase, u32 aramBytes, u32 zeroBase);
SPSoundEntry* SPGetSoundEntry(SPSoundTable* table, u32 index);
// Sets the voice's addresses, loop and resampling ratio for the entry played at its own rate
// (sampleRate 0) or at `sampleRate`.
void SPPrepareSound(SPSoundEntry* sound, AXVPB* voice, u32 sampleRate);

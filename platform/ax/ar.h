// Stand-in for the console's auxiliary audio memory (AR), its DMA queue (ARQ) and the audio
// memory manager (AM). Auxiliary memory is one host buffer addressed by byte offsets; copies
// complete at once.
#pragma once
#include "types.h"

#define AR_SIZE 0x1000000u          // 16 MB
#define AR_SYSTEM_RESERVED 0x4000u  // the first 16 KB are never handed out

// Returns the first allocatable address. `stack` receives up to numEntries block lengths.
u32 ARInit(u32* stack, u32 numEntries);
BOOL ARCheckInit();
// Takes `length` bytes (rounded up to 32) from the top of the allocated area; 0 when full.
u32 ARAlloc(u32 length);
// Returns the last block; its length goes to *length when given.
u32 ARFree(u32* length);
u32 ARGetSize();
// Host access: a pointer to [addr, addr + length) or NULL when it leaves the memory.
u8* ARHostBytes(u32 addr, u32 length);

#define ARQ_TYPE_MRAM_TO_ARAM 0
#define ARQ_TYPE_ARAM_TO_MRAM 1
#define ARQ_PRIORITY_LOW 0
#define ARQ_PRIORITY_HIGH 1

struct ARQRequest;
typedef void (*ARQCallback)(ARQRequest* request);
struct ARQRequest {
    u32 owner;
    u32 type;
    u32 priority;
    u32 length;
    ARQCallback callback;
};

void ARQInit();
// Main-memory sides are given as host pointers.
void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, const void* mram, u32 aram, u32 length,
                    ARQCallback callback);

// The audio memory manager: a bump area inside ARAM with a 256-byte zero buffer at its start.
void AMInit(u32 aramBase, u32 size);
// Discards everything pushed since AMInit.
void AMReset();
u32 AMGetZeroBuffer();
// Copies a disc file into auxiliary memory through `buffer` (bufferSize bytes a step); returns
// its ARAM address, 0 when the file is missing or does not fit. *bytes gets its length.
u32 AMPushBuffered(const char* path, void* buffer, u32 bufferSize, u32* bytes);
// First free byte after the last push.
u32 AMGetFreeAddress();

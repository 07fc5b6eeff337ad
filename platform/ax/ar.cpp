/*
 * Keeps auxiliary memory in one host buffer, with a stack allocator, immediate copies and a bump
 * area for whole files on top. ARInit creates the buffer; until then allocation fails and
 * ARHostBytes returns null. Copies and the zero fill get their pointers from ARHostBytes, which
 * does the range check. The bump area uses the range given to AMInit and takes nothing from
 * ARAlloc.
 */
#include "ax/ar.h"

#include "ax/axdisc.h"
#include "os/os.h"

#include <cstdio>
#include <cstring>
#include <vector>

static std::vector<u8> sMemory;
static u32 sTop = AR_SYSTEM_RESERVED;
static u32* sStack = nullptr;
static u32 sStackEntries = 0;
static u32 sStackUsed = 0;

u32 ARInit(u32* stack, u32 numEntries)
{
    // A repeated ARInit keeps the bytes and resets only the allocator.
    if (sMemory.empty())
        sMemory.assign(AR_SIZE, 0);
    sTop = AR_SYSTEM_RESERVED;
    sStack = stack;
    sStackEntries = numEntries;
    sStackUsed = 0;
    return AR_SYSTEM_RESERVED;
}

BOOL ARCheckInit() { return sMemory.empty() ? FALSE : TRUE; }

u32 ARAlloc(u32 length)
{
    // Rounds up to 32: 100 becomes 128. A length near the top of u32 wraps to a small value, which
    // len < length catches.
    u32 len = (length + 31u) & ~31u;
    if (sMemory.empty() || len < length || len > AR_SIZE - sTop)
        return 0;
    if (sStack && sStackUsed >= sStackEntries)
        return 0;
    u32 addr = sTop;
    sTop += len;
    if (sStack)
        sStack[sStackUsed++] = len;
    return addr;
}

u32 ARFree(u32* length)
{
    if (!sStack || sStackUsed == 0)
        return sTop;
    // Blocks come back in reverse order of allocation, since only their lengths are stored.
    u32 len = sStack[--sStackUsed];
    sTop -= len;
    if (length)
        *length = len;
    return sTop;
}

u32 ARGetSize() { return AR_SIZE; }

u8* ARHostBytes(u32 addr, u32 length)
{
    // Compares by subtraction because addr + length could wrap around.
    if (sMemory.empty() || addr > AR_SIZE || length > AR_SIZE - addr)
        return nullptr;
    return sMemory.data() + addr;
}

void ARQInit() {}

void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, const void* mram, u32 aram, u32 length,
                    ARQCallback callback)
{
    if (request) {
        request->owner = owner;
        request->type = type;
        request->priority = priority;
        request->length = length;
        request->callback = callback;
    }
    u8* a = ARHostBytes(aram, length);
    if (a && mram) {
        if (type == ARQ_TYPE_MRAM_TO_ARAM)
            std::memcpy(a, mram, length);
        else
            std::memcpy(const_cast<void*>(mram), a, length);
    }
    // Runs before the function returns, so a request never stays pending.
    if (callback)
        callback(request);
}

// --- audio memory manager ------------------------------------------------------------------

static const u32 kZeroBytes = 256;
static u32 sAmBase = 0, sAmSize = 0, sAmFree = 0;

void AMInit(u32 aramBase, u32 size)
{
    sAmBase = aramBase;
    sAmSize = size;
    AMReset();
}

void AMReset()
{
    sAmFree = sAmBase + kZeroBytes;
    if (u8* z = ARHostBytes(sAmBase, kZeroBytes))
        std::memset(z, 0, kZeroBytes);
}

u32 AMGetZeroBuffer() { return sAmBase; }
u32 AMGetFreeAddress() { return sAmFree; }

u32 AMPushBuffered(const char* path, void* buffer, u32 bufferSize, u32* bytes)
{
    if (bytes)
        *bytes = 0;
    if (!buffer || bufferSize == 0 || sAmSize == 0)
        return 0;
    std::FILE* f = AXHostOpenDiscFile(path);
    if (!f) {
        OSReport("AMPushBuffered: cannot open %s\n", path);
        return 0;
    }
    u32 start = sAmFree;
    u32 limit = sAmBase + sAmSize;
    u32 at = start;
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buffer, 1, bufferSize, f);
        if (n == 0)
            break;
        // Checked before each step's copy, so no byte lands past the limit.
        if (n > limit - at) {
            OSReport("AMPushBuffered: %s does not fit in audio memory\n", path);
            ok = false;
            break;
        }
        ARQRequest req;
        ARQPostRequest(&req, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, buffer, at, static_cast<u32>(n), nullptr);
        at += static_cast<u32>(n);
    }
    std::fclose(f);
    // sAmFree has not moved yet, so the next push overwrites a partly loaded file.
    if (!ok)
        return 0;
    // The next file starts on a 32-byte boundary: 100 bytes at 0x4100 end at 0x4164, and the next
    // start is 0x4180. *bytes still gets 100.
    sAmFree = (at + 31u) & ~31u;
    if (sAmFree > limit)
        sAmFree = limit;
    if (bytes)
        *bytes = at - start;
    return start;
}

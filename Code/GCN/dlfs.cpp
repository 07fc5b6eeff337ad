/*
 * Serves the engine's file calls from the disc: the plug-in puts its functions into the engine's
 * file table when it is opened and restores the saved ones when it is closed. An open file is a
 * DLFILE with a 10,240-byte window; reads and seeks work on the logical position and refill the
 * window when it misses. Disc transfers go through dlDVDRead, which posts an asynchronous read and
 * waits until the callback clears DVDReadInProgress. That flag and the length beside it are
 * global, so a mutex admits one read at a time.
 */
#include "GCN/dlfs.h"

#include "GCN/diskerror.h"
#include "os/os.h"
#include "pc/pcconfig.h"
#include "shell/main.h"
#include "rwcore.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

int FSOpenFiles = 0;
std::atomic<int> DVDReadInProgress{0};
std::atomic<int> DVDLastReadLength{0};

// The plug-in's data: the functions installed before ours, and whether ours are in.
static RwFileFunctions sSavedFunctions;
static int sInstalled = 0;
static int sModuleCount = 0;
static std::mutex sReadLock;  // one blocking read at a time
static const std::thread::id sMainThread = std::this_thread::get_id();

static bool Quitting() { return ApplicationQuitting != 0 || PCQuitRequested(); }
static bool OnMainThread() { return std::this_thread::get_id() == sMainThread; }

// Compares the whole string, so a spelling outside the table, such as "rt", gives 0. dlFopen
// accepts just the value 1, which "r" and "rb" give.
int dlAccessToMode(const char* mode)
{
    if (!mode)
        return 0;
    static const struct {
        const char* text;
        int bits;
    } kModes[] = {{"r", 1},  {"rb", 1},  {"w", 14},  {"wb", 14},  {"a", 6},  {"ab", 6},
                  {"r+", 3}, {"r+b", 3}, {"w+", 15}, {"w+b", 15}, {"a+", 7}, {"a+b", 7}};
    for (const auto& m : kModes)
        if (std::strcmp(mode, m.text) == 0)
            return m.bits;
    return 0;
}

// --- the plug-in ---------------------------------------------------------------------------

void* _rwDolphinFSOpen(void* instance, RwInt32, RwInt32)
{
    RwFileFunctions* io = RwOsGetFileInterface();
    if (!io)
        return nullptr;
    // A second open without a close must not save again: the table then holds our own functions,
    // and the close would restore those instead of the engine's.
    if (!sInstalled) {
        sSavedFunctions = *io;
        io->rwfexist = dlFexist;
        io->rwfopen = dlFopen;
        io->rwfclose = dlFclose;
        io->rwfread = dlFread;
        io->rwfwrite = dlFwrite;
        io->rwfgets = dlFgets;
        io->rwfputs = dlFputs;
        io->rwfeof = dlFeof;
        io->rwfseek = dlFseek;
        io->rwfflush = dlFflush;
        io->rwftell = dlFtell;
        sInstalled = 1;
    }
    sModuleCount++;
    return instance;
}

void* _rwDolphinFSClose(void* instance, RwInt32, RwInt32)
{
    RwFileFunctions* io = RwOsGetFileInterface();
    if (sInstalled && io)
        *io = sSavedFunctions;
    sInstalled = 0;
    if (sModuleCount > 0)
        sModuleCount--;
    return instance;
}

int DolphinInstallFileSystem()
{
    DVDInit();
    // 48 bytes of plug-in data on the console: the eleven saved functions and the free list.
    return RwEngineRegisterPlugin(48, rwID_DOLPHINDEVICEMODULE, _rwDolphinFSOpen, _rwDolphinFSClose) >= 0;
}

// --- the blocking read ---------------------------------------------------------------------

void DVDReadCallback(s32 result, DVDFileInfo*)
{
    // The length is stored before the flag is cleared, because dlDVDRead picks it up as soon as it
    // sees the flag drop.
    DVDLastReadLength = result;
    DVDReadInProgress = 0;
}

long dlDVDRead(DVDFileInfo* file, void* buffer, long length, long offset)
{
    // The lock is not recursive and is held for the whole wait, so nothing that GCNDiskWaitPass
    // runs may start another read here.
    std::lock_guard<std::mutex> g(sReadLock);
    if (length <= 0 || length > 0x7fffffff || offset < 0 || offset > 0x7fffffff)
        return DVD_RESULT_FATAL_ERROR;
    const bool main = OnMainThread();
    // Set before the request is posted: the callback may run before DVDReadAsyncPrio returns, and
    // setting the flag after that would undo the clear and leave the loop waiting.
    DVDReadInProgress = 1;
    if (!DVDReadAsyncPrio(file, buffer, static_cast<s32>(length), static_cast<s32>(offset), DVDReadCallback, 2)) {
        DVDReadInProgress = 0;
        return DVD_RESULT_FATAL_ERROR;
    }
    while (DVDReadInProgress) {
        if (Quitting()) {
            DVDCancel(&file->cb);
            DVDReadInProgress = 0;
            return DVD_RESULT_FATAL_ERROR;
        }
        s32 status = DVDGetDriveStatus();
        // The read may end while the status is fetched; this test saves a needless pass, which
        // could draw a message or stay in the error box.
        if (!DVDReadInProgress)
            break;
        if (main)
            GCNDiskWaitPass(status);
        else
            OSYieldThread();  // the main thread's services are not ours to run
    }
    long result = DVDLastReadLength;
    if (result == DVD_RESULT_CANCELED)
        return 0;
    if (result == DVD_RESULT_FATAL_ERROR) {
        // The player must switch off; only quitting leaves.
        PCReportDataError("disc", "fatal drive error");
        while (!Quitting()) {
            if (main)
                GCNDiskErrorDisplay(GCNDiskErrorText(DVD_STATE_FATAL_ERROR), nullptr, 1);
            else
                OSYieldThread();
        }
        return DVD_RESULT_FATAL_ERROR;
    }
    return result;
}

// --- file records --------------------------------------------------------------------------

static u32 Round32(u32 v) { return (v + 31u) & ~31u; }

static DLFILE* Record(void* p) { return static_cast<DLFILE*>(p); }

static bool InWindow(const DLFILE* f, u32 at)
{
    return f->windowLength > 0 && at >= f->windowStart && at - f->windowStart < f->windowLength;
}

static void SyncBufferPos(DLFILE* f)
{
    f->bufferPos = InWindow(f, f->position) ? f->position - f->windowStart : DL_WINDOW_SIZE;
}

// Fills the window with the transfer that starts at `start` (a multiple of 32 inside the file).
static bool Refill(DLFILE* f, u32 start)
{
    // Disc transfers come in multiples of 32 bytes, file ends do not: with 100 bytes left the
    // transfer is 128 but windowLength becomes 100, so the padding is not served as file data. A
    // start past the size would wrap this subtraction.
    u32 left = f->size - start;
    u32 transfer = Round32(left) < DL_WINDOW_SIZE ? Round32(left) : DL_WINDOW_SIZE;
    // Emptied first, since a failed read may have overwritten part of the buffer; the window then
    // holds nothing rather than mixed data.
    f->windowLength = 0;
    if (transfer == 0 || dlDVDRead(&f->fileInfo, f->buffer, transfer, start) < static_cast<long>(transfer))
        return false;
    f->windowStart = start;
    f->windowLength = left < DL_WINDOW_SIZE ? left : DL_WINDOW_SIZE;
    return true;
}

int dlFexist(const char* name)
{
    RwFileFunctions* io = RwOsGetFileInterface();
    if (!io)
        return 0;
    void* f = io->rwfopen(name, "r");
    if (!f)
        return 0;
    io->rwfclose(f);
    return 1;
}

void* dlFopen(const char* name, const char* mode)
{
    if (dlAccessToMode(mode) != 1 || !name)
        return nullptr;
    DLFILE* f = static_cast<DLFILE*>(::operator new(sizeof(DLFILE), std::align_val_t(32), std::nothrow));
    if (!f)
        return nullptr;
    std::memset(static_cast<void*>(f), 0, sizeof(DLFILE));
    if (!DVDOpen(name, &f->fileInfo)) {
        ::operator delete(f, std::align_val_t(32));
        return nullptr;
    }
    f->position = 0;
    f->size = DVDGetLength(&f->fileInfo);
    f->bufferPos = DL_WINDOW_SIZE;
    f->mode = 1;
    FSOpenFiles++;
    return f;
}

int dlFclose(void* record)
{
    if (!record || FSOpenFiles <= 0)
        return -1;
    DLFILE* f = Record(record);
    if (!DVDClose(&f->fileInfo))
        return -1;
    ::operator delete(f, std::align_val_t(32));
    FSOpenFiles--;
    return 0;
}

// Moves bytes but answers whole items: with size 4 and ten bytes left in the file, a request for
// five items copies ten bytes, leaves the position at the end and answers 2.
size_t dlFread(void* buffer, size_t size, size_t count, void* record)
{
    if (!record || !buffer || size == 0 || count == 0)
        return 0;
    DLFILE* f = Record(record);
    size_t want;
    if (__builtin_mul_overflow(size, count, &want))
        return 0;
    u32 n = want < static_cast<size_t>(f->size - f->position) ? static_cast<u32>(want) : f->size - f->position;
    u8* out = static_cast<u8*>(buffer);
    u32 done = 0;

    // What the window already holds.
    if (n > 0 && InWindow(f, f->position)) {
        u32 at = f->position - f->windowStart;
        u32 take = f->windowLength - at < n ? f->windowLength - at : n;
        std::memcpy(out, f->buffer + at, take);
        done += take;
        f->position += take;
    }
    u32 rest = n - done;
    // The disc library wants a destination on a 32-byte boundary, a length that is a multiple of
    // 32 and an offset that is a multiple of 4. A read that misses one of these goes through the
    // aligned window instead.
    if (rest >= DL_WINDOW_SIZE && (reinterpret_cast<uintptr_t>(out + done) & 31) == 0 && (rest & 31) == 0 &&
        (f->position & 3) == 0) {
        // Large aligned reads go straight to the destination.
        long got = dlDVDRead(&f->fileInfo, out + done, rest, f->position);
        u32 moved = got > 0 ? (static_cast<u32>(got) < rest ? static_cast<u32>(got) : rest) : 0;
        done += moved;
        f->position += moved;
        rest = 0;
    }
    while (rest > 0) {
        // The refill starts at the 32-byte boundary below the position: 10,250 fills from 10,240
        // and is served from index 10. A failed refill ends the loop, and the bytes copied so far
        // still count.
        if (!InWindow(f, f->position) && !Refill(f, f->position & ~31u))
            break;
        u32 at = f->position - f->windowStart;
        u32 take = f->windowLength - at < rest ? f->windowLength - at : rest;
        std::memcpy(out + done, f->buffer + at, take);
        done += take;
        rest -= take;
        f->position += take;
    }
    SyncBufferPos(f);
    return done / size;
}

size_t dlFwrite(const void*, size_t, size_t, void*) { return 0; }
int dlFputs(const char*, void*) { return -1; }
int dlFflush(void*) { return 0; }

// True as soon as the position reaches the size, without the read past the end that C's feof
// needs, so an empty file is at its end from the start.
int dlFeof(void* record)
{
    if (!record)
        return 1;
    DLFILE* f = Record(record);
    return f->position >= f->size ? 1 : 0;
}

int dlFtell(void* record) { return record ? static_cast<int>(Record(record)->position) : -1; }

int dlFseek(void* record, long offset, int origin)
{
    if (!record)
        return -1;
    DLFILE* f = Record(record);
    s64 target;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<s64>(f->position) + offset;
        break;
    case SEEK_END:
        target = static_cast<s64>(f->size) + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > f->size)
        return -1;
    u32 to = static_cast<u32>(target);
    // A target equal to the size needs no window. Otherwise 25,000 fills from 25,000 - 4,520 =
    // 20,480; multiples of 10,240 are also multiples of 32, as Refill requires.
    if (!InWindow(f, to) && to < f->size) {
        // Fill the window from the 10,240-byte block that holds the target.
        if (!Refill(f, to - to % DL_WINDOW_SIZE)) {
            // The position has not moved, but the failed refill emptied the window, so bufferPos
            // is worked out again.
            SyncBufferPos(f);
            return -1;
        }
    }
    f->position = to;
    SyncBufferPos(f);
    return 0;
}

// Reads up to n - 1 bytes ahead, turns "\r\n" into "\n" in place and seeks back over what follows
// the first newline. With n at 1 nothing can be read and the answer is null.
char* dlFgets(char* buffer, int n, void* record)
{
    if (n < 1 || !buffer || !record)
        return nullptr;
    size_t got = dlFread(buffer, 1, static_cast<size_t>(n - 1), record);
    if (got == 0)
        return nullptr;
    size_t length = got;
    size_t removed = 0;
    for (size_t i = 0; i < length; i++) {
        if (buffer[i] == '\r' && i + 1 < length && buffer[i + 1] == '\n') {
            std::memmove(buffer + i, buffer + i + 1, length - i - 1);
            length--;
            removed++;
        }
        if (buffer[i] == '\n') {
            buffer[i + 1] = 0;
            // got counts bytes read while i counts bytes kept, and removed makes up the
            // difference. For "ab\r\ncd", got is 6, i is 2 and removed is 1: beyond is 6 - (3 + 1)
            // = 2, and the next read starts at "cd".
            long beyond = static_cast<long>(got - (i + 1 + removed));
            if (beyond > 0)
                dlFseek(record, -beyond, SEEK_CUR);
            return buffer;
        }
    }
    buffer[length] = 0;
    return buffer;
}

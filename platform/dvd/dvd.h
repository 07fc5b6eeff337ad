// Stand-in for the console disc library. The disc is a host directory (PCGetConfig().discDir).
// Paths are matched exactly, then case-insensitively, component by component; both '/' and '\'
// separate folders and a leading '/' is the disc root.
//
// Reads are asynchronous in form: DVDReadAsyncPrio starts a read and its callback reports the
// result. Headless runs complete every read inside the call (deterministic); otherwise a worker
// thread performs it. Transfers must be whole multiples of 32 bytes into 32-byte-aligned memory;
// a transfer may run into the last 32-byte block past the file's end (those bytes read as zero).
//
// Tests can inject drive conditions (cover open, no disc, wrong disc, retry, fatal) that hold
// the reads back while the status is polled, and results (fatal, cancelled) for the next read.
#pragma once
#include "types.h"

// Drive and command-block states.
enum {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,
    DVD_STATE_BUSY = 1,
    DVD_STATE_WAITING = 2,
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
};

// Read results (a non-negative result is the byte count transferred).
enum {
    DVD_RESULT_GOOD = 0,
    DVD_RESULT_FATAL_ERROR = -1,
    DVD_RESULT_IGNORED = -2,
    DVD_RESULT_CANCELED = -3,
};

struct DVDDiskID {
    char gameName[4];
    char company[2];
    u8 diskNumber;
    u8 gameVersion;
    u8 streaming;
    u8 streamingBufSize;
    u8 padding[22];
};

struct DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

struct DVDCommandBlock {
    volatile s32 state;  // DVD_STATE_END when idle or done, DVD_STATE_BUSY while a read is pending
    u32 offset;
    u32 length;
    void* addr;
    u32 transferredSize;
};

struct DVDFileInfo {
    DVDCommandBlock cb;
    u32 startAddr;  // host: index of the open file in the library's table (1-based, 0 = none)
    u32 length;     // file length in bytes
    DVDCallback callback;
};

void DVDInit();
// Opens a disc file by path; FALSE when it does not exist (or is not a regular file).
BOOL DVDOpen(const char* fileName, DVDFileInfo* fileInfo);
// Why the last DVDOpen of this thread failed: "missing", "not readable", "not a regular file", "too large".
const char* DVDLastOpenProblem();
BOOL DVDClose(DVDFileInfo* fileInfo);
#define DVDGetLength(fileInfo) ((fileInfo)->length)

// Starts a read of `length` bytes at `offset`; the callback gets the byte count or a negative
// DVD_RESULT. FALSE (and no callback) when the request is malformed: a closed file, a length or
// address that is not 32-byte aligned, an offset not a multiple of 4, or a range beyond the file's
// last 32-byte block.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback, s32 prio);
#define DVDReadAsync(fileInfo, addr, length, offset, callback)                                                         \
    DVDReadAsyncPrio((fileInfo), (addr), (length), (offset), (callback), 2)
// Blocking read (polls the drive until done): byte count or a negative DVD_RESULT.
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
#define DVDRead(fileInfo, addr, length, offset) DVDReadPrio((fileInfo), (addr), (length), (offset), 2)

// Cancels a read that has not completed: a held or queued read completes at once with
// DVD_RESULT_CANCELED; a transfer under way is waited for. 0 when nothing was pending.
s32 DVDCancel(DVDCommandBlock* block);

// The drive's state; polling it is what lets held-back reads go on (see the test controls).
s32 DVDGetDriveStatus();
s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block);
DVDDiskID* DVDGetCurrentDiskID();
// Whether the library itself would show fatal-error messages (recorded only).
void DVDSetAutoFatalMessaging(BOOL enable);
BOOL DVDGetAutoFatalMessaging();

// --- host extensions for tests ---------------------------------------------------------------
// Holds reads back: the next `polls` drive-status polls report `state` (one of the five error
// states); polls < 0 keeps it until DVDTestClearDriveState. Pending reads complete on the first
// poll after the condition has passed.
void DVDTestSetDriveState(s32 state, int polls);
void DVDTestClearDriveState();
// The next read completes with this result (DVD_RESULT_FATAL_ERROR or DVD_RESULT_CANCELED)
// instead of transferring.
void DVDTestFailNextRead(s32 result);
// Number of transfers performed since the last reset (counted when a read starts).
u32 DVDTestGetTransferCount();
void DVDTestResetTransferCount();
// Forces synchronous completion (TRUE) or the worker (FALSE) whatever the headless switch says;
// DVDTestUseDefaultMode goes back to the configuration's choice.
void DVDTestSetSynchronous(BOOL synchronous);
void DVDTestUseDefaultMode();
// Forgets injected states and failures, waits for the worker to drain.
void DVDTestReset();

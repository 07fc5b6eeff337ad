// The card-utility worker: a thread that runs memory-card commands posted by the main thread
// (mount, unmount, format, list, erase, read, save). A post never waits: when the worker is
// busy it answers the current result (-1 while a command runs) and posts nothing.
#pragma once
#include "card/card.h"
#include "os/os.h"
#include "types.h"

#include <cstdint>

enum {
    CARDUTIL_CMD_NONE = 0,
    CARDUTIL_CMD_MOUNT = 1,
    CARDUTIL_CMD_UNMOUNT = 2,
    CARDUTIL_CMD_FORMAT = 3,
    CARDUTIL_CMD_LIST = 4,
    CARDUTIL_CMD_ERASE = 5,
    CARDUTIL_CMD_OPEN = 6,
    CARDUTIL_CMD_SAVE = 7,
};

#define CARDUTIL_IMAGE_SIZE 23040  // banner, eight icons and a palette at most
#define CARDUTIL_ANIM_MAX 16       // icon frames of one period (eight forwards, six back)

// One listed file: its images, its two comment lines, its number, its status and the timetable
// of its icon animation.
struct CardUtilDirent {
    u8 image[CARDUTIL_IMAGE_SIZE];
    char comment[2][32];
    s32 fileNo;
    CARDStat stat;
    s32 period;                    // frames of one animation period (0: no animation)
    s32 start[CARDUTIL_ANIM_MAX];  // first frame of each animation step
    s32 icon[CARDUTIL_ANIM_MAX];   // icon shown in each step
    s32 steps;
};

// The request record shared by the main thread and the worker.
struct CardUtilControl {
    OSMutex mutex;              // guards the request fields
    OSCond condition;           // signalled when a request is posted
    s32 card;                   // card of the request in progress; -1 idle
    s32 command;                // CARDUTIL_CMD_*
    intptr_t fileNo;            // erase and read: the file number; save: the address of the file's CARDStat
    void* param;                // mount: the work area; list: the directory array; read and save: the data
    s32 result;                 // result of the last finished command; -1 while one runs
    s32 byteNotUsed;            // free bytes after a mount, format, erase or save
    s32 filesNotUsed;           // free directory entries, likewise
    s32 sectorSize;             // from the last mount
    s32 xferred;                // the card library's transfer count when the request was posted
    s32 xferBytes;              // the transfer the command expects (for progress)
    OSMutex dirMutex;           // guards the directory fields
    CardUtilDirent* directory;  // filled by a list command; NULL until one runs
    s32 numEntries;             // entries in use
};

// Starts the card library and the worker (the stack is the caller's; priorities are advisory).
void CardUtilInit(void* stackTop, unsigned long stackSize, long priority);
// Stops the worker and joins it (the worker also leaves when the host shuts down). Safe when
// the worker never ran; CardUtilInit may run again afterwards.
void CardUtilShutdown();

s32 CardUtilMount(long card, void* workArea);
s32 CardUtilUnmount(long card);
s32 CardUtilFormat(long card);
s32 CardUtilList(long card, CardUtilDirent* directory);  // directory: CARD_MAX_FILE entries
s32 CardUtilErase(long card, long fileNo);
s32 CardUtilOpen(long card, long fileNo, void* buffer);  // the whole file into buffer
s32 CardUtilSave(long card, CARDStat* status, void* buffer);

s32 CardUtilResultCode();
s32 CardUtilByteNotUsed();
s32 CardUtilFilesNotUsed();
s32 CardUtilSectorSize();
s32 CardUtilBlocksNotUsed();
s32 CardUtilNumFiles();
s32 CardUtilLockDirectory();  // locks the directory and answers its entry count
void CardUtilUnlockDirectory();
s32 CardUtilGetProgress(long card);  // 0..100

void CardUtilDrawIcon(CardUtilDirent* ent, int x, int y, int size);
// Works out the entry's current icon from the retrace count; draws nothing. Answers the icon
// (-1 when the entry has none).
int CardUtilDrawAnimatedIcon(CardUtilDirent* ent, int x, int y, int size);

void* CardUtilMain(void* param);

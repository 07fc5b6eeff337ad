// Stand-in for the console memory-card library. Slot A (channel 0) is a host folder
// (PCGetConfig().cardDir) holding one ".gci" file per card file: a 64-byte big-endian directory
// entry, then the file's 8 KiB blocks (docs/formats/gci.md). Channel 1 always answers "no card".
//
// Every call is synchronous and serialised by one mutex. A mount is held per thread: each thread
// holds at most one mount of a channel, and the card is released (its open files closed) only
// when its last holder unmounts, so one thread's unmount never closes another thread's file.
// Every change to a file is atomic on the host: the new contents go to a temporary file in the
// folder, which is flushed and renamed over the old one; a failure answers
// CARD_RESULT_IOERROR and leaves the old file as it was.
//
// Conditions a folder cannot show (no card, another device, an unformatted, damaged or foreign
// card, busy answers, injected results, torn host writes) come from the test controls in
// card/cardtest.h.
#pragma once
#include "types.h"

#define CARD_SLOT_A 0
#define CARD_SLOT_B 1
#define CARD_NUM_CHANS 2

#define CARD_WORKAREA_SIZE (5 * 8 * 1024)
#define CARD_SECTOR_SIZE 8192
#define CARD_SYSTEM_BLOCKS 5
#define CARD_DEFAULT_BLOCKS 251
#define CARD_MAX_FILE 127
#define CARD_FILENAME_MAX 32
#define CARD_ICON_MAX 8
#define CARD_COMMENT_SIZE 64
#define CARD_ENTRY_SIZE 0x40

// Results. 0 and the negative values below; -7, -8, -9 and -10 are this library's own.
enum {
    CARD_RESULT_READY = 0,
    CARD_RESULT_BUSY = -1,
    CARD_RESULT_WRONGDEVICE = -2,
    CARD_RESULT_NOCARD = -3,
    CARD_RESULT_NOFILE = -4,
    CARD_RESULT_IOERROR = -5,
    CARD_RESULT_BROKEN = -6,    // needs formatting
    CARD_RESULT_EXIST = -7,     // a file of that name exists
    CARD_RESULT_NOENT = -8,     // no free directory entry
    CARD_RESULT_INSSPACE = -9,  // not enough free blocks
    CARD_RESULT_NOPERM = -10,   // the file belongs to another game
    CARD_RESULT_NAMETOOLONG = -12,
    CARD_RESULT_ENCODING = -13,  // formatted in another encoding
    CARD_RESULT_CANCELED = -14,
    CARD_RESULT_FATAL_ERROR = -128,  // a malformed request (bad channel, range, name, handle)
};

// Banner format byte (entry offset 0x07): the banner's format in bits 0-1, the icon animation in bit 2.
#define CARD_STAT_BANNER_NONE 0
#define CARD_STAT_BANNER_C8 1
#define CARD_STAT_BANNER_RGB5A3 2
#define CARD_STAT_BANNER_MASK 3
#define CARD_STAT_ANIM_LOOP 0x00
#define CARD_STAT_ANIM_BOUNCE 0x04
#define CARD_STAT_ANIM_MASK 0x04

// Icon formats and speeds: two bits per icon, icon i at bits 2i..2i+1.
#define CARD_STAT_ICON_NONE 0
#define CARD_STAT_ICON_C8 1
#define CARD_STAT_ICON_RGB5A3 2
#define CARD_STAT_ICON_MASK 3
#define CARD_STAT_SPEED_END 0  // ends the icon list
#define CARD_STAT_SPEED_FAST 1
#define CARD_STAT_SPEED_MIDDLE 2
#define CARD_STAT_SPEED_SLOW 3
#define CARD_STAT_SPEED_MASK 3

// Sizes of the images in a file (banner 96 x 32, icons 32 x 32; C8 images share a 256-entry palette).
#define CARD_BANNER_WIDTH 96
#define CARD_BANNER_HEIGHT 32
#define CARD_ICON_WIDTH 32
#define CARD_ICON_HEIGHT 32
#define CARD_TLUT_SIZE 512

#define CARD_ATTR_PUBLIC 0x04u
#define CARD_ATTR_NO_COPY 0x08u
#define CARD_ATTR_NO_MOVE 0x10u

// "No address" for the icon and comment addresses.
#define CARD_ADDR_NONE 0xFFFFFFFFu

struct CARDStat {
    // From the directory entry.
    char fileName[CARD_FILENAME_MAX + 1];  // always terminated (a 32-character name fills the entry's field)
    u32 length;                            // bytes (whole blocks)
    u32 time;                              // seconds since 2000-01-01 00:00 UTC of the last change
    u8 gameName[4];
    u8 company[2];
    u8 bannerFormat;
    u32 iconAddr;
    u16 iconFormat;
    u16 iconSpeed;
    u32 commentAddr;
    // Derived by CARDGetStatus from the fields above (CARD_ADDR_NONE when the file has no such image).
    u32 offsetBanner;
    u32 offsetBannerTlut;
    u32 offsetIcon[CARD_ICON_MAX];
    u32 offsetIconTlut;
    u32 offsetData;  // first byte after the images (0 when the file has no images)
};

#define CARDGetBannerFormat(stat) ((stat)->bannerFormat & CARD_STAT_BANNER_MASK)
#define CARDGetIconAnim(stat) ((stat)->bannerFormat & CARD_STAT_ANIM_MASK)
#define CARDGetIconFormat(stat, n) (((stat)->iconFormat >> (2 * (n))) & CARD_STAT_ICON_MASK)
#define CARDGetIconSpeed(stat, n) (((stat)->iconSpeed >> (2 * (n))) & CARD_STAT_SPEED_MASK)
#define CARDSetBannerFormat(stat, f)                                                                                   \
    ((stat)->bannerFormat = static_cast<u8>(((stat)->bannerFormat & ~CARD_STAT_BANNER_MASK) | (f)))
#define CARDSetIconAnim(stat, f)                                                                                       \
    ((stat)->bannerFormat = static_cast<u8>(((stat)->bannerFormat & ~CARD_STAT_ANIM_MASK) | (f)))
#define CARDSetIconFormat(stat, n, f)                                                                                  \
    ((stat)->iconFormat =                                                                                              \
         static_cast<u16>(((stat)->iconFormat & ~(CARD_STAT_ICON_MASK << (2 * (n)))) | ((f) << (2 * (n)))))
#define CARDSetIconSpeed(stat, n, f)                                                                                   \
    ((stat)->iconSpeed =                                                                                               \
         static_cast<u16>(((stat)->iconSpeed & ~(CARD_STAT_SPEED_MASK << (2 * (n)))) | ((f) << (2 * (n)))))
#define CARDSetIconAddress(stat, addr) ((stat)->iconAddr = (addr))
#define CARDSetCommentAddress(stat, addr) ((stat)->commentAddr = (addr))

// An open file. `handle` identifies the opening; it goes stale when the card is released,
// pulled or formatted, or the file is deleted.
struct CARDFileInfo {
    s32 chan;
    s32 fileNo;
    s32 offset;
    s32 length;
    u32 handle;
};

typedef void (*CARDCallback)(s32 chan, s32 result);

void CARDInit();
// Whether something is in the slot: 0 a memory card (memSize in megabits, sectorSize in bytes;
// either pointer may be NULL), CARD_RESULT_WRONGDEVICE another device, CARD_RESULT_NOCARD nothing.
s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize);
// Mounts the card for the calling thread (the work area and callback are accepted and unused).
// 0 when usable; a card that needs formatting, is damaged or foreign answers CARD_RESULT_BROKEN,
// CARD_RESULT_IOERROR or CARD_RESULT_ENCODING and is held all the same (so it can be formatted
// or checked). No card, another device or a folder that cannot be read hold nothing. A missing
// folder is made: a formatted empty card.
s32 CARDMount(s32 chan, void* workArea, CARDCallback detachCallback);
// Releases the calling thread's mount; the card closes when no thread holds it.
s32 CARDUnmount(s32 chan);
s32 CARDCheck(s32 chan);
s32 CARDGetSectorSize(s32 chan, u32* size);
s32 CARDFreeBlocks(s32 chan, s32* byteNotUsed, s32* filesNotUsed);
// Erases every ".gci" file of the folder (files of other kinds stay) and makes the card sound.
s32 CARDFormat(s32 chan);

// Files of this game (the disc's game and maker codes) are found by name.
s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo);
s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo);
s32 CARDFastOpen(s32 chan, s32 fileNo, CARDFileInfo* fileInfo);
s32 CARDClose(CARDFileInfo* fileInfo);
// Ranges must lie inside the file (else CARD_RESULT_FATAL_ERROR).
s32 CARDRead(CARDFileInfo* fileInfo, void* addr, s32 length, s32 offset);
s32 CARDWrite(CARDFileInfo* fileInfo, const void* addr, s32 length, s32 offset);
s32 CARDDelete(s32 chan, const char* fileName);
s32 CARDFastDelete(s32 chan, s32 fileNo);
s32 CARDRename(s32 chan, const char* oldName, const char* newName);
// Any file's status (other games' too); CARDSetStatus writes the banner format, icon address,
// icon formats and speeds and the comment address of one of this game's files.
s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat);
s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat);

// Bytes transferred on the channel since start-up (mounts and formats count the system area,
// directory changes their directory and allocation blocks, reads and writes their bytes).
s32 CARDGetXferredBytes(s32 chan);

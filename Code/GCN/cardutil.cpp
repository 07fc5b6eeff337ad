/*
 * Runs memory card operations on a worker thread, so the caller does not wait for the card. A
 * CardUtil call posts one command into CardControl and returns; CardUtilMain runs it and stores
 * its result, which the caller polls with CardUtilResultCode. A card field of -1 means idle, and
 * there is room for one command: a post while another runs changes nothing and returns -1. The
 * numbers are guarded by mutex, the list of files by dirMutex. CardUtilInit must come before the
 * other calls, since it sets up both mutexes and the thread.
 */
#include "GCN/cardutil.h"

#include "dvd/dvd.h"
#include "pc/pcconfig.h"
#include "vi/vi.h"

#include <algorithm>
#include <cstring>

static CardUtilControl CardControl;
static OSThread CardThread;
static bool sRunning = false;
static bool sStop = false;

static const s32 kMountBytes = 40960;
static const s32 kEraseBytes = 16384;
static const s32 kSaveBytes = 40960;
// These totals just scale the progress figure. A save over an old file also erases it, so this is
// kSaveBytes plus kEraseBytes: 40960 + 16384.
static const s32 kResaveBytes = 57344;
static const int kFrameTicks = 4;  // retraces per icon-speed step

// --- helpers ----------------------------------------------------------------------------------

static bool IsOurs(const CARDStat& stat)
{
    const DVDDiskID* id = DVDGetCurrentDiskID();
    return std::memcmp(stat.gameName, id->gameName, 4) == 0 && std::memcmp(stat.company, id->company, 2) == 0;
}

static bool CommentInside(const CARDStat& stat)
{
    // The sum is done in 64 bits: a huge address would wrap in 32 bits and seem to lie inside the
    // file.
    return stat.commentAddr != CARD_ADDR_NONE &&
           static_cast<unsigned long long>(stat.commentAddr) + CARD_COMMENT_SIZE <= stat.length;
}

static void StoreFree(s32 bytes, s32 files)
{
    OSLockMutex(&CardControl.mutex);
    CardControl.byteNotUsed = bytes;
    CardControl.filesNotUsed = files;
    OSUnlockMutex(&CardControl.mutex);
}

static void SetTotal(s32 bytes)
{
    OSLockMutex(&CardControl.mutex);
    CardControl.xferBytes = bytes;
    OSUnlockMutex(&CardControl.mutex);
}

static void ClearDirectoryCount()
{
    OSLockMutex(&CardControl.dirMutex);
    CardControl.numEntries = 0;
    OSUnlockMutex(&CardControl.dirMutex);
}

static s32 ReadFreeSpace(s32 card)
{
    s32 bytes = 0;
    s32 files = 0;
    s32 r = CARDFreeBlocks(card, &bytes, &files);
    if (r == CARD_RESULT_READY)
        StoreFree(bytes, files);
    return r;
}

// The icon animation: each icon up to the first end speed, forwards, and back again for a bounce.
static void BuildTimetable(CardUtilDirent* ent)
{
    int icons[CARD_ICON_MAX];
    int n = 0;
    for (int i = 0; i < CARD_ICON_MAX; i++) {
        if (CARDGetIconSpeed(&ent->stat, i) == CARD_STAT_SPEED_END)
            break;
        icons[n++] = i;
    }
    // Three icons of speed 2 with a bounce become the steps 0, 1, 2, 1, starting at 0, 8, 16 and
    // 24 retraces, with a period of 32. CardUtilDrawAnimatedIcon looks up the current step in this
    // table.
    ent->steps = 0;
    ent->period = 0;
    auto add = [ent](int icon) {
        ent->start[ent->steps] = ent->period;
        ent->icon[ent->steps] = icon;
        ent->steps++;
        ent->period += kFrameTicks * CARDGetIconSpeed(&ent->stat, icon);
    };
    for (int k = 0; k < n; k++)
        add(icons[k]);
    if (CARDGetIconAnim(&ent->stat) == CARD_STAT_ANIM_BOUNCE) {
        // Both end icons are left out on the way back, or they would show twice in a row when the
        // cycle turns or repeats. With fewer than three icons nothing is added.
        for (int k = n - 2; k >= 1; k--)
            add(icons[k]);
    }
}

// Fills a directory entry from the file's status: comment, images, timetable.
static void FillEntry(s32 card, s32 fileNo, const CARDStat& stat, CardUtilDirent* ent)
{
    std::memset(ent, 0, sizeof *ent);
    ent->fileNo = fileNo;
    ent->stat = stat;
    CARDFileInfo file;
    if (CARDFastOpen(card, fileNo, &file) == CARD_RESULT_READY) {
        if (CommentInside(stat))
            CARDRead(&file, ent->comment, CARD_COMMENT_SIZE, static_cast<s32>(stat.commentAddr));
        if (stat.iconAddr != CARD_ADDR_NONE && stat.iconAddr < stat.length && stat.offsetData > stat.iconAddr) {
            // The images run from iconAddr up to offsetData, cut to the file's end and to the
            // image buffer. Addresses 0x40 and 0x1440 give 0x1400 bytes if both other limits are
            // larger.
            u32 size = std::min<u32>(
                {stat.offsetData - stat.iconAddr, stat.length - stat.iconAddr, static_cast<u32>(CARDUTIL_IMAGE_SIZE)});
            CARDRead(&file, ent->image, static_cast<s32>(size), static_cast<s32>(stat.iconAddr));
        }
        CARDClose(&file);
    }
    ent->comment[0][31] = 0;
    ent->comment[1][31] = 0;
    BuildTimetable(ent);
}

// Adds the file to the directory, or refreshes its entry (under the directory mutex).
static void DirectoryPut(s32 card, s32 fileNo)
{
    CARDStat stat;
    if (CARDGetStatus(card, fileNo, &stat) != CARD_RESULT_READY)
        return;
    CardUtilDirent ent;
    // The slow card reads happen before the lock, so a reader of the directory is not held up by
    // them.
    FillEntry(card, fileNo, stat, &ent);
    OSLockMutex(&CardControl.dirMutex);
    CardUtilDirent* dir = CardControl.directory;
    if (dir) {
        int at = 0;
        // Ends at the file's entry, or at numEntries, which is then the place for a new one. A
        // full directory drops the file.
        while (at < CardControl.numEntries && dir[at].fileNo != fileNo)
            at++;
        if (at < CARD_MAX_FILE) {
            dir[at] = ent;
            if (at == CardControl.numEntries)
                CardControl.numEntries++;
            DCStoreRange(&dir[at], sizeof dir[at]);
        }
    }
    OSUnlockMutex(&CardControl.dirMutex);
}

static void DirectoryRemove(s32 fileNo)
{
    OSLockMutex(&CardControl.dirMutex);
    CardUtilDirent* dir = CardControl.directory;
    if (dir) {
        for (int i = 0; i < CardControl.numEntries; i++) {
            if (dir[i].fileNo != fileNo)
                continue;
            std::memmove(&dir[i], &dir[i + 1], sizeof dir[0] * static_cast<size_t>(CardControl.numEntries - i - 1));
            CardControl.numEntries--;
            DCStoreRange(dir, sizeof dir[0] * CARD_MAX_FILE);
            break;
        }
    }
    OSUnlockMutex(&CardControl.dirMutex);
}

// --- the commands -----------------------------------------------------------------------------

static s32 DoMount(s32 card, void* workArea)
{
    // Cleared before the mount so that a failure leaves no files or free space of an earlier card.
    ClearDirectoryCount();
    StoreFree(0, 0);
    SetTotal(kMountBytes);
    s32 r = CARDMount(card, workArea, nullptr);
    // A broken or wrongly encoded card is still mounted, so its sector size can be read. CARDCheck
    // may repair a broken one and its result replaces r; an encoding mismatch skips the check and
    // reaches the caller unchanged.
    if (r == CARD_RESULT_READY || r == CARD_RESULT_BROKEN || r == CARD_RESULT_ENCODING) {
        u32 size = 0;
        s32 s = CARDGetSectorSize(card, &size);
        if (s != CARD_RESULT_READY)
            return s;
        OSLockMutex(&CardControl.mutex);
        CardControl.sectorSize = static_cast<s32>(size);
        OSUnlockMutex(&CardControl.mutex);
        if (r != CARD_RESULT_ENCODING)
            r = CARDCheck(card);
    }
    if (r == CARD_RESULT_READY)
        r = ReadFreeSpace(card);
    return r;
}

static s32 DoFormat(s32 card)
{
    ClearDirectoryCount();
    SetTotal(kMountBytes);
    s32 r = CARDFormat(card);
    if (r == CARD_RESULT_READY)
        r = ReadFreeSpace(card);
    return r;
}

static s32 DoErase(s32 card, s32 fileNo)
{
    SetTotal(kEraseBytes);
    s32 r = CARDFastDelete(card, fileNo);
    if (r == CARD_RESULT_READY) {
        DirectoryRemove(fileNo);
        r = ReadFreeSpace(card);
    }
    return r;
}

static s32 DoRead(s32 card, s32 fileNo, void* buffer)
{
    CARDStat stat;
    s32 r = CARDGetStatus(card, fileNo, &stat);
    if (r != CARD_RESULT_READY)
        return r;
    CARDFileInfo file;
    r = CARDFastOpen(card, fileNo, &file);
    if (r != CARD_RESULT_READY)
        return r;
    // The whole file is read, so the buffer must hold stat.length bytes.
    SetTotal(static_cast<s32>(stat.length));
    r = CARDRead(&file, buffer, static_cast<s32>(stat.length), 0);
    CARDClose(&file);
    return r;
}

// Lists this game's files. An interrupted save ("~NAME") takes its name when it is complete (its
// status was written: the comment lies inside the file) and no NAME exists; any other "~" file is
// deleted.
static s32 DoList(s32 card, CardUtilDirent* directory)
{
    OSLockMutex(&CardControl.dirMutex);
    // The pointer is kept: later saves and erases update this array, so the caller must keep all
    // CARD_MAX_FILE entries alive. With null the leftover files are still dealt with, but no list
    // is built.
    CardControl.directory = directory;
    CardControl.numEntries = 0;
    if (directory)
        std::memset(directory, 0, sizeof(CardUtilDirent) * CARD_MAX_FILE);
    OSUnlockMutex(&CardControl.dirMutex);
    static CARDStat stats[CARD_MAX_FILE];
    bool ours[CARD_MAX_FILE] = {};
    s32 result = CARD_RESULT_READY;
    for (s32 i = 0; i < CARD_MAX_FILE; i++) {
        s32 r = CARDGetStatus(card, i, &stats[i]);
        if (r == CARD_RESULT_READY)
            ours[i] = IsOurs(stats[i]);
        else if (r != CARD_RESULT_NOFILE && result == CARD_RESULT_READY)
            result = r;
    }
    auto named = [&](const char* name) {
        for (int k = 0; k < CARD_MAX_FILE; k++) {
            if (ours[k] && std::strcmp(stats[k].fileName, name) == 0)
                return true;
        }
        return false;
    };
    for (s32 i = 0; i < CARD_MAX_FILE; i++) {
        if (!ours[i] || stats[i].fileName[0] != '~')
            continue;
        const char* base = stats[i].fileName + 1;
        // "~A" becomes "A" if it is complete and no "A" exists; if "A" exists, it stays and "~A"
        // is deleted. The status is read again so that named and the directory see the new name.
        if (base[0] && CommentInside(stats[i]) && !named(base) &&
            CARDRename(card, stats[i].fileName, base) == CARD_RESULT_READY &&
            CARDGetStatus(card, i, &stats[i]) == CARD_RESULT_READY)
            continue;
        CARDFastDelete(card, i);
        ours[i] = false;
    }
    if (!directory)
        return result;
    for (s32 i = 0; i < CARD_MAX_FILE; i++) {
        if (!ours[i])
            continue;
        CardUtilDirent ent;
        FillEntry(card, i, stats[i], &ent);
        OSLockMutex(&CardControl.dirMutex);
        directory[CardControl.numEntries++] = ent;
        OSUnlockMutex(&CardControl.dirMutex);
    }
    DCStoreRange(directory, sizeof(CardUtilDirent) * CARD_MAX_FILE);
    return result;
}

// Saves safely: "~NAME" is created, written whole and given the status; then the old NAME goes and
// the new file takes its name.
static s32 DoSave(s32 card, CARDStat* status, const void* buffer)
{
    if (!status || !buffer)
        return CARD_RESULT_FATAL_ERROR;
    // strnlen, because a name that fills the field has no terminator. The length must leave room
    // for the "~" in front: with CARD_FILENAME_MAX 32, 31 characters still fit.
    size_t len = strnlen(status->fileName, sizeof status->fileName);
    if (len > CARD_FILENAME_MAX - 1)
        return CARD_RESULT_NAMETOOLONG;
    // A name that begins with "~" would look like an interrupted save to DoList.
    if (len == 0 || status->fileName[0] == '~')
        return CARD_RESULT_FATAL_ERROR;
    char name[CARD_FILENAME_MAX + 1];
    char temp[CARD_FILENAME_MAX + 1];
    std::memcpy(name, status->fileName, len + 1);
    temp[0] = '~';
    std::memcpy(temp + 1, name, len + 1);

    CARDFileInfo file;
    s32 oldNo = -1;
    if (CARDOpen(card, name, &file) == CARD_RESULT_READY) {
        oldNo = file.fileNo;
        CARDClose(&file);
    }
    SetTotal(static_cast<s32>(status->length) + (oldNo >= 0 ? kResaveBytes : kSaveBytes));
    CARDDelete(card, temp);  // a leftover of an earlier interrupted save
    s32 r = CARDCreate(card, temp, status->length, &file);
    if (r != CARD_RESULT_READY)
        return r;
    s32 fileNo = file.fileNo;
    r = CARDWrite(&file, buffer, static_cast<s32>(status->length), 0);
    CARDClose(&file);
    CARDStat stat;
    if (r == CARD_RESULT_READY)
        r = CARDGetStatus(card, fileNo, &stat);
    if (r == CARD_RESULT_READY) {
        // Just the fields about banner, icons and comment are taken from the caller. Setting
        // commentAddr is what makes CommentInside accept the file, so it must come after the data
        // is written.
        stat.bannerFormat = status->bannerFormat;
        stat.iconAddr = status->iconAddr;
        stat.iconFormat = status->iconFormat;
        stat.iconSpeed = status->iconSpeed;
        stat.commentAddr = status->commentAddr;
        r = CARDSetStatus(card, fileNo, &stat);
    }
    // Up to here the old file is untouched, so a failure costs just the new one.
    if (r != CARD_RESULT_READY) {
        CARDFastDelete(card, fileNo);
        return r;
    }
    // The old file goes only now that the new one is complete, and before the rename, which needs
    // the name to be free.
    if (oldNo >= 0) {
        r = CARDDelete(card, name);
        if (r != CARD_RESULT_READY && r != CARD_RESULT_NOFILE)
            return r;  // "~NAME" stays complete: the next list finishes the save
        DirectoryRemove(oldNo);
    }
    r = CARDRename(card, temp, name);
    if (r != CARD_RESULT_READY)
        return r;
    DirectoryPut(card, fileNo);
    return ReadFreeSpace(card);
}

// --- the thread -------------------------------------------------------------------------------

void* CardUtilMain(void*)
{
    for (;;) {
        OSLockMutex(&CardControl.mutex);
        // The condition is tested in a loop under the mutex, so a command posted before the wait
        // is not missed and a wakeup without work goes back to waiting.
        while (CardControl.card == -1 && !sStop && !PCShuttingDown())
            OSWaitCond(&CardControl.condition, &CardControl.mutex);
        if (sStop || PCShuttingDown()) {
            OSUnlockMutex(&CardControl.mutex);
            return nullptr;
        }
        // The command is copied so that the mutex is free during the card work; queries and posts
        // can then get in, and card still marks the worker as busy.
        s32 card = CardControl.card;
        s32 command = CardControl.command;
        intptr_t fileNo = CardControl.fileNo;
        void* param = CardControl.param;
        s32 r = CardControl.result;  // an empty command keeps it
        OSUnlockMutex(&CardControl.mutex);

        switch (command) {
        case CARDUTIL_CMD_MOUNT:
            r = DoMount(card, param);
            break;
        case CARDUTIL_CMD_UNMOUNT:
            ClearDirectoryCount();
            r = CARDUnmount(card);
            break;
        case CARDUTIL_CMD_FORMAT:
            r = DoFormat(card);
            break;
        case CARDUTIL_CMD_LIST:
            r = DoList(card, static_cast<CardUtilDirent*>(param));
            break;
        case CARDUTIL_CMD_ERASE:
            r = DoErase(card, static_cast<s32>(fileNo));
            break;
        case CARDUTIL_CMD_OPEN:
            r = DoRead(card, static_cast<s32>(fileNo), param);
            break;
        case CARDUTIL_CMD_SAVE:
            r = DoSave(card, reinterpret_cast<CARDStat*>(fileNo), param);
            break;
        default:
            break;
        }

        OSLockMutex(&CardControl.mutex);
        // Result and idle mark change together, so a caller that reads a final result can post the
        // next command at once.
        CardControl.result = r;
        CardControl.card = -1;
        OSUnlockMutex(&CardControl.mutex);
    }
}

void CardUtilInit(void* stackTop, unsigned long stackSize, long priority)
{
    if (sRunning)
        return;
    CARDInit();
    OSInitMutex(&CardControl.mutex);
    OSInitMutex(&CardControl.dirMutex);
    OSInitCond(&CardControl.condition);
    // The first pass of the worker runs an empty command 0 and then goes idle. Until then a post
    // answers -1 (busy), never a success that posted nothing.
    CardControl.card = 0;
    CardControl.command = CARDUTIL_CMD_NONE;
    CardControl.fileNo = 0;
    CardControl.param = nullptr;
    CardControl.result = -1;
    CardControl.byteNotUsed = 0;
    CardControl.filesNotUsed = 0;
    CardControl.sectorSize = 0;
    CardControl.xferred = 0;
    CardControl.xferBytes = 0;
    CardControl.directory = nullptr;
    CardControl.numEntries = 0;
    sStop = false;
    OSCreateThread(&CardThread, CardUtilMain, nullptr, stackTop, static_cast<u32>(stackSize),
                   static_cast<OSPriority>(priority), 0);
    OSResumeThread(&CardThread);
    sRunning = true;
}

void CardUtilShutdown()
{
    if (!sRunning)
        return;
    OSLockMutex(&CardControl.mutex);
    // Set under the mutex so the worker cannot miss it between its test and its wait. The join
    // lets a running command finish; one posted but not yet picked up is dropped.
    sStop = true;
    OSUnlockMutex(&CardControl.mutex);
    OSSignalCond(&CardControl.condition);
    OSJoinThread(&CardThread, nullptr);
    sRunning = false;
}

// --- posting ----------------------------------------------------------------------------------

static s32 Post(long card, s32 command, intptr_t fileNo, void* param, bool countTransfer)
{
    OSLockMutex(&CardControl.mutex);
    // Busy: the result is still the -1 set by the post being worked on, so the caller can tell it
    // from the 0 of an accepted one.
    if (CardControl.card != -1) {
        s32 result = CardControl.result;
        OSUnlockMutex(&CardControl.mutex);
        return result;
    }
    CardControl.command = command;
    CardControl.card = static_cast<s32>(card);
    CardControl.fileNo = fileNo;
    CardControl.param = param;
    CardControl.result = -1;
    if (countTransfer)
        CardControl.xferred = CARDGetXferredBytes(static_cast<s32>(card));
    OSSignalCond(&CardControl.condition);
    OSUnlockMutex(&CardControl.mutex);
    return 0;
}

s32 CardUtilMount(long card, void* workArea) { return Post(card, CARDUTIL_CMD_MOUNT, 0, workArea, true); }
s32 CardUtilUnmount(long card) { return Post(card, CARDUTIL_CMD_UNMOUNT, 0, nullptr, true); }
s32 CardUtilFormat(long card) { return Post(card, CARDUTIL_CMD_FORMAT, 0, nullptr, true); }
s32 CardUtilList(long card, CardUtilDirent* directory) { return Post(card, CARDUTIL_CMD_LIST, 0, directory, false); }
s32 CardUtilErase(long card, long fileNo) { return Post(card, CARDUTIL_CMD_ERASE, fileNo, nullptr, true); }
s32 CardUtilOpen(long card, long fileNo, void* buffer) { return Post(card, CARDUTIL_CMD_OPEN, fileNo, buffer, true); }
s32 CardUtilSave(long card, CARDStat* status, void* buffer)
{
    // The status pointer travels in fileNo. The worker reads both later, so status and buffer must
    // stay valid until the result is in.
    return Post(card, CARDUTIL_CMD_SAVE, reinterpret_cast<intptr_t>(status), buffer, true);
}

// --- queries (read under the mutex: the worker writes these fields) ---------------------------

static s32 Read(const s32* field)
{
    OSLockMutex(&CardControl.mutex);
    s32 v = *field;
    OSUnlockMutex(&CardControl.mutex);
    return v;
}

s32 CardUtilResultCode() { return Read(&CardControl.result); }
s32 CardUtilByteNotUsed() { return Read(&CardControl.byteNotUsed); }
s32 CardUtilFilesNotUsed() { return Read(&CardControl.filesNotUsed); }
s32 CardUtilSectorSize() { return Read(&CardControl.sectorSize); }

s32 CardUtilBlocksNotUsed()
{
    // Both values come from one lock so that they match. 483328 free bytes in 8192-byte sectors
    // give 59 blocks; before the first mount the size is 0 and so is the answer.
    OSLockMutex(&CardControl.mutex);
    s32 size = CardControl.sectorSize;
    s32 bytes = CardControl.byteNotUsed;
    OSUnlockMutex(&CardControl.mutex);
    return size > 0 ? bytes / size : 0;
}

s32 CardUtilNumFiles()
{
    OSLockMutex(&CardControl.dirMutex);
    s32 n = CardControl.numEntries;
    OSUnlockMutex(&CardControl.dirMutex);
    return n;
}

s32 CardUtilLockDirectory()
{
    // Returns with the mutex held, so the entries stay put while the caller reads them. Each call
    // needs a CardUtilUnlockDirectory, or the worker stops at its next directory change.
    OSLockMutex(&CardControl.dirMutex);
    return CardControl.numEntries;
}

void CardUtilUnlockDirectory() { OSUnlockMutex(&CardControl.dirMutex); }

s32 CardUtilGetProgress(long card)
{
    OSLockMutex(&CardControl.mutex);
    u32 start = static_cast<u32>(CardControl.xferred);
    s64 total = CardControl.xferBytes;
    OSUnlockMutex(&CardControl.mutex);
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFF00 to 0x100 is 512.
    // With 20480 of 40960 bytes done the answer is 50.
    s64 done = static_cast<s32>(static_cast<u32>(CARDGetXferredBytes(static_cast<s32>(card))) - start);
    s64 progress = total > 0 ? done * 100 / total : done;
    return static_cast<s32>(std::clamp<s64>(progress, 0, 100));
}

void CardUtilDrawIcon(CardUtilDirent*, int, int, int) {}

int CardUtilDrawAnimatedIcon(CardUtilDirent* ent, int, int, int)
{
    // Nothing is drawn: the result is the number of the icon to show now, -1 for none. The period
    // test keeps the modulo below from dividing by zero.
    if (!ent || ent->steps <= 0)
        return -1;
    if (ent->period <= 0)
        return ent->icon[0];
    // With the steps at 0, 8, 16 and 24 and the period 32 from BuildTimetable, retrace 52 gives t
    // = 20, so step 2 is current.
    s32 t = static_cast<s32>(VIGetRetraceCount() % static_cast<u32>(ent->period));
    int step = 0;
    while (step + 1 < ent->steps && ent->start[step + 1] <= t)
        step++;
    return ent->icon[step];
}

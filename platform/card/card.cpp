/*
 * Presents a host folder as a memory card in slot A. Each regular .gci file is one card file: a
 * 64-byte directory entry followed by its blocks. The library calls that can fail first build a
 * Call, which waits at the test gate, takes the one lock and may supply an injected answer. They
 * then check slot, mount and condition, work on sTable and the folder, and leave through Finish,
 * which logs the answer. CARDMount must come first because it scans the folder into the table.
 * Changes reach the host before the table follows.
 */
#include "card/card.h"
#include "card/cardtest.h"

#include "os/os.h"
#include "pc/pcconfig.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// --- the directory entry (big-endian, 64 bytes) ---------------------------------------------
enum {
    // Byte offsets into Entry::raw. Game and maker are adjacent, which lets SameKey compare both
    // as one run of six bytes.
    kEntGame = 0x00,
    kEntMaker = 0x04,
    kEntPad1 = 0x06,
    kEntBanner = 0x07,
    kEntName = 0x08,
    kEntTime = 0x28,
    kEntIconAddr = 0x2C,
    kEntIconFormat = 0x30,
    kEntIconSpeed = 0x32,
    kEntPerm = 0x34,
    kEntCopies = 0x35,
    kEntFirstBlock = 0x36,
    kEntBlocks = 0x38,
    kEntPad2 = 0x3A,
    kEntComment = 0x3C,
};

const int kMaxBlocks = 2043;  // the largest card (64 megabits less the system area)
// This size and the two below are only added to the sXferred counter; they limit no transfer.
const u32 kMountBytes = CARD_SYSTEM_BLOCKS * CARD_SECTOR_SIZE;
const u32 kDirBytes = CARD_SECTOR_SIZE;         // one directory block written
const u32 kDirFatBytes = 2 * CARD_SECTOR_SIZE;  // a directory and an allocation block written
// 30 years with 7 leap days are 10957 days, times 86400 seconds.
const u32 kSecondsFrom1970To2000 = 946684800u;
// Rescan and CARDFormat delete every name that has both this prefix and the suffix. The suffix is
// not .gci, so a half-written file is never taken for a card file.
const char kTempPrefix[] = ".pvcard-";
const char kTempSuffix[] = ".tmp";
// This game's codes: the disc's (DVDGetCurrentDiskID gives the same; a test holds them together).
const u8 kOwnGame[4] = {'P', 'V', 'B', 'E'};
const u8 kOwnMaker[2] = {'0', '0'};
// Filler files carry a different game code, so IsOwn is false for them: the game's calls see their
// space as used but cannot open, rename or delete them.
const u8 kFillGame[4] = {'P', 'V', 'F', 'L'};
const u8 kFillMaker[2] = {'0', '0'};

// Multi-byte fields of the directory entry are big-endian; these four helpers are the way in and
// out of them.
u32 Get32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
u16 Get16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
void Put32(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
}
void Put16(u8* p, u16 v)
{
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

// One file of the card.
struct Entry {
    bool used = false;
    std::string host;  // host file name inside the folder
    // The table's copy of the entry. Writers lay it over the first bytes of the file image before
    // changing fields, so it takes precedence over what the host file holds there.
    u8 raw[CARD_ENTRY_SIZE] = {};
    // Table slots are reused, so a slot number alone does not identify a file. An open handle
    // remembers this value to notice that its slot now holds another one.
    u32 serial = 0;  // identity of this file while it is in the table
    // What the host file looked like when it was parsed (a rescan re-reads only changed files).
    ino_t ino = 0;
    off_t size = 0;
    s64 mtimeNs = 0;

    u32 Blocks() const { return Get16(raw + kEntBlocks); }
    u32 Length() const { return Blocks() * CARD_SECTOR_SIZE; }
};

// The library's own record of an open file. The caller's CARDFileInfo holds the handle and file
// number; the serial is kept only here.
struct OpenFile {
    u32 handle;
    s32 fileNo;
    u32 serial;
};

// Set by CARDTestInject and used up by Call. A count of zero means nothing is armed, and calls to
// other functions leave both counters alone.
struct Injection {
    int func = CARD_FN_ANY;
    int callsLeft = 0;  // calls to let through before the injected answers
    int count = 0;      // injected answers still to give
    s32 result = 0;
};

std::mutex sLock;  // over every call
int sSlot = CARD_TEST_SLOT_CARD;
int sCondition = CARD_TEST_SOUND;
int sBlocks = CARD_DEFAULT_BLOCKS;
int sEntries = CARD_MAX_FILE;
// Each thread appears at most once. The card stays mounted until the last holder unmounts, and any
// thread may use it meanwhile.
std::vector<std::thread::id> sHolders;  // threads holding slot A mounted
std::string sFolder;                    // the folder the table describes
// Cleared by ForgetTable. Until another scan succeeds, Ready answers that there is no card, even
// if holders remain.
bool sScanned = false;
Entry sTable[CARD_MAX_FILE];
std::map<std::string, s64> sRejected;  // malformed host files already reported (name -> mtime)
std::vector<OpenFile> sOpen;
u32 sNextHandle = 1;
u32 sNextSerial = 1;
u32 sTempCounter = 0;
// Atomic because CARDGetXferredBytes reads it without sLock, so progress can be polled while
// another thread is inside a call.
std::atomic<u32> sXferred{0};

// Calls still to be answered busy. These are used up before sInject is looked at, so an armed
// injection does not count down meanwhile.
int sBusy = 0;
Injection sInject;
// Bytes to keep of the write to be torn; negative means off. Zero is a valid tear that leaves an
// empty temporary file.
long sTear = -1;
int sTearSkip = 0;  // host writes to let through before the torn one
long sClock = -1;
bool sLogging = false;
std::vector<CARDTestCall> sLog;

// The gate has its own mutex, so threads parked at it do not hold sLock and the thread that closed
// it can go on making calls.
std::mutex sGateLock;
std::condition_variable sGateCv;
bool sGateClosed = false;
std::thread::id sGateOwner;
int sGateWaiters = 0;

// --- one call: gate, lock, injected answers, log ----------------------------------------------
class Call {
public:
    // Waits at the gate first and only then takes sLock; the other order would block the gate's
    // owner behind a parked thread. The injected answer is chosen under the lock, so concurrent
    // calls use up the counters one at a time.
    Call(int func, s32 chan) : func_(func), chan_(chan)
    {
        {
            std::unique_lock<std::mutex> g(sGateLock);
            if (sGateClosed && std::this_thread::get_id() != sGateOwner) {
                sGateWaiters++;
                // The condition is tested again after every wake-up, so a spurious one does not
                // let the thread through.
                sGateCv.wait(g, [] { return !sGateClosed; });
                sGateWaiters--;
            }
        }
        // Held in a member until the Call is destroyed, so the whole library function, logging
        // included, runs under the lock.
        lock_ = std::unique_lock<std::mutex>(sLock);
        if (sBusy > 0) {
            sBusy--;
            injected_ = true;
            result_ = CARD_RESULT_BUSY;
        } else if (sInject.count > 0 && (sInject.func == CARD_FN_ANY || sInject.func == func)) {
            // With callsLeft 2 and count 1, two matching calls run normally and the third gets the
            // injected result.
            if (sInject.callsLeft > 0) {
                sInject.callsLeft--;
            } else {
                sInject.count--;
                injected_ = true;
                result_ = sInject.result;
            }
        }
    }
    bool Injected() const { return injected_; }
    // Each path out of a library function goes through here once; a second call would log the same
    // operation twice.
    s32 Finish(s32 result)
    {
        if (sLogging)
            sLog.push_back({func_, chan_, result});
        return result;
    }
    s32 InjectedResult() { return Finish(result_); }

private:
    int func_;
    s32 chan_;
    bool injected_ = false;
    s32 result_ = 0;
    std::unique_lock<std::mutex> lock_;
};

// --- host helpers ---------------------------------------------------------------------------
std::string FolderPath() { return PCGetConfig().cardDir; }

// Uses the folder of the last scan, not the current setting, so a changed card directory takes
// effect at the next Rescan.
std::string HostPath(const std::string& name) { return sFolder + "/" + name; }

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && strncasecmp(s.c_str() + s.size() - n, suffix, n) == 0;
}

bool IsTempName(const std::string& s)
{
    return s.compare(0, sizeof kTempPrefix - 1, kTempPrefix) == 0 && EndsWithNoCase(s, kTempSuffix);
}

// Seconds since the start of 2000, the form stored in the entry. A host clock at or before that
// moment gives 0, and a test clock replaces the host's.
u32 Now()
{
    if (sClock >= 0)
        return static_cast<u32>(sClock);
    time_t t = std::time(nullptr);
    return t > static_cast<time_t>(kSecondsFrom1970To2000) ? static_cast<u32>(t - kSecondsFrom1970To2000) : 0;
}

// Host file names keep letters, digits, '_', '-' and '.'; every other byte is written %XX.
void EscapeInto(std::string* out, const u8* bytes, size_t n)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Stops at a zero byte or after n bytes, since a name that fills its field has no terminator.
    // A space becomes %20 and a slash %2F, so a card name never adds a path component.
    for (size_t i = 0; i < n && bytes[i]; i++) {
        u8 c = bytes[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == '.') {
            out->push_back(static_cast<char>(c));
        } else {
            out->push_back('%');
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        }
    }
}

// Links are not followed, so a dangling link also counts as an occupied name.
bool HostExists(const std::string& name)
{
    struct stat st;
    return fstatat(AT_FDCWD, HostPath(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// "<maker>-<game>-<name>.gci", made unique in the folder (`own` is the file being replaced).
bool DeriveHostName(const u8* raw, const std::string& own, std::string* out)
{
    std::string base;
    EscapeInto(&base, raw + kEntMaker, 2);
    base.push_back('-');
    EscapeInto(&base, raw + kEntGame, 4);
    base.push_back('-');
    EscapeInto(&base, raw + kEntName, CARD_FILENAME_MAX);
    // A base of "00-PVBE-save" is tried as "00-PVBE-save.gci", then "00-PVBE-save~2.gci", up to
    // "~999". The file's own current name counts as free, so a rewrite can keep it.
    for (int i = 1; i < 1000; i++) {
        std::string name = i == 1 ? base + ".gci" : base + "~" + std::to_string(i) + ".gci";
        if (name == own || !HostExists(name)) {
            *out = name;
            return true;
        }
    }
    return false;
}

// The whole file as the card holds it: entry, then `blocks` blocks (short host data reads as zeros).
bool ReadHostFile(const std::string& name, u32 blocks, std::vector<u8>* out)
{
    // The buffer starts as zeros and has the full card size, so whatever the host file lacks reads
    // as zeros.
    out->assign(CARD_ENTRY_SIZE + static_cast<size_t>(blocks) * CARD_SECTOR_SIZE, 0);
    int fd = open(HostPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t got = 0;
    while (got < out->size()) {
        ssize_t n = pread(fd, out->data() + got, out->size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        // End of file is not an error: the loop ends and the zeros stay.
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return true;
}

// Like ReadHostFile, but for a span at a byte offset of the host file, so callers add
// CARD_ENTRY_SIZE to reach the data. The destination is zeroed first, also when opening then
// fails.
bool ReadHostRange(const std::string& name, u32 offset, void* dst, u32 length)
{
    std::memset(dst, 0, length);
    int fd = open(HostPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    u8* p = static_cast<u8*>(dst);
    u32 got = 0;
    while (got < length) {
        ssize_t n = pread(fd, p + got, length - got, static_cast<off_t>(offset) + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<u32>(n);
    }
    close(fd);
    return true;
}

// Carries on after short writes and interrupted calls. A write that makes no progress counts as
// failure, otherwise the loop could run forever.
bool WriteAll(int fd, const u8* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Flushing a file does not cover its directory entry, so renames and unlinks are made durable by
// syncing the folder as well. This is best effort: no failure is reported.
void SyncFolder()
{
    int fd = open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes `bytes` as the host file `name` through a temporary file, flushed and renamed over it.
// `old` (when set and different) is removed afterwards; if that fails the new file is taken back.
bool WriteHostAtomic(const std::string& name, const std::vector<u8>& bytes, const std::string& old)
{
    // Process id and counter make the name unique, for example ".pvcard-1234-7.tmp"; O_EXCL
    // refuses a name that exists after all.
    std::string temp =
        std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(++sTempCounter) + kTempSuffix;
    std::string tempPath = HostPath(temp);
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (sTear >= 0 && sTearSkip > 0) {
        sTearSkip--;
    } else if (sTear >= 0) {
        size_t keep = std::min(static_cast<size_t>(sTear), bytes.size());
        // Disarmed before writing, so one request tears exactly one write.
        sTear = -1;
        WriteAll(fd, bytes.data(), keep);
        close(fd);
        return false;  // torn: the temporary file stays behind, nothing is renamed
    }
    // The data must be on disk before the rename. Otherwise a crash could leave the final name
    // pointing at incomplete contents.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    // close stands first in the expression so that it runs even when the write has already failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tempPath.c_str(), HostPath(name).c_str()) != 0) {
        unlink(tempPath.c_str());
        return false;
    }
    // Reached with a different old name only on a rename. An old file that is already gone counts
    // as removed.
    if (!old.empty() && old != name && unlink(HostPath(old).c_str()) != 0 && errno != ENOENT) {
        unlink(HostPath(name).c_str());
        SyncFolder();
        return false;
    }
    SyncFolder();
    return true;
}

// Only regular files count; a link is not followed and gives false.
bool StatHost(const std::string& name, struct stat* st)
{
    return fstatat(AT_FDCWD, HostPath(name).c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st->st_mode);
}

s64 MtimeNs(const struct stat& st) { return static_cast<s64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// Records how the host file looks after our own write. Without it the next Rescan would see a
// changed file, give it a new serial and make its open handles stale. If the file cannot be
// examined, the earlier values stay.
void NoteHost(Entry* e)
{
    struct stat st;
    if (StatHost(e->host, &st)) {
        e->ino = st.st_ino;
        e->size = st.st_size;
        e->mtimeNs = MtimeNs(st);
    }
}

// An atomic rewrite creates a new inode, so even a change that keeps size and time is noticed.
bool SameFile(const Entry& e, const struct stat& st)
{
    return e.ino == st.st_ino && e.size == st.st_size && e.mtimeNs == MtimeNs(st);
}

const u8* OwnGame() { return kOwnGame; }
const u8* OwnMaker() { return kOwnMaker; }

bool IsOwn(const Entry& e)
{
    return std::memcmp(e.raw + kEntGame, OwnGame(), 4) == 0 && std::memcmp(e.raw + kEntMaker, OwnMaker(), 2) == 0;
}

bool NameIs(const Entry& e, const char* name)
{
    return std::strncmp(reinterpret_cast<const char*>(e.raw + kEntName), name, CARD_FILENAME_MAX) == 0;
}

// Two files are the same to the card when game, maker and name agree. The name comparison is
// bounded because a full-length name has no terminator.
bool SameKey(const Entry& a, const Entry& b)
{
    return std::memcmp(a.raw, b.raw, 6) == 0 &&
           std::strncmp(reinterpret_cast<const char*>(a.raw + kEntName),
                        reinterpret_cast<const char*>(b.raw + kEntName), CARD_FILENAME_MAX) == 0;
}

// Why a host file's entry is unusable, or nullptr when it is sound.
const char* Malformed(const u8* raw, ssize_t got)
{
    if (got < CARD_ENTRY_SIZE)
        return "shorter than its directory entry";
    if (raw[kEntName] == 0)
        return "has an empty name";
    // The limit is the current capacity, so a file may be refused on a small card and accepted
    // once CARDTestSetCapacity has enlarged it and cleared the table.
    u32 blocks = Get16(raw + kEntBlocks);
    if (blocks == 0 || blocks > static_cast<u32>(sBlocks))
        return "has a block count outside the card";
    return nullptr;
}

// Remembers the modification time along with the name: an unchanged bad file is reported once, and
// an edited one is examined and reported afresh.
void Reject(const std::string& name, const struct stat& st, const char* why)
{
    auto it = sRejected.find(name);
    if (it != sRejected.end() && it->second == MtimeNs(st))
        return;
    sRejected[name] = MtimeNs(st);
    OSReport("CARD: skipping %s: %s\n", name.c_str(), why);
}

// Empties the memory side only; host files stay. Holders stay too, but a new mount is needed
// because sScanned is now false.
void ForgetTable()
{
    for (Entry& e : sTable)
        e = Entry();
    sOpen.clear();
    sRejected.clear();
    sScanned = false;
}

int EntriesInUse()
{
    int n = 0;
    for (const Entry& e : sTable)
        n += e.used ? 1 : 0;
    return n;
}

u32 BlocksInUse()
{
    u32 n = 0;
    for (const Entry& e : sTable)
        n += e.used ? e.Blocks() : 0;
    return n;
}

// Brings the table in line with the folder: files keep their numbers while they stay, new files
// take free numbers in name order, malformed files and duplicates are skipped (and logged once);
// stray temporary files of torn writes are removed.
bool Rescan()
{
    std::string folder = FolderPath();
    // File numbers, handles and rejections all refer to the old folder, so none of them carry
    // over.
    if (folder != sFolder) {
        ForgetTable();
        sFolder = folder;
    }
    struct stat st;
    if (stat(sFolder.c_str(), &st) != 0) {
        std::string partial;
        // Creates each level in turn: "/a/b" makes "/a", then "/a/b". Results of mkdir are ignored
        // because a level may exist already; the stat afterwards decides.
        for (size_t i = 0; i <= sFolder.size(); i++) {
            if (i == sFolder.size() || (sFolder[i] == '/' && i > 0)) {
                partial = sFolder.substr(0, i);
                mkdir(partial.c_str(), 0755);
            }
        }
        if (stat(sFolder.c_str(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode))
        return false;
    DIR* dir = opendir(sFolder.c_str());
    if (!dir)
        return false;
    std::vector<std::pair<std::string, struct stat>> present;
    while (struct dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (IsTempName(name))
            unlinkat(dirfd(dir), name.c_str(), 0);
        else if (EndsWithNoCase(name, ".gci") && fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISREG(st.st_mode))
            present.push_back({std::move(name), st});
    }
    closedir(dir);
    // The order gives new files their numbers by name and is also what the binary search in find
    // needs.
    std::sort(present.begin(), present.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto find = [&present](const std::string& name) {
        auto it = std::lower_bound(present.begin(), present.end(), name,
                                   [](const auto& a, const std::string& n) { return a.first < n; });
        return it != present.end() && it->first == name ? it : present.end();
    };
    // Files that went away or changed leave the table; unchanged ones stay as they are.
    std::vector<bool> known(present.size(), false);
    // Runs before new files are added, so slots freed here can be reused in the same scan. A
    // changed file is dropped too and comes back below with a new serial.
    for (Entry& e : sTable) {
        if (!e.used)
            continue;
        auto it = find(e.host);
        if (it == present.end() || !SameFile(e, it->second))
            e = Entry();
        else
            known[static_cast<size_t>(it - present.begin())] = true;
    }
    // Forgets rejections of files that are gone, so one that comes back is looked at again.
    for (auto it = sRejected.begin(); it != sRejected.end();)
        it = find(it->first) != present.end() ? std::next(it) : sRejected.erase(it);
    for (size_t k = 0; k < present.size(); k++) {
        if (known[k])
            continue;
        const std::string& name = present[k].first;
        const struct stat& fst = present[k].second;
        auto rj = sRejected.find(name);
        if (rj != sRejected.end() && rj->second == MtimeNs(fst))
            continue;
        Entry e;
        e.host = name;
        int fd = open(HostPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            Reject(name, fst, "cannot be opened");
            continue;
        }
        ssize_t got = pread(fd, e.raw, CARD_ENTRY_SIZE, 0);
        close(fd);
        if (const char* why = Malformed(e.raw, got)) {
            Reject(name, fst, why);
            continue;
        }
        bool duplicate = false;
        // A file already in the table wins over a newcomer with the same key; among newcomers the
        // first in name order wins.
        for (const Entry& o : sTable)
            duplicate = duplicate || (o.used && SameKey(o, e));
        if (duplicate) {
            Reject(name, fst, "repeats the name of another file");
            continue;
        }
        int slot = -1;
        // Searches only up to sEntries, the configured directory size, which may be less than the
        // table's.
        for (int i = 0; i < sEntries && slot < 0; i++)
            slot = sTable[i].used ? -1 : i;
        if (slot < 0) {
            Reject(name, fst, "does not fit the card's directory");
            continue;
        }
        e.used = true;
        e.serial = sNextSerial++;
        e.ino = fst.st_ino;
        e.size = fst.st_size;
        e.mtimeNs = MtimeNs(fst);
        sTable[slot] = e;
    }
    // Open files of files that left the table go stale.
    sOpen.erase(
        std::remove_if(sOpen.begin(), sOpen.end(),
                       [](const OpenFile& f) { return !sTable[f.fileNo].used || sTable[f.fileNo].serial != f.serial; }),
        sOpen.end());
    sScanned = true;
    return true;
}

// --- preconditions ----------------------------------------------------------------------------
bool Mounted() { return !sHolders.empty(); }

s32 ConditionResult()
{
    switch (sCondition) {
    case CARD_TEST_UNFORMATTED:
        return CARD_RESULT_BROKEN;
    case CARD_TEST_DAMAGED:
        return CARD_RESULT_IOERROR;
    case CARD_TEST_ENCODING:
        return CARD_RESULT_ENCODING;
    default:
        return CARD_RESULT_READY;
    }
}

// What is in the slot: 0 a card, else the answer for every call.
s32 SlotResult(s32 chan)
{
    if (chan < 0 || chan >= CARD_NUM_CHANS)
        return CARD_RESULT_FATAL_ERROR;
    // Slot B is always empty, and so is slot A when no card folder is configured.
    if (chan == CARD_SLOT_B || FolderPath().empty())
        return CARD_RESULT_NOCARD;
    if (sSlot == CARD_TEST_SLOT_EMPTY)
        return CARD_RESULT_NOCARD;
    if (sSlot == CARD_TEST_SLOT_OTHER)
        return CARD_RESULT_WRONGDEVICE;
    return CARD_RESULT_READY;
}

// A card in the slot, mounted, and (when `sound`) not needing formatting, damaged or foreign.
s32 Ready(s32 chan, bool sound)
{
    // The first failing check decides the answer: slot, then mount, then condition. Callers that
    // must work on an unformatted card pass sound as false.
    s32 r = SlotResult(chan);
    if (r != CARD_RESULT_READY)
        return r;
    if (!Mounted() || !sScanned)
        return CARD_RESULT_NOCARD;
    return sound ? ConditionResult() : CARD_RESULT_READY;
}

s32 CheckName(const char* name)
{
    if (!name || !name[0])
        return CARD_RESULT_FATAL_ERROR;
    // Looks at no more than one byte past the limit, so an unterminated long string is not read to
    // its end.
    if (strnlen(name, CARD_FILENAME_MAX + 1) > CARD_FILENAME_MAX)
        return CARD_RESULT_NAMETOOLONG;
    return CARD_RESULT_READY;
}

// Sees only this game's files, so another game's file of the same name is neither found nor in the
// way. Gives -1 when there is none.
int FindOwn(const char* name)
{
    for (int i = 0; i < CARD_MAX_FILE; i++) {
        if (sTable[i].used && IsOwn(sTable[i]) && NameIs(sTable[i], name))
            return i;
    }
    return -1;
}

// Needs both handle and number to match. The pointer goes into sOpen and is valid only until that
// vector changes.
OpenFile* FindOpen(const CARDFileInfo* info)
{
    if (!info)
        return nullptr;
    for (OpenFile& f : sOpen) {
        if (f.handle == info->handle && f.fileNo == info->fileNo)
            return &f;
    }
    return nullptr;
}

void OpenInto(int fileNo, s32 chan, CARDFileInfo* info)
{
    OpenFile f = {sNextHandle++, fileNo, sTable[fileNo].serial};
    // Zero is never handed out, because CheckOpen takes it as a handle that was never opened.
    if (sNextHandle == 0)
        sNextHandle = 1;
    sOpen.push_back(f);
    info->chan = chan;
    info->fileNo = fileNo;
    info->offset = 0;
    // Bytes of data only; the directory entry at the front of the host file is not counted.
    info->length = static_cast<s32>(sTable[fileNo].Length());
    info->handle = f.handle;
}

// Checks an open file: 0 and its entry, or the answer.
s32 CheckOpen(const CARDFileInfo* info, Entry** entry)
{
    if (!info)
        return CARD_RESULT_FATAL_ERROR;
    s32 r = Ready(info->chan, true);
    if (r != CARD_RESULT_READY)
        return r;
    OpenFile* f = FindOpen(info);
    // Tells a handle that was issued once and has since been closed or dropped (no file) from one
    // that was never issued (fatal error).
    if (!f)
        return info->handle != 0 && info->handle < sNextHandle ? CARD_RESULT_NOFILE : CARD_RESULT_FATAL_ERROR;
    // The slot may have been emptied or given to another file since the open; the serial shows the
    // second case.
    if (f->fileNo < 0 || f->fileNo >= CARD_MAX_FILE || !sTable[f->fileNo].used || sTable[f->fileNo].serial != f->serial)
        return CARD_RESULT_NOFILE;
    *entry = &sTable[f->fileNo];
    return CARD_RESULT_READY;
}

// Rewrites a file with a changed entry and/or data (`image` is the whole file); on success the
// table follows. `newHost` empty keeps the host name.
s32 Commit(Entry* e, const std::vector<u8>& image, const std::string& newHost)
{
    std::string target = newHost.empty() ? e->host : newHost;
    // The host goes first: if the write fails, the entry in the table is untouched and still
    // describes the old file.
    if (!WriteHostAtomic(target, image, e->host))
        return CARD_RESULT_IOERROR;
    std::memcpy(e->raw, image.data(), CARD_ENTRY_SIZE);
    // The serial is left alone, so handles opened before a rewrite or rename keep working.
    e->host = target;
    NoteHost(e);
    return CARD_RESULT_READY;
}

// Lays the images out back to back from iconAddr: banner, banner palette, icons, then one palette
// shared by the icons. offsetData ends up just past the last of them. Parts that are absent keep
// CARD_ADDR_NONE and take no space, and without an iconAddr the data starts at 0.
void DeriveOffsets(CARDStat* stat)
{
    stat->offsetBanner = CARD_ADDR_NONE;
    stat->offsetBannerTlut = CARD_ADDR_NONE;
    for (u32& o : stat->offsetIcon)
        o = CARD_ADDR_NONE;
    stat->offsetIconTlut = CARD_ADDR_NONE;
    stat->offsetData = 0;
    if (stat->iconAddr == CARD_ADDR_NONE)
        return;
    // Summed in 64 bits so that an address near the top of the 32-bit range cannot wrap to a small
    // one. The result is capped at the end, which lets CARDSetStatus see it as outside the file.
    u64 at = stat->iconAddr;
    switch (CARDGetBannerFormat(stat)) {
    case CARD_STAT_BANNER_C8:
        stat->offsetBanner = static_cast<u32>(at);
        at += CARD_BANNER_WIDTH * CARD_BANNER_HEIGHT;
        stat->offsetBannerTlut = static_cast<u32>(at);
        at += CARD_TLUT_SIZE;
        break;
    case CARD_STAT_BANNER_RGB5A3:
        stat->offsetBanner = static_cast<u32>(at);
        at += CARD_BANNER_WIDTH * CARD_BANNER_HEIGHT * 2;
        break;
    default:
        break;
    }
    bool sharedTlut = false;
    for (int i = 0; i < CARD_ICON_MAX; i++) {
        switch (CARDGetIconFormat(stat, i)) {
        case CARD_STAT_ICON_C8:
            stat->offsetIcon[i] = static_cast<u32>(at);
            at += CARD_ICON_WIDTH * CARD_ICON_HEIGHT;
            // Indexed icons do not advance by a palette each; one is placed after the last icon if
            // at least one needs it.
            sharedTlut = true;
            break;
        case CARD_STAT_ICON_RGB5A3:
            stat->offsetIcon[i] = static_cast<u32>(at);
            at += CARD_ICON_WIDTH * CARD_ICON_HEIGHT * 2;
            break;
        default:
            break;
        }
    }
    if (sharedTlut) {
        stat->offsetIconTlut = static_cast<u32>(at);
        at += CARD_TLUT_SIZE;
    }
    stat->offsetData = static_cast<u32>(std::min<u64>(at, 0xFFFFFFFFu));
}

void StatFromEntry(const Entry& e, CARDStat* stat)
{
    std::memset(stat, 0, sizeof *stat);
    std::memcpy(stat->fileName, e.raw + kEntName, CARD_FILENAME_MAX);
    // The entry's name field may be full, so the terminator is added here in the extra byte.
    stat->fileName[CARD_FILENAME_MAX] = 0;
    stat->length = e.Length();
    stat->time = Get32(e.raw + kEntTime);
    std::memcpy(stat->gameName, e.raw + kEntGame, 4);
    std::memcpy(stat->company, e.raw + kEntMaker, 2);
    stat->bannerFormat = e.raw[kEntBanner];
    stat->iconAddr = Get32(e.raw + kEntIconAddr);
    stat->iconFormat = Get16(e.raw + kEntIconFormat);
    stat->iconSpeed = Get16(e.raw + kEntIconSpeed);
    stat->commentAddr = Get32(e.raw + kEntComment);
    DeriveOffsets(stat);
}

// The first block of a new file of `blocks` blocks: the first gap among the files' ranges.
u16 FirstFreeBlock(u32 blocks)
{
    std::vector<std::pair<u32, u32>> ranges;
    for (const Entry& e : sTable) {
        if (e.used)
            ranges.push_back({Get16(e.raw + kEntFirstBlock), e.Blocks()});
    }
    std::sort(ranges.begin(), ranges.end());
    u32 at = CARD_SYSTEM_BLOCKS;
    for (auto [first, n] : ranges) {
        // The gap before this range is big enough. With S the first usable block and files at S (4
        // blocks) and S+6 (3 blocks), a request for 2 gets S+4 and a request for 3 gets S+9.
        if (first >= at + blocks)
            break;
        // Taking the maximum keeps the position from moving back when ranges read from host files
        // overlap.
        at = std::max(at, first + n);
    }
    return static_cast<u16>(std::min<u32>(at, 0xFFFE));
}

// Fills a fresh entry with no banner, icons or comment. The first block is worked out from the
// table, so the new file must not be in it yet. A name of full length is stored without a
// terminator.
void BuildEntry(u8* raw, const u8* game, const u8* maker, const char* name, u32 blocks)
{
    std::memset(raw, 0, CARD_ENTRY_SIZE);
    std::memcpy(raw + kEntGame, game, 4);
    std::memcpy(raw + kEntMaker, maker, 2);
    raw[kEntPad1] = 0xFF;
    std::strncpy(reinterpret_cast<char*>(raw + kEntName), name, CARD_FILENAME_MAX);
    Put32(raw + kEntTime, Now());
    Put32(raw + kEntIconAddr, CARD_ADDR_NONE);
    raw[kEntPerm] = CARD_ATTR_PUBLIC;
    Put16(raw + kEntFirstBlock, FirstFreeBlock(blocks));
    Put16(raw + kEntBlocks, static_cast<u16>(blocks));
    Put16(raw + kEntPad2, 0xFFFF);
    Put32(raw + kEntComment, CARD_ADDR_NONE);
}

// Adds a file to the table and the folder. 0 and its number in *fileNo, or the answer.
s32 AddFile(const u8* game, const u8* maker, const char* name, u32 blocks, int* fileNo)
{
    int slot = -1;
    for (int i = 0; i < sEntries && slot < 0; i++)
        slot = sTable[i].used ? -1 : i;
    // A full directory is reported before lack of space when both apply.
    if (slot < 0)
        return CARD_RESULT_NOENT;
    if (BlocksInUse() + blocks > static_cast<u32>(sBlocks))
        return CARD_RESULT_INSSPACE;
    std::vector<u8> image(CARD_ENTRY_SIZE + static_cast<size_t>(blocks) * CARD_SECTOR_SIZE, 0);
    BuildEntry(image.data(), game, maker, name, blocks);
    std::string host;
    // The host file is created before the slot is filled, so a failure leaves the table as it was.
    if (!DeriveHostName(image.data(), std::string(), &host) || !WriteHostAtomic(host, image, std::string()))
        return CARD_RESULT_IOERROR;
    Entry& e = sTable[slot];
    e = Entry();
    e.used = true;
    e.host = host;
    std::memcpy(e.raw, image.data(), CARD_ENTRY_SIZE);
    e.serial = sNextSerial++;
    NoteHost(&e);
    *fileNo = slot;
    return CARD_RESULT_READY;
}

// A host file that is already gone counts as deleted. Clearing the slot makes handles to it stale:
// their next use finds it unused or with another serial and answers that there is no file.
s32 RemoveFile(int fileNo)
{
    Entry& e = sTable[fileNo];
    if (unlink(HostPath(e.host).c_str()) != 0 && errno != ENOENT)
        return CARD_RESULT_IOERROR;
    SyncFolder();
    e = Entry();
    sXferred += kDirFatBytes;
    return CARD_RESULT_READY;
}

void Hold()
{
    // A thread is listed once however often it mounts, so a single CARDUnmount releases it.
    std::thread::id me = std::this_thread::get_id();
    if (std::find(sHolders.begin(), sHolders.end(), me) == sHolders.end())
        sHolders.push_back(me);
}

void ReleaseAll()
{
    sHolders.clear();
    sOpen.clear();
}

}  // namespace

// --- the library ------------------------------------------------------------------------------

void CARDInit() {}

s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize)
{
    Call call(CARD_FN_PROBE, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = SlotResult(chan);
    if (r == CARD_RESULT_READY) {
        if (memSize) {
            // Needs no mount. The size includes the system blocks and is given in units of 2^20
            // bits, rounded up by adding one less than a unit before the shift.
            u64 bits = static_cast<u64>(sBlocks + CARD_SYSTEM_BLOCKS) * CARD_SECTOR_SIZE * 8;
            *memSize = static_cast<s32>((bits + (1u << 20) - 1) >> 20);
        }
        if (sectorSize)
            *sectorSize = CARD_SECTOR_SIZE;
    }
    return call.Finish(r);
}

s32 CARDMount(s32 chan, void*, CARDCallback)
{
    Call call(CARD_FN_MOUNT, chan);
    // Found even for an injected answer, because the branch below must know whether there is a
    // card to hold.
    s32 r = SlotResult(chan);
    if (call.Injected()) {
        // An injected answer a card gives while mounting holds the card as that answer would.
        s32 answer = call.InjectedResult();
        if (r == CARD_RESULT_READY &&
            (answer == CARD_RESULT_READY || answer == CARD_RESULT_BROKEN || answer == CARD_RESULT_IOERROR ||
             answer == CARD_RESULT_ENCODING) &&
            Rescan())
            Hold();
        return answer;
    }
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    if (!Rescan())
        return call.Finish(CARD_RESULT_IOERROR);
    // The card is held before its condition is reported. A caller told that it is broken therefore
    // has it mounted and can go on to CARDFormat.
    Hold();
    sXferred += kMountBytes;
    return call.Finish(ConditionResult());
}

s32 CARDUnmount(s32 chan)
{
    Call call(CARD_FN_UNMOUNT, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = SlotResult(chan);
    if (chan == CARD_SLOT_A) {
        // Drops only the calling thread's hold. Open files survive until the last holder is gone,
        // whichever thread opened them.
        sHolders.erase(std::remove(sHolders.begin(), sHolders.end(), std::this_thread::get_id()), sHolders.end());
        if (sHolders.empty())
            sOpen.clear();
    }
    return call.Finish(r);
}

s32 CARDCheck(s32 chan)
{
    Call call(CARD_FN_CHECK, chan);
    if (call.Injected())
        return call.InjectedResult();
    return call.Finish(Ready(chan, true));
}

s32 CARDGetSectorSize(s32 chan, u32* size)
{
    Call call(CARD_FN_SECTORSIZE, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, false);
    if (r == CARD_RESULT_READY && size)
        *size = CARD_SECTOR_SIZE;
    return call.Finish(r);
}

s32 CARDFreeBlocks(s32 chan, s32* byteNotUsed, s32* filesNotUsed)
{
    Call call(CARD_FN_FREEBLOCKS, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY) {
        u32 used = BlocksInUse();
        // Rescan does not check the sum of the files' blocks against the capacity, so more may be
        // in use than the card holds; that reads as nothing free.
        u32 free = used < static_cast<u32>(sBlocks) ? sBlocks - used : 0;
        if (byteNotUsed)
            *byteNotUsed = static_cast<s32>(free * CARD_SECTOR_SIZE);
        if (filesNotUsed)
            *filesNotUsed = std::max(0, sEntries - EntriesInUse());
    }
    return call.Finish(r);
}

s32 CARDFormat(s32 chan)
{
    Call call(CARD_FN_FORMAT, chan);
    if (call.Injected())
        return call.InjectedResult();
    // The condition is not checked here, since a card that needs formatting must get through. Only
    // a damaged one is turned away below.
    s32 r = Ready(chan, false);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    if (sCondition == CARD_TEST_DAMAGED)
        return call.Finish(CARD_RESULT_IOERROR);
    DIR* dir = opendir(sFolder.c_str());
    if (!dir)
        return call.Finish(CARD_RESULT_IOERROR);
    bool ok = true;
    while (struct dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        struct stat st;
        // Removes regular .gci files, whichever game they belong to, and leftover temporary files;
        // anything else in the folder stays. One failure does not stop the loop.
        if ((EndsWithNoCase(name, ".gci") && StatHost(name, &st)) || IsTempName(name))
            ok = unlinkat(dirfd(dir), name.c_str(), 0) == 0 && ok;
    }
    closedir(dir);
    SyncFolder();
    // sScanned stays true, so the empty card is usable at once without another mount.
    for (Entry& e : sTable)
        e = Entry();
    sOpen.clear();
    sRejected.clear();
    sXferred += kMountBytes;
    if (!ok) {
        // Some files could not be removed, so the table is rebuilt from what is still there. The
        // condition is left as it was.
        Rescan();
        return call.Finish(CARD_RESULT_IOERROR);
    }
    sCondition = CARD_TEST_SOUND;
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo)
{
    Call call(CARD_FN_CREATE, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY)
        r = CheckName(fileName);
    // The size must be a whole, non-zero number of sectors, as the entry stores blocks only.
    if (r == CARD_RESULT_READY && (!fileInfo || size == 0 || size % CARD_SECTOR_SIZE != 0))
        r = CARD_RESULT_FATAL_ERROR;
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    if (FindOwn(fileName) >= 0)
        return call.Finish(CARD_RESULT_EXIST);
    int fileNo = -1;
    r = AddFile(OwnGame(), OwnMaker(), fileName, size / CARD_SECTOR_SIZE, &fileNo);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    sXferred += kDirFatBytes;
    // A created file is left open, so the caller needs no CARDOpen but does owe a CARDClose.
    OpenInto(fileNo, chan, fileInfo);
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo)
{
    Call call(CARD_FN_OPEN, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY)
        r = CheckName(fileName);
    if (r == CARD_RESULT_READY && !fileInfo)
        r = CARD_RESULT_FATAL_ERROR;
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    int fileNo = FindOwn(fileName);
    if (fileNo < 0)
        return call.Finish(CARD_RESULT_NOFILE);
    OpenInto(fileNo, chan, fileInfo);
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDFastOpen(s32 chan, s32 fileNo, CARDFileInfo* fileInfo)
{
    Call call(CARD_FN_FASTOPEN, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY && (!fileInfo || fileNo < 0 || fileNo >= CARD_MAX_FILE))
        r = CARD_RESULT_FATAL_ERROR;
    if (r == CARD_RESULT_READY && !sTable[fileNo].used)
        r = CARD_RESULT_NOFILE;
    // An empty slot is reported before ownership is looked at, since a cleared entry belongs to
    // nobody.
    if (r == CARD_RESULT_READY && !IsOwn(sTable[fileNo]))
        r = CARD_RESULT_NOPERM;
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    OpenInto(fileNo, chan, fileInfo);
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDClose(CARDFileInfo* fileInfo)
{
    Call call(CARD_FN_CLOSE, fileInfo ? fileInfo->chan : -1);
    if (call.Injected())
        return call.InjectedResult();
    if (!fileInfo)
        return call.Finish(CARD_RESULT_FATAL_ERROR);
    // Only the slot is checked, not the condition, so files can still be closed on a card that has
    // turned bad. A handle whose file was deleted closes normally too, as FindOpen does not look
    // at the table.
    s32 r = SlotResult(fileInfo->chan);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    OpenFile* f = FindOpen(fileInfo);
    if (!f)
        return call.Finish(Mounted() ? CARD_RESULT_FATAL_ERROR : CARD_RESULT_NOCARD);
    // Turns the pointer from FindOpen back into a position in the vector.
    sOpen.erase(sOpen.begin() + (f - sOpen.data()));
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDRead(CARDFileInfo* fileInfo, void* addr, s32 length, s32 offset)
{
    Call call(CARD_FN_READ, fileInfo ? fileInfo->chan : -1);
    if (call.Injected())
        return call.InjectedResult();
    Entry* e = nullptr;
    s32 r = CheckOpen(fileInfo, &e);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    // The sum is made in 64 bits so that two large values cannot overflow past the check. A length
    // of zero is allowed.
    if (!addr || length < 0 || offset < 0 || static_cast<u64>(offset) + static_cast<u64>(length) > e->Length())
        return call.Finish(CARD_RESULT_FATAL_ERROR);
    if (!ReadHostRange(e->host, CARD_ENTRY_SIZE + static_cast<u32>(offset), addr, static_cast<u32>(length)))
        return call.Finish(CARD_RESULT_IOERROR);
    sXferred += static_cast<u32>(length);
    // Left just past the data for the caller's information; reads and writes go by the offset
    // argument, not by this field.
    fileInfo->offset = offset + length;
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDWrite(CARDFileInfo* fileInfo, const void* addr, s32 length, s32 offset)
{
    Call call(CARD_FN_WRITE, fileInfo ? fileInfo->chan : -1);
    if (call.Injected())
        return call.InjectedResult();
    Entry* e = nullptr;
    s32 r = CheckOpen(fileInfo, &e);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    if (!addr || length < 0 || offset < 0 || static_cast<u64>(offset) + static_cast<u64>(length) > e->Length())
        return call.Finish(CARD_RESULT_FATAL_ERROR);
    std::vector<u8> image;
    // A write of any length rewrites the whole host file: read it all, patch the span, replace it
    // atomically. A torn write therefore leaves the previous contents in place.
    if (!ReadHostFile(e->host, e->Blocks(), &image))
        return call.Finish(CARD_RESULT_IOERROR);
    std::memcpy(image.data(), e->raw, CARD_ENTRY_SIZE);
    std::memcpy(image.data() + CARD_ENTRY_SIZE + offset, addr, static_cast<size_t>(length));
    // Goes into the image only; Commit copies it to the table if the write succeeds.
    Put32(image.data() + kEntTime, Now());
    r = Commit(e, image, std::string());
    if (r == CARD_RESULT_READY) {
        sXferred += static_cast<u32>(length);
        fileInfo->offset = offset + length;
    }
    return call.Finish(r);
}

s32 CARDDelete(s32 chan, const char* fileName)
{
    Call call(CARD_FN_DELETE, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY)
        r = CheckName(fileName);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    int fileNo = FindOwn(fileName);
    if (fileNo < 0)
        return call.Finish(CARD_RESULT_NOFILE);
    // Open handles do not prevent deletion; they go stale.
    return call.Finish(RemoveFile(fileNo));
}

s32 CARDFastDelete(s32 chan, s32 fileNo)
{
    Call call(CARD_FN_FASTDELETE, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY && (fileNo < 0 || fileNo >= CARD_MAX_FILE))
        r = CARD_RESULT_FATAL_ERROR;
    if (r == CARD_RESULT_READY && !sTable[fileNo].used)
        r = CARD_RESULT_NOFILE;
    if (r == CARD_RESULT_READY && !IsOwn(sTable[fileNo]))
        r = CARD_RESULT_NOPERM;
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    return call.Finish(RemoveFile(fileNo));
}

s32 CARDRename(s32 chan, const char* oldName, const char* newName)
{
    Call call(CARD_FN_RENAME, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY)
        r = CheckName(oldName);
    if (r == CARD_RESULT_READY)
        r = CheckName(newName);
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    int fileNo = FindOwn(oldName);
    if (fileNo < 0)
        return call.Finish(CARD_RESULT_NOFILE);
    // Must come before the search for newName, which would find this very file and answer that it
    // exists.
    if (std::strncmp(oldName, newName, CARD_FILENAME_MAX) == 0)
        return call.Finish(CARD_RESULT_READY);
    if (FindOwn(newName) >= 0)
        return call.Finish(CARD_RESULT_EXIST);
    Entry* e = &sTable[fileNo];
    std::vector<u8> image;
    if (!ReadHostFile(e->host, e->Blocks(), &image))
        return call.Finish(CARD_RESULT_IOERROR);
    std::memcpy(image.data(), e->raw, CARD_ENTRY_SIZE);
    // Cleared first so that no tail of the old name stays: "savegame" renamed to "save" must not
    // keep "game".
    std::memset(image.data() + kEntName, 0, CARD_FILENAME_MAX);
    std::strncpy(reinterpret_cast<char*>(image.data() + kEntName), newName, CARD_FILENAME_MAX);
    std::string host;
    // The host name follows the card name, so Commit writes a new host file and removes the old
    // one.
    if (!DeriveHostName(image.data(), e->host, &host))
        return call.Finish(CARD_RESULT_IOERROR);
    r = Commit(e, image, host);
    if (r == CARD_RESULT_READY)
        sXferred += kDirFatBytes;
    return call.Finish(r);
}

s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat)
{
    Call call(CARD_FN_GETSTATUS, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY && (!stat || fileNo < 0 || fileNo >= CARD_MAX_FILE))
        r = CARD_RESULT_FATAL_ERROR;
    // No ownership check here: files of other games can be listed, though not changed.
    if (r == CARD_RESULT_READY && !sTable[fileNo].used)
        r = CARD_RESULT_NOFILE;
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    StatFromEntry(sTable[fileNo], stat);
    return call.Finish(CARD_RESULT_READY);
}

s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat)
{
    Call call(CARD_FN_SETSTATUS, chan);
    if (call.Injected())
        return call.InjectedResult();
    s32 r = Ready(chan, true);
    if (r == CARD_RESULT_READY && (!stat || fileNo < 0 || fileNo >= CARD_MAX_FILE))
        r = CARD_RESULT_FATAL_ERROR;
    if (r == CARD_RESULT_READY && !sTable[fileNo].used)
        r = CARD_RESULT_NOFILE;
    if (r == CARD_RESULT_READY && !IsOwn(sTable[fileNo]))
        r = CARD_RESULT_NOPERM;
    if (r != CARD_RESULT_READY)
        return call.Finish(r);
    Entry* e = &sTable[fileNo];
    // The images and the comment must lie inside the file.
    CARDStat check = *stat;
    // The file's real length is used, not the one in the caller's struct, and the layout is
    // derived anew from the requested formats.
    check.length = e->Length();
    DeriveOffsets(&check);
    if ((stat->iconAddr != CARD_ADDR_NONE && (stat->iconAddr >= check.length || check.offsetData > check.length)) ||
        (stat->commentAddr != CARD_ADDR_NONE && static_cast<u64>(stat->commentAddr) + CARD_COMMENT_SIZE > check.length))
        return call.Finish(CARD_RESULT_FATAL_ERROR);
    std::vector<u8> image;
    if (!ReadHostFile(e->host, e->Blocks(), &image))
        return call.Finish(CARD_RESULT_IOERROR);
    u8* raw = image.data();
    std::memcpy(raw, e->raw, CARD_ENTRY_SIZE);
    raw[kEntBanner] = stat->bannerFormat;
    Put32(raw + kEntTime, Now());
    Put32(raw + kEntIconAddr, stat->iconAddr);
    Put16(raw + kEntIconFormat, stat->iconFormat);
    Put16(raw + kEntIconSpeed, stat->iconSpeed);
    Put32(raw + kEntComment, stat->commentAddr);
    r = Commit(e, image, std::string());
    if (r == CARD_RESULT_READY) {
        sXferred += kDirBytes;
        // Refills the caller's struct, so it gets the new time, the real length and the derived
        // offsets.
        StatFromEntry(*e, stat);
    }
    return call.Finish(r);
}

s32 CARDGetXferredBytes(s32 chan) { return chan == CARD_SLOT_A ? static_cast<s32>(sXferred.load()) : 0; }

// --- test controls ----------------------------------------------------------------------------

void CARDTestSetSlot(int slot)
{
    std::lock_guard<std::mutex> g(sLock);
    sSlot = slot;
    // Taking the card out drops every hold, handle and table entry. Putting one back does not
    // restore them: CARDMount has to be called again.
    if (slot != CARD_TEST_SLOT_CARD) {
        ReleaseAll();
        ForgetTable();
    }
}

void CARDTestPull() { CARDTestSetSlot(CARD_TEST_SLOT_EMPTY); }
void CARDTestInsert() { CARDTestSetSlot(CARD_TEST_SLOT_CARD); }

// Affects only the answers of later calls; the files and the table are left alone.
void CARDTestSetCondition(int condition)
{
    std::lock_guard<std::mutex> g(sLock);
    sCondition = condition;
}

void CARDTestSetCapacity(int blocks, int entries)
{
    std::lock_guard<std::mutex> g(sLock);
    sBlocks = std::clamp(blocks, 1, kMaxBlocks);
    sEntries = std::clamp(entries, 1, CARD_MAX_FILE);
    // Block and entry limits are applied while scanning, so the files must be judged again, and a
    // mount is needed before further use.
    ForgetTable();
}

// Adds filler files until exactly freeBlocks and freeEntries remain. It scans the folder itself,
// so no mount is needed.
BOOL CARDTestFill(int freeBlocks, int freeEntries)
{
    std::lock_guard<std::mutex> g(sLock);
    if (SlotResult(CARD_SLOT_A) != CARD_RESULT_READY || !Rescan())
        return FALSE;
    int blocks = sBlocks - static_cast<int>(BlocksInUse()) - freeBlocks;
    int entries = sEntries - EntriesInUse() - freeEntries;
    // Refuses what cannot be reached: too much already in use, blocks to fill without an entry to
    // hold them, or more entries than blocks, since each file needs at least one.
    if (blocks < 0 || entries < 0 || (blocks > 0 && entries == 0) || entries > blocks)
        return FALSE;
    for (int i = 0; entries > 0; i++) {
        char name[CARD_FILENAME_MAX + 1];
        std::snprintf(name, sizeof name, "filler-%03d", i);
        bool taken = false;
        for (const Entry& e : sTable)
            taken = taken || (e.used && std::memcmp(e.raw + kEntGame, kFillGame, 4) == 0 && NameIs(e, name));
        if (taken)
            continue;
        // Each filler takes one block and the last takes the rest: 10 blocks in 3 entries become
        // 1, 1 and 8.
        int n = entries == 1 ? blocks : 1;
        int fileNo = -1;
        if (AddFile(kFillGame, kFillMaker, name, static_cast<u32>(n), &fileNo) != CARD_RESULT_READY)
            return FALSE;
        blocks -= n;
        entries--;
    }
    return TRUE;
}

const char* CARDTestFuncName(int func)
{
    // Indexed by function number, so the names must stay in the order of the CARD_FN_ values.
    static const char* const kNames[CARD_FN_COUNT] = {
        "CARDProbeEx", "CARDMount",  "CARDUnmount",    "CARDCheck",    "CARDGetSectorSize", "CARDFreeBlocks",
        "CARDFormat",  "CARDCreate", "CARDOpen",       "CARDFastOpen", "CARDClose",         "CARDRead",
        "CARDWrite",   "CARDDelete", "CARDFastDelete", "CARDRename",   "CARDGetStatus",     "CARDSetStatus"};
    return func >= 0 && func < CARD_FN_COUNT ? kNames[func] : "any";
}

void CARDTestBusy(int k)
{
    std::lock_guard<std::mutex> g(sLock);
    sBusy = std::max(0, k);
}

// n counts matching calls from 1: with n 3 and count 2, the first two run normally and the next
// two get the result. A new request replaces the old one, and a count below 1 is raised to 1.
void CARDTestInject(int func, int n, s32 result, int count)
{
    std::lock_guard<std::mutex> g(sLock);
    sInject.func = func;
    sInject.callsLeft = std::max(0, n - 1);
    sInject.count = std::max(1, count);
    sInject.result = result;
}

void CARDTestTearNextWrite(long bytes) { CARDTestTearWrite(1, bytes); }

// nth counts host file writes from 1, not library calls. A negative byte count turns tearing off.
void CARDTestTearWrite(int nth, long bytes)
{
    std::lock_guard<std::mutex> g(sLock);
    sTear = bytes;
    sTearSkip = std::max(0, nth - 1);
}

BOOL CARDTestFlipBytes(const char* fileName, u32 offset, u32 count)
{
    std::lock_guard<std::mutex> g(sLock);
    if (!fileName || SlotResult(CARD_SLOT_A) != CARD_RESULT_READY || !Rescan())
        return FALSE;
    int fileNo = FindOwn(fileName);
    if (fileNo < 0 || static_cast<u64>(offset) + count > sTable[fileNo].Length())
        return FALSE;
    Entry& e = sTable[fileNo];
    std::vector<u8> bytes(count);
    if (!ReadHostRange(e.host, CARD_ENTRY_SIZE + offset, bytes.data(), count))
        return FALSE;
    for (u8& b : bytes)
        b ^= 0xFF;
    // Written in place rather than through WriteHostAtomic, so only the chosen data bytes change;
    // the directory entry in front is skipped.
    int fd = open(HostPath(e.host).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    bool ok = pwrite(fd, bytes.data(), count, CARD_ENTRY_SIZE + offset) == static_cast<ssize_t>(count);
    close(fd);
    // Hides the change from the next Rescan, so the file keeps its number and its open handles
    // while its contents are damaged.
    NoteHost(&e);
    return ok ? TRUE : FALSE;
}

// Seconds since 2000; a negative value goes back to the host clock.
void CARDTestSetClock(long seconds)
{
    std::lock_guard<std::mutex> g(sLock);
    sClock = seconds;
}

void CARDTestLogStart()
{
    std::lock_guard<std::mutex> g(sLock);
    sLog.clear();
    sLogging = true;
}

// Entries stay readable after stopping; only a new start or a reset clears them.
void CARDTestLogStop()
{
    std::lock_guard<std::mutex> g(sLock);
    sLogging = false;
}

int CARDTestLogCount()
{
    std::lock_guard<std::mutex> g(sLock);
    return static_cast<int>(sLog.size());
}

CARDTestCall CARDTestLogEntry(int index)
{
    std::lock_guard<std::mutex> g(sLock);
    if (index < 0 || index >= static_cast<int>(sLog.size()))
        return {CARD_FN_ANY, -1, 0};
    return sLog[static_cast<size_t>(index)];
}

// Parks other threads at their next call, while the closing thread passes freely. A call already
// past the gate is not stopped.
void CARDTestCloseGate()
{
    std::lock_guard<std::mutex> g(sGateLock);
    sGateClosed = true;
    sGateOwner = std::this_thread::get_id();
}

void CARDTestOpenGate()
{
    std::lock_guard<std::mutex> g(sGateLock);
    sGateClosed = false;
    sGateCv.notify_all();
}

// Lets a test wait until another thread has really arrived at the gate before it goes on.
int CARDTestGateWaiters()
{
    std::lock_guard<std::mutex> g(sGateLock);
    return sGateWaiters;
}

void CARDTestReset()
{
    // Done before taking sLock, since the gate has its own mutex and parked threads must be let
    // go.
    CARDTestOpenGate();
    std::lock_guard<std::mutex> g(sLock);
    sSlot = CARD_TEST_SLOT_CARD;
    sCondition = CARD_TEST_SOUND;
    sBlocks = CARD_DEFAULT_BLOCKS;
    sEntries = CARD_MAX_FILE;
    ReleaseAll();
    ForgetTable();
    // Forgets the folder but deletes nothing in it. The transfer, handle, serial and
    // temporary-name counters also run on, so a handle from before the reset is not issued again
    // straight away.
    sFolder.clear();
    sBusy = 0;
    sInject = Injection();
    sTear = -1;
    sTearSkip = 0;
    sClock = -1;
    sLogging = false;
    sLog.clear();
}

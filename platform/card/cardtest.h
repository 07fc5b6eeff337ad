// Test controls of the memory-card library: card conditions a folder cannot show, injected
// answers, torn host writes, a fixed clock and a log of calls. Only slot A (channel 0) is
// controlled. CARDTestReset puts everything back (a healthy card in the slot, 251 blocks,
// 127 entries, real clock, nothing injected, log off) and forgets the mounted state.
#pragma once
#include "card/card.h"

// What is in the slot.
enum {
    CARD_TEST_SLOT_CARD = 0,   // a memory card (the folder)
    CARD_TEST_SLOT_EMPTY = 1,  // pulled: every call answers CARD_RESULT_NOCARD, open files go stale
    CARD_TEST_SLOT_OTHER = 2,  // another device: CARD_RESULT_WRONGDEVICE
};
void CARDTestSetSlot(int slot);
// Pull and insert (CARD_TEST_SLOT_EMPTY, then CARD_TEST_SLOT_CARD).
void CARDTestPull();
void CARDTestInsert();

// The state of the card in the slot. Probe answers 0 for every one; mount and check answer the
// condition's result. A format makes an unformatted or foreign card sound; a damaged card stays
// damaged (the format answers CARD_RESULT_IOERROR).
enum {
    CARD_TEST_SOUND = 0,
    CARD_TEST_UNFORMATTED = 1,  // CARD_RESULT_BROKEN
    CARD_TEST_DAMAGED = 2,      // CARD_RESULT_IOERROR
    CARD_TEST_ENCODING = 3,     // CARD_RESULT_ENCODING
};
void CARDTestSetCondition(int condition);

// Card size (user blocks, directory entries) for the next mount; the folder is not touched.
void CARDTestSetCapacity(int blocks, int entries);
// Adds files of another game until exactly `freeBlocks` blocks and `freeEntries` entries are free.
// FALSE (nothing added) when that cannot be reached: more free than asked already, or blocks to
// fill but no entry to hold them, or more entries to fill than blocks.
BOOL CARDTestFill(int freeBlocks, int freeEntries);

// Functions for injection and the call log.
enum CARDTestFunc {
    CARD_FN_ANY = -1,
    CARD_FN_PROBE = 0,
    CARD_FN_MOUNT,
    CARD_FN_UNMOUNT,
    CARD_FN_CHECK,
    CARD_FN_SECTORSIZE,
    CARD_FN_FREEBLOCKS,
    CARD_FN_FORMAT,
    CARD_FN_CREATE,
    CARD_FN_OPEN,
    CARD_FN_FASTOPEN,
    CARD_FN_CLOSE,
    CARD_FN_READ,
    CARD_FN_WRITE,
    CARD_FN_DELETE,
    CARD_FN_FASTDELETE,
    CARD_FN_RENAME,
    CARD_FN_GETSTATUS,
    CARD_FN_SETSTATUS,
    CARD_FN_COUNT
};
const char* CARDTestFuncName(int func);

// The next k calls (of any function but CARDInit and CARDGetXferredBytes) answer CARD_RESULT_BUSY
// and do nothing.
void CARDTestBusy(int k);
// The n-th call (1 = the next) of `func` from now answers `result` and does nothing; `count`
// calls in a row from there (count < 1 is 1). One injection at a time; a new one replaces it.
// A mount answering 0, -5, -6 or -13 this way holds the card, as those answers do.
void CARDTestInject(int func, int n, s32 result, int count);

// The next host write stops after `bytes` bytes of the temporary file and is never renamed (a
// write torn by power loss: the temporary file stays behind until the next mount sweeps it).
// bytes at or past the file's size tears it after the whole file, just before the rename.
// The call answers CARD_RESULT_IOERROR. bytes < 0 clears it.
void CARDTestTearNextWrite(long bytes);
// The same for the nth host write from now (1 = the next).
void CARDTestTearWrite(int nth, long bytes);

// XORs `count` bytes of the file `fileName` (this game's) with 0xFF at `offset` of its data
// (the 64-byte entry is not part of the data); FALSE when the file or the range is not there.
BOOL CARDTestFlipBytes(const char* fileName, u32 offset, u32 count);

// A fixed clock for time stamps (seconds since 2000); a negative value goes back to the host clock.
void CARDTestSetClock(long seconds);

// The call log: each finished call with its function, channel and answer.
struct CARDTestCall {
    int func;
    s32 chan;
    s32 result;
};
void CARDTestLogStart();  // clears the log and records from now
void CARDTestLogStop();
int CARDTestLogCount();
CARDTestCall CARDTestLogEntry(int index);

// Holds calls made on other threads at their entry, before they take the library's mutex, while
// the gate is closed; CARDTestGateWaiters tells how many wait.
void CARDTestCloseGate();
void CARDTestOpenGate();
int CARDTestGateWaiters();

void CARDTestReset();

// The memory-card files of slot A: "BOWLERS" (five saved bowler profiles) and "SETTINGS" (the
// options and the unlock flags). Each file is two blocks: a 0x2040-byte header (comments, banner,
// icon), a 4,096-byte data area with the record, zeros to 16,384 bytes. Records are big-endian on
// the card and serialised field by field. Every operation is synchronous on the main thread; its
// callback and result are stored for the card service, which runs them on its next pass.
#pragma once
#include "card/card.h"
#include "types.h"

enum DEVICERESULT : int {
    DEVICE_RESULT_DONE = 0,
    DEVICE_RESULT_FAILED = 1,         // read failures; early write steps; a failed format
    DEVICE_RESULT_WRITEFAILED = 2,    // later write steps (file creation or writing)
    DEVICE_RESULT_NOCARD = 3,         // card result -3
    DEVICE_RESULT_NEEDSFORMAT = 4,    // card result -6 where the step maps it
    DEVICE_RESULT_WRONGENCODING = 5,  // card result -13
    DEVICE_RESULT_DAMAGED = 6,        // card result -5
    DEVICE_RESULT_WRONGDEVICE = 7,    // card result -2
    DEVICE_RESULT_CANCELLED = 8,      // card result -14 (the data write only)
};

typedef void (*MemCardCallback)(DEVICERESULT result);
typedef void (*MemCardProgress)(int percent);

enum {
    MEMCARD_SAVE_SLOTS = 5,
    MEMCARD_NAME_LENGTH = 10,  // the bowler record's name length
    MEMCARD_STATISTICS = 26,   // the words of the bowler record's BowlerStatistics
    MEMCARD_FILE_SIZE = 16384,
    MEMCARD_HEADER_SIZE = 0x2040,
    MEMCARD_DATA_SIZE = 4096,
    MEMCARD_BOWLERS_SIZE = 788,
    MEMCARD_SLOT_SIZE = 156,
    MEMCARD_SETTINGS_SIZE = 132,
    MEMCARD_SETTINGS_HEADER_SIZE = 36,
    MEMCARD_WORKAREA_SIZE = 40960,
    MEMCARD_BUSY_TRIES = 64,  // a card call repeated while busy gives up after this many answers
};

// The file header: two comment lines, the banner (96 x 32 RGB5A3) and the icon (32 x 32 RGB5A3).
struct CardFileHeader {
    char comment1[32];
    char comment2[32];
    u8 banner[0x1800];
    u8 icon[0x800];
};

struct BowlerSaveSlot {
    s32 id;  // profile id, 0 in a cleared slot
    s32 inUse;
    char16_t name[MEMCARD_NAME_LENGTH];
    s32 character;  // BowlerModelType, -1 in a cleared slot
    s32 leftHanded;
    s32 strength;
    s32 accuracy;
    s32 curve;
    f32 spin;
    s32 stats[MEMCARD_STATISTICS];  // the bowler's BowlerStatistics, word for word
};

struct _BOWLERSAVEDATA {
    s32 checksum;
    s32 hasData;
    BowlerSaveSlot slots[MEMCARD_SAVE_SLOTS];
};

struct SettingsHeader {
    s32 checksum;
    char version[2];  // 'V', '1'
    char pad[2];
    s32 musicScheme;
    s32 musicVolume;
    s32 effectVolume;
    s32 oilDispersion;
    s32 approachCamScheme;
    s32 ballCamScheme;
    s32 pinCamScheme;
};

// The one queued write (the record is a copy taken when it was queued).
struct MemCardDelayedWrite {
    int card;
    char name[256];
    char* data;
    unsigned size;
    MemCardCallback callback;
    MemCardProgress progress;  // never called
};

// --- state -------------------------------------------------------------------------------------
extern _BOWLERSAVEDATA BowlerSaveData;
extern int BowlerSaveDataCorrupt;
extern SettingsHeader MyHeader;
extern u8 BowlerSettings[1024];  // the SETTINGS record as read from the card (big-endian)
extern CardFileHeader Settings_CARDHeaderRGB5A3;
extern CardFileHeader Bowlers_CARDHeaderRGB5A3;
extern u8 CardWorkArea[MEMCARD_WORKAREA_SIZE];
extern MemCardCallback CurrentCallback;
extern DEVICERESULT CallBackResult;
extern int GCMemoryCardIsBroken;
extern int GCMemoryCardIsWrongEncoding;
extern int GCMemoryCardIsWrongDevice;
extern int GCMemoryCardIsExpired;
extern MemCardDelayedWrite CubeDelayedWrite;
extern int DelayedWriteCount;  // passes until the queued write runs; -1 none
extern int CardInsertedLastFrame;
extern int MemoryCardWaitingForAutoLoadAnswer;  // the kill box
extern int ActiveMemoryCard;
extern int ActiveSaveSlot;
// The "Autosave" option (0 off, 1 on), the main menu's; the service switches it off.
extern int AutoSaveStatus;
extern int GCMemCardInitialized;  // set by the main menu: disc waits may run the service
extern char16_t MemoryCardMessage[256];
extern char16_t BowlerPanelMessage[128];
extern u8 CardStack[16384];

// --- start-up ----------------------------------------------------------------------------------
void MemCardLoadIconData();
void LoadIconRGB5A3(void* header, int bowlers);

// --- the BOWLERS image -------------------------------------------------------------------------
void MemCardClearBowlerSave(int card);
_BOWLERSAVEDATA* MemCardGetBowlerSaveData(int card);
int MemCardGetBowlerSaveDataSize();
int MemCardGetSaveDataSize();
void MemCardCalcBowlerSaveDataChecksum(_BOWLERSAVEDATA* data);
int MemCardValidateBowlerSaveDataChecksumCardNumber(int card);
int MemCardValidateBowlerSaveDataChecksum(_BOWLERSAVEDATA* data);
int MemCardIsSaveDataCorrupt(int card);
void MemCardClearCorrupt();
const char* MemCardGetMainFileName();
const char* MemCardGetUnlockableFileName();
// Whether the image holds what the card holds (read, known absent, or the card just formatted);
// BOWLERS is written only then. MemCardEnsureBowlersMirror reads BOWLERS into the image when it
// does not (a missing file counts as known absent) and answers 1 when the image mirrors the card.
int MemCardBowlersImageMirrorsCard();
int MemCardEnsureBowlersMirror();

// The 788 record bytes of an image and back (big-endian); the record checksum over bytes.
void MemCardSerializeBowlers(const _BOWLERSAVEDATA* data, u8* out);
void MemCardDeserializeBowlers(const u8* in, _BOWLERSAVEDATA* data);
s32 MemCardChecksumBytes(const u8* bytes, int count);

// --- writing -----------------------------------------------------------------------------------
int MemCardCreateFile(int card, const char* name, char* data, unsigned size, MemCardCallback callback,
                      MemCardProgress progress);
int MemCardCreateUnlocableFile(char* data, unsigned size, MemCardCallback callback, MemCardProgress progress);
DEVICERESULT MemCardCreateFile2(int card, const char* name, char* data, unsigned size, MemCardCallback callback,
                                MemCardProgress progress);
int MemCardCreateDir(int card, MemCardCallback callback);
void MemCardCreateDirUpdate(int card);
// Queues a write for the tenth service pass from now. The record is copied. A pending write of
// another file is performed at once first; one of the same file is replaced (its callback also
// gets the newer write's result).
void MemCardQueueWrite(int card, const char* name, char* data, unsigned size, MemCardCallback callback,
                       MemCardProgress progress);

// --- reading and testing -----------------------------------------------------------------------
DEVICERESULT MemCardLoadFile(int card, const char* name, char* data, unsigned size, MemCardCallback callback,
                             MemCardProgress progress);
int MemoryCardAutoLoad(int card);
int MemCardApplySettings();
int MemoryCardDoesSettingsExist();
int MemoryIsSettingsCorrupt();  // 1 = the file is sound
int MemoryCardDoesBowlersExist();
int MemCardEnoughSpaceToCreateSave(int card);
int MemCardEnoughSpaceToCreateSave(int card, int size);
int MemCardGetFormatStatus(int card);
int MemCardGetInsertedStatus(int card);
// Finishes interrupted safe writes: a complete "~NAME" (status written, record sound) with no
// NAME takes the name; every other "~" file of this game is deleted. Mounts and unmounts slot A.
void MemCardRecoverSafeWrites();

// --- erasing and formatting --------------------------------------------------------------------
void MemoryCardEraseBowlerFile(int button);
void MemoryCardEraseSettingsFile(int button);
void MemoryCardEraseFiles(int button);
int MemCardFormat(int card, MemCardCallback callback);
int MemCardFormatUpdate(int card);

// The result of a card call repeated while busy, at most MEMCARD_BUSY_TRIES times.
template <typename F> s32 MemCardRetryBusy(F call)
{
    s32 r = CARD_RESULT_BUSY;
    for (int i = 0; i < MEMCARD_BUSY_TRIES && r == CARD_RESULT_BUSY; i++)
        r = call();
    return r;
}

// --- the card service --------------------------------------------------------------------------
struct MenuStruct;

int MemCardInit();
void MemCardUpdate();
// Performs a queued write now and runs its callbacks (before quitting or a reset restart).
void MemCardFlushDelayedWrite();

void MemorycardSetKillBoxOn();
void MemorycardSetKillBoxOff();
void MemoryCardKillMenu(int button);

void MemoryCardDoAutoLoad(int button);
void MemoryCardDoAutoLoadBowlers(int button);
void MemoryCardEnableAutoSave(int button);
void MemoryCardToggleRetryLoad(int button);
void MemoryCardEraseBowlerFileMenu(int button);
void MemoryCardEraseSetingsFileMenu(int button);

int MemoryCardGetStatus();
int MemCardNumberOfDevicesInserted();
int MemCardGetMaxNumberOfDevices();
int MemCardIsCardBroken();
int MemCardIsWrongDevice();
int MemCardIsExpired();
int MemCardIsWrongEncoding();
int MemCardGetFreeSpace(int card);
void MemCardSetCurrentCard(int card);
int MemCardGetCurrentCard();
void MemCardSetCurrentSaveSlot(int slot);
int MemCardGetCurrentSaveSlot();

// Message texts: each fills MemoryCardMessage and returns it (two return the table's string).
const char16_t* MemoryCardGetAutosaveSuccess(int card);
const char16_t* MemoryCardGetSaveSuccess(int card);
const char16_t* MemoryCardGetSaveFail(int card);
const char16_t* MemoryCardGetFreeSpaceFail(int card);
const char16_t* MemoryCardGetFreeSpaceFailBowlers(int card);
const char16_t* MemoryCardGetFreeSpaceFailSettings(int card);
const char16_t* MemoryCardGetFormatMessage(int card);
const char16_t* MemoryCardGetFormattingMessage(int card);
const char16_t* MemoryCardGetBrokenMessage();
const char16_t* MemoryCardGetWrongDeviceMessage();
const char16_t* MemoryCardGetWrongEncodingMessage();
const char16_t* MemoryCardGetSavingMessage(int card);
const char16_t* MemoryCardGetFormatFail(int card);
const char16_t* MemoryCardGetCorruptConfirmMessage(int card);
const char16_t* MemoryCardGetSaveConfirmMessage();
const char16_t* MemoryCardOverwriteMessage(int card);
const char16_t* MemoryCardGetLoadConfirmMessage();
const char16_t* MemCardGetNoCard(int card);
const char16_t* MemoryCardGetLoadingMessage();
const char16_t* MemoryCardGetLoadFail(int card);
const char16_t* MemoryCardGetLoadSuccess(int card);
const char16_t* MemoryCardOverwritingMessage(int card);
const char16_t* MemoryCardGetBowlerAlreadyRegistered();
const char16_t* MemoryCardGetCorruptLoadMessage(int card);

// Card-panel texts: empty the menu and make the text its message (BowlerPanelMessage).
void MemoryCardMainMenuCardNotPresent(int card, MenuStruct* menu);
void MemoryCardMainMenuCardNoData(int card, MenuStruct* menu);
void MemoryCardMainMenuWrongDevice(int card, MenuStruct* menu);
void MemoryCardMainMenuWrongEncoding(int card, MenuStruct* menu);
void MemoryCardMainMenuCardBroken(int card, MenuStruct* menu);
void MemoryCardMainMenuExpired(int card, MenuStruct* menu);
void MemoryCardMainMenuCorrupt(int card, MenuStruct* menu);
void MemoryCardMainMenuAddDeviceButtons(MenuStruct* menu, void (*callback)(int));
void MemoryCardMainMenuAddDeviceButtons(MenuStruct* menu);

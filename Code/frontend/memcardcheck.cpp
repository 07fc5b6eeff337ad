// The boot-time memory-card check screen.
#include "frontend/memcardcheck.h"

#include "card/card.h"
#include "pc/pcconfig.h"

#include <cstdio>
#include <string>

#include "GCN/gcn.h"
#include "frontend/loadscr.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "text/font.h"
#include "text/textstring.h"
#include "text/widestr.h"

int MemCardCheckRuning = 0;

static int ExitMemoryCardCheckScreen = 0;
static int ForceUpdate = 0;
// This screen's own record (the card service keeps another of the same name).
namespace bootcheck {
static int CardInsertedLastFrame = 0;
}
static u8 CheckWorkArea[MEMCARD_WORKAREA_SIZE];
static char16_t CheckSpaceMessage[512];

static const s32 kSlot = CARD_SLOT_A;

static const char16_t kNoCardText[] = u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.";
static const char16_t kManageCard[] = u"Manage Memory Card";
static const char16_t kContinue[] = u"Continue";
static const float kSpaceBoxWidth = 0.75f;

enum {
    kTextNeedsFormat = 5,
    kTextDamaged = 6,
    kTextWrongDevice = 7,
    kTextFormatCard = 9,
    kTextContinueWithoutSaving = 10,
    kTextRetry = 12,
    kTextNotice = 20,
    kTextFormat = 23,
    kTextFormatting = 24,
    kTextNo = 31,
    kTextYes = 32,
};

static const char16_t* Text(int index)
{
    const char16_t* t = TextGetString(static_cast<TextStringIndex>(index));
    return t ? t : u"";
}

// --- button handlers ------------------------------------------------------------------------

static void ExitCheckNoAuto(int)
{
    GameErrorMenuDeactivate(0);
    ExitMemoryCardCheckScreen = 1;
}

// The box stays until the next examination replaces or closes it.
static void RetryScanCard(int) { ForceUpdate = 1; }

static void CheckCancel(int)
{
    GameErrorMenuDeactivate(0);
    ForceUpdate = 1;
}

static void CheckFormatCard(int);

static void CheckFormatPrompt(int)
{
    GameErrorMenuDeactivate(0);
    GameErrorMenuCreate(Text(kTextFormat), MemoryCardGetFormatMessage(0));
    MenuAddButton(&GameErrorMenu, Text(kTextNo), CheckCancel);
    MenuAddButton(&GameErrorMenu, Text(kTextYes), CheckFormatCard);
    GameErrorMenuActivate(0);
}

// On a PC there is no console menu to reset into: the run ends with a message that says where
// the card's files are, so the player can manage them there.
static void GoToIPL(int)
{
    const std::string& folder = PCGetConfig().cardDir;
    std::fprintf(stderr,
                 "pinvale: the memory card in slot A is the folder %s; manage its files there and start the "
                 "game again\n",
                 folder.empty() ? "(none given)" : folder.c_str());
    std::fflush(stderr);
    GameErrorMenuDeactivate(0);
    PCRequestQuit(0);
    ApplicationQuitting = 1;
}

static void MainMenuFormatCallback(DEVICERESULT result)
{
    GameErrorMenuDeactivate(0);
    if (result == DEVICE_RESULT_DONE) {
        ExitMemoryCardCheckScreen = 1;
        return;
    }
    GameErrorMenuCreate(Text(kTextFormat), Text(kTextDamaged));
    MenuAddButton(&GameErrorMenu, kContinue, CheckCancel);
    GameErrorMenuActivate(0);
    AutoSaveStatus = 0;
}

static void CheckFormatCard(int)
{
    if (MemCardGetFormatStatus(kSlot) != 1)
        return;
    GameErrorMenuDeactivate(0);
    GameErrorMenuCreate(Text(kTextFormatting), MemoryCardGetFormattingMessage(0));
    GameErrorMenuActivate(0);
    for (int i = 0; i < 2; i++)
        MemoryCardCheckRender();
    CARDMount(kSlot, CheckWorkArea, nullptr);
    const s32 r = CARDFormat(kSlot);
    CARDUnmount(kSlot);
    MainMenuFormatCallback(r == CARD_RESULT_READY ? DEVICE_RESULT_DONE : DEVICE_RESULT_FAILED);
}

int MemCardFormatCheck(int card, void (*callback)(DEVICERESULT))
{
    CARDMount(card, CheckWorkArea, nullptr);
    const s32 r = CARDFormat(card);
    CARDUnmount(card);
    if (callback)
        callback(r == CARD_RESULT_READY ? DEVICE_RESULT_DONE : DEVICE_RESULT_FAILED);
    return 0;
}

// --- the boxes --------------------------------------------------------------------------------

// "Notice" with the message, "Continue without saving" and "Retry", replacing any box.
static void RaiseNoticeBox(const char16_t* message)
{
    GameErrorMenuDeactivate(0);
    GameErrorMenuCreate(Text(kTextNotice), message);
    MenuAddButton(&GameErrorMenu, Text(kTextContinueWithoutSaving), ExitCheckNoAuto);
    MenuAddButton(&GameErrorMenu, Text(kTextRetry), RetryScanCard);
    GameErrorMenuActivate(0);
}

static void RaiseNeedsFormatBox()
{
    GameErrorMenuDeactivate(0);
    GameErrorMenuCreate(Text(kTextNotice), Text(kTextNeedsFormat));
    MenuAddButton(&GameErrorMenu, Text(kTextFormatCard), CheckFormatPrompt);
    MenuAddButton(&GameErrorMenu, Text(kTextContinueWithoutSaving), ExitCheckNoAuto);
    MenuAddButton(&GameErrorMenu, Text(kTextRetry), RetryScanCard);
    GameErrorMenuActivate(0);
}

static void RaiseSpaceBox(float minWidth)
{
    GameErrorMenuDeactivate(0);
    wcscpy(CheckSpaceMessage, MemoryCardGetFreeSpaceFail(0));
    GameErrorMenuCreate(Text(kTextNotice), CheckSpaceMessage);
    MenuAddButton(&GameErrorMenu, kManageCard, GoToIPL);
    MenuAddButton(&GameErrorMenu, Text(kTextContinueWithoutSaving), ExitCheckNoAuto);
    MenuAddButton(&GameErrorMenu, Text(kTextRetry), RetryScanCard);
    if (minWidth > 0.0f)
        MenuSetMinWidth(&GameErrorMenu, minWidth);
    GameErrorMenuActivate(0);
}

static void FinishCheck()
{
    GameErrorMenuDeactivate(0);
    ExitMemoryCardCheckScreen = 1;
}

// --- examining the card -----------------------------------------------------------------------

// The free-space decision for a usable card (mounted on entry; unmounted here).
static void CheckSpace()
{
    u32 sectorSize = 0;
    s32 bytesFree = 0, entriesFree = 0;
    s32 r = MemCardRetryBusy([&] { return CARDGetSectorSize(kSlot, &sectorSize); });
    if (r == CARD_RESULT_READY)
        r = MemCardRetryBusy([&] { return CARDFreeBlocks(kSlot, &bytesFree, &entriesFree); });
    CARDUnmount(kSlot);
    if (r == CARD_RESULT_BUSY) {
        ForceUpdate = 1;  // no answer yet: the box that is up stays, the card is examined again
        return;
    }
    if (r != CARD_RESULT_READY)
        bytesFree = entriesFree = 0;  // no free-space answer: only the file tests can let it pass
    if (bytesFree > 32767 && entriesFree >= 2) {
        FinishCheck();
        return;
    }
    // These also switch auto-save off for a missing file and clear the profiles for a missing BOWLERS.
    const int bowlers = MemoryCardDoesBowlersExist();
    const int settings = MemoryCardDoesSettingsExist();
    if (bowlers && settings) {
        FinishCheck();
    } else if (bowlers || settings) {
        if (bytesFree > 16383 && entriesFree >= 1)
            FinishCheck();
        else
            RaiseSpaceBox(0.0f);
    } else {
        RaiseSpaceBox(kSpaceBoxWidth);
    }
}

static void CheckGetStatus()
{
    ForceUpdate = 0;
    MemCardRecoverSafeWrites();
    s32 r = MemCardRetryBusy([] { return CARDMount(kSlot, CheckWorkArea, nullptr); });
    if (r == CARD_RESULT_READY || r == CARD_RESULT_BROKEN)
        r = MemCardRetryBusy([] { return CARDCheck(kSlot); });
    switch (r) {
    case CARD_RESULT_READY:
        CheckSpace();
        return;
    case CARD_RESULT_WRONGDEVICE:
        CARDUnmount(kSlot);
        RaiseNoticeBox(Text(kTextWrongDevice));
        return;
    case CARD_RESULT_NOCARD:
        CARDUnmount(kSlot);
        RaiseNoticeBox(kNoCardText);
        return;
    case CARD_RESULT_ENCODING:
    case CARD_RESULT_BROKEN:
        CARDUnmount(kSlot);
        RaiseNeedsFormatBox();
        return;
    case CARD_RESULT_BUSY:
        // Still busy after the bounded retries: keep the box that is up and look again next frame.
        CARDUnmount(kSlot);
        ForceUpdate = 1;
        return;
    case CARD_RESULT_IOERROR:
    default:
        // Damaged, or an answer this screen does not know: either way the card cannot be used.
        CARDUnmount(kSlot);
        RaiseNoticeBox(Text(kTextDamaged));
        return;
    }
}

// --- the screen -------------------------------------------------------------------------------

void MemoryCardCheckInit()
{
    ExitMemoryCardCheckScreen = 0;
    ForceUpdate = 0;
    bootcheck::CardInsertedLastFrame = 0;
    WorldPointer = LoadWorldPointer;
    MemCardCheckRuning = 1;
    FadeSetState(FADE_IN);
    CARDUnmount(kSlot);
}

int MemoryCardCheckHandle()
{
    int& lastFrame = bootcheck::CardInsertedLastFrame;
    int inserted = lastFrame;
    if (ForceUpdate || !GameErrorDisplay) {
        CheckGetStatus();
    } else {
        CARDMount(kSlot, CheckWorkArea, nullptr);
        const s32 r = MemCardRetryBusy([] { return CARDProbeEx(kSlot, nullptr, nullptr); });
        CARDUnmount(kSlot);
        if (r == CARD_RESULT_READY || r == CARD_RESULT_WRONGDEVICE)
            inserted = 1;
        else if (r == CARD_RESULT_NOCARD)
            inserted = 0;
    }
    if (inserted && !lastFrame)
        ForceUpdate = 1;
    if (!inserted && lastFrame)
        RaiseNoticeBox(kNoCardText);
    lastFrame = inserted;
    return ExitMemoryCardCheckScreen;
}

void MemoryCardCheckRender()
{
    RenderStart(LoadWorldPointer, 1);
    Font_SetSize(FONT_ARIALBD, 19);
    Font_SetRGBA(FONT_ARIALBD, 255, 255, 255, 255);
    if (FadeComplete())
        ExitMemoryCardCheckScreen = 1;
    RenderEnd(LoadWorldPointer, 1);
}

void MemoryCardCheckDestroy() { MemCardCheckRuning = 0; }

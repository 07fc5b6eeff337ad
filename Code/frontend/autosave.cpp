// Saves at the end of a match and the save menu over the final scene. The BOWLERS image of the
// card module is edited in place and written back whole; it is written only while it holds what
// the card holds (read first otherwise), so a write never puts back profiles the card no longer has.
#include "frontend/autosave.h"

#include "GCN/memcard.h"
#include "bowler/bowler.h"
#include "match/scene.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "shell/input.h"
#include "shell/random.h"
#include "standin/standin.h"
#include "text/font.h"
#include "text/textstring.h"
#include "text/widestr.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

static int AutoSaveState = AUTOSAVE_NONE;
static _MYBOWLER* AutoSavePlayer = nullptr;
static char16_t AutoSaveHeadLine[64];
static MenuStruct SaveMenu;
static MenuStruct AutoSaveCardMenu;

static const int kCard = 0;  // slot A, the only card
static const float kSuccessFrames = 120.0f;
static const float kMenuWidth = 0.375f;  // the least width of both menus
static const int kNewIdRange = 268435455;
static const char16_t kNotInserted[] = u"Data cannot be saved because the Memory Card in slot A is not inserted.";

// The slot list's labels (the image's names, bounded and terminated).
static char16_t sSlotNames[MEMCARD_SAVE_SLOTS][MEMCARD_NAME_LENGTH];
// A result for a callback on the next frame, for a save that made no card call.
static MemCardCallback sDeferred = nullptr;
static DEVICERESULT sDeferredResult = DEVICE_RESULT_DONE;
// The card list has tried to read BOWLERS since it was entered (when the image did not hold it).
static int sMirrorTried = 0;
// The image before and after a save from the menu edited it: put back when the write fails.
static _BOWLERSAVEDATA sImageBefore;
static u8 sImageAfter[MEMCARD_BOWLERS_SIZE];
static int sEdited = 0;
// The profile id and in-use word of the chosen slot as the player saw them.
static s32 sChosenId = 0;
static s32 sChosenInUse = 0;

static void RetryScanCard(int);

static const char16_t* Text(int index)
{
    const char16_t* t = TextGetString(static_cast<TextStringIndex>(index));
    return t ? t : u"";
}

static _BOWLERSAVEDATA* Image() { return MemCardGetBowlerSaveData(kCard); }
static bool ValidSlot(int slot) { return slot >= 0 && slot < MEMCARD_SAVE_SLOTS; }
static bool CardPresent() { return MemCardGetInsertedStatus(kCard) == 0; }

// At most BOWLER_NAME_LENGTH - 1 units of a name that need not be terminated.
static void CopyName(char16_t (&out)[BOWLER_NAME_LENGTH], const char16_t* name)
{
    int i = 0;
    for (; name && i < BOWLER_NAME_LENGTH - 1 && name[i]; i++)
        out[i] = name[i];
    out[i] = 0;
}

static void FormatHeadLine(int text, const char16_t* name)
{
    char16_t bounded[BOWLER_NAME_LENGTH];
    CopyName(bounded, name);
    swprintf(AutoSaveHeadLine, Text(text), bounded);
}

static void Box(const char16_t* headline, const char16_t* message) { GameErrorMenuCreate(headline, message); }
static void Button(const char16_t* label, void (*callback)(int)) { MenuAddButton(&GameErrorMenu, label, callback); }
static void Show(float timeOut) { GameErrorMenuActivate(timeOut); }

static void Unlink(_MYBOWLER* bowler)
{
    bowler->profileId = 0;
    bowler->saveSlot = -1;
    bowler->saveCard = -1;
}

// The image holds the card's BOWLERS, as it was or once read and checked: 0 when the read failed.
static int ImageFromCard()
{
    if (MemCardBowlersImageMirrorsCard())
        return 1;
    if (!MemCardEnsureBowlersMirror())
        return 0;
    MemCardValidateBowlerSaveDataChecksumCardNumber(kCard);
    return 1;
}

// The image lists profiles: it has data and passed its checksum.
static bool ImageHasProfiles() { return Image()->hasData && !MemCardIsSaveDataCorrupt(kCard); }

// Every slot of the image free, as a cleared image, without giving up that it is the card's.
static void ClearSlots()
{
    _BOWLERSAVEDATA* image = Image();
    image->hasData = 0;
    for (BowlerSaveSlot& slot : image->slots) {
        slot = BowlerSaveSlot{};
        slot.character = -1;
    }
}

static bool IdInPlay(s32 id)
{
    for (const _MYBOWLER& b : Bowlers) {
        if (b.inUse && b.profileId == id)
            return true;
    }
    return false;
}

// --- boxes ---------------------------------------------------------------------------------------

// A write failed: no card, or the card is damaged; the player goes on without saving.
static void RaiseWriteFailure()
{
    if (!CardPresent())
        Box(Text(30), MemCardGetNoCard(kCard));
    else
        Box(Text(20), Text(6));
    Button(Text(10), AutoSaveCancel);
    Button(Text(12), nullptr);
    Show(0.0f);
}

// The box that replaces any other once the chosen card has gone, or a format failed.
static void RaiseAbortBox(const char16_t* headline, const char16_t* message)
{
    swprintf(GameErrorButtonString, Text(15), InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0));
    Box(headline, message);
    Button(GameErrorButtonString, AutoSaveFormatCancel);
    Show(0.0f);
}

static bool CardGoneBoxUp()
{
    return GameErrorDisplay && GameErrorMenu.headline == Text(30) && GameErrorMenu.itemCount == 1 &&
           GameErrorMenu.items[0].callback == AutoSaveFormatCancel;
}

static void ReplaceWhenCardGone(bool present)
{
    if (GameErrorDisplay && !present && !CardGoneBoxUp())
        RaiseAbortBox(Text(30), MemCardGetNoCard(kCard));
}

static void RaiseCorruptCard()
{
    MemorycardSetKillBoxOn();
    Box(Text(20), Text(5));
    Button(Text(9), AutoSaveFormatPrompt);
    Button(Text(10), AutoSaveFormatCancel);
    Button(Text(12), RetryScanCard);
    Show(0.0f);
}

// "Erase file" of the corrupt-profiles box: BOWLERS only. When the card still holds the file the
// image is checked again, so a failed erase leaves it reported corrupt.
static void EraseBowlers(int)
{
    MemorycardSetKillBoxOff();
    MemoryCardEraseBowlerFile(0);
    sMirrorTried = 0;
    if (MemCardBowlersImageMirrorsCard())
        MemCardValidateBowlerSaveDataChecksumCardNumber(kCard);
}

static void RetryScanCard(int)
{
    const int status = MemoryCardGetStatus();
    if (status == 5 || status == 9) {
        RaiseCorruptCard();
    } else if (status == 6 || status == 7) {
        MemorycardSetKillBoxOn();
        AutoSaveStatus = 0;
        Box(Text(20), Text(status));
        Button(Text(10), AutoSaveFormatCancel);
        Button(Text(12), RetryScanCard);
        Show(0.0f);
    }
}

// --- the end-of-match saves ----------------------------------------------------------------------

int AutoSaveSettings()
{
    if (!AutoSaveStatus)
        return 0;
    FormatHeadLine(25, u"Settings");
    Box(AutoSaveHeadLine, MemoryCardGetSavingMessage(kCard));
    Show(0.0f);
    MemCardCreateUnlocableFile(nullptr, 0, AutoSaveSettingsCallback, nullptr);
    return 1;
}

int AutoSaveBowler(_MYBOWLER* bowler)
{
    if (!bowler || bowler->saveSlot == -1 || bowler->saveCard == -1 || !AutoSaveStatus)
        return 0;
    AutoSavePlayer = bowler;
    const int slot = bowler->saveSlot;
    const bool link = bowler->saveCard == kCard && ValidSlot(slot);
    if (link && !MemCardBowlersImageMirrorsCard() && CardPresent() && !ImageFromCard()) {
        // The card's profiles cannot be read: nothing is written and the failure is told.
        FormatHeadLine(25, bowler->name);
        Box(AutoSaveHeadLine, MemoryCardGetSavingMessage(kCard));
        Show(0.0f);
        sDeferred = AutoSaveBowlerCallback;
        sDeferredResult = DEVICE_RESULT_FAILED;
        return 1;
    }
    _BOWLERSAVEDATA* image = Image();
    if (link && MemCardBowlersImageMirrorsCard() && !MemCardIsSaveDataCorrupt(kCard) && image->slots[slot].inUse &&
        image->slots[slot].id == bowler->profileId) {
        FormatHeadLine(25, bowler->name);
        Box(AutoSaveHeadLine, MemoryCardGetSavingMessage(kCard));
        Show(0.0f);
        BowlerSaveSlot& saved = image->slots[slot];
        static_assert(sizeof saved.stats == sizeof bowler->stats, "the statistics block");
        std::memcpy(saved.stats, bowler->stats.counter, sizeof saved.stats);
        saved.spin = bowler->spin;
        MemCardCalcBowlerSaveDataChecksum(image);
        MemCardCreateFile(kCard, MemCardGetMainFileName(), reinterpret_cast<char*>(image), MEMCARD_BOWLERS_SIZE,
                          AutoSaveBowlerCallback, nullptr);
        return 1;
    }
    FormatHeadLine(26, bowler->name);
    if (!CardPresent()) {
        Box(AutoSaveHeadLine, kNotInserted);
        Button(Text(10), MemoryCardScreenSkip);
        Button(Text(12), MemoryCardScreenSkip);
    } else {
        Box(AutoSaveHeadLine, Text(27));
        Button(Text(29), InitializeAutoSaveMenu);
    }
    Show(0.0f);
    Unlink(bowler);
    return 1;
}

int AutoSaveGetStatus() { return AutoSaveState; }

void AutoSaveStartSaveMenu(_MYBOWLER* bowler)
{
    AutoSavePlayer = bowler;
    if (bowler)
        Unlink(bowler);
    InitializeAutoSaveMenu(0);
}

void AutoSaveSettingsCallback(DEVICERESULT result)
{
    GameErrorMenuDeactivate(0);
    if (result != DEVICE_RESULT_DONE) {
        RaiseWriteFailure();
        return;
    }
    Box(Text(20), MemoryCardGetAutosaveSuccess(kCard));
    Show(kSuccessFrames);
    AutoSaveState = AUTOSAVE_NONE;
}

void AutoSaveBowlerCallback(DEVICERESULT result)
{
    GameErrorMenuDeactivate(0);
    if (result != DEVICE_RESULT_DONE) {
        RaiseWriteFailure();
        return;
    }
    Box(Text(20), MemoryCardGetSaveSuccess(kCard));
    Show(kSuccessFrames);
}

// --- the save menu ---------------------------------------------------------------------------------

// The widest of some texts in a text style, and the style's size made smaller when they do not
// fit `room` (the factor it was made smaller by).
static float FitSize(MenuTextStyle* text, std::initializer_list<const char16_t*> texts, float room)
{
    Font_SetSize(text->font, text->size);
    float widest = 0.0f;
    for (const char16_t* t : texts)
        widest = std::max(widest, Font_GetWidthFloat(t, text->font));
    if (widest <= room)
        return 1.0f;
    const float k = room / widest;
    text->size = static_cast<int>(static_cast<float>(text->size) * k);
    return k;
}

// The second menu style with the dialog texture. Its sizes were chosen for narrower letters than
// our fonts have: where the menus' fixed texts would not fit the menus' width the texts are made
// smaller, so the two menus keep their width and never overlap or leave the screen.
static MenuStyleInfoStruct DialogStyle()
{
    MenuStyleInfoStruct style = MenuStyle[2];
    style.backgroundTexture = DialogTexture;
    const float room = kMenuWidth - 2.0f * style.sideInset;
    FitSize(&style.headline, {Text(137), Text(19)}, room);
    const float k = FitSize(&style.items, {u"Memory Card Slot A", Text(18), Text(16)}, room);
    style.message.size = static_cast<int>(static_cast<float>(style.message.size) * k);
    return style;
}

static void SetUpMenu(MenuStruct* menu, const MenuStyleInfoStruct& style, const char16_t* headline, float x)
{
    MenuInitialize(menu);
    MenuSetStyle(menu, &style);
    MenuSetHeadline(menu, headline);
    MenuSetMinWidth(menu, kMenuWidth);
    MenuSetMinHeight(menu, 0.53f);
    MenuSetPosition(menu, x, 0.23f);
}

void InitializeAutoSaveMenu(int)
{
    const MenuStyleInfoStruct style = DialogStyle();
    SetUpMenu(&SaveMenu, style, Text(137), 0.5375f);
    MemoryCardMainMenuAddDeviceButtons(&SaveMenu, AutoSaveSetSelectSaveSlot);
    MenuAddButton(&SaveMenu, Text(18), AutoSaveExit);
    SaveMenu.cancelAllowed = 0;
    SetUpMenu(&AutoSaveCardMenu, style, Text(19), 0.0875f);
    MenuSetActiveItem(&AutoSaveCardMenu, -1);
    AutoSaveState = AUTOSAVE_CHOOSE_CARD;
    sMirrorTried = 0;
    GameErrorMenuDeactivate(0);
}

void AutoSaveExit(int)
{
    AutoSaveState = AUTOSAVE_NONE;
    PauseMenuSetScreen(nullptr);
}

void AutoSaveCancel(int) { GameErrorMenuDeactivate(0); }
void MemoryCardScreenSkip(int) { GameErrorMenuDeactivate(0); }

void AutoSaveFormatCancel(int)
{
    MemorycardSetKillBoxOff();
    MenuSetActiveItem(&AutoSaveCardMenu, -1);
    GameErrorMenuDeactivate(0);
    AutoSaveState = AUTOSAVE_CHOOSE_CARD;
    sMirrorTried = 0;
}

static void FillSlotList()
{
    const _BOWLERSAVEDATA* image = Image();
    for (int i = 0; i < MEMCARD_SAVE_SLOTS; i++) {
        const BowlerSaveSlot& slot = image->slots[i];
        const char16_t* label = Text(16);
        if (slot.inUse) {
            CopyName(sSlotNames[i], slot.name);
            label = sSlotNames[i];
        }
        MenuAddButton(&AutoSaveCardMenu, label, AutoSaveSetBowlerSave);
    }
}

// The card item cannot be chosen without a card, nor on a damaged card or another device when the
// card lists no profiles.
static int CardItemProhibited(bool present)
{
    if (!present)
        return 1;
    return !ImageHasProfiles() && (MemCardIsExpired() || MemCardIsWrongDevice()) ? 1 : 0;
}

// The slot list while the card item is highlighted: the profiles, or the card's condition.
static void ShowCard(bool present)
{
    MenuRemoveAllItems(&AutoSaveCardMenu);
    MenuSetMessage(&AutoSaveCardMenu, nullptr);
    if (MenuGetActiveItem(&SaveMenu) != 0)
        return;
    if (!present) {
        MemoryCardMainMenuCardNotPresent(kCard, &AutoSaveCardMenu);
        return;
    }
    if (ImageHasProfiles()) {
        FillSlotList();
        SaveMenu.items[0].callback = AutoSaveSetSelectSaveSlot;
        return;
    }
    MemoryCardMainMenuCardNoData(kCard, &AutoSaveCardMenu);
    if (MemCardIsSaveDataCorrupt(kCard))
        MemoryCardMainMenuCorrupt(kCard, &AutoSaveCardMenu);
    if (MemCardIsExpired())
        MemoryCardMainMenuExpired(kCard, &AutoSaveCardMenu);
    if (MemCardIsCardBroken())
        MemoryCardMainMenuCardBroken(kCard, &AutoSaveCardMenu);
    if (MemCardIsWrongDevice())
        MemoryCardMainMenuWrongDevice(kCard, &AutoSaveCardMenu);
    if (MemCardIsWrongEncoding())
        MemoryCardMainMenuWrongEncoding(kCard, &AutoSaveCardMenu);
    SaveMenu.items[0].callback = AutoSaveSetSelectSaveSlotEmpty;
}

static void DrawMenus()
{
    PauseTranslucentBackground();
    MenuDraw(&AutoSaveCardMenu, 0);
    MenuDraw(&SaveMenu, 0);
}

static void RaiseConfirmation()
{
    const int slot = MenuGetActiveItem(&AutoSaveCardMenu);
    const int card = MemCardGetCurrentCard();
    if (MemCardGetFormatStatus(card) == 1) {
        Box(Text(23), MemoryCardGetFormatMessage(card));
        Button(Text(31), AutoSaveFormatCancel);
        Button(Text(32), AutoSaveFormatCard);
    } else if (ImageHasProfiles() && ValidSlot(slot) && Image()->slots[slot].inUse) {
        Box(Text(34), MemoryCardOverwriteMessage(card));
        Button(Text(31), AutoSaveFormatCancel);
        Button(Text(32), AutoSaveSaveBowlerOverwrite);
    } else if (MemCardIsSaveDataCorrupt(card)) {
        Box(Text(34), MemoryCardGetCorruptConfirmMessage(card));
        Button(Text(31), AutoSaveFormatCancel);
        Button(Text(32), AutoSaveSaveBowlerOverwrite);
    } else {
        Box(Text(20), MemoryCardGetSaveConfirmMessage());
        Button(Text(32), AutoSaveSaveBowlerNoAutoSave);
        Button(Text(31), AutoSaveFormatCancel);
    }
    Show(0.0f);
}

void AutoSaveHandle(_MYBOWLER*)
{
    MemCardUpdate();
    if (sDeferred) {
        MemCardCallback callback = sDeferred;
        sDeferred = nullptr;
        callback(sDeferredResult);
    }
    const int state = AutoSaveState;
    if (state == AUTOSAVE_NONE)
        return;
    const bool present = CardPresent();
    switch (state) {
    case AUTOSAVE_CHOOSE_CARD:
        if (!present) {
            sMirrorTried = 0;
        } else if (!sMirrorTried && !MemCardBowlersImageMirrorsCard()) {
            sMirrorTried = 1;
            ImageFromCard();
        }
        ShowCard(present);
        MenuProhibitItem(&SaveMenu, 0, CardItemProhibited(present));
        if (!GameErrorDisplay)
            MenuProcess(&SaveMenu, PADID_ALL);
        break;
    case AUTOSAVE_CHOOSE_SLOT:
        MenuProhibitItem(&SaveMenu, 0, CardItemProhibited(present));
        if (GameErrorDisplay) {
            ReplaceWhenCardGone(present);
        } else if (!present || !MenuProcess(&AutoSaveCardMenu, PADID_ALL)) {
            MenuSetActiveItem(&AutoSaveCardMenu, -1);
            AutoSaveState = AUTOSAVE_CHOOSE_CARD;
        }
        break;
    case AUTOSAVE_CONFIRM:
        MenuProhibitItem(&SaveMenu, 0, CardItemProhibited(present));
        if (!present && MenuGetActiveItem(&SaveMenu) == 0)
            MemoryCardMainMenuCardNotPresent(kCard, &AutoSaveCardMenu);
        if (!GameErrorDisplay && !present)
            RaiseAbortBox(Text(30), MemCardGetNoCard(kCard));
        else if (!GameErrorDisplay)
            RaiseConfirmation();
        else
            ReplaceWhenCardGone(present);
        break;
    case AUTOSAVE_STARTED:
        AutoSaveState = AUTOSAVE_CHOOSE_SLOT;
        break;
    default:
        AutoSaveState = AUTOSAVE_NONE;
        return;
    }
    DrawMenus();
}

// --- choosing the card and the slot ----------------------------------------------------------------

static void ChooseCard(bool empty)
{
    if (!MemoryCardDoesBowlersExist() && !MemCardEnoughSpaceToCreateSave(kCard)) {
        Box(Text(20), MemoryCardGetFreeSpaceFailBowlers(kCard));
        Button(Text(10), AutoSaveFormatCancel);
        Button(Text(12), nullptr);
        Show(0.0f);
        MemCardSetCurrentCard(kCard);
        if (empty)
            AutoSaveState = AUTOSAVE_CHOOSE_SLOT;
        return;
    }
    const int status = MemoryCardGetStatus();
    if (status == 5 || status == 9) {
        RaiseCorruptCard();
        return;
    }
    if (MemCardIsSaveDataCorrupt(kCard)) {
        MemorycardSetKillBoxOn();
        Box(Text(20), Text(8));
        Button(Text(13), EraseBowlers);
        Button(Text(10), AutoSaveFormatCancel);
        Button(Text(12), nullptr);
        Show(0.0f);
        return;
    }
    MemCardSetCurrentCard(kCard);
    if (empty) {
        MenuRemoveAllItems(&AutoSaveCardMenu);
        MenuSetMessage(&AutoSaveCardMenu, nullptr);
        for (int i = 0; i < MEMCARD_SAVE_SLOTS; i++)
            MenuAddButton(&AutoSaveCardMenu, Text(16), AutoSaveSetBowlerSave);
    }
    MenuSetActiveItem(&AutoSaveCardMenu, 0);
    AutoSaveState = AUTOSAVE_CHOOSE_SLOT;
}

void AutoSaveSetSelectSaveSlot(int) { ChooseCard(false); }
void AutoSaveSetSelectSaveSlotEmpty(int) { ChooseCard(true); }

void AutoSaveSetBowlerSave(int)
{
    const int slot = MenuGetActiveItem(&AutoSaveCardMenu);
    if (!ValidSlot(slot))
        return;
    const BowlerSaveSlot& saved = Image()->slots[slot];
    if (saved.id != 0 && IdInPlay(saved.id)) {
        Box(Text(20), MemoryCardGetBowlerAlreadyRegistered());
        Button(u"Abort", AutoSaveFormatCancel);
        Show(0.0f);
        return;
    }
    sChosenId = saved.id;
    sChosenInUse = saved.inUse;
    AutoSaveState = AUTOSAVE_CONFIRM;
}

void AutoSaveSaveBowlerOverwrite(int)
{
    AutoSaveSaveBowlerData(MemCardGetCurrentCard(), MenuGetActiveItem(&AutoSaveCardMenu), 1);
    AutoSaveState = AUTOSAVE_STARTED;
}

void AutoSaveSaveBowlerNoAutoSave(int)
{
    AutoSaveSaveBowlerData(MemCardGetCurrentCard(), MenuGetActiveItem(&AutoSaveCardMenu), 0);
    AutoSaveState = AUTOSAVE_STARTED;
}

// --- saving and formatting -------------------------------------------------------------------------

void AutoSaveSaveBowlerData(int card, int slot, int overwrite)
{
    if (!AutoSavePlayer || !ValidSlot(slot))
        return;
    if (overwrite) {
        Box(Text(22), MemoryCardOverwritingMessage(card));
    } else {
        Box(Text(21), MemoryCardGetSavingMessage(card));
    }
    Show(0.0f);
    _BOWLERSAVEDATA* image = Image();
    if (!MemCardBowlersImageMirrorsCard()) {
        // Read the card's profiles first; the slot must still hold what the player chose.
        if (!ImageFromCard() || MemCardIsSaveDataCorrupt(card) || image->slots[slot].id != sChosenId ||
            image->slots[slot].inUse != sChosenInUse) {
            sDeferred = AutoSaveSaveBowlerCallback;
            sDeferredResult = DEVICE_RESULT_FAILED;
            return;
        }
    }
    sImageBefore = *image;
    if (MemCardIsSaveDataCorrupt(card))
        ClearSlots();  // the corrupt record is replaced by one holding this bowler only
    const _MYBOWLER* b = AutoSavePlayer;
    BowlerSaveSlot& saved = image->slots[slot];
    std::memcpy(saved.stats, b->stats.counter, sizeof saved.stats);
    std::memset(saved.name, 0, sizeof saved.name);
    char16_t name[BOWLER_NAME_LENGTH];
    CopyName(name, b->name);
    std::memcpy(saved.name, name, sizeof name);
    saved.strength = b->strength;
    saved.accuracy = b->accuracy;
    saved.curve = b->curve;
    saved.character = b->model;
    saved.spin = b->spin;
    saved.leftHanded = b->leftHanded;
    saved.inUse = 1;
    saved.id = RandNum(kNewIdRange);
    image->hasData = 1;
    AutoSavePlayer->profileId = saved.id;
    AutoSavePlayer->saveSlot = slot;
    AutoSavePlayer->saveCard = card;
    MemCardSetCurrentSaveSlot(slot);
    MemCardCalcBowlerSaveDataChecksum(image);
    MemCardSerializeBowlers(image, sImageAfter);
    sEdited = 1;
    MemCardCreateFile(card, MemCardGetMainFileName(), reinterpret_cast<char*>(image), MEMCARD_BOWLERS_SIZE,
                      AutoSaveSaveBowlerCallback, nullptr);
}

void AutoSaveSaveBowlerCallback(DEVICERESULT result)
{
    GameErrorMenuDeactivate(0);
    MemorycardSetKillBoxOff();
    MenuSetActiveItem(&AutoSaveCardMenu, -1);
    const int edited = sEdited;
    sEdited = 0;
    if (result == DEVICE_RESULT_DONE) {
        MemCardClearCorrupt();
        Box(Text(20), MemoryCardGetSaveSuccess(kCard));
        Show(kSuccessFrames);
        AutoSaveState = AUTOSAVE_NONE;
        PauseMenuSetScreen(nullptr);
        return;
    }
    // The card kept its file: the image (when nothing else has changed it since) and the bowler
    // are as they were before the save.
    u8 now[MEMCARD_BOWLERS_SIZE];
    MemCardSerializeBowlers(Image(), now);
    if (edited && MemCardBowlersImageMirrorsCard() && std::memcmp(now, sImageAfter, sizeof now) == 0)
        *Image() = sImageBefore;
    if (AutoSavePlayer)
        Unlink(AutoSavePlayer);
    Box(Text(20), Text(6));
    Button(Text(10), AutoSaveCancel);
    Button(Text(12), nullptr);
    Show(0.0f);
}

void AutoSaveFormatPrompt(int)
{
    MemorycardSetKillBoxOn();
    Box(Text(23), MemoryCardGetFormatMessage(kCard));
    Button(Text(31), AutoSaveFormatCancel);
    Button(Text(32), AutoSaveFormatCard);
    Show(0.0f);
}

void AutoSaveFormatCard(int)
{
    const int card = MemCardGetCurrentCard();
    if (MemCardGetFormatStatus(card) != 1)
        return;
    GameErrorMenuDeactivate(0);
    Box(Text(24), MemoryCardGetFormattingMessage(card));
    Show(0.0f);
    MemCardFormat(card, AutoSaveFormatCallback);
    AutoSaveState = AUTOSAVE_STARTED;
}

void AutoSaveFormatCallback(DEVICERESULT result)
{
    const int card = MemCardGetCurrentCard();
    if (result == DEVICE_RESULT_DONE) {
        GameErrorMenuDeactivate(0);
        ClearSlots();  // the card holds no profiles now
        MemCardCalcBowlerSaveDataChecksum(Image());
        const int slot = MenuGetActiveItem(&AutoSaveCardMenu);
        sChosenId = 0;
        sChosenInUse = 0;
        AutoSaveSaveBowlerData(card, ValidSlot(slot) ? slot : 0, 0);
        return;
    }
    MemCardClearBowlerSave(card);
    GameErrorMenuDeactivate(0);
    RaiseAbortBox(Text(23), MemoryCardGetFormatFail(card));
}

const MenuStruct* AutoSaveGetSaveMenu() { return &SaveMenu; }
const MenuStruct* AutoSaveGetCardMenu() { return &AutoSaveCardMenu; }

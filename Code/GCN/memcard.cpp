// The card module calls up into the toolkit and the rules: the modal box (GameErrorMenuDeactivate),
// the camera schemes and the unlock flags it saves and loads.
#include "GCN/memcard.h"

#include "GCN/audio.h"
#include "GCN/cardutil.h"
#include "GCN/texPalette.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "match/camera.h"
#include "menu/menu.h"
#include "rules/unlockables.h"
#include "shell/main.h"
#include "text/textstring.h"
#include "text/widestr.h"
#include "os/os.h"
#include "standin/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Keeps two save files, BOWLERS and SETTINGS, on the memory card in slot A and raises message
// boxes when the card needs the player's attention. A save is copied into a single pending slot by
// MemCardQueueWrite; MemCardUpdate counts it down, hands it to MemCardCreateFile2 and then runs
// the waiting callbacks with the result. Loads run at once and fill the bowler image or the option
// globals, with a checksum deciding what is usable. The flag sImageMirrorsCard links both
// directions: BOWLERS is written only while the image is known to match the card. MemCardInit has
// to run first, and MemCardLoadIconData before the first write.
static_assert(static_cast<int>(MEMCARD_NAME_LENGTH) == static_cast<int>(BOWLER_NAME_LENGTH),
              "a saved name is the bowler's");
static_assert(static_cast<int>(MEMCARD_STATISTICS) == static_cast<int>(NUM_BOWLER_STATISTICS),
              "saved statistics are the bowler's");

_BOWLERSAVEDATA BowlerSaveData;
// Holds the verdict of the last checksum test, but is also raised when a mount or delete reports a
// broken card and cleared by erasing or formatting.
int BowlerSaveDataCorrupt = 0;
SettingsHeader MyHeader;
u8 BowlerSettings[1024];
// Both headers stay zero until MemCardLoadIconData fills them. BuildWriteImage copies one of them
// to the front of every file written, so the icons have to be loaded before the first save.
CardFileHeader Settings_CARDHeaderRGB5A3;
CardFileHeader Bowlers_CARDHeaderRGB5A3;
// The card library needs this area for as long as the card is mounted, aligned to 32 bytes. Every
// mount here uses the same area, so each one has to be unmounted before the next.
alignas(32) u8 CardWorkArea[MEMCARD_WORKAREA_SIZE];
// Callback waiting for the service pass, with its result in CallBackResult. There is one such
// slot; further callbacks that share a write's result wait in sAlso.
MemCardCallback CurrentCallback = nullptr;
DEVICERESULT CallBackResult = DEVICE_RESULT_DONE;
// CardArrived sets these four flags from one mount result, so at most one of them is set there.
// MemoryCardGetStatus can add to them but does not clear them; a successful format clears all
// four.
int GCMemoryCardIsBroken = 0;
int GCMemoryCardIsWrongEncoding = 0;
int GCMemoryCardIsWrongDevice = 0;
int GCMemoryCardIsExpired = 0;
MemCardDelayedWrite CubeDelayedWrite;
// -1 means nothing is queued. Otherwise it is the number of MemCardUpdate calls left until the
// write runs.
int DelayedWriteCount = -1;
int CardInsertedLastFrame = 0;
// Nonzero while a box is up whose buttons act on the card. MemCardUpdate then probes the slot and
// takes the box down once the card is gone.
int MemoryCardWaitingForAutoLoadAnswer = 0;
int ActiveMemoryCard = 0;
int ActiveSaveSlot = 0;
int GCMemCardInitialized = 0;
char16_t MemoryCardMessage[256];
char16_t BowlerPanelMessage[128];
alignas(32) u8 CardStack[16384];

// BuildWriteImage copies MEMCARD_HEADER_SIZE bytes straight out of this struct, so padding or a
// changed field would shift the record that follows it in the file.
static_assert(sizeof(CardFileHeader) == MEMCARD_HEADER_SIZE, "file header layout");

alignas(32) static u8 sReadBuffer[MEMCARD_FILE_SIZE];
// Shared by ReadWhole and TempComplete: what one leaves here is good only until the next call of
// either. MemCardLoadFile reads into sReadBuffer instead.
alignas(32) static u8 sScratch[MEMCARD_FILE_SIZE];
static u8 sSettingsBuild[MEMCARD_SETTINGS_SIZE];
// 1 when BowlerSaveData is known to match what the card holds, including the case of a cleared
// image and no BOWLERS file. MemCardCreateFile2 refuses to write BOWLERS while it is 0, so an
// image that was never loaded cannot replace bowlers on the card.
static int sImageMirrorsCard = 0;

static const char kBowlersName[] = "BOWLERS";
static const char kSettingsName[] = "SETTINGS";
static const char kComment1[] = "Pinvale Bowling";
static const char kCommentBowlers[] = "Saved Bowlers";
static const char kCommentSettings[] = "Settings and Unlockables";
static const s32 kSlot = 0;  // slot A; every card argument is 0

// --- big-endian fields --------------------------------------------------------------------------

static void Put32(u8* p, u32 v)
{
    // Most significant byte first, whatever the host's order: 0x12345678 is stored as 12 34 56 78.
    // Get32 is the exact inverse.
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
}

static u32 Get32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
static s32 GetS32(const u8* p) { return static_cast<s32>(Get32(p)); }

// Writes the record field by field at fixed offsets, so neither struct padding nor the host's byte
// order reaches the card. `out` needs MEMCARD_BOWLERS_SIZE bytes. The offsets have to stay in step
// with MemCardDeserializeBowlers, and changing them makes existing saves unreadable.
void MemCardSerializeBowlers(const _BOWLERSAVEDATA* data, u8* out)
{
    // Bytes that no field covers have to be zero, because the checksum and the comparison after a
    // write run over the whole record.
    std::memset(out, 0, MEMCARD_BOWLERS_SIZE);
    Put32(out + 0, static_cast<u32>(data->checksum));
    Put32(out + 4, static_cast<u32>(data->hasData));
    for (int s = 0; s < MEMCARD_SAVE_SLOTS; s++) {
        const BowlerSaveSlot& slot = data->slots[s];
        // Slots follow the 8 bytes of checksum and hasData. Slot 2, for example, starts at 8 + 2 *
        // MEMCARD_SLOT_SIZE.
        u8* p = out + 8 + s * MEMCARD_SLOT_SIZE;
        Put32(p + 0, static_cast<u32>(slot.id));
        Put32(p + 4, static_cast<u32>(slot.inUse));
        for (int i = 0; i < MEMCARD_NAME_LENGTH; i++) {
            // Each name unit takes two bytes, high byte first, from offset 8 up to the character
            // field at 28.
            p[8 + 2 * i] = static_cast<u8>(slot.name[i] >> 8);
            p[9 + 2 * i] = static_cast<u8>(slot.name[i]);
        }
        Put32(p + 28, static_cast<u32>(slot.character));
        Put32(p + 32, static_cast<u32>(slot.leftHanded));
        Put32(p + 36, static_cast<u32>(slot.strength));
        Put32(p + 40, static_cast<u32>(slot.accuracy));
        Put32(p + 44, static_cast<u32>(slot.curve));
        u32 spin;
        // The float travels as its bit pattern; memcpy takes the bits without an aliasing
        // violation or a numeric conversion, so the value returns exactly.
        std::memcpy(&spin, &slot.spin, 4);
        Put32(p + 48, spin);
        for (int i = 0; i < MEMCARD_STATISTICS; i++)
            Put32(p + 52 + 4 * i, static_cast<u32>(slot.stats[i]));
    }
}

// Reads the fields back without judging them: the checksum is the stored one, not a new one, and
// values may be out of range. Testing is left to BowlersBytesSound or the validate call, and range
// fixing to RepairBowlers.
void MemCardDeserializeBowlers(const u8* in, _BOWLERSAVEDATA* data)
{
    data->checksum = GetS32(in + 0);
    data->hasData = GetS32(in + 4);
    for (int s = 0; s < MEMCARD_SAVE_SLOTS; s++) {
        BowlerSaveSlot& slot = data->slots[s];
        const u8* p = in + 8 + s * MEMCARD_SLOT_SIZE;
        slot.id = GetS32(p + 0);
        slot.inUse = GetS32(p + 4);
        for (int i = 0; i < MEMCARD_NAME_LENGTH; i++)
            slot.name[i] = static_cast<char16_t>((p[8 + 2 * i] << 8) | p[9 + 2 * i]);
        slot.character = GetS32(p + 28);
        slot.leftHanded = GetS32(p + 32);
        slot.strength = GetS32(p + 36);
        slot.accuracy = GetS32(p + 40);
        slot.curve = GetS32(p + 44);
        u32 spin = Get32(p + 48);
        std::memcpy(&slot.spin, &spin, 4);
        for (int i = 0; i < MEMCARD_STATISTICS; i++)
            slot.stats[i] = GetS32(p + 52 + 4 * i);
    }
}

// Adds the bytes as signed values, so FF 02 gives -1 + 2 = 1, not 257. The sum is kept unsigned
// because its wraparound is defined. Since it is a plain sum, two swapped bytes go unnoticed.
s32 MemCardChecksumBytes(const u8* bytes, int count)
{
    u32 sum = 0;
    for (int i = 0; i < count; i++)
        sum += static_cast<u32>(static_cast<s32>(static_cast<s8>(bytes[i])));
    return static_cast<s32>(sum);
}

// Sums the serialized form, not the struct, so the result equals what BowlersBytesSound computes
// from the bytes on the card.
static s32 BowlersChecksum(const _BOWLERSAVEDATA* data)
{
    u8 bytes[MEMCARD_BOWLERS_SIZE];
    MemCardSerializeBowlers(data, bytes);
    // The checksum's own four bytes count as zero; otherwise the sum would depend on the value it
    // is meant to produce.
    std::memset(bytes, 0, 4);
    return MemCardChecksumBytes(bytes, MEMCARD_BOWLERS_SIZE);
}

// Tests raw card bytes before anything is decoded. It works on a copy because the checksum field
// has to be zeroed for the sum while `record` keeps the stored value for the comparison.
static bool BowlersBytesSound(const u8* record)
{
    u8 bytes[MEMCARD_BOWLERS_SIZE];
    std::memcpy(bytes, record, MEMCARD_BOWLERS_SIZE);
    std::memset(bytes, 0, 4);
    return MemCardChecksumBytes(bytes, MEMCARD_BOWLERS_SIZE) == GetS32(record);
}

// The SETTINGS test: the checksum of bytes 4..131 and the version 'V', '1'.
static bool SettingsBytesSound(const u8* record)
{
    // The stored checksum occupies bytes 0..3 and is left out of the sum, so no zeroed copy is
    // needed here as it is for BOWLERS.
    return MemCardChecksumBytes(record + 4, MEMCARD_SETTINGS_SIZE - 4) == GetS32(record) && record[4] == 'V' &&
           record[5] == '1';
}

// Compares at most CARD_FILENAME_MAX characters, since a name on the card may fill its field
// without a terminator. A null `a` matches nothing; `b` must not be null.
static bool IsName(const char* a, const char* b) { return a && std::strncmp(a, b, CARD_FILENAME_MAX) == 0; }

// A record that passed its checksum is brought into range in memory: in each slot in use skills
// 0..20, spin 10..100, the name cut to 9 units and terminated; a character outside 0..7 shows the
// slot as empty. Free slots are left as they are.
static void RepairBowlers(_BOWLERSAVEDATA* data)
{
    for (BowlerSaveSlot& slot : data->slots) {
        if (slot.inUse == 0)
            continue;
        // Any nonzero value becomes 1, so an in-use mark of 5 reads as 1 afterwards. leftHanded
        // gets the same treatment.
        slot.inUse = 1;
        slot.leftHanded = slot.leftHanded ? 1 : 0;
        // A strength of 27 becomes 20 and one of -3 becomes 0.
        slot.strength = std::clamp(slot.strength, 0, 20);
        slot.accuracy = std::clamp(slot.accuracy, 0, 20);
        slot.curve = std::clamp(slot.curve, 0, 20);
        // NaN needs its own test because each comparison with it is false, so clamp would hand it
        // back unchanged.
        slot.spin = std::isnan(slot.spin) ? 10.0f : std::clamp(slot.spin, 10.0f, 100.0f);
        slot.name[MEMCARD_NAME_LENGTH - 1] = 0;
        if (slot.character < 0 || slot.character > 7)
            slot.inUse = 0;
    }
    // The repairs changed checksummed fields, so without a new sum the next validation would call
    // the image corrupt. This alters memory only; the card keeps its old bytes until the next
    // write.
    MemCardCalcBowlerSaveDataChecksum(data);
}

static void AutoSaveOff() { AutoSaveStatus = 0; }

// Result of the last operation even if it had no callback. PerformDelayedWrite reads it to answer
// the callbacks of replaced writes, which may exist when the final write brought none.
static DEVICERESULT sLastResult = DEVICE_RESULT_DONE;

// An operation's callback and result for the next service pass. Without a callback the slot is
// left alone (a pending callback is never dropped for nothing).
static void StoreCallback(MemCardCallback callback, DEVICERESULT result)
{
    sLastResult = result;
    if (!callback)
        return;
    CurrentCallback = callback;
    CallBackResult = result;
}

// Both fields are fixed-length codes without a terminator, hence memcmp. MemCardRecoverSafeWrites
// relies on this to leave other games' files alone.
static bool IsOurs(const CARDStat& stat)
{
    const DVDDiskID* id = DVDGetCurrentDiskID();
    return std::memcmp(stat.gameName, id->gameName, 4) == 0 && std::memcmp(stat.company, id->company, 2) == 0;
}

// One row turns a card library result into the device result given to callbacks. The tables differ
// because each step lists its own results; a code missing from a table falls to the `general`
// value passed to Mapped.
struct ResultMap {
    s32 card;
    DEVICERESULT device;
};

// CARD_RESULT_BROKEN has no row here: after a mount it is let through to CARDCheck, and kMapCheck
// then turns it into a format request.
static const ResultMap kMapMount[] = {{CARD_RESULT_IOERROR, DEVICE_RESULT_DAMAGED},
                                      {CARD_RESULT_ENCODING, DEVICE_RESULT_WRONGENCODING},
                                      {CARD_RESULT_NOCARD, DEVICE_RESULT_NOCARD},
                                      {CARD_RESULT_WRONGDEVICE, DEVICE_RESULT_WRONGDEVICE}};
static const ResultMap kMapCheck[] = {{CARD_RESULT_IOERROR, DEVICE_RESULT_DAMAGED},
                                      {CARD_RESULT_ENCODING, DEVICE_RESULT_WRONGENCODING},
                                      {CARD_RESULT_BROKEN, DEVICE_RESULT_NEEDSFORMAT},
                                      {CARD_RESULT_NOCARD, DEVICE_RESULT_NOCARD}};
static const ResultMap kMapLater[] = {{CARD_RESULT_IOERROR, DEVICE_RESULT_DAMAGED},
                                      {CARD_RESULT_ENCODING, DEVICE_RESULT_WRONGENCODING},
                                      {CARD_RESULT_BROKEN, DEVICE_RESULT_NEEDSFORMAT},
                                      {CARD_RESULT_NOCARD, DEVICE_RESULT_NOCARD},
                                      {CARD_RESULT_WRONGDEVICE, DEVICE_RESULT_WRONGDEVICE}};
static const ResultMap kMapWrite[] = {{CARD_RESULT_IOERROR, DEVICE_RESULT_DAMAGED},
                                      {CARD_RESULT_CANCELED, DEVICE_RESULT_CANCELLED},
                                      {CARD_RESULT_ENCODING, DEVICE_RESULT_WRONGENCODING},
                                      {CARD_RESULT_NOCARD, DEVICE_RESULT_NOCARD},
                                      {CARD_RESULT_WRONGDEVICE, DEVICE_RESULT_WRONGDEVICE}};

// Returns the first matching row, or `general` if none fits. With kMapMount, CARD_RESULT_NOCARD
// gives DEVICE_RESULT_NOCARD, while CARD_RESULT_BROKEN gives whatever the caller passed.
template <size_t N> static DEVICERESULT Mapped(s32 r, const ResultMap (&map)[N], DEVICERESULT general)
{
    for (const ResultMap& m : map) {
        if (m.card == r)
            return m.device;
    }
    return general;
}

// Only these four results stop a write after CARDCheck; any other value lets it go on, and the
// later calls report their own errors.
static bool CheckFails(s32 r)
{
    return r == CARD_RESULT_IOERROR || r == CARD_RESULT_ENCODING || r == CARD_RESULT_BROKEN || r == CARD_RESULT_NOCARD;
}

static s32 MountBusy()
{
    return MemCardRetryBusy([] { return CARDMount(kSlot, CardWorkArea, nullptr); });
}
static s32 UnmountBusy()
{
    return MemCardRetryBusy([] { return CARDUnmount(kSlot); });
}
static s32 CloseBusy(CARDFileInfo* file)
{
    return MemCardRetryBusy([file] { return CARDClose(file); });
}

// --- start-up -----------------------------------------------------------------------------------

// Copies texture 0 of a palette file when it is RGB5A3 of the expected size; else the area stays zero.
static void CopyTexture(const char* path, u8* dst, u32 size, int width, int height)
{
    char name[32];
    // The name is copied into a local buffer for the palette call and is cut at 31 characters; the
    // paths used here are far shorter.
    std::strncpy(name, path, sizeof name - 1);
    name[sizeof name - 1] = 0;
    TEXPalette* palette = nullptr;
    TEXGetPalette(&palette, name);
    if (!palette)
        return;
    TEXDescriptor* d = TEXGet(palette, 0);
    const TEXHeader* t = d ? d->textureHeader : nullptr;
    // Format, dimensions and data size are all tested because the copy takes a fixed `size` from
    // the texture. At two bytes a texel a 32 by 32 icon holds 2048 bytes and a 96 by 32 banner
    // 6144.
    if (t && t->format == TEX_FMT_RGB5A3 && t->width == width && t->height == height && t->dataSize >= size && t->data)
        std::memcpy(dst, t->data, size);
    TEXReleasePalette(&palette);
}

// Builds the header in a static scratch area and copies it out whole, so `header` needs room for a
// full CardFileHeader and two calls must not overlap. A missing texture leaves its area zero and
// the comments still valid.
void LoadIconRGB5A3(void* header, int bowlers)
{
    static CardFileHeader scratch;
    std::memset(&scratch, 0, sizeof scratch);
    // Copying one byte less than the field leaves the last byte zero from the memset, so the
    // comment stays terminated.
    std::strncpy(scratch.comment1, kComment1, sizeof scratch.comment1 - 1);
    std::strncpy(scratch.comment2, bowlers ? kCommentBowlers : kCommentSettings, sizeof scratch.comment2 - 1);
    CopyTexture(bowlers ? "/AIB.tpl" : "/AIA.tpl", scratch.icon, sizeof scratch.icon, 32, 32);
    CopyTexture("/abanner.tpl", scratch.banner, sizeof scratch.banner, 96, 32);
    std::memcpy(header, &scratch, sizeof scratch);
}

void MemCardLoadIconData()
{
    LoadIconRGB5A3(&Settings_CARDHeaderRGB5A3, 0);
    LoadIconRGB5A3(&Bowlers_CARDHeaderRGB5A3, 1);
}

// --- the BOWLERS image --------------------------------------------------------------------------

void MemCardClearBowlerSave(int)
{
    // Empties the image in memory and leaves the card alone. The checksum is renewed, so an empty
    // image counts as sound when validated.
    BowlerSaveData.hasData = 0;
    for (BowlerSaveSlot& slot : BowlerSaveData.slots) {
        slot.id = 0;
        slot.inUse = 0;
        // -1 lies outside the valid characters 0..7, so a free slot names no character.
        slot.character = -1;
        slot.leftHanded = 0;
        slot.strength = 0;
        slot.accuracy = 0;
        slot.curve = 0;
        std::memset(slot.name, 0, sizeof slot.name);
    }
    MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
    // An emptied image no longer stands for the card's content, and writing it could wipe the
    // saved bowlers. Callers that know the card has no BOWLERS file set the flag back to 1 after
    // this call, not before it.
    sImageMirrorsCard = 0;
}

_BOWLERSAVEDATA* MemCardGetBowlerSaveData(int) { return &BowlerSaveData; }
int MemCardGetBowlerSaveDataSize() { return MEMCARD_BOWLERS_SIZE; }
int MemCardGetSaveDataSize() { return MEMCARD_BOWLERS_SIZE; }

void MemCardCalcBowlerSaveDataChecksum(_BOWLERSAVEDATA* data)
{
    data->checksum = 0;
    data->checksum = BowlersChecksum(data);
}

// Returns 1 and clears the corrupt flag when the stored sum fits the data. A null pointer counts
// as corrupt. The flag is global, so testing a different buffer changes it too.
int MemCardValidateBowlerSaveDataChecksum(_BOWLERSAVEDATA* data)
{
    if (data && BowlersChecksum(data) == data->checksum) {
        BowlerSaveDataCorrupt = 0;
        return 1;
    }
    BowlerSaveDataCorrupt = 1;
    return 0;
}

int MemCardValidateBowlerSaveDataChecksumCardNumber(int card)
{
    return MemCardValidateBowlerSaveDataChecksum(MemCardGetBowlerSaveData(card));
}

int MemCardIsSaveDataCorrupt(int) { return BowlerSaveDataCorrupt; }
void MemCardClearCorrupt() { BowlerSaveDataCorrupt = 0; }
const char* MemCardGetMainFileName() { return kBowlersName; }
const char* MemCardGetUnlockableFileName() { return kSettingsName; }
int MemCardBowlersImageMirrorsCard() { return sImageMirrorsCard; }

// To be called before changing and saving the image. It loads BOWLERS if the image is not known to
// match the card and returns 1 if it does now, also when the card has no such file. Other failures
// clear the image, switch auto-save off and return 0.
int MemCardEnsureBowlersMirror()
{
    if (sImageMirrorsCard)
        return 1;
    // A callback already waiting is put back after the load, together with its own result, so this
    // load cannot answer it with the wrong outcome.
    MemCardCallback callback = CurrentCallback;
    DEVICERESULT result = CallBackResult;
    MemCardLoadFile(kSlot, kBowlersName, reinterpret_cast<char*>(&BowlerSaveData), MEMCARD_BOWLERS_SIZE, nullptr,
                    nullptr);
    StoreCallback(callback, result);
    return sImageMirrorsCard;
}

// --- writing ------------------------------------------------------------------------------------

int MemCardCreateFile(int card, const char* name, char* data, unsigned size, MemCardCallback callback,
                      MemCardProgress progress)
{
    // The return value says nothing about success: the write happens later and its result goes to
    // the callback.
    MemCardQueueWrite(card, name, data, size, callback, progress);
    return 0;
}

// Ignores its data and size arguments and builds the record from the current option and unlock
// globals. The same values are kept in MyHeader.
int MemCardCreateUnlocableFile(char*, unsigned, MemCardCallback callback, MemCardProgress progress)
{
    MyHeader.checksum = 0;
    MyHeader.version[0] = 'V';
    MyHeader.version[1] = '1';
    MyHeader.pad[0] = 0;
    MyHeader.pad[1] = 0;
    MyHeader.musicScheme = MusicScheme;
    MyHeader.musicVolume = MusicVolume;
    MyHeader.effectVolume = EffectVolume;
    MyHeader.oilDispersion = OilDispersion;
    MyHeader.approachCamScheme = ApproachCamScheme;
    MyHeader.ballCamScheme = BallCamScheme;
    MyHeader.pinCamScheme = PinCamScheme;
    u8* b = sSettingsBuild;
    std::memset(b, 0, sizeof sSettingsBuild);
    b[4] = 'V';
    b[5] = '1';
    const s32 options[7] = {MyHeader.musicScheme,   MyHeader.musicVolume,       MyHeader.effectVolume,
                            MyHeader.oilDispersion, MyHeader.approachCamScheme, MyHeader.ballCamScheme,
                            MyHeader.pinCamScheme};
    // The seven options fill bytes 8..35 in this order, which MemCardApplySettings reads back by
    // offset. A music volume of 15 is stored as 00 00 00 0F at byte 12.
    for (int i = 0; i < 7; i++)
        Put32(b + 8 + 4 * i, static_cast<u32>(options[i]));
    for (int i = 0; i < NUM_UNLOCKABLES; i++)
        Put32(b + MEMCARD_SETTINGS_HEADER_SIZE + 4 * i, static_cast<u32>(Unlocked[i]));
    // The sum has to come after the last field is in place, as it covers everything from byte 4
    // on. It is then stored in front.
    MyHeader.checksum = MemCardChecksumBytes(b + 4, MEMCARD_SETTINGS_SIZE - 4);
    Put32(b, static_cast<u32>(MyHeader.checksum));
    // The queue takes its own copy of the record, so sSettingsBuild may be rebuilt at once by the
    // next call.
    MemCardQueueWrite(kSlot, kSettingsName, reinterpret_cast<char*>(sSettingsBuild), MEMCARD_SETTINGS_SIZE, callback,
                      progress);
    return 0;
}

// The SETTINGS write carries the callback: it runs once the write is done, with its result.
int MemCardCreateDir(int, MemCardCallback callback)
{
    MemCardCreateUnlocableFile(nullptr, 0, callback, nullptr);
    return 0;
}

void MemCardCreateDirUpdate(int) {}

// Fills the write image: the header of the file's final name, the record, zeros.
static void BuildWriteImage(const char* name, const char* data, unsigned size, std::vector<u8>* image)
{
    // The header is chosen by the final name. The caller passes NAME even while it writes to
    // "~NAME", which would match neither file.
    const CardFileHeader& header = IsName(name, kSettingsName) ? Settings_CARDHeaderRGB5A3 : Bowlers_CARDHeaderRGB5A3;
    std::memcpy(image->data(), &header, MEMCARD_HEADER_SIZE);
    u8* area = image->data() + MEMCARD_HEADER_SIZE;
    // Without data the record area keeps the zeros the image was created with.
    if (!data)
        return;
    // A full BOWLERS record arrives as a struct in host layout and has to be serialized. Other
    // data is taken as finished bytes and cut to the room behind the header.
    if (IsName(name, kBowlersName) && size == MEMCARD_BOWLERS_SIZE)
        MemCardSerializeBowlers(reinterpret_cast<const _BOWLERSAVEDATA*>(data), area);
    else
        std::memcpy(area, data, std::min<unsigned>(size, MEMCARD_DATA_SIZE));
}

// Writes a file safely: "~NAME" is written whole with its status, then NAME is deleted and "~NAME"
// renamed; when the card has no room for the second copy, NAME is overwritten in place. Every
// path unmounts what it mounted and closes what it opened.
DEVICERESULT MemCardCreateFile2(int, const char* name, char* data, unsigned size, MemCardCallback callback,
                                MemCardProgress)
{
    bool mounted = false;
    bool open = false;
    CARDFileInfo file;
    // Common exit for failures. The file is closed before the card is unmounted, and the callback
    // is stored last. The callback gets the precise `result` while the caller gets `general`: with
    // no card in the slot the callback sees DEVICE_RESULT_NOCARD and the return value is
    // DEVICE_RESULT_FAILED.
    auto fail = [&](DEVICERESULT result, DEVICERESULT general, bool clearImage, bool autoSaveOff) {
        if (open)
            CloseBusy(&file);
        if (mounted)
            UnmountBusy();
        if (clearImage)
            MemCardClearBowlerSave(kSlot);
        if (autoSaveOff)
            AutoSaveOff();
        StoreCallback(callback, result);
        return general;
    };
    // One character is kept back for the '~' of the temporary name, so NAME may be at most
    // CARD_FILENAME_MAX - 1 long.
    if (!name || !name[0] || strnlen(name, CARD_FILENAME_MAX) > CARD_FILENAME_MAX - 1)
        return fail(DEVICE_RESULT_FAILED, DEVICE_RESULT_FAILED, false, false);
    const bool bowlers = IsName(name, kBowlersName);
    // Refuses before the card is touched. The image may be empty or outdated here, and writing it
    // would lose bowlers that exist only on the card; MemCardEnsureBowlersMirror sets the flag.
    if (bowlers && !sImageMirrorsCard)
        return fail(DEVICE_RESULT_FAILED, DEVICE_RESULT_FAILED, false, false);
    char temp[CARD_FILENAME_MAX + 1];
    temp[0] = '~';
    std::strncpy(temp + 1, name, CARD_FILENAME_MAX - 1);
    temp[CARD_FILENAME_MAX] = 0;

    // 1-2: mount and check.
    s32 r = MountBusy();
    // Set even if the mount failed, so each later exit also unmounts.
    mounted = true;
    // A broken card goes on to CARDCheck, which can repair damaged directory data; only if the
    // check fails too is the write given up.
    if (r != CARD_RESULT_READY && r != CARD_RESULT_BROKEN)
        return fail(Mapped(r, kMapMount, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    r = CARDCheck(kSlot);
    if (CheckFails(r))
        return fail(Mapped(r, kMapCheck, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    // 3-4: sector size, free space.
    u32 sector = 0;
    r = CARDGetSectorSize(kSlot, &sector);
    if (r != CARD_RESULT_READY)
        return fail(Mapped(r, kMapMount, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
    s32 freeBytes = 0, freeFiles = 0;
    // These figures are read again after the leftover copy is deleted, because that deletion can
    // free blocks and a directory entry.
    CARDFreeBlocks(kSlot, &freeBytes, &freeFiles);
    // 5: a leftover "~NAME" of an interrupted write goes (NAME itself stays until the new copy is whole).
    r = CARDDelete(kSlot, temp);
    // A missing leftover is the normal case, so CARD_RESULT_NOFILE passes.
    if (r != CARD_RESULT_READY && r != CARD_RESULT_NOFILE) {
        if (r == CARD_RESULT_BROKEN)
            BowlerSaveDataCorrupt = 1;
        return fail(Mapped(r, kMapMount, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    }
    // 6-9: mount again, check, sector size, free space.
    UnmountBusy();
    mounted = false;
    r = MountBusy();
    mounted = true;
    if (r != CARD_RESULT_READY && r != CARD_RESULT_BROKEN)
        return fail(Mapped(r, kMapMount, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    r = MemCardRetryBusy([] { return CARDCheck(kSlot); });
    if (CheckFails(r))
        return fail(Mapped(r, kMapCheck, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    r = CARDGetSectorSize(kSlot, &sector);
    // The rounding below divides by the sector size, so zero must not get through, and a sector
    // larger than the whole file is rejected as well.
    if (r == CARD_RESULT_READY && (sector == 0 || sector > MEMCARD_FILE_SIZE))
        r = CARD_RESULT_FATAL_ERROR;
    if (r != CARD_RESULT_READY)
        return fail(Mapped(r, kMapLater, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    r = CARDFreeBlocks(kSlot, &freeBytes, &freeFiles);
    if (r != CARD_RESULT_READY)
        return fail(Mapped(r, kMapLater, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, true, true);
    // Rounds the file size up to whole sectors, as files are created and written in sector units.
    // With 8192-byte sectors, 16384 stays 16384, while 16385 would become 24576.
    const u32 length = (MEMCARD_FILE_SIZE + sector - 1) / sector * sector;
    // A second copy needs room for a complete file and one free directory entry while NAME still
    // exists. If either is lacking, NAME itself becomes the target.
    const bool safe = freeBytes >= static_cast<s32>(length) && freeFiles >= 1;
    const char* target = safe ? temp : name;
    // 10-12: open (an in-place overwrite) or create, and the status.
    r = CARDOpen(kSlot, target, &file);
    if (r == CARD_RESULT_READY) {
        open = true;
        // The write below covers exactly `length` bytes, so an existing file of another size is
        // refused instead of being partly overwritten or overrun.
        if (static_cast<u32>(file.length) != length)
            return fail(DEVICE_RESULT_WRITEFAILED, DEVICE_RESULT_WRITEFAILED, false, false);
    } else if (r != CARD_RESULT_NOFILE) {
        return fail(Mapped(r, kMapLater, DEVICE_RESULT_FAILED), DEVICE_RESULT_FAILED, false, true);
    } else {
        // Reached when the target does not exist: normally for "~NAME", or for NAME on a card with
        // too little room, where the create call itself then reports the failure.
        r = CARDCreate(kSlot, target, length, &file);
        if (r != CARD_RESULT_READY)
            return fail(Mapped(r, kMapLater, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
        open = true;
    }
    // The present status is read first and changed field by field, so fields not set below keep
    // their values.
    CARDStat stat;
    r = CARDGetStatus(kSlot, file.fileNo, &stat);
    if (r != CARD_RESULT_READY)
        return fail(Mapped(r, kMapLater, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
    // 13: the status fields and the image.
    CARDSetBannerFormat(&stat, CARD_STAT_BANNER_RGB5A3);
    CARDSetIconAnim(&stat, CARD_STAT_ANIM_LOOP);
    // 0x40 is 64, the first byte behind the two comment lines at address 0; the banner and icon
    // data start there.
    CARDSetIconAddress(&stat, 0x40);
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    // Ends the icon sequence after frame 0, the one frame the header supplies.
    CARDSetIconSpeed(&stat, 1, CARD_STAT_SPEED_END);
    CARDSetCommentAddress(&stat, 0);
    // The whole length is written each time, zeros included, so nothing of an older record
    // survives behind the new one.
    std::vector<u8> image(length, 0);
    BuildWriteImage(name, data, size, &image);
    // 14-15: the data, then the status.
    r = CARDWrite(&file, image.data(), static_cast<s32>(length), 0);
    if (r != CARD_RESULT_READY)
        return fail(Mapped(r, kMapWrite, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
    // The status follows the data on purpose. A new file has no comment address until this call
    // succeeds, and TempComplete takes a missing one as the mark of an interrupted write.
    r = CARDSetStatus(kSlot, file.fileNo, &stat);
    if (r != CARD_RESULT_READY)
        return fail(Mapped(r, kMapLater, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
    CloseBusy(&file);
    open = false;
    // The new copy is whole: the old file goes and the copy takes its name.
    if (safe) {
        // If power fails between this delete and the rename, "~NAME" is the only copy left;
        // MemCardRecoverSafeWrites gives it its name when the card is next seen. On a first save
        // NAME does not exist, so CARD_RESULT_NOFILE is fine.
        r = CARDDelete(kSlot, name);
        if (r != CARD_RESULT_READY && r != CARD_RESULT_NOFILE)
            return fail(Mapped(r, kMapLater, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
        r = CARDRename(kSlot, temp, name);
        if (r != CARD_RESULT_READY)
            return fail(Mapped(r, kMapLater, DEVICE_RESULT_WRITEFAILED), DEVICE_RESULT_WRITEFAILED, false, false);
    }
    // 16.
    UnmountBusy();
    // The queue wrote a copy, and BowlerSaveData may have changed since. Both are serialized and
    // compared byte for byte, so the mirror flag is 1 only if the image still equals what was
    // written.
    if (bowlers && size == MEMCARD_BOWLERS_SIZE && data) {
        u8 written[MEMCARD_BOWLERS_SIZE], held[MEMCARD_BOWLERS_SIZE];
        MemCardSerializeBowlers(reinterpret_cast<const _BOWLERSAVEDATA*>(data), written);
        MemCardSerializeBowlers(&BowlerSaveData, held);
        sImageMirrorsCard = std::memcmp(written, held, sizeof written) == 0 ? 1 : 0;
    }
    StoreCallback(callback, DEVICE_RESULT_DONE);
    return DEVICE_RESULT_DONE;
}

// --- reading and testing ------------------------------------------------------------------------

DEVICERESULT MemCardLoadFile(int, const char* name, char* data, unsigned size, MemCardCallback callback,
                             MemCardProgress)
{
    const bool bowlers = IsName(name, kBowlersName);
    bool open = false;
    CARDFileInfo file;
    // Each failure has the same outcome: the callback gets DEVICE_RESULT_FAILED, the bowler image
    // is cleared and auto-save goes off, even if the file was not BOWLERS. The mirror flag is set
    // after the clearing, because clearing resets it.
    auto fail = [&](DEVICERESULT general, bool absent) {
        if (open)
            CloseBusy(&file);
        UnmountBusy();
        StoreCallback(callback, DEVICE_RESULT_FAILED);
        MemCardClearBowlerSave(kSlot);
        AutoSaveOff();
        if (bowlers && absent)
            sImageMirrorsCard = 1;  // the cleared image is the card's (no file)
        return general;
    };
    if (!name || !data)
        return fail(DEVICE_RESULT_FAILED, false);
    s32 r = MountBusy();
    if (r != CARD_RESULT_READY) {
        if (r == CARD_RESULT_BROKEN)
            BowlerSaveDataCorrupt = 1;
        return fail(DEVICE_RESULT_FAILED, false);
    }
    u32 sector = 0;
    if (CARDGetSectorSize(kSlot, &sector) != CARD_RESULT_READY)
        return fail(DEVICE_RESULT_WRITEFAILED, false);
    r = CARDOpen(kSlot, name, &file);
    // CARD_RESULT_NOFILE is passed on as "absent": an empty image then truly matches the card, so
    // a first BOWLERS file may be written.
    if (r != CARD_RESULT_READY)
        return fail(DEVICE_RESULT_WRITEFAILED, r == CARD_RESULT_NOFILE);
    open = true;
    if (CARDRead(&file, sReadBuffer, MEMCARD_FILE_SIZE, 0) != CARD_RESULT_READY)
        return fail(DEVICE_RESULT_WRITEFAILED, false);
    const u8* area = sReadBuffer + MEMCARD_HEADER_SIZE;
    bool sound = false;
    if (bowlers && size == MEMCARD_BOWLERS_SIZE) {
        // Soundness is judged on the raw bytes. The record is decoded even if it fails, keeping
        // its stored checksum, so a later validate call on the image reports the corruption.
        sound = BowlersBytesSound(area);
        MemCardDeserializeBowlers(area, reinterpret_cast<_BOWLERSAVEDATA*>(data));
    } else {
        std::memcpy(data, area, std::min<unsigned>(size, MEMCARD_DATA_SIZE));
    }
    CARDStat stat;
    if (CARDGetStatus(kSlot, file.fileNo, &stat) != CARD_RESULT_READY)
        return fail(DEVICE_RESULT_WRITEFAILED, false);
    CloseBusy(&file);
    UnmountBusy();
    if (bowlers && size == MEMCARD_BOWLERS_SIZE) {
        // Only a sound record is repaired. The repair computes a new checksum, which would make a
        // corrupt record look good.
        if (sound)
            RepairBowlers(reinterpret_cast<_BOWLERSAVEDATA*>(data));
        // A load into some other buffer says nothing about the global image, so the flag changes
        // only when the image itself was the target.
        if (reinterpret_cast<_BOWLERSAVEDATA*>(data) == &BowlerSaveData)
            sImageMirrorsCard = 1;
    }
    StoreCallback(callback, DEVICE_RESULT_DONE);
    return DEVICE_RESULT_DONE;
}

// Mount, sector size, probe, open, read whole, status: 1 when all work (the file is in sScratch
// then), else 0. Failures switch auto-save off; with `clearImage` every failure but the sector
// size also clears the BOWLERS image (a missing BOWLERS leaves the image known to mirror the card).
static int ReadWhole(const char* name, bool clearImage)
{
    bool open = false;
    CARDFileInfo file;
    // `clear` is false for the sector size failure alone. Clearing comes before the mirror flag is
    // set, since it resets that flag.
    auto fail = [&](bool clear, bool absent) {
        if (open)
            CloseBusy(&file);
        UnmountBusy();
        AutoSaveOff();
        if (clearImage && clear) {
            MemCardClearBowlerSave(kSlot);
            if (absent && IsName(name, kBowlersName))
                sImageMirrorsCard = 1;
        }
        return 0;
    };
    s32 r = MountBusy();
    if (r != CARD_RESULT_READY) {
        if (r == CARD_RESULT_BROKEN)
            BowlerSaveDataCorrupt = 1;
        return fail(true, false);
    }
    u32 sector = 0;
    if (CARDGetSectorSize(kSlot, &sector) != CARD_RESULT_READY)
        return fail(false, false);
    // The probe confirms that the card is still answering after the mount, before the file is
    // opened.
    r = MemCardRetryBusy([] { return CARDProbeEx(kSlot, nullptr, nullptr); });
    if (r != CARD_RESULT_READY)
        return fail(true, false);
    r = CARDOpen(kSlot, name, &file);
    if (r != CARD_RESULT_READY)
        return fail(true, r == CARD_RESULT_NOFILE);
    open = true;
    CARDStat stat;
    if (CARDRead(&file, sScratch, MEMCARD_FILE_SIZE, 0) != CARD_RESULT_READY ||
        CARDGetStatus(kSlot, file.fileNo, &stat) != CARD_RESULT_READY)
        return fail(true, false);
    CloseBusy(&file);
    UnmountBusy();
    return 1;
}

// More than a query: if SETTINGS cannot be read in full, auto-save goes off. The record's content
// is not tested.
int MemoryCardDoesSettingsExist() { return ReadWhole(kSettingsName, false); }
// Any failure but the sector size one also empties the bowler image in memory, so unsaved changes
// in it are lost.
int MemoryCardDoesBowlersExist() { return ReadWhole(kBowlersName, true); }

// Returns 1 for a record that passes its test and 0 for one that fails or cannot be read.
int MemoryIsSettingsCorrupt()
{
    if (!ReadWhole(kSettingsName, false))
        return 0;
    return SettingsBytesSound(sScratch + MEMCARD_HEADER_SIZE) ? 1 : 0;
}

// Returns 7 if the file could not be read, which also clears the bowler image, and 0 once it was
// read. 0 does not mean the record was sound; callers learn that from MemCardApplySettings.
int MemoryCardAutoLoad(int)
{
    if (!ReadWhole(kSettingsName, true))
        return 7;
    std::memcpy(BowlerSettings, sScratch + MEMCARD_HEADER_SIZE, sizeof BowlerSettings);
    MemCardApplySettings();
    return 0;
}

// Applies a sound SETTINGS record, each option brought into its range; unlock flags are OR-ed in.
int MemCardApplySettings()
{
    const u8* b = BowlerSettings;
    // An unsound record changes nothing and gives 0. Applying the same record twice has the same
    // effect as once, which MemoryCardDoAutoLoad relies on.
    if (!SettingsBytesSound(b))
        return 0;
    // The checksum proves only that the bytes are as written, so each option is still limited
    // before it is used: a stored volume of 35 becomes 20.
    MusicScheme = std::clamp(GetS32(b + 8), 0, 1);
    MusicVolume = std::clamp(GetS32(b + 12), 0, 20);
    EffectVolume = std::clamp(GetS32(b + 16), 0, 20);
    OilDispersion = std::clamp(GetS32(b + 20), 0, 1);
    ApproachCamScheme = std::clamp(GetS32(b + 24), 0, 6);
    BallCamScheme = std::clamp(GetS32(b + 28), 0, 5);
    PinCamScheme = std::clamp(GetS32(b + 32), 0, 4);
    for (int i = 0; i < NUM_UNLOCKABLES; i++) {
        // A zero on the card never locks something again: what was unlocked in this session stays
        // so when an older save is loaded.
        if (GetS32(b + MEMCARD_SETTINGS_HEADER_SIZE + 4 * i) != 0)
            Unlocked[i] = 1;
    }
    StreamSetVolume();
    return 1;
}

// 0 means something is in slot A, 1 nothing or no clear answer, 3 a slot that is not handled. A
// device of the wrong kind counts as inserted, so callers still have to check for it.
int MemCardGetInsertedStatus(int card)
{
    if (card > 0)
        return 3;
    CardUtilMount(kSlot, CardWorkArea);
    s32 r = CARDProbeEx(kSlot, nullptr, nullptr);
    CardUtilUnmount(kSlot);
    return r == CARD_RESULT_READY || r == CARD_RESULT_WRONGDEVICE ? 0 : 1;
}

// 0 means the card mounts normally, 1 that it is broken or wrongly encoded, 2 any other result or
// another slot. The unmount follows every mount attempt.
int MemCardGetFormatStatus(int card)
{
    if (card > 0)
        return 2;
    s32 r = CARDMount(kSlot, CardWorkArea, nullptr);
    UnmountBusy();
    if (r == CARD_RESULT_BROKEN || r == CARD_RESULT_ENCODING)
        return 1;
    return r == CARD_RESULT_READY ? 0 : 2;
}

int MemCardEnoughSpaceToCreateSave(int)
{
    if (MemCardGetInsertedStatus(kSlot) != 0)
        return 0;
    // A card that needs formatting counts as having room, so the caller is not sent down the "card
    // full" path.
    if (MemCardGetFormatStatus(kSlot) == 1)
        return 1;
    s32 r = MountBusy();
    if (r == CARD_RESULT_ENCODING || r == CARD_RESULT_BROKEN || r == CARD_RESULT_IOERROR) {
        UnmountBusy();
        return 1;
    }
    if (r != CARD_RESULT_READY) {
        UnmountBusy();
        return 0;
    }
    u32 sector = 0;
    s32 freeBytes = 0, freeFiles = 0;
    bool ok = CARDGetSectorSize(kSlot, &sector) == CARD_RESULT_READY &&
              CARDFreeBlocks(kSlot, &freeBytes, &freeFiles) == CARD_RESULT_READY;
    UnmountBusy();
    // More than 16383 means at least 16384 free bytes, plus a free directory entry for the new
    // file.
    return ok && freeBytes > 16383 && freeFiles >= 1 ? 1 : 0;
}

// The overload with a second argument, which it ignores, asks for less: the free bytes need only
// cover the bowler record. Here too a broken or wrongly encoded card gives 1.
int MemCardEnoughSpaceToCreateSave(int card, int)
{
    if (card > 0)
        return 0;
    CardUtilMount(kSlot, CardWorkArea);
    s32 r = CARDProbeEx(kSlot, nullptr, nullptr);
    CardUtilUnmount(kSlot);
    if (r != CARD_RESULT_READY)
        return 0;
    r = MountBusy();
    if (r == CARD_RESULT_BROKEN || r == CARD_RESULT_ENCODING) {
        UnmountBusy();
        return 1;
    }
    s32 freeBytes = 0, freeFiles = 0;
    bool ok = r == CARD_RESULT_READY && CARDFreeBlocks(kSlot, &freeBytes, &freeFiles) == CARD_RESULT_READY;
    UnmountBusy();
    return ok && freeBytes >= MEMCARD_BOWLERS_SIZE ? 1 : 0;
}

// Whether "~NAME" holds a finished write: its status was written (the comment lies inside the
// file) and, for the game's two files, its record passes its test.
static bool TempComplete(s32 fileNo, const CARDStat& stat, const char* finalName)
{
    // The sum is made in 64 bits because a damaged address could wrap: 0xFFFFFFE0 + 64 would
    // become 0x20 in 32 bits and pass.
    if (stat.commentAddr == CARD_ADDR_NONE || static_cast<u64>(stat.commentAddr) + CARD_COMMENT_SIZE > stat.length)
        return false;
    bool bowlers = IsName(finalName, kBowlersName);
    // The record layout of any other name is unknown here, so its written status alone has to do.
    if (!bowlers && !IsName(finalName, kSettingsName))
        return true;
    CARDFileInfo file;
    // The length is tested first because the read below takes a full MEMCARD_FILE_SIZE bytes. The
    // file is opened by number, as the caller found it by walking the directory.
    if (stat.length < MEMCARD_FILE_SIZE || CARDFastOpen(kSlot, fileNo, &file) != CARD_RESULT_READY)
        return false;
    bool ok = CARDRead(&file, sScratch, MEMCARD_FILE_SIZE, 0) == CARD_RESULT_READY;
    CloseBusy(&file);
    const u8* area = sScratch + MEMCARD_HEADER_SIZE;
    return ok && (bowlers ? BowlersBytesSound(area) : SettingsBytesSound(area));
}

// Settles what an interrupted MemCardCreateFile2 left behind. A finished "~NAME" without a NAME is
// renamed; if NAME still exists, NAME stands and the copy is deleted. Half-written copies are
// deleted too. It has to run before a file is looked up by its final name.
void MemCardRecoverSafeWrites()
{
    s32 r = MountBusy();
    if (r != CARD_RESULT_READY) {
        UnmountBusy();
        return;
    }
    // Static because a status for every directory entry is large for a stack. All entries are read
    // up front, so the name search below works without further card access.
    static CARDStat stats[CARD_MAX_FILE];
    bool ours[CARD_MAX_FILE] = {};
    for (s32 i = 0; i < CARD_MAX_FILE; i++)
        ours[i] = CARDGetStatus(kSlot, i, &stats[i]) == CARD_RESULT_READY && IsOurs(stats[i]);
    for (s32 i = 0; i < CARD_MAX_FILE; i++) {
        if (!ours[i] || stats[i].fileName[0] != '~')
            continue;
        const char* base = stats[i].fileName + 1;
        bool taken = false;
        for (s32 k = 0; k < CARD_MAX_FILE; k++)
            taken = taken || (ours[k] && std::strcmp(stats[k].fileName, base) == 0);
        if (base[0] && !taken && TempComplete(i, stats[i], base) &&
            CARDRename(kSlot, stats[i].fileName, base) == CARD_RESULT_READY) {
            // Source and target overlap, one character apart, hence memmove. The list then shows
            // the file under its new name, so another leftover for the same NAME finds it taken.
            std::memmove(stats[i].fileName, base, std::strlen(base) + 1);
            continue;
        }
        CARDFastDelete(kSlot, i);
        // Removed entries must no longer take part in the name search.
        ours[i] = false;
    }
    UnmountBusy();
}

// --- erasing and formatting ---------------------------------------------------------------------

static void EraseFiles(bool bowlers, bool settings)
{
    MountBusy();
    // After the file is gone the image no longer matches the card. The next
    // MemCardEnsureBowlersMirror finds no file, clears the image and sets the flag again, so a new
    // BOWLERS can be written.
    if (bowlers && CARDDelete(kSlot, kBowlersName) == CARD_RESULT_READY)
        sImageMirrorsCard = 0;
    if (settings)
        CARDDelete(kSlot, kSettingsName);
    UnmountBusy();
    GameErrorMenuDeactivate(0);
    if (bowlers)
        BowlerSaveDataCorrupt = 0;
}

void MemoryCardEraseBowlerFile(int) { EraseFiles(true, false); }
void MemoryCardEraseSettingsFile(int) { EraseFiles(false, true); }
void MemoryCardEraseFiles(int) { EraseFiles(true, true); }

int MemCardFormat(int, MemCardCallback callback)
{
    // The mount result is not tested, since a card in need of formatting will not mount cleanly;
    // the format result decides instead.
    CARDMount(kSlot, CardWorkArea, nullptr);
    s32 r = CARDFormat(kSlot);
    UnmountBusy();
    if (r == CARD_RESULT_READY) {
        GCMemoryCardIsBroken = 0;
        GCMemoryCardIsWrongEncoding = 0;
        GCMemoryCardIsWrongDevice = 0;
        GCMemoryCardIsExpired = 0;
        BowlerSaveDataCorrupt = 0;
        // Set without touching the image, so bowlers held in memory survive the format and can be
        // saved to the empty card.
        sImageMirrorsCard = 1;  // the card holds no BOWLERS: the next write makes the image its file
        StoreCallback(callback, DEVICE_RESULT_DONE);
    } else {
        StoreCallback(callback, DEVICE_RESULT_FAILED);
    }
    // The return value is 0 in both cases. The outcome reaches the caller through the callback on
    // a later service pass.
    return 0;
}

int MemCardFormatUpdate(int) { return 0; }

// --- the card service ---------------------------------------------------------------------------

static const int kMaxQueuedCallbacks = 8;
// Holds the one pending record, apart from the caller's buffer, which may change or go away before
// the write runs.
static u8 sQueuedRecord[MEMCARD_DATA_SIZE];
// Callbacks of writes that a newer write of the same file replaced: they get its result.
static MemCardCallback sReplaced[kMaxQueuedCallbacks];
static int sReplacedCount = 0;
// Callbacks to run after CurrentCallback on the next pass, with its result.
static MemCardCallback sAlso[kMaxQueuedCallbacks];
static int sAlsoCount = 0;
static DEVICERESULT sAlsoResult = DEVICE_RESULT_DONE;
static bool sHookAdded = false;

// Skips a null callback, one already in the list, and anything beyond eight entries. Without the
// duplicate test a caller that saves three times in a row would be told three times.
static void AddCallback(MemCardCallback* list, int* count, MemCardCallback callback)
{
    if (!callback)
        return;
    for (int i = 0; i < *count; i++) {
        if (list[i] == callback)
            return;
    }
    if (*count < kMaxQueuedCallbacks)
        list[(*count)++] = callback;
}

// Runs the pending write now; its callbacks wait for the next pass (or run at once with `now`).
static void PerformDelayedWrite(bool now)
{
    // Cleared before the write, so the queue already counts as empty if a callback queues
    // something new.
    DelayedWriteCount = -1;
    MemCardCallback replaced[kMaxQueuedCallbacks];
    // The list of replaced callbacks is taken over and emptied first, so entries added for a later
    // write cannot mix with this one's.
    int replacedCount = sReplacedCount;
    std::memcpy(replaced, sReplaced, sizeof replaced);
    sReplacedCount = 0;
    MemCardCreateFile2(CubeDelayedWrite.card, CubeDelayedWrite.name, CubeDelayedWrite.data, CubeDelayedWrite.size,
                       CubeDelayedWrite.callback, CubeDelayedWrite.progress);
    // Taken from sLastResult because CallBackResult is not updated when the write had no callback
    // of its own.
    sAlsoResult = sLastResult;
    for (int i = 0; i < replacedCount; i++) {
        // The write's own callback is answered through CurrentCallback; leaving it out here keeps
        // it from running twice.
        if (replaced[i] != CubeDelayedWrite.callback)
            AddCallback(sAlso, &sAlsoCount, replaced[i]);
    }
    if (now) {
        // The slot is emptied before the call, so a callback stored during it is kept and not
        // wiped afterwards.
        MemCardCallback callback = CurrentCallback;
        CurrentCallback = nullptr;
        if (callback)
            callback(CallBackResult);
        int n = sAlsoCount;
        sAlsoCount = 0;
        for (int i = 0; i < n; i++)
            sAlso[i](sAlsoResult);
    }
}

// Keeps one write pending. Queuing the same file again replaces the record and restarts the
// countdown, so a burst of saves costs one card write. A write for a different file is carried out
// at once to free the slot.
void MemCardQueueWrite(int card, const char* name, char* data, unsigned size, MemCardCallback callback,
                       MemCardProgress progress)
{
    if (!name)
        return;
    if (DelayedWriteCount != -1) {
        if (std::strncmp(CubeDelayedWrite.name, name, sizeof CubeDelayedWrite.name) == 0) {
            // The older request will never be written by itself, but its caller still waits for an
            // answer and gets the newer write's result.
            AddCallback(sReplaced, &sReplacedCount, CubeDelayedWrite.callback);
        } else {
            PerformDelayedWrite(false);
        }
    }
    // Limits the copy to the buffer, which is also the most the file can hold behind its header.
    size = std::min<unsigned>(size, sizeof sQueuedRecord);
    if (data)
        std::memcpy(sQueuedRecord, data, size);
    CubeDelayedWrite.card = card;
    std::strncpy(CubeDelayedWrite.name, name, sizeof CubeDelayedWrite.name - 1);
    CubeDelayedWrite.name[sizeof CubeDelayedWrite.name - 1] = 0;
    CubeDelayedWrite.data = data ? reinterpret_cast<char*>(sQueuedRecord) : nullptr;
    CubeDelayedWrite.size = size;
    CubeDelayedWrite.callback = callback;
    CubeDelayedWrite.progress = progress;
    // With one step per MemCardUpdate call, the write runs in the tenth call from now unless a
    // newer request restarts the count.
    DelayedWriteCount = 10;
}

// Writes now and runs the callbacks before returning, without waiting for a service pass.
// MemCardInit registers it as an exit hook, so a save still counting down is not lost.
void MemCardFlushDelayedWrite()
{
    if (DelayedWriteCount != -1)
        PerformDelayedWrite(true);
}

// A pulled card cancels the queued write: its callbacks get "no card".
static void CancelDelayedWrite()
{
    if (DelayedWriteCount == -1)
        return;
    DelayedWriteCount = -1;
    // Puts the cancelled write's own callback behind those it replaced, so one loop answers them
    // all.
    AddCallback(sReplaced, &sReplacedCount, CubeDelayedWrite.callback);
    for (int i = 0; i < sReplacedCount; i++) {
        if (i == 0) {
            // The oldest callback takes the main slot and the others go to sAlso, all with the
            // same result. They run at the next MemCardUpdate, whose callback step comes before
            // the removal step.
            CurrentCallback = sReplaced[0];
            CallBackResult = DEVICE_RESULT_NOCARD;
        } else {
            AddCallback(sAlso, &sAlsoCount, sReplaced[i]);
        }
    }
    sAlsoResult = DEVICE_RESULT_NOCARD;
    sReplacedCount = 0;
}

int MemCardInit()
{
    MemCardClearBowlerSave(kSlot);
    // The stack is passed by its end address because thread stacks grow downwards here.
    CardUtilInit(CardStack + sizeof CardStack, sizeof CardStack, 18);
    // A second MemCardInit must not register the hook again.
    if (!sHookAdded) {
        OSAddPreExitHook(MemCardFlushDelayedWrite);
        sHookAdded = true;
    }
    return 0;
}

void MemorycardSetKillBoxOn() { MemoryCardWaitingForAutoLoadAnswer = 1; }
void MemorycardSetKillBoxOff() { MemoryCardWaitingForAutoLoadAnswer = 0; }

void MemoryCardKillMenu(int)
{
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
}

// Gives an empty string for a missing text, so callers can pass the result on without a null test.
static const char16_t* Text(int index)
{
    const char16_t* t = TextGetString(static_cast<TextStringIndex>(index));
    return t ? t : u"";
}

// Creates the box without showing it. The caller adds its buttons and then calls
// GameErrorMenuActivate.
static void RaiseBox(const char16_t* message) { GameErrorMenuCreate(Text(20), message); }

static void RaiseAutoSaveDisabled()
{
    RaiseBox(u"Autosave has been disabled");
    MenuAddButton(&GameErrorMenu, Text(33), MemoryCardKillMenu);
    GameErrorMenuActivate(0);
}

// Probes slot A once around a worker mount and unmount: 1 something is there, 0 nothing, -1 no answer.
static int ProbeOnce(bool repeat)
{
    CardUtilMount(kSlot, CardWorkArea);
    s32 r = repeat ? MemCardRetryBusy([] { return CARDProbeEx(kSlot, nullptr, nullptr); })
                   : CARDProbeEx(kSlot, nullptr, nullptr);
    CardUtilUnmount(kSlot);
    if (r == CARD_RESULT_READY || r == CARD_RESULT_WRONGDEVICE)
        return 1;
    return r == CARD_RESULT_NOCARD ? 0 : -1;
}

static void CardArrived()
{
    // The first mount gives CARDCheck a chance to repair the card. The card is then mounted
    // afresh, so the flags below describe its state after the repair.
    MountBusy();
    MemCardRetryBusy([] { return CARDCheck(kSlot); });
    UnmountBusy();
    GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
    s32 r = MountBusy();
    UnmountBusy();
    GCMemoryCardIsWrongEncoding = r == CARD_RESULT_ENCODING;
    GCMemoryCardIsExpired = r == CARD_RESULT_IOERROR;
    GCMemoryCardIsWrongDevice = r == CARD_RESULT_WRONGDEVICE;
    GCMemoryCardIsBroken = r == CARD_RESULT_BROKEN;
    GameErrorMenuDeactivate(0);
    // Nothing can be read from such a card, so no file is touched. The flags stay set for the
    // menus to ask about.
    if (GCMemoryCardIsBroken || GCMemoryCardIsWrongEncoding || GCMemoryCardIsWrongDevice)
        return;
    // Comes before the lookup, so a finished "~SETTINGS" already has its proper name when the next
    // line searches for it.
    MemCardRecoverSafeWrites();
    if (MemoryCardDoesSettingsExist()) {
        RaiseBox(Text(3));
        MenuAddButton(&GameErrorMenu, Text(32), MemoryCardDoAutoLoad);
        MenuAddButton(&GameErrorMenu, Text(31), MemoryCardDoAutoLoadBowlers);
        GameErrorMenuActivate(0);
        // The box offers to load from this card, so it has to disappear if the card is pulled
        // before the player answers.
        MemorycardSetKillBoxOn();
        return;
    }
    // Without settings there is nothing to ask, so the bowlers are loaded directly. If that file
    // is missing too, the image ends up empty and the validation passes.
    MemCardLoadFile(kSlot, kBowlersName, reinterpret_cast<char*>(&BowlerSaveData), MEMCARD_BOWLERS_SIZE, nullptr,
                    nullptr);
    MemCardValidateBowlerSaveDataChecksumCardNumber(kSlot);
}

// One service pass, to be called regularly. The order matters: a write finished in step 1 has its
// callbacks run in step 2 of the same call, while those cancelled in step 6 wait for the next
// call.
void MemCardUpdate()
{
    // 1. The delayed write.
    if (DelayedWriteCount != -1 && --DelayedWriteCount == 0)
        PerformDelayedWrite(false);
    // 2. The stored callback (and those that share its result).
    if (CurrentCallback || sAlsoCount > 0) {
        // Slot and list are copied and emptied before anything is called, because a callback may
        // start a save or load that stores a new one.
        MemCardCallback callback = CurrentCallback;
        DEVICERESULT result = CallBackResult;
        CurrentCallback = nullptr;
        int n = sAlsoCount;
        MemCardCallback also[kMaxQueuedCallbacks];
        std::memcpy(also, sAlso, sizeof also);
        sAlsoCount = 0;
        if (callback)
            callback(result);
        for (int i = 0; i < n; i++)
            also[i](sAlsoResult);
    }
    // 3. Is something in slot A? A busy or unknown answer keeps the last one.
    const bool demo = GameMode == GM_DEMO;
    // Starts from the last known state, so busy answers and demo mode cause neither an arrival nor
    // a removal.
    int inserted = CardInsertedLastFrame;
    CardUtilMount(kSlot, CardWorkArea);
    if (!demo) {
        s32 r = MemCardRetryBusy([] { return CARDProbeEx(kSlot, nullptr, nullptr); });
        if (r == CARD_RESULT_READY || r == CARD_RESULT_WRONGDEVICE)
            inserted = 1;
        else if (r == CARD_RESULT_NOCARD)
            inserted = 0;
    }
    CardUtilUnmount(kSlot);
    // 4. A card arrived.
    if (inserted && !CardInsertedLastFrame && !demo)
        CardArrived();
    // 5. The kill box: a box that acts on the card goes when the card does.
    if (MemoryCardWaitingForAutoLoadAnswer) {
        if (ProbeOnce(false) == 0) {
            GameErrorMenuDeactivate(0);
            // With auto-save already off the player sees the "no card" box; otherwise auto-save is
            // turned off and the box says so.
            if (!AutoSaveStatus) {
                RaiseBox(MemCardGetNoCard(kSlot));
                MenuAddButton(&GameErrorMenu, u"Continue", MemoryCardKillMenu);
                MenuAddButton(&GameErrorMenu, Text(12), MemoryCardKillMenu);
                GameErrorMenuActivate(0);
            } else {
                RaiseAutoSaveDisabled();
                AutoSaveStatus = 0;
            }
            MemorycardSetKillBoxOff();
        }
    }
    // 6. The card was removed.
    if (!inserted && CardInsertedLastFrame && !demo) {
        // The bowlers belonged to the pulled card. Clearing the image also resets the mirror flag,
        // so they cannot be written to the next card inserted.
        MemCardClearBowlerSave(kSlot);
        CancelDelayedWrite();
        // While a box is already up, neither a second one is raised nor the auto-save setting
        // changed in this step.
        if (!GameErrorDisplay) {
            const int was = AutoSaveStatus;
            AutoSaveStatus = 0;
            if (was)
                RaiseAutoSaveDisabled();
        }
    }
    // 7.
    CardInsertedLastFrame = inserted;
}

// --- settings auto-load -------------------------------------------------------------------------

struct Options {
    // The options a failed load has to put back. Unlock flags are not among them: a load can only
    // add to those.
    int musicScheme, musicVolume, effectVolume, oilDispersion, approach, ball, pin;
};

static Options SaveOptions()
{
    return {MusicScheme, MusicVolume, EffectVolume, OilDispersion, ApproachCamScheme, BallCamScheme, PinCamScheme};
}

static void RestoreOptions(const Options& o)
{
    MusicScheme = o.musicScheme;
    MusicVolume = o.musicVolume;
    EffectVolume = o.effectVolume;
    OilDispersion = o.oilDispersion;
    ApproachCamScheme = o.approach;
    BallCamScheme = o.ball;
    PinCamScheme = o.pin;
}

static void RaiseCorruptBowlers()
{
    // MemoryCardDoAutoLoad may just have opened its auto-save question, so that box is closed
    // before this one is built.
    GameErrorMenuDeactivate(0);
    RaiseBox(u"The Pinvale Bowling Bowlers save file on the Memory Card in Slot A contains corrupted data.  The File "
             u"must be erased.");
    MenuAddButton(&GameErrorMenu, Text(13), MemoryCardEraseBowlerFileMenu);
    MenuAddButton(&GameErrorMenu, Text(11), MemoryCardKillMenu);
    MenuAddButton(&GameErrorMenu, Text(12), nullptr);
    GameErrorMenuActivate(0);
}

// Loads BOWLERS into the image and checks it: 1 sound.
static int LoadBowlersChecked()
{
    // A missing file also gives 1: the failed load leaves an empty image with a valid checksum.
    MemCardLoadFile(kSlot, kBowlersName, reinterpret_cast<char*>(&BowlerSaveData), MEMCARD_BOWLERS_SIZE, nullptr,
                    nullptr);
    return MemCardValidateBowlerSaveDataChecksumCardNumber(kSlot);
}

// Runs from a box button: loads SETTINGS, then BOWLERS. A corrupt SETTINGS stops with its own box,
// one of whose buttons goes on to the bowlers. A corrupt BOWLERS undoes the options as well, so
// the player does not end up with half a load.
void MemoryCardDoAutoLoad(int)
{
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    // Taken before MemoryCardAutoLoad, which already applies the options when the record is sound.
    const Options before = SaveOptions();
    if (MemoryCardAutoLoad(kSlot) != 0) {
        AutoSaveStatus = 0;
        BowlerSaveDataCorrupt = 1;
        RestoreOptions(before);
    } else if (!MemCardApplySettings()) {
        RestoreOptions(before);
        MemCardClearBowlerSave(kSlot);
        AutoSaveStatus = 0;
        MemorycardSetKillBoxOn();
        RaiseBox(u"The Pinvale Bowling Settings save file on the Memory Card in Slot A contains corrupted data.  The "
                 u"File must be erased.");
        MenuAddButton(&GameErrorMenu, Text(13), MemoryCardEraseSetingsFileMenu);
        MenuAddButton(&GameErrorMenu, Text(11), MemoryCardDoAutoLoadBowlers);
        MenuAddButton(&GameErrorMenu, Text(12), nullptr);
        GameErrorMenuActivate(0);
        return;
    } else {
        // Asks whether to switch auto-save on. The bowlers are still loaded below while this box
        // is up, and it is replaced if they prove corrupt.
        MemorycardSetKillBoxOn();
        RaiseBox(Text(4));
        MenuAddButton(&GameErrorMenu, Text(32), MemoryCardEnableAutoSave);
        MenuAddButton(&GameErrorMenu, Text(31), MemoryCardKillMenu);
        GameErrorMenuActivate(0);
    }
    if (LoadBowlersChecked())
        return;
    BowlerSaveDataCorrupt = 1;
    // The image holds the decoded corrupt record at this point, so it is emptied before any menu
    // can show it.
    MemCardClearBowlerSave(kSlot);
    AutoSaveStatus = 0;
    RestoreOptions(before);
    RaiseCorruptBowlers();
}

// The path for a player who declines the settings, or whose settings are corrupt. The options stay
// as they are.
void MemoryCardDoAutoLoadBowlers(int)
{
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    if (LoadBowlersChecked())
        return;
    BowlerSaveDataCorrupt = 1;
    MemCardClearBowlerSave(kSlot);
    AutoSaveStatus = 0;
    MemorycardSetKillBoxOn();
    RaiseCorruptBowlers();
}

void MemoryCardEnableAutoSave(int)
{
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    AutoSaveStatus = 1;
}

// Starts the whole load again from the settings, with auto-save off until the player agrees to it
// anew.
void MemoryCardToggleRetryLoad(int)
{
    AutoSaveStatus = 0;
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    MemoryCardDoAutoLoad(0);
}

// "Erase file" of a corrupt-file box: the notice shows only when the card says the file is gone.
static void EraseFromMenu(const char* name)
{
    MountBusy();
    s32 r = CARDDelete(kSlot, name);
    UnmountBusy();
    GameErrorMenuDeactivate(0);
    if (IsName(name, kBowlersName)) {
        BowlerSaveDataCorrupt = 0;
        sImageMirrorsCard = 0;
    }
    // A file that is already missing counts as erased. After any other failure the load is tried
    // again, which brings the corrupt-file box back if the file is still bad.
    if (r != CARD_RESULT_READY && r != CARD_RESULT_NOFILE) {
        MemoryCardToggleRetryLoad(0);
        return;
    }
    MemorycardSetKillBoxOn();
    RaiseBox(u"The Pinvale Bowling file has been erased.");
    MenuAddButton(&GameErrorMenu, Text(33), MemoryCardToggleRetryLoad);
    GameErrorMenuActivate(0);
}

void MemoryCardEraseBowlerFileMenu(int) { EraseFromMenu(kBowlersName); }
void MemoryCardEraseSetingsFileMenu(int) { EraseFromMenu(kSettingsName); }

// --- status queries -----------------------------------------------------------------------------

int MemoryCardGetStatus()
{
    // Mounts only to obtain the result code. It can set a flag but clears none, and gives 0 for
    // every result not listed, an empty slot included.
    s32 r = MountBusy();
    UnmountBusy();
    switch (r) {
    case CARD_RESULT_ENCODING:
        GCMemoryCardIsWrongEncoding = 1;
        return 5;
    case CARD_RESULT_IOERROR:
        GCMemoryCardIsExpired = 1;
        return 6;
    case CARD_RESULT_WRONGDEVICE:
        GCMemoryCardIsWrongDevice = 1;
        return 7;
    case CARD_RESULT_BROKEN:
        GCMemoryCardIsBroken = 1;
        return 9;
    default:
        return 0;
    }
}

// Counts a slot only if the probe is ready, so a device of the wrong kind gives 0 here, although
// MemCardGetInsertedStatus reports it as inserted.
int MemCardNumberOfDevicesInserted() { return CARDProbeEx(kSlot, nullptr, nullptr) == CARD_RESULT_READY ? 1 : 0; }
int MemCardGetMaxNumberOfDevices() { return 1; }
int MemCardIsCardBroken() { return GCMemoryCardIsBroken; }
int MemCardIsWrongDevice() { return GCMemoryCardIsWrongDevice; }
int MemCardIsExpired() { return GCMemoryCardIsExpired; }
int MemCardIsWrongEncoding() { return GCMemoryCardIsWrongEncoding; }
// A fixed number that is not read from the card; MemCardEnoughSpaceToCreateSave does the real
// test.
int MemCardGetFreeSpace(int) { return 9999; }
void MemCardSetCurrentCard(int card) { ActiveMemoryCard = card; }
int MemCardGetCurrentCard() { return ActiveMemoryCard; }
void MemCardSetCurrentSaveSlot(int slot) { ActiveSaveSlot = slot; }
int MemCardGetCurrentSaveSlot() { return ActiveSaveSlot; }

// --- texts --------------------------------------------------------------------------------------

static const char16_t* Message(const char16_t* text)
{
    swprintf(MemoryCardMessage, u"%s", text);
    return MemoryCardMessage;
}

static const char16_t kFreeSpaceFail[] =
    u"There is insufficient space to save all types of new files to the Memory Card in Slot A. Pinvale Bowling "
    u"requires: \n1 file and 2 blocks to save Settings.\n1 file and 2 blocks to save Bowlers.\nExisting files may be "
    u"loaded and overwritten.";
static const char16_t kNoCard[] = u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.";
static const char16_t kCorruptCard[] = u"The Memory Card in Slot A is corrupt.";

const char16_t* MemoryCardGetAutosaveSuccess(int) { return Message(u"Autosave successful."); }
const char16_t* MemoryCardGetSaveSuccess(int) { return Message(u"Save Successful."); }
// Fetching this text also switches auto-save off, so it should be asked for only after a save has
// really failed. MemoryCardGetFormatFail behaves the same way.
const char16_t* MemoryCardGetSaveFail(int)
{
    AutoSaveStatus = 0;
    return Message(u"Save Failed in slot A.  Autosave has been disabled, to enable Autosave, please use the Options "
                   u"menu.");
}
const char16_t* MemoryCardGetFreeSpaceFail(int) { return Message(kFreeSpaceFail); }
const char16_t* MemoryCardGetFreeSpaceFailBowlers(int) { return Message(kFreeSpaceFail); }
const char16_t* MemoryCardGetFreeSpaceFailSettings(int) { return Message(kFreeSpaceFail); }
const char16_t* MemoryCardGetFormatMessage(int)
{
    return Message(u"Formatting the Memory Card will erase all previously saved data. Continue?");
}
const char16_t* MemoryCardGetFormattingMessage(int)
{
    return Message(u"Formatting. Please do not touch the Memory Card in Slot A or the POWER Button.");
}
const char16_t* MemoryCardGetBrokenMessage() { return Message(Text(6)); }
const char16_t* MemoryCardGetWrongDeviceMessage() { return Message(Text(7)); }
const char16_t* MemoryCardGetWrongEncodingMessage() { return Message(kCorruptCard); }
const char16_t* MemoryCardGetSavingMessage(int)
{
    return Message(u"Saving Pinvale Bowling game. Please do not touch the Memory Card in Slot A or the POWER Button.");
}
const char16_t* MemoryCardGetFormatFail(int)
{
    AutoSaveStatus = 0;
    return Message(Text(6));
}
const char16_t* MemoryCardGetCorruptConfirmMessage(int) { return Message(u"corrupt data"); }
const char16_t* MemoryCardGetSaveConfirmMessage() { return Message(u"Do you want to save the bowler?"); }
const char16_t* MemoryCardOverwriteMessage(int)
{
    return Message(u"The Memory Card in Slot A has an existing Pinvale Bowling save game on it. Do you wish to "
                   u"overwrite it?");
}
const char16_t* MemoryCardGetLoadConfirmMessage() { return Message(u"Do you want to load the bowler?"); }
const char16_t* MemCardGetNoCard(int) { return Message(kNoCard); }
const char16_t* MemoryCardGetLoadingMessage()
{
    return Message(u"Loading game data from the Memory Card in Slot A. Please do not touch the Memory Card in Slot A "
                   u"or the POWER Button.");
}
const char16_t* MemoryCardGetLoadFail(int) { return Message(u"Load Failed."); }
const char16_t* MemoryCardGetLoadSuccess(int) { return Message(u"Load Successful."); }
const char16_t* MemoryCardOverwritingMessage(int) { return Message(u"Overwriting"); }
// This text and the next come straight from the string table, so they leave the shared message
// buffer unchanged.
const char16_t* MemoryCardGetBowlerAlreadyRegistered() { return Text(412); }
const char16_t* MemoryCardGetCorruptLoadMessage(int) { return Text(416); }

// Empties the menu and shows one text in it. It has its own buffer, so a message box raised
// meanwhile does not overwrite the panel. The text has to fit 127 units and the terminator.
static void Panel(MenuStruct* menu, const char16_t* text)
{
    if (!menu)
        return;
    MenuRemoveAllItems(menu);
    swprintf(BowlerPanelMessage, u"%s", text);
    MenuSetMessage(menu, BowlerPanelMessage);
}

void MemoryCardMainMenuCardNotPresent(int, MenuStruct* menu) { Panel(menu, kNoCard); }
void MemoryCardMainMenuCardNoData(int, MenuStruct* menu)
{
    Panel(menu, u"No Pinvale bowlers found on the Memory Card in Slot A.");
}
void MemoryCardMainMenuWrongDevice(int, MenuStruct* menu) { Panel(menu, Text(7)); }
void MemoryCardMainMenuWrongEncoding(int, MenuStruct* menu) { Panel(menu, kCorruptCard); }
void MemoryCardMainMenuCardBroken(int, MenuStruct* menu) { Panel(menu, kCorruptCard); }
void MemoryCardMainMenuExpired(int, MenuStruct* menu) { Panel(menu, Text(6)); }
void MemoryCardMainMenuCorrupt(int, MenuStruct* menu)
{
    Panel(menu, u"The Pinvale Bowling Bowlers save file on the Memory Card in Slot A contains corrupted data.");
}

// Adds the single entry for slot A, the one slot this code handles; a null menu is ignored.
void MemoryCardMainMenuAddDeviceButtons(MenuStruct* menu, void (*callback)(int))
{
    if (menu)
        MenuAddButton(menu, u"Memory Card Slot A", callback);
}

void MemoryCardMainMenuAddDeviceButtons(MenuStruct*) {}

// 3-D letter messages. Every stage function first advances its letters and then draws them,
// once per frame; amounts are per unit of deltaTime and L is ActiveStringLength.
#include "match/letterfx.h"

#include <initializer_list>

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "menu/menu.h"
#include "rpmatfx.h"
#include "rttoc.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "match/scene.h"
#include "shot/aim.h"
#include "standin/standin.h"
#include "text/font.h"

namespace {

// Wraps the array in a struct because a constexpr function cannot return a plain array by value.
struct CharTable {
    int v[256];
};

// Maps a character byte to its index in LetterClumps: capitals take 0 to 25, small letters 26 to
// 51, digits 52 to 61 and the signs 62 to 69. For example 'C' gives 2, 'c' gives 28 and '7' gives
// 59. Every other byte, the space included, stays -1 and has no model.
constexpr CharTable MakeEnglishTranslation()
{
    CharTable t{};
    for (int& e : t.v)
        e = -1;
    for (int c = 0; c < 26; c++) {
        t.v['A' + c] = c;
        t.v['a' + c] = 26 + c;
    }
    for (int c = 0; c < 10; c++)
        t.v['0' + c] = 52 + c;
    t.v[static_cast<unsigned char>('!')] = 62;
    t.v[static_cast<unsigned char>('\'')] = 63;
    t.v[static_cast<unsigned char>('.')] = 64;
    t.v[static_cast<unsigned char>(',')] = 65;
    t.v[0x60] = 66;
    // Shares model 66 with 0x60; only their widths differ, 70 against 28.
    t.v[0x80] = 66;
    t.v[0x81] = 67;
    t.v[0x82] = 68;
    t.v[0x83] = 69;
    return t;
}

// Advance widths for the same set of bytes as the translation table. The two tables must cover the
// same characters: LetterFXInitChar takes the width as it stands for a letter that has a model, so
// a missing entry would give it a width of -1.
constexpr CharTable MakeEnglishWidth()
{
    CharTable t{};
    for (int& e : t.v)
        e = -1;
    const int upper[26] = {70, 62, 64, 64, 68, 66, 68, 72, 54, 66, 74, 64, 82,
                           72, 68, 64, 66, 66, 66, 66, 66, 66, 82, 72, 74, 66};
    const int lower[26] = {48, 50, 48, 48, 50, 50, 52, 50, 40, 48, 56, 34, 62,
                           50, 50, 52, 50, 50, 50, 52, 52, 60, 74, 60, 54, 52};
    const int digits[10] = {68, 45, 62, 64, 72, 64, 66, 62, 66, 66};
    for (int c = 0; c < 26; c++) {
        t.v['A' + c] = upper[c];
        t.v['a' + c] = lower[c];
    }
    for (int c = 0; c < 10; c++)
        t.v['0' + c] = digits[c];
    t.v[static_cast<unsigned char>('!')] = 48;
    t.v[static_cast<unsigned char>('\'')] = 28;
    t.v[static_cast<unsigned char>(',')] = 32;
    t.v[static_cast<unsigned char>('.')] = 38;
    t.v[0x60] = 28;
    t.v[0x80] = 70;
    t.v[0x81] = 70;
    t.v[0x82] = 116;
    t.v[0x83] = 94;
    return t;
}

constexpr CharTable kEnglishTranslation = MakeEnglishTranslation();
constexpr CharTable kEnglishWidth = MakeEnglishWidth();

// Zooms start or end at this depth. ZoomIn divides by its distance from L, so L must stay below
// it.
constexpr float kFarDepth = 9000.0f;
constexpr float kZoomStep = 50.0f;
constexpr float kMinSpan = 250.0f;
// Durations are in deltaTime units, so 60 means sixty calls only while deltaTime is 1.
constexpr float kSlideFrames = 60.0f;
constexpr float kWaitFrames = 120.0f;
constexpr float kCameraZ = -295.0f;

// Off while RenderLetterFX has no camera to draw with: the message still runs to its end.
bool sDraw = true;

// Places one letter and draws it at once. Repeated characters share one clump, so position and
// render cannot be split into two passes: the second "L" of a word would move the first before it
// was drawn.
void DrawLetter(const _LETTERSTATUS& l)
{
    if (!l.model || !sDraw)
        return;
    // The order matters. The letter goes to its place in the word first, the rotations then turn
    // it about the word's pivot rather than its own centre, and the offset moves the result last,
    // unturned. With the offset before the rotations, a zooming word would swing round in a huge
    // arc.
    ClumpTranslate(l.model, l.x, l.y, l.z, rwCOMBINEREPLACE);
    ClumpRotate(l.model, 1, 0, 0, l.xAngle, rwCOMBINEPOSTCONCAT);
    ClumpRotate(l.model, 0, 1, 0, l.yAngle, rwCOMBINEPOSTCONCAT);
    ClumpTranslate(l.model, l.offsetX, l.offsetY, l.offsetZ, rwCOMBINEPOSTCONCAT);
    RpClumpRender(l.model);
}

// The span S: half the first letter's width plus the full widths of the others, in whole halves.
float Span()
{
    // Each half is cut to a whole number separately, so a '1' of width 45 counts as 22 + 22 = 44.
    // "11" gives 22 + 44 = 66.
    int s = 0;
    for (int i = 0; i < LettersUsed; i++) {
        s += static_cast<int>(Letters[i].width) / 2;
        if (i + 1 < LettersUsed)
            s += static_cast<int>(Letters[i + 1].width) / 2;
    }
    return static_cast<float>(s);
}

// Lays the word out about its pivot: h is half the first letter's width (fromLast false) or
// half the last one's; everything else at rest.
void Layout(bool fromLast)
{
    if (LettersUsed == 0)
        return;
    // x falls from letter to letter, so the text runs from +x to -x and a positive x offset moves
    // it towards its beginning. For "AB", widths 70 and 62, the span is 97 and p is 48.5. From the
    // first letter d starts at 35, giving x = 13.5 and -52.5; from the last it starts at 31,
    // giving 17.5 and -48.5.
    const float p = Span() / 2;
    float d = (fromLast ? Letters[LettersUsed - 1].width : Letters[0].width) / 2;
    for (int i = 0; i < LettersUsed; i++) {
        _LETTERSTATUS& l = Letters[i];
        l.x = p - d;
        l.y = l.z = 0;
        l.xAngle = l.yAngle = l.spin = 0;
        l.offsetX = l.offsetY = l.offsetZ = 0;
        if (i + 1 < LettersUsed)
            d += (l.width + Letters[i + 1].width) / 2;
    }
}

// Stages run 0 entry, 1 wait, 2 exit, 3 finished. The timer is cleared with each change because
// the wait and the slides count from zero in the same variable.
void EndStage(int next)
{
    LettersStage = next;
    LetterTimer = 0;
}

// Zoom entries: turn, then move in while beyond L; found at L: set there, angle 0, done.
void ZoomIn(float* (*angleOf)(_LETTERSTATUS&), float turn)
{
    const float L = ActiveStringLength;
    // Spreads the whole turn over the time the approach takes. With L at 250 the way is 8750, or
    // 175 units at 50 each, so a turn of -360 comes to about -2.06 per unit.
    const float step = turn / ((kFarDepth - L) / kZoomStep);
    bool arrived = false;
    for (int i = 0; i < LettersUsed; i++) {
        _LETTERSTATUS& l = Letters[i];
        float* angle = angleOf(l);
        *angle += step * deltaTime;
        // The last step may carry a letter slightly past L; the next call puts it back exactly.
        // All letters start at the same depth and move alike, so they arrive in the same call.
        if (l.offsetZ > L) {
            l.offsetZ -= kZoomStep * deltaTime;
        } else {
            l.offsetZ = L;
            *angle = 0;
            arrived = true;
        }
        DrawLetter(l);
    }
    // Ends the stage after the loop, so every letter is still drawn in the arrival frame. Without
    // letters this is never reached.
    if (arrived)
        EndStage(1);
}

float* YAngle(_LETTERSTATUS& l) { return &l.yAngle; }
float* XAngle(_LETTERSTATUS& l) { return &l.xAngle; }
float* OffsetX(_LETTERSTATUS& l) { return &l.offsetX; }
float* OffsetY(_LETTERSTATUS& l) { return &l.offsetY; }

// Slide entries: count, move by speed(i), all at rest on the 60th frame.
void SlideIn(float* (*offsetOf)(_LETTERSTATUS&), float (*speed)(int i, int n))
{
    LetterTimer += deltaTime;
    // Setting the offsets to zero at the end absorbs rounding and any time beyond 60, so the word
    // rests exactly where Layout put it.
    const bool done = LetterTimer >= kSlideFrames;
    for (int i = 0; i < LettersUsed; i++) {
        float* offset = offsetOf(Letters[i]);
        *offset += speed(i, LettersUsed) * deltaTime;
        if (done)
            *offset = 0;
        DrawLetter(Letters[i]);
    }
    if (done)
        EndStage(1);
}

// Slide entries start where 60 frames of their motion end at rest.
void SlideStart(float* (*offsetOf)(_LETTERSTATUS&), float (*speed)(int i, int n))
{
    for (int i = 0; i < LettersUsed; i++) {
        Letters[i].offsetZ = ActiveStringLength;
        *offsetOf(Letters[i]) = -speed(i, LettersUsed) * kSlideFrames;
    }
}

// Unlike SlideIn, nothing is snapped at the end: the letters are simply no longer drawn once the
// stage is 3. A speed of 13 carries a letter about 780 before that.
void SlideOut(float* (*offsetOf)(_LETTERSTATUS&), float (*speed)(int i, int n))
{
    LetterTimer += deltaTime;
    for (int i = 0; i < LettersUsed; i++) {
        *offsetOf(Letters[i]) += speed(i, LettersUsed) * deltaTime;
        DrawLetter(Letters[i]);
    }
    if (LetterTimer >= kSlideFrames)
        EndStage(3);
}

// Here turn is a rate per unit of time, while in ZoomIn it is the total for the whole way. From L
// = 250 the retreat takes about 175 units, so a rate of 2 turns the word through roughly 350.
void ZoomOut(float* (*angleOf)(_LETTERSTATUS&), float turn)
{
    bool gone = false;
    for (int i = 0; i < LettersUsed; i++) {
        _LETTERSTATUS& l = Letters[i];
        *angleOf(l) += turn * deltaTime;
        if (l.offsetZ < kFarDepth)
            l.offsetZ += kZoomStep * deltaTime;
        else
            gone = true;
        DrawLetter(l);
    }
    if (gone)
        EndStage(3);
}

// Speeds differ by letter but the duration does not, so the letters start spread out and close up
// as they arrive. In a three-letter word these speeds are 8, 6.5 and 5, which SlideStart turns
// into offsets of -480, -390 and -300.
float RightCollect(int i, int n) { return static_cast<float>(n - 1 - i) * 1.5f + 5; }
float LeftCollect(int i, int) { return -(static_cast<float>(i) * 1.5f + 5); }
// Negative speed means a start above the resting line: 480 for the first letter, 624 for the
// second, 768 for the third.
float DownOffsetIn(int i, int) { return -(static_cast<float>(i) * 2.4f + 8); }
float UpOffsetIn(int i, int) { return static_cast<float>(i) * 2.4f + 8; }

// Runs one stage per call. A stage that ends here has already drawn its frame, so its successor
// begins with the next call and no frame is drawn twice. The pointers are null until the first
// message is set up.
void RunStage()
{
    switch (LettersStage) {
    case 0:
        if (ActiveEntry)
            ActiveEntry();
        break;
    case 1:
        if (ActiveWait)
            ActiveWait();
        break;
    case 2:
        if (ActiveExit)
            ActiveExit();
        break;
    default:
        break;
    }
}

RpAtomic* FirstAtomic(RpClump* clump)
{
    RpAtomic* atomic = nullptr;
    if (clump)
        RpClumpForAllAtomics(clump, GetAtomic, &atomic);
    return atomic;
}

// Null when the clump, its geometry or its materials are missing, so callers must test it. The
// material still belongs to the geometry.
RpMaterial* FirstMaterial(RpClump* clump)
{
    RpAtomic* atomic = FirstAtomic(clump);
    RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
    return geometry && RpGeometryGetNumMaterials(geometry) > 0 ? RpGeometryGetMaterial(geometry, 0) : nullptr;
}

// The ids in the table of contents match RenderWare's chunk ids only after their bytes are
// reversed: 0x10000000 becomes 0x00000010.
RwUInt32 SwapBytes(RwUInt32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

}  // namespace

// Owns the letter models, filled from 0 to NumLetters - 1. Letters only borrows pointers from
// here.
RpClump* LetterClumps[LETTERFX_MAX_CLUMPS];
int NumLetters = 0;
const int (&LetterFX_EnglishASCIITranslation)[256] = kEnglishTranslation.v;
const int (&LetterFX_EnglishWidth)[256] = kEnglishWidth.v;
const int* LetterFXASCIITranslation = kEnglishTranslation.v;
const int* LetterFXWidth = kEnglishWidth.v;

_LETTERSTATUS Letters[LETTERFX_MAX_LETTERS];
int LettersUsed = 0;
// Starts as finished, so LetterFXDone reports 1 before any message has been set up.
int LettersStage = 3;
float LetterTimer = 0;
float ActiveStringLength = 0;

// Runs parallel to EntryFunctions: one random index picks from both, so a new entry must take the
// same place in each. The table sizes are repeated as the RandNum arguments in InitializeLetterFX.
LetterFXFunction InitializeFunctions[6] = {
    LetterFXEntryZoomRotateUpInitialize,      LetterFXEntryZoomRotateUp2Initialize,
    LetterFXEntrySlideRightCollectInitialize, LetterFXEntrySlideLeftCollectInitialize,
    LetterFXEntrySlideDownOffsetInitialize,   LetterFXEntrySlideUpOffsetInitialize};
LetterFXFunction EntryFunctions[6] = {LetterFXEntryZoomRotateUp,      LetterFXEntryZoomRotateUp2,
                                      LetterFXEntrySlideRightCollect, LetterFXEntrySlideLeftCollect,
                                      LetterFXEntrySlideDownOffset,   LetterFXEntrySlideUpOffset};
LetterFXFunction WaitFunctions[1] = {LetterFXStillWait};
// Exits pair with nothing. Each continues from the resting state that every entry leaves, offsetZ
// at L and the rest at zero, so any exit can follow any entry.
LetterFXFunction ExitFunctions[10] = {
    LetterFXExitSlideLeft,  LetterFXExitSlideLeftCollect, LetterFXExitSlideRight, LetterFXExitSlideRightCollect,
    LetterFXExitSlideDown,  LetterFXExitSlideDownOffset,  LetterFXExitSlideUp,    LetterFXExitSlideUpOffset,
    LetterFXExitZoomRotate, LetterFXExitZoomRotate2};
LetterFXFunction ActiveInitialize = nullptr;
LetterFXFunction ActiveEntry = nullptr;
LetterFXFunction ActiveWait = nullptr;
LetterFXFunction ActiveExit = nullptr;
int EntryFunctionNumber = 0;
int WaitFunctionNumber = 0;
int ExitFunctionNumber = 0;

RwTexture* BrassMap = nullptr;
RwTexture* GreenMap = nullptr;

// --- entries ---------------------------------------------------------------------------------

void LetterFXEntryZoomRotateUpInitialize()
{
    Layout(false);
    for (int i = 0; i < LettersUsed; i++)
        Letters[i].offsetZ = kFarDepth;
}

void LetterFXEntryZoomRotateUp() { ZoomIn(YAngle, -360.0f); }

void LetterFXEntryZoomRotateUp2Initialize()
{
    Layout(false);
    for (int i = 0; i < LettersUsed; i++)
        Letters[i].offsetZ = kFarDepth;
}

// Two full turns in the time the other zoom takes for one, about the x axis instead of y.
void LetterFXEntryZoomRotateUp2() { ZoomIn(XAngle, -720.0f); }

void LetterFXEntrySlideRightCollectInitialize()
{
    Layout(false);
    SlideStart(OffsetX, RightCollect);
}

void LetterFXEntrySlideRightCollect() { SlideIn(OffsetX, RightCollect); }

void LetterFXEntrySlideLeftCollectInitialize()
{
    Layout(true);
    SlideStart(OffsetX, LeftCollect);
}

void LetterFXEntrySlideLeftCollect() { SlideIn(OffsetX, LeftCollect); }

void LetterFXEntrySlideDownOffsetInitialize()
{
    Layout(true);
    SlideStart(OffsetY, DownOffsetIn);
}

void LetterFXEntrySlideDownOffset() { SlideIn(OffsetY, DownOffsetIn); }

void LetterFXEntrySlideUpOffsetInitialize()
{
    Layout(true);
    SlideStart(OffsetY, UpOffsetIn);
}

void LetterFXEntrySlideUpOffset() { SlideIn(OffsetY, UpOffsetIn); }

// --- wait and exits --------------------------------------------------------------------------

void LetterFXStillWait()
{
    LetterTimer += deltaTime;
    for (int i = 0; i < LettersUsed; i++)
        DrawLetter(Letters[i]);
    if (LetterTimer >= kWaitFrames)
        EndStage(2);
}

void LetterFXExitSlideLeft()
{
    SlideOut(OffsetX, [](int, int) { return 13.0f; });
}

void LetterFXExitSlideLeftCollect()
{
    // The last letter is the fastest and moves towards the first, so the word bunches up as it
    // leaves: in a five-letter word the speeds run from 5 to 11.
    SlideOut(OffsetX, [](int i, int) { return static_cast<float>(i) * 1.5f + 5; });
}

void LetterFXExitSlideRight()
{
    SlideOut(OffsetX, [](int, int) { return -13.0f; });
}

void LetterFXExitSlideRightCollect()
{
    // The mirror case: the first letter is fastest and closes on the last.
    SlideOut(OffsetX, [](int i, int n) { return -(static_cast<float>(n - 1 - i) * 1.5f + 5); });
}

void LetterFXExitSlideDown()
{
    SlideOut(OffsetY, [](int, int) { return -10.0f; });
}

void LetterFXExitSlideDownOffset()
{
    SlideOut(OffsetY, [](int i, int) { return -(static_cast<float>(i) * 1.5f + 7); });
}

void LetterFXExitSlideUp()
{
    SlideOut(OffsetY, [](int, int) { return 10.0f; });
}

void LetterFXExitSlideUpOffset()
{
    SlideOut(OffsetY, [](int i, int) { return static_cast<float>(i) * 1.5f + 6; });
}

void LetterFXExitZoomRotate() { ZoomOut(YAngle, 2.0f); }
void LetterFXExitZoomRotate2() { ZoomOut(XAngle, 4.0f); }

// --- assets ----------------------------------------------------------------------------------

void LoadLetterFXGeometry()
{
    // The count restarts without freeing anything, so UnLoadLetterFXAssets must come before a
    // second load.
    NumLetters = 0;
    RwImageSetPath("ART\\COMMON\\");
    // Every language uses the English set and tables.
    const int language = Font_GetLanguage();
    if (language < 0 || language >= LANGUAGE_COUNT)
        return;
    LetterFXASCIITranslation = kEnglishTranslation.v;
    LetterFXWidth = kEnglishWidth.v;
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "ART\\COMMON/ALPHAGCN.RWS");
    if (!stream)
        return;
    // Without a table of contents no letters are loaded, but the stream is still closed below.
    RtTOC* toc = RwStreamFindChunk(stream, rwID_TOC, nullptr, nullptr) ? RtTOCStreamRead(stream) : nullptr;
    if (toc) {
        const RwInt32 entries = RtTOCGetNumEntries(toc);
        for (RwInt32 k = 0; k < entries && NumLetters < LETTERFX_MAX_CLUMPS; k++) {
            const RtTOCEntry* entry = RtTOCGetEntry(toc, k);
            // Only clump entries count; the entry serves to tell how many clumps to look for,
            // while the reading itself goes forward through the stream.
            if (!entry || SwapBytes(entry->id) != rwID_CLUMP)
                continue;
            RwUInt32 length = 0;
            if (!RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr)) {
                // No clump left where the table lists one: the set is short.
                DPRINTF("LoadLetterFXGeometry():  Failed to load clump %d from stream!\n", NumLetters);
                break;
            }
            // Remembers where the chunk's data begins, to work out what a failed read left over:
            // 300 bytes read of 1000 leaves 700 to skip.
            const RwUInt32 start = RwStreamTell(stream);
            RpClump* clump = StreamReadClump(stream);
            if (!clump) {
                DPRINTF("LoadLetterFXGeometry():  Failed to load clump %d from stream!\n", NumLetters);
                // Past the rest of the broken chunk, so the next clump is found.
                const RwUInt32 read = RwStreamTell(stream) - start;
                if (read < length && !RwStreamSkip(stream, length - read))
                    break;
                continue;
            }
            // The finish is an environment map on the first material.
            if (RpAtomic* atomic = FirstAtomic(clump))
                RpMatFXAtomicEnableEffects(atomic);
            // The index is simply the loading order, so the order of clumps in the archive has to
            // match the translation table.
            LetterClumps[NumLetters++] = clump;
        }
        RtTOCDestroy(toc);
    }
    RwStreamClose(stream, nullptr);
}

void LoadLetterFXTextures()
{
    // RwTextureRead looks in the image path, so the path is set first. Each successful read gives
    // a reference that UnLoadLetterFXAssets releases.
    RwImageSetPath("ART\\COMMON/");
    BrassMap = RwTextureRead("BRASSENV", nullptr);
    GreenMap = RwTextureRead("GREENENV", nullptr);
}

void ResetLetterFXTextures()
{
    // Also makes unloading harmless when the textures were never read.
    if (!BrassMap)
        return;
    for (int i = 0; i < NumLetters; i++)
        if (RpMaterial* material = FirstMaterial(LetterClumps[i])) {
            RpMaterialSetTexture(material, BrassMap);
            RpMatFXMaterialSetEnvMapTexture(material, BrassMap);
        }
}

void UnLoadLetterFXAssets()
{
    // Needs both the clumps and BrassMap, so it runs before either is released.
    ResetLetterFXTextures();
    for (int i = 0; i < NumLetters; i++) {
        DestroyClump(LetterClumps[i]);
        LetterClumps[i] = nullptr;
    }
    // With the count at zero LetterFXInitChar finds no model for any character, and a second
    // unload does nothing.
    NumLetters = 0;
    // Nothing keeps pointing at freed models; the references the reads gave back go too.
    for (_LETTERSTATUS& l : Letters)
        l.model = nullptr;
    for (RwTexture** map : {&BrassMap, &GreenMap}) {
        if (*map)
            RwTextureDestroy(*map);
        *map = nullptr;
    }
}

// --- messages --------------------------------------------------------------------------------

void LetterFXInitChar(_LETTERSTATUS* letter, char16_t ch)
{
    if (!letter)
        return;
    // Only the low byte selects the letter, which keeps the index inside the 256 entries; 0x0141
    // therefore shows as 'A' (0x41).
    const int b = ch & 0xFF;
    const int index = LetterFXASCIITranslation[b];
    const int width = LetterFXWidth[b];
    letter->model = index >= 0 && index < NumLetters ? LetterClumps[index] : nullptr;
    // A character in neither table, such as a space, takes the width of entry 128, which is 70,
    // and becomes a gap. A known character whose model did not load keeps its own width, so the
    // spacing of the word does not change.
    letter->width = static_cast<float>(width >= 0 || letter->model ? width : LetterFXWidth[128]);
}

void InitializeLetterFX(const char16_t* text, int)
{
    if (!text)
        return;
    int length = 0;
    // Counts at most one past the limit, enough to recognise a text that is too long without
    // reading it to its end. Such a text, like a null one, is refused before anything changes, so
    // a message already running goes on.
    while (text[length] && length <= LETTERFX_MAX_LETTERS)
        length++;
    if (length > LETTERFX_MAX_LETTERS)
        return;
    EntryFunctionNumber = RandNum(6);
    WaitFunctionNumber = RandNum(1);
    ExitFunctionNumber = RandNum(10);
    ActiveInitialize = InitializeFunctions[EntryFunctionNumber];
    ActiveEntry = EntryFunctions[EntryFunctionNumber];
    ActiveWait = WaitFunctions[WaitFunctionNumber];
    ActiveExit = ExitFunctions[ExitFunctionNumber];
    LettersUsed = 0;
    ActiveStringLength = 0;
    LettersStage = 0;
    LetterTimer = 0;
    for (int i = 0; i < length; i++)
        LetterFXInitChar(&Letters[LettersUsed++], text[i]);
    // The word's span doubles as its resting depth, so longer words stand further back. "OK" spans
    // 34 + 74 = 108 and is raised to 250.
    ActiveStringLength = Span();
    if (ActiveStringLength < kMinSpan)
        ActiveStringLength = kMinSpan;
    // Comes last because the initializers read both the finished letters and ActiveStringLength.
    ActiveInitialize();
    // The callers wait for the end: a message without letters has nothing to show.
    if (LettersUsed == 0)
        EndStage(3);
}

void RenderLetterFX(_MYBOWLER* bowler)
{
    _BSPWorld* bundle = WorldPointer;
    RwCamera* camera = bundle ? bundle->camera : nullptr;
    // A missing bundle or camera leaves frame null, so the test below never reaches bundle->world
    // through a null bundle.
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame || !bundle->world) {
        // Nothing to draw with; the message still runs to its end.
        sDraw = false;
        if (!GameErrorDisplay)
            RunStage();
        sDraw = true;
        return;
    }
    // Copied by value, since the frame is about to be overwritten. The replacing translation also
    // drops the camera's rotation, leaving it looking straight down the z axis at the word.
    const RwMatrix saved = *RwFrameGetMatrix(frame);
    const RwV3d eye = {0, 0, kCameraZ};
    RwFrameTranslate(frame, &eye, rwCOMBINEREPLACE);
    RwFrameUpdateObjects(frame);
    RwRGBA background = *GCNBackgroundColor();
    // Clears depth only: the picture already drawn stays as the backdrop, and its depth cannot
    // hide the letters.
    RwCameraClear(camera, &background, rwCAMERACLEARZ);
    RenderStart(bundle, 0);
    SetLightColor(bundle->ambient, 0.3f, 0.3f, 0.3f);
    SetLightColor(bundle->directional, 0.95f, 0.95f, 0.95f);
    // While an error is displayed the stage neither advances nor draws, so the message resumes
    // where it stopped.
    if (!GameErrorDisplay)
        RunStage();
    // Tested after RunStage, which may just have finished the message; then there is no prompt and
    // no skip. A message without a bowler cannot be skipped.
    if (LettersStage != 3) {
        MenuDrawScreenPrompt();
        if (!GameErrorDisplay && bowler && InputCheck(bowler->pad, IM_SPECIALEND, 1)) {
            LettersStage = 3;
            if (GameMode == GM_DEMO)
                DemoEnd();
            BowlerCloseupCancel();
        }
    }
    RenderEnd(bundle, 0);
    *RwFrameGetMatrix(frame) = saved;
    // The matrix was written directly, so the frame has to be told that it changed before the
    // camera is used again.
    RwFrameUpdateObjects(frame);
}

int LetterFXDone() { return LettersStage == 3 ? 1 : 0; }

// Draws as well as advances, but leaves camera, lights and scene start to the caller. Calling it
// beside RenderLetterFX in one frame would run the message at double speed.
void LetterFXMotion() { RunStage(); }

void SelectedRender(RpClump* clump)
{
    if (clump)
        RpClumpRender(clump);
}

#include "shot/reaction.h"

#include "archive/fucuse.h"
#include "bowler/bowler.h"
#include "bowler/hanim.h"
#include "match/camera.h"
#include "rules/openplay.h"
#include "rules/tourney.h"
#include "shell/debug.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "rphanim.h"
#include "rtanim.h"
#include "rwcore.h"
#include "os/os.h"
#include "pc/pcconfig.h"

#include <atomic>
#include <cstdio>

// --- the pick -----------------------------------------------------------------------------

// The last pick of each grade (-1 until the grade's first pick), kept for the whole run.
static int LastLargeBad = -1;
static int LastMedBad = -1;
static int LastSmallBad = -1;
static int LastSmallGood = -1;
static int LastMedGood = -1;
static int LastLargeGood = -1;
static int* const kLastPick[6] = {&LastLargeBad,  &LastMedBad,  &LastSmallBad,
                                  &LastSmallGood, &LastMedGood, &LastLargeGood};

// The draw of each grade and its candidates in draw order.
static const int kDraws[6] = {2, 2, 4, 4, 2, 2};
static const int kCandidates[6][4] = {
    {ANIM_TANTRUM, ANIM_WHYME, -1, -1},
    {ANIM_FISTSLAM, ANIM_FAINT, -1, -1},
    {ANIM_HEADSHAK, ANIM_SHRUG, ANIM_DROOP, ANIM_FISTSLAM},
    {ANIM_FISTPUMP, ANIM_PUMP, ANIM_BOWSTAND, ANIM_WAVE},
    {ANIM_BOW, ANIM_BFLIP, -1, -1},
    {ANIM_DANCE1, ANIM_JUMP, -1, -1},
};
// Draws of one pick at most; then the first candidate in table order that is not the last pick.
static const int kMaxDraws = 32;

static int sTestLevel = -1;

int GetReaction(ReactionLevel level)
{
    const int grade = static_cast<int>(level);
    sTestLevel = grade;
    if (grade < REACTION_LARGEBAD || grade > REACTION_LARGEGOOD)
        return -1;
    const int n = kDraws[grade];
    int* last = kLastPick[grade];
    int pick = kCandidates[grade][RandNum(n)];
    for (int draws = 1; pick == *last && draws < kMaxDraws; draws++)
        pick = kCandidates[grade][RandNum(n)];
    for (int i = 0; pick == *last && i < n; i++)
        pick = kCandidates[grade][i];
    *last = pick;
    return pick;
}

void ReactionTestResetPicks()
{
    for (int* last : kLastPick)
        *last = -1;
}

int ReactionTestTakeLevel()
{
    const int level = sTestLevel;
    sTestLevel = -1;
    return level;
}

// --- the load -----------------------------------------------------------------------------
//
// The hand-off is ReactionDataLoading: the main thread opens the archive and the file, stores
// pReactionFile and ReactionFileSize and sets the flag; the loader reads the file into the
// buffer, closes the file and the archive and clears the flag. While it is set the main thread
// leaves the buffer, the file and the archive alone. The flag changes under sLock, and each change
// is signalled: the loader sleeps on sWake until there is work or it is told to stop, the main
// thread on sDone until a load in flight has finished.

static int NextReactionToUse = -1;
static u8* ReactionLoadBuffer = nullptr;
static std::atomic<int> ReactionDataLoading{0};
static void* pReactionFile = nullptr;
static u32 ReactionFileSize = 0;
static RtAnimAnimation* Animation = nullptr;
static OSThread ReactionThread;
alignas(32) static u8 CardStack[REACTION_THREAD_STACK_SIZE];

static void (*sBufferFree)(void*) = nullptr;  // the engine's free of the buffer's allocation
static OSMutex sLock;
static OSCond sWake;
static OSCond sDone;
static bool sSyncReady = false;
static bool sThreadRunning = false;
static bool sStop = false;
static u32 sBytesRead = 0;  // what the last load read (the loader's, handed over with the flag)
static _MYBOWLER* sAnimatedBowler = nullptr;
static void (*sReadHook)() = nullptr;
static int (*sTestChooser)(_MYBOWLER*) = nullptr;
static int sLoadsRequested = 0;
static int sLoadsDone = 0;
static int sLoaderPasses = 0;

static void SyncInit()
{
    if (sSyncReady)
        return;
    OSInitMutex(&sLock);
    OSInitCond(&sWake);
    OSInitCond(&sDone);
    sSyncReady = true;
}

// Once the host winds down a condition wait no longer blocks; a short sleep keeps the waits
// that are still to come from spinning.
static void WaitOn(OSCond* cond)
{
    OSWaitCond(cond, &sLock);
    if (PCShuttingDown()) {
        OSUnlockMutex(&sLock);
        OSSleepMilliseconds(1);
        OSLockMutex(&sLock);
    }
}

void ReactionWaitForLoad()
{
    if (ReactionDataLoading.load(std::memory_order_acquire) == 0)
        return;
    OSLockMutex(&sLock);
    while (ReactionDataLoading.load(std::memory_order_acquire) != 0)
        WaitOn(&sDone);
    OSUnlockMutex(&sLock);
}

// The loader's read: the whole file in one read, then the file and the archive closed, with the
// reader locked throughout so no other use of it comes in between.
static void LoadRequested(void (*hook)())
{
    FUCLock();
    if (hook)
        hook();
    RwFileFunctions* files = RwOsGetFileInterface();
    u32 got = 0;
    if (ReactionLoadBuffer && ReactionFileSize <= REACTION_BUFFER_SIZE)
        got = static_cast<u32>(files->rwfread(ReactionLoadBuffer, 1, ReactionFileSize, pReactionFile));
    files->rwfclose(pReactionFile);
    pReactionFile = nullptr;
    FUCClose();
    FUCUnlock();
    sBytesRead = got;
}

void* ReactionLoadingProcGCN(void*)
{
    OSLockMutex(&sLock);
    for (;;) {
        sLoaderPasses++;
        if (ReactionDataLoading.load(std::memory_order_acquire) != 0) {
            void (*hook)() = sReadHook;
            OSUnlockMutex(&sLock);
            LoadRequested(hook);
            OSLockMutex(&sLock);
            sLoadsDone++;
            ReactionDataLoading.store(0, std::memory_order_release);
            OSSignalCond(&sDone);
            continue;
        }
        if (sStop)
            break;
        WaitOn(&sWake);
    }
    OSUnlockMutex(&sLock);
    return nullptr;
}

void ReactionInitialize()
{
    SyncInit();
    if (!ReactionLoadBuffer) {
        ReactionLoadBuffer = static_cast<u8*>(RwMalloc(REACTION_BUFFER_SIZE));
        sBufferFree = RwOsGetMemoryInterface()->rwfree;
        if (!ReactionLoadBuffer)
            DPRINTF("ReactionInitialize():  no memory for the %d-byte reaction buffer.\n", REACTION_BUFFER_SIZE);
    }
    if (sThreadRunning)
        return;
    sStop = false;
    if (!OSCreateThread(&ReactionThread, ReactionLoadingProcGCN, nullptr, CardStack + sizeof CardStack,
                        sizeof CardStack, REACTION_THREAD_PRIORITY, 0)) {
        DPRINTF("ReactionInitialize():  the reaction loader thread could not be made.\n");
        return;
    }
    OSResumeThread(&ReactionThread);
    sThreadRunning = true;
}

void ReactionDestroy()
{
    if (sThreadRunning) {
        OSLockMutex(&sLock);
        sStop = true;  // a load in flight is finished first, so its file and archive are closed
        OSSignalCond(&sWake);
        OSUnlockMutex(&sLock);
        OSJoinThread(&ReactionThread, nullptr);
        sThreadRunning = false;
        sStop = false;
    }
    if (Animation)
        ReactionCleanup(sAnimatedBowler);
    if (ReactionLoadBuffer && sBufferFree)
        sBufferFree(ReactionLoadBuffer);
    ReactionLoadBuffer = nullptr;
    sBufferFree = nullptr;
    NextReactionToUse = -1;
}

// Opens the character's archive and the reaction's file and hands them to the loader; false
// (with the archive closed again) when there is nothing to load.
static bool StartLoad(_MYBOWLER* b, int type)
{
    if (!sThreadRunning || !ReactionLoadBuffer) {
        DPRINTF("ReactionDetermine():  the reaction loader is not running.\n");
        return false;
    }
    if (b->model < 0 || b->model >= NUM_BOWLER_MODELS)
        return false;
    const BowlerFileEntry& entry = aBowlerFiles[b->model];
    const char* name = entry.animationFiles[type];
    if (!entry.folder || !name)
        return false;
    char archive[64];
    std::snprintf(archive, sizeof archive, "GCNFUCS/%s.FUC", entry.folder);
    if (!FUCOpen(archive, 0, 0))
        return false;
    RwFileFunctions* files = RwOsGetFileInterface();
    void* file = files->rwfopen(name, "rb");
    if (!file) {
        DPRINTF("ReactionDetermine():  no \"%s\" in \"%s\".\n", name, archive);
        FUCClose();
        return false;
    }
    long size = -1;
    if (files->rwfseek(file, 0, SEEK_END) == 0)
        size = files->rwftell(file);
    if (files->rwfseek(file, 0, SEEK_SET) != 0)
        size = -1;
    if (size <= 0 || size > REACTION_BUFFER_SIZE) {
        DPRINTF("ReactionDetermine():  \"%s\" in \"%s\" is %ld bytes; the reaction buffer holds %d.\n", name, archive,
                size, REACTION_BUFFER_SIZE);
        files->rwfclose(file);
        FUCClose();
        return false;
    }
    OSLockMutex(&sLock);
    pReactionFile = file;
    ReactionFileSize = static_cast<u32>(size);
    sBytesRead = 0;
    sLoadsRequested++;
    ReactionDataLoading.store(1, std::memory_order_release);
    OSSignalCond(&sWake);
    OSUnlockMutex(&sLock);
    return true;
}

// The reaction the game mode's chooser asks for; -1 for none (practice and the demo have none).
static int ModeReaction(_MYBOWLER* b)
{
    if (sTestChooser)
        return sTestChooser(b);
    switch (GameMode) {
    case GM_OPENPLAY:
        return OpenPlayReactionDetermine(b);
    case GM_SKINS:
        return SkinsReactionDetermine(b);
    case GM_TOURNEY:
        return TourneyReactionDetermine(b);
    case GM_CHALLENGE:
        return ChallengeReactionDetermine(b);
    case GM_GOLF:
        return GolfModeReactionDetermine(b);
    default:
        return -1;
    }
}

void ReactionDetermine(_MYBOWLER* b)
{
    NextReactionToUse = -1;
    if (!b)
        return;
    const int next = ModeReaction(b);
    if (next < ANIM_FISTPUMP || next > ANIM_SHRUG) {
        if (next != -1)
            DPRINTF("ReactionDetermine():  %d is no reaction.\n", next);
        return;
    }
    // A load still in flight (its throw ended before the reaction was set up) is finished first:
    // its buffer, file and archive are the loader's until then.
    ReactionWaitForLoad();
    if (StartLoad(b, next))
        NextReactionToUse = next;
}

// --- playing ------------------------------------------------------------------------------

static RtAnimInterpolator* Interpolator(_MYBOWLER* b)
{
    RpHAnimHierarchy* h = b ? GetHierarchy(b->clump) : nullptr;
    return h ? h->currentAnim : nullptr;
}

static void UnshownCameraUpdate()
{
    RwCamera* camera = WorldPointer ? WorldPointer->camera : nullptr;
    if (camera && RwCameraBeginUpdate(camera))
        RwCameraEndUpdate(camera);
}

int ReactionSetup(_MYBOWLER* b)
{
    if (NextReactionToUse == -1)
        return 0;
    ReactionWaitForLoad();
    if (Animation)  // a reaction that was never cleaned up
        ReactionCleanup(sAnimatedBowler);
    if (!b || !ReactionLoadBuffer || sBytesRead != ReactionFileSize || ReactionFileSize == 0)
        return 0;
    // The stream covers the file just read, never what an earlier, longer file left behind it.
    RwMemory memory = {ReactionLoadBuffer, ReactionFileSize};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
        if (RwStreamFindChunk(stream, rwID_HANIMANIMATION, nullptr, nullptr))
            Animation = RtAnimAnimationStreamRead(stream);
        RwStreamClose(stream, nullptr);
    }
    if (!Animation) {
        DPRINTF("ReactionSetup():  no animation in reaction %d.\n", NextReactionToUse);
        return 0;
    }
    CameraSelectReactionCamera();
    const BowlerAnimationType type = static_cast<BowlerAnimationType>(NextReactionToUse);
    for (int pass = 0; pass < 2; pass++) {
        b->animation = type;
        InitHAnimation(b->clump, &Animation);
        SetHAnimation(b->clump, &Animation, nullptr);
        BowlerSetReactionMatrix(b, type);
        UnshownCameraUpdate();
    }
    sAnimatedBowler = b;
    RtAnimInterpolator* playing = Interpolator(b);
    if (!playing || playing->pCurrentAnim != Animation) {
        // No skeleton to play it on, or one it does not fit: a reaction that would never end.
        DPRINTF("ReactionSetup():  the bowler cannot play reaction %d.\n", NextReactionToUse);
        ReactionCleanup(b);
        return 0;
    }
    return 1;
}

// The bowler back in the approach animation, its interpolator no longer holding the reaction.
static void BackToApproach(_MYBOWLER* who)
{
    BowlerSetAnimation(who, ANIM_APPROACH);
    // Without an approach animation the interpolator would keep the one about to be destroyed.
    if (RtAnimInterpolator* interp = Interpolator(who))
        if (interp->pCurrentAnim == Animation)
            interp->pCurrentAnim = nullptr;
}

void ReactionCleanup(_MYBOWLER* b)
{
    if (!Animation)
        return;
    if (b)
        BackToApproach(b);
    if (sAnimatedBowler && sAnimatedBowler != b)
        BackToApproach(sAnimatedBowler);
    RtAnimAnimationDestroy(Animation);
    Animation = nullptr;
    sAnimatedBowler = nullptr;
}

// --- tests --------------------------------------------------------------------------------

void ReactionTestSetChooser(int (*chooser)(_MYBOWLER*)) { sTestChooser = chooser; }

void ReactionTestSetReadHook(void (*hook)())
{
    SyncInit();
    OSLockMutex(&sLock);
    sReadHook = hook;
    OSUnlockMutex(&sLock);
}

void ReactionTestGetStatus(ReactionTestStatus* out)
{
    if (!out)
        return;
    SyncInit();
    OSLockMutex(&sLock);
    out->loading = ReactionDataLoading.load(std::memory_order_acquire);
    out->next = NextReactionToUse;
    out->fileSize = ReactionFileSize;
    out->loadsRequested = sLoadsRequested;
    out->loadsDone = sLoadsDone;
    out->loaderPasses = sLoaderPasses;
    out->threadRunning = sThreadRunning ? 1 : 0;
    out->buffer = ReactionLoadBuffer;
    out->animation = Animation;
    OSUnlockMutex(&sLock);
}

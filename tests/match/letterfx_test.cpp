// 3-D letter messages on the recording backend: layout, the stages frame by frame, drawing in
// front of the camera, the skip, the error box, and loading letter sets from a stream.
#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "bowler/bowler.h"
#include "engine/engine_fixture.h"
#include "match/letterfx.h"
#include "menu/menu.h"
#include "modelkit.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "standin/trace.h"
#include "text/font.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes small letter sets to a scratch folder, runs messages through a world bundle that
// WorldPointer exposes, and checks the shared letter state and the recorded draw calls. A test
// that needs models writes and loads a set before it starts a message, because a letter takes its
// model when the text is laid out. Start then fixes the entry and exit, and either LetterFXMotion
// alone or RenderLetterFX steps the stages: 0 entry, 1 wait, 2 exit, 3 done. This log gathers
// debug lines and sits outside the fixture because the sink lambda captures nothing.
std::vector<std::string> sLog;

// Owns the world and the two lights, while the camera is borrowed from WorldTest, whose teardown
// therefore runs last. The letter state itself is global, so every test starts from the values set
// here and TearDown has to leave the message finished.
struct LetterTest : WorldTest {
    _BSPWorld bundle = {};
    fs::path home, scratch;
    void SetUp() override
    {
        WorldTest::SetUp();
        RwBBox box = {{100, 100, 100}, {-100, -100, -100}};
        bundle.world = RpWorldCreate(&box);
        bundle.camera = camera;
        bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
        bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
        WorldPointer = &bundle;
        GameErrorDisplay = 0;
        InputBlocked = 0;
        // One unit per frame: the frame counts and per-frame distances the tests expect hold only
        // at this step.
        deltaTime = 1;
        Font_SetLanguage(LANGUAGE_ENGLISH);
        home = fs::current_path();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folders.
        scratch = fs::temp_directory_path() / ("pinvale_letters_" + std::to_string(::getpid()));
        fs::create_directories(scratch / "ART" / "COMMON");
        // The loader is given no path, so the working directory decides which letter set it finds.
        // TearDown has to go back to home before it deletes this folder.
        fs::current_path(scratch);
        sLog.clear();
        DebugSetSink([](const char* line) { sLog.push_back(line); });
    }
    void TearDown() override
    {
        DebugSetSink(nullptr);
        // Letters and models go while the world and engine still exist. Setting stage 3 afterwards
        // marks the message as done, so the next test doesn't inherit one in progress.
        UnLoadLetterFXAssets();
        LettersStage = 3;
        fs::current_path(home);
        fs::remove_all(scratch);
        WorldPointer = nullptr;
        RpWorldRemoveLight(bundle.world, bundle.ambient);
        RpWorldRemoveLight(bundle.world, bundle.directional);
        RpLightDestroy(bundle.ambient);
        RwFrame* lightFrame = RpLightGetFrame(bundle.directional);
        // Destroying a light leaves its frame alive, so the frame is detached and destroyed
        // separately before the light goes.
        RpLightSetFrame(bundle.directional, nullptr);
        RwFrameDestroy(lightFrame);
        RpLightDestroy(bundle.directional);
        RpWorldDestroy(bundle.world);
        WorldTest::TearDown();
    }
    // A letter set of n boxes, each a clump of one atomic, written as the game's file.
    // With cut, the file ends that many bytes early; with broken, that clump's atomic count
    // is out of range (the chunk stays whole).
    void WriteSet(int n, size_t cut = 0, int broken = -1)
    {
        std::vector<RpClump*> clumps;
        std::vector<RwUInt32> gids;
        for (int i = 0; i < n; i++) {
            clumps.push_back(MkClump({MkBox(10, 20, 4)}, {MkMaterial{}}, false, true));
            gids.push_back(static_cast<RwUInt32>(i));
        }
        // The byte image is complete on its own, so the clumps can be destroyed before the file is
        // written.
        std::vector<RwUInt8> bytes = MkWriteClumpsWithTOC(clumps, gids);
        for (RpClump* c : clumps)
            RpClumpDestroy(c);
        if (cut)
            bytes.resize(bytes.size() - cut);
        if (broken >= 0) {
            // The table's entries: a count, then id, gid, offset; the count follows two headers.
            RwUInt32 offset = 0;
            // For clump 1 the offset is read at byte 12 + 4 + 12 + 8 = 36: chunk header, entry
            // count, entry 0, then the id and gid of entry 1. At that offset stand the clump's
            // header and its struct's header, 12 bytes each, so the atomic count lies 24 bytes
            // further on.
            std::memcpy(&offset, bytes.data() + 12 + 4 + 12 * broken + 8, 4);
            const RwUInt32 huge = 0x7FFFFFFF;
            std::memcpy(bytes.data() + offset + 24, &huge, 4);
        }
        std::ofstream(scratch / "ART" / "COMMON" / "ALPHAGCN.RWS", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Starts a message with the given entry and exit.
    void Start(const char16_t* text, int entry, int exit = 0)
    {
        // This call draws a random entry and exit, so the wanted ones must be set after it. The
        // entry's initializer then runs last, because the letters' places depend on the entry. If
        // the text is refused, the letters of the previous message are still there.
        InitializeLetterFX(text, 0);
        ActiveInitialize = InitializeFunctions[entry];
        ActiveEntry = EntryFunctions[entry];
        ActiveExit = ExitFunctions[exit];
        ActiveInitialize();
    }
    // Frames until the stage changes (at most limit).
    int FramesInStage(int limit = 1000)
    {
        // The frame that changes the stage is counted too. A result equal to limit can mean that
        // the stage never changed.
        const int stage = LettersStage;
        int frames = 0;
        while (LettersStage == stage && frames < limit) {
            LetterFXMotion();
            frames++;
        }
        return frames;
    }
};

}  // namespace

// Places are letter centres, and x falls from one letter to the next. Neighbours stand half the
// sum of their widths apart: in "A B" the widths are 70, 70 and 62, so the steps are 35 + 35 = 70
// (48.5 to -21.5) and 35 + 31 = 66 (-21.5 to -87.5). The three short texts all report a span of
// 250, and "Strike!" reports 329. No set is loaded, which shows that the layout needs only the
// width table.
TEST_F(LetterTest, LayoutByEntry)
{
    struct Case {
        const char16_t* text;
        int entries[2];  // first and last entry
        std::vector<float> x;
        float span;
    } cases[] = {
        {u"I", {0, 5}, {-13.5f}, 250},
        {u"OK", {0, 2}, {20, -51}, 250},
        {u"OK", {3, 5}, {17, -54}, 250},
        {u"A B", {0, 2}, {48.5f, -21.5f, -87.5f}, 250},  // a blank takes 70
        {u"Strike!", {0, 0}, {131.5f, 72.5f, 21.5f, -23.5f, -71.5f, -124.5f, -173.5f}, 329},
    };
    for (const Case& c : cases)
        for (int e = c.entries[0]; e <= c.entries[1]; e++) {
            Start(c.text, e);
            ASSERT_EQ(LettersUsed, static_cast<int>(c.x.size()));
            EXPECT_FLOAT_EQ(ActiveStringLength, c.span);
            for (size_t i = 0; i < c.x.size(); i++) {
                EXPECT_FLOAT_EQ(Letters[i].x, c.x[i]) << "entry " << e << " letter " << i;
                EXPECT_EQ(Letters[i].y, 0);
                EXPECT_EQ(Letters[i].model, nullptr) << "no set loaded: blanks";
            }
        }
    Start(u"A B", 0);
    EXPECT_FLOAT_EQ(Letters[1].width, 70);
    EXPECT_FLOAT_EQ(Letters[0].width, 70);
    EXPECT_FLOAT_EQ(Letters[2].width, 62);
}

TEST_F(LetterTest, StartingDrawsEntryWaitExitInOrderAndRefusesLongTexts)
{
    // The same seed is played twice: first by hand in the expected order of entry, wait and exit,
    // then by the message. If the next number also matches, the message drew exactly three. An
    // extra draw would shift every later random choice in the game.
    InitRandom(42);
    const int entry = RandNum(6);
    EXPECT_EQ(RandNum(1), 0);
    const int exit = RandNum(10);
    const unsigned after = genrand();
    InitRandom(42);
    InitializeLetterFX(u"Spare", 0);
    EXPECT_EQ(EntryFunctionNumber, entry);
    EXPECT_EQ(WaitFunctionNumber, 0);
    EXPECT_EQ(ExitFunctionNumber, exit);
    EXPECT_EQ(ActiveEntry, EntryFunctions[entry]);
    EXPECT_EQ(ActiveExit, ExitFunctions[exit]);
    EXPECT_EQ(genrand(), after) << "three draws";
    EXPECT_EQ(LetterFXDone(), 0);

    // Stage 3 is set by hand so that a refused text can be told from an accepted one: 25
    // characters leave the stage alone, while 24, the longest text taken, start a new message.
    LettersStage = 3;
    InitializeLetterFX(u"ABCDEFGHIJKLMNOPQRSTUVWXY", 0);  // 25
    EXPECT_EQ(LetterFXDone(), 1);
    EXPECT_EQ(LettersUsed, 5) << "the last message is untouched";
    InitializeLetterFX(u"ABCDEFGHIJKLMNOPQRSTUVWX", 0);  // 24
    EXPECT_EQ(LetterFXDone(), 0);
    EXPECT_EQ(LettersUsed, 24);
    // A message without letters is done at once.
    InitializeLetterFX(u"", 0);
    EXPECT_EQ(LetterFXDone(), 1);
}

// Walks every entry through its wait, then every exit from the resting word. Entries are checked
// one frame before their end and again on it, so a length that is off by one in either direction
// fails.
TEST_F(LetterTest, StagesLastTheirFrames)
{
    // Entries: the zooms are found at L on frame 176, the slides rest on frame 60.
    for (int e = 0; e < 6; e++) {
        Start(u"OK", e);
        const int expected = e < 2 ? 176 : 60;
        // Runs 175 frames for a zoom and 59 for a slide. A zoom has then reached depth 250 but is
        // still turned, and a slide is still off its place; the next frame clears what is left and
        // starts the wait with the timer at 0.
        for (int f = 1; f < expected; f++)
            LetterFXMotion();
        EXPECT_EQ(LettersStage, 0) << "entry " << e;
        if (e < 2) {
            EXPECT_FLOAT_EQ(Letters[0].offsetZ, 250) << "at depth after 175 frames";
            EXPECT_NE(e == 0 ? Letters[0].yAngle : Letters[0].xAngle, 0);
        } else {
            EXPECT_NE(Letters[0].offsetX + Letters[0].offsetY, 0) << "entry " << e << " still moving";
        }
        LetterFXMotion();
        EXPECT_EQ(LettersStage, 1) << "entry " << e;
        EXPECT_EQ(LetterTimer, 0);
        for (int i = 0; i < LettersUsed; i++) {
            EXPECT_FLOAT_EQ(Letters[i].offsetZ, 250);
            EXPECT_EQ(Letters[i].offsetX, 0);
            EXPECT_EQ(Letters[i].offsetY, 0);
            EXPECT_EQ(Letters[i].xAngle, 0);
            EXPECT_EQ(Letters[i].yAngle, 0);
        }
        EXPECT_EQ(FramesInStage(), 120) << "the wait after entry " << e;
    }
    // Exits from the resting word: direction of the first letter and length.
    struct Exit {
        // Only the signs of dx and dy count. Zeros, as for the last two exits, mean that the
        // letter doesn't shift sideways or up and down in the first frame.
        float dx, dy;
        int frames;
    } exits[10] = {{1, 0, 60},  {1, 0, 60}, {-1, 0, 60}, {-1, 0, 60}, {0, -1, 60},
                   {0, -1, 60}, {0, 1, 60}, {0, 1, 60},  {0, 0, 176}, {0, 0, 176}};
    for (int x = 0; x < 10; x++) {
        Start(u"OK", 2, x);
        // The first call plays the entry and the second the wait, which leaves the exit about to
        // start.
        FramesInStage();
        FramesInStage();
        ASSERT_EQ(LettersStage, 2);
        LetterFXMotion();
        EXPECT_EQ(Letters[0].offsetX > 0, exits[x].dx > 0) << "exit " << x;
        EXPECT_EQ(Letters[0].offsetX < 0, exits[x].dx < 0) << "exit " << x;
        EXPECT_EQ(Letters[0].offsetY > 0, exits[x].dy > 0) << "exit " << x;
        EXPECT_EQ(Letters[0].offsetY < 0, exits[x].dy < 0) << "exit " << x;
        // The 1 is the frame already spent on reading the direction.
        EXPECT_EQ(1 + FramesInStage(), exits[x].frames) << "exit " << x;
        EXPECT_EQ(LetterFXDone(), 1);
    }
    // Collecting exits move each letter at its own speed.
    Start(u"OK", 2, 1);
    FramesInStage();
    FramesInStage();
    LetterFXMotion();
    EXPECT_FLOAT_EQ(Letters[0].offsetX, 5);
    EXPECT_FLOAT_EQ(Letters[1].offsetX, 6.5f);
}

// Model indices follow the order of clumps in the file: O is 14 and K is 10, counted from A at 0.
// The trace then shows how the message is drawn over the finished scene.
TEST_F(LetterTest, LoadsTheSetInStreamOrderAndDrawsInFrontOfTheCamera)
{
    WriteSet(70);
    LoadLetterFXGeometry();
    ASSERT_EQ(NumLetters, 70);
    Start(u"OK", 2);
    ASSERT_EQ(Letters[0].model, LetterClumps[14]);
    ASSERT_EQ(Letters[1].model, LetterClumps[10]);
    FramesInStage();  // at rest
    // An arbitrary camera place, different from the one the letters are drawn from, so the test
    // can tell that RenderLetterFX sets its own view and afterwards restores this one.
    RwV3d elsewhere = {5, 6, 7};
    RwFrameTranslate(RwCameraGetFrame(camera), &elsewhere, rwCOMBINEREPLACE);
    RwTraceClear();
    RenderLetterFX(nullptr);
    EXPECT_FLOAT_EQ(RwFrameGetMatrix(RwCameraGetFrame(camera))->pos.z, 7) << "the camera frame is put back";
    std::vector<RwTraceRecord> clears = TraceOf(rwTRACECLEAR), begins = TraceOf(rwTRACECAMERABEGIN);
    ASSERT_EQ(clears.size(), 1u);
    // Only depth is cleared: the scene's picture stays as the backdrop, but its depth can't hide
    // the letters.
    EXPECT_EQ(clears[0].value, rwCAMERACLEARZ);
    ASSERT_EQ(begins.size(), 1u);
    // The camera looks along +z from -295, so resting letters at z 250 are 545 units in front of
    // it.
    EXPECT_FLOAT_EQ(begins[0].matrix.pos.z, -295);
    EXPECT_FLOAT_EQ(begins[0].matrix.at.z, 1);
    EXPECT_FLOAT_EQ(begins[0].matrix.right.x, 1);
    std::vector<RwTraceRecord> atoms = TraceOf(rwTRACEATOMIC);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_FLOAT_EQ(atoms[0].matrix.pos.x, 20);
    EXPECT_FLOAT_EQ(atoms[0].matrix.pos.z, 250);
    EXPECT_FLOAT_EQ(atoms[1].matrix.pos.x, -51);
    EXPECT_FLOAT_EQ(RpLightGetColor(bundle.ambient)->red, 0.3f);
    EXPECT_FLOAT_EQ(RpLightGetColor(bundle.directional)->red, 0.95f);

    // The grave accent and symbol 0x80 share a model; symbols reach their own.
    _LETTERSTATUS l = {};
    LetterFXInitChar(&l, 0x60);
    EXPECT_EQ(l.model, LetterClumps[66]);
    EXPECT_FLOAT_EQ(l.width, 28);
    // 0x182 & 0xFF is 0x82, two past 0x80, hence model 66 + 2 = 68.
    LetterFXInitChar(&l, 0x182);  // the low 8 bits count
    EXPECT_EQ(l.model, LetterClumps[68]);
    EXPECT_FLOAT_EQ(l.width, 116);

    // Unloading leaves no letter pointing at a freed model.
    UnLoadLetterFXAssets();
    EXPECT_EQ(NumLetters, 0);
    EXPECT_EQ(Letters[0].model, nullptr);
    EXPECT_EQ(LetterClumps[0], nullptr);
}

// No kind of bad set stops a message. A character without a model keeps its table width, so the
// layout stays the same and only the drawing is missing.
TEST_F(LetterTest, MissingShortAndOversizeSets)
{
    // Missing: every character a blank of its table width.
    LoadLetterFXGeometry();
    EXPECT_EQ(NumLetters, 0);
    Start(u"Mi", 0);
    EXPECT_EQ(Letters[0].model, nullptr);
    EXPECT_FLOAT_EQ(Letters[0].width, 82);
    EXPECT_FLOAT_EQ(Letters[1].width, 40);

    // Short: the models read; characters beyond them are blanks.
    WriteSet(20);
    LoadLetterFXGeometry();
    EXPECT_EQ(NumLetters, 20);
    Start(u"Tb", 0);
    EXPECT_EQ(Letters[0].model, LetterClumps[19]);
    EXPECT_EQ(Letters[1].model, nullptr);
    EXPECT_FLOAT_EQ(Letters[1].width, 50);
    UnLoadLetterFXAssets();

    // Cut inside the last clump: the ones before it load, the broken one is reported.
    WriteSet(3, 40);
    LoadLetterFXGeometry();
    EXPECT_EQ(NumLetters, 2);
    EXPECT_NE(std::find(sLog.begin(), sLog.end(), "LoadLetterFXGeometry():  Failed to load clump 2 from stream!\n"),
              sLog.end());
    UnLoadLetterFXAssets();

    // A broken clump amid good ones is reported and skipped; the next one still loads.
    sLog.clear();
    WriteSet(4, 0, 1);
    LoadLetterFXGeometry();
    EXPECT_EQ(NumLetters, 3);
    // The log names the clump's position in the file, while NumLetters counts those that loaded:
    // clump 1 of four fails and three remain. Models after a skipped clump therefore don't keep
    // their file index.
    EXPECT_NE(std::find(sLog.begin(), sLog.end(), "LoadLetterFXGeometry():  Failed to load clump 1 from stream!\n"),
              sLog.end());
    UnLoadLetterFXAssets();

    // More models than the table holds: it stops at 80.
    WriteSet(85);
    LoadLetterFXGeometry();
    EXPECT_EQ(NumLetters, LETTERFX_MAX_CLUMPS);
}

// Start is read from the bowler's own pad, here the second, and counts as pressed when it is down
// now and was up the frame before. The first RenderLetterFX runs without the press, to show that
// the message would otherwise stay in its wait. DemoEnd is expected in demo mode only.
TEST_F(LetterTest, TheSkipEndsTheMessageInItsFrame)
{
    _MYBOWLER bowler = {};
    bowler.pad = PADID_2;
    for (int mode : {GM_OPENPLAY, GM_DEMO}) {
        GameMode = mode;
        Start(u"Turkey!", 3);
        FramesInStage();
        RenderLetterFX(&bowler);
        ASSERT_EQ(LettersStage, 1);
        StandinTraceClear();
        InitializeBowlerCloseup(&bowler);
        ASSERT_EQ(BowlerCloseupDone(), 0);
        LocalPads[1].connected = 1;
        LocalPads[1].previous[PAD_START] = 0;
        LocalPads[1].current[PAD_START] = 1;
        RenderLetterFX(&bowler);
        EXPECT_EQ(LetterFXDone(), 1);
        EXPECT_EQ(BowlerCloseupDone(), 1) << "the skip ends the close-up too";
        DestroyBowlerCloseup();
        const std::vector<std::string>& log = StandinTraceLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "DemoEnd"), mode == GM_DEMO ? 1 : 0);
        // Released so that the next mode's first frames don't already see a press.
        LocalPads[1].current[PAD_START] = 0;
    }
    GameMode = GM_OPENPLAY;
}

// With the box up, RenderLetterFX neither draws, moves nor reads the skip. Start looks freshly
// pressed in all ten frames, so a single frame that read it would end the stage.
TEST_F(LetterTest, NothingMovesWhileTheErrorBoxShows)
{
    _MYBOWLER bowler = {};
    bowler.pad = PADID_1;
    WriteSet(70);
    LoadLetterFXGeometry();
    Start(u"Spare", 4);
    RenderLetterFX(&bowler);
    const _LETTERSTATUS before = Letters[2];
    const float timer = LetterTimer;
    GameErrorDisplay = 1;
    LocalPads[0].connected = 1;
    LocalPads[0].previous[PAD_START] = 0;
    LocalPads[0].current[PAD_START] = 1;
    RwTraceClear();
    for (int f = 0; f < 10; f++)
        RenderLetterFX(&bowler);
    // Released before the box closes; the message then goes on from the same timer value, one
    // frame further, instead of being skipped.
    LocalPads[0].current[PAD_START] = 0;
    EXPECT_EQ(TraceOf(rwTRACEATOMIC).size(), 0u) << "not drawn";
    EXPECT_EQ(LetterTimer, timer);
    EXPECT_EQ(Letters[2].offsetY, before.offsetY);
    EXPECT_EQ(LettersStage, 0) << "the skip waits for the box";
    GameErrorDisplay = 0;
    RenderLetterFX(&bowler);
    EXPECT_EQ(LetterTimer, timer + 1);
}

// Covers a bundle without a world and then one without a camera. Stages must advance even when
// nothing can be drawn, or code waiting for LetterFXDone would wait forever. Entry 2, the wait and
// exit 4 take 60 + 120 + 60 = 240 frames, which the two passes of 120 can use up.
TEST_F(LetterTest, WithoutACameraOrWorldNothingIsDrawnButTheMessageEnds)
{
    WriteSet(70);
    LoadLetterFXGeometry();
    Start(u"Strike!", 2, 4);
    for (RpWorld* world : {static_cast<RpWorld*>(nullptr), bundle.world}) {
        _BSPWorld empty = bundle;
        empty.world = world;
        if (world)
            empty.camera = nullptr;
        WorldPointer = &empty;
        RwTraceClear();
        for (int f = 0; f < 120 && !LetterFXDone(); f++)
            RenderLetterFX(nullptr);
        EXPECT_EQ(TraceOf(rwTRACEATOMIC).size(), 0u);
        EXPECT_EQ(TraceOf(rwTRACECAMERABEGIN).size(), 0u);
    }
    for (int f = 0; f < 200 && !LetterFXDone(); f++)
        RenderLetterFX(nullptr);
    EXPECT_EQ(LetterFXDone(), 1);
    WorldPointer = nullptr;
    RenderLetterFX(nullptr);
    WorldPointer = &bundle;
}

// The finish consists of the brass texture as both base and environment map, with material effects
// enabled on the atomic. The step of 23 samples models 0, 23, 46 and 69, so the first and the last
// are among them.
TEST_F(LetterTest, ResetGivesEveryLetterTheBrassFinish)
{
    WriteSet(70);
    LoadLetterFXGeometry();
    ResetLetterFXTextures();  // no brass loaded: nothing to give
    RwTexture* brass = RwTextureCreate(RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE));
    BrassMap = brass;
    ResetLetterFXTextures();
    for (int i = 0; i < NumLetters; i += 23) {
        RpAtomic* a = nullptr;
        RpClumpForAllAtomics(LetterClumps[i], GetAtomic, &a);
        RpMaterial* m = RpGeometryGetMaterial(RpAtomicGetGeometry(a), 0);
        EXPECT_EQ(RpMaterialGetTexture(m), brass);
        EXPECT_EQ(RpMatFXMaterialGetEnvMapTexture(m), brass);
        EXPECT_TRUE(RpMatFXAtomicQueryEffects(a));
    }
    // An extra reference keeps the texture alive through the unload so that its count can still be
    // read. The 1 left over is this test's own, which means the materials and BrassMap have let go
    // of theirs.
    RwTextureAddRef(brass);
    UnLoadLetterFXAssets();
    EXPECT_EQ(BrassMap, nullptr);
    EXPECT_EQ(RwTextureGetRefCount(brass), 1) << "the unload gives back the read's reference";
    RwTextureDestroy(brass);
}

// Stage select run as the shell runs it (Render, then Handle unless the message box is up) on
// the recording backend, with the generated disc's boxes and faces and scripted controllers.
#include "GCN/audio.h"
#include "frontend/mainmenu.h"
#include "GCN/gcn.h"
#include "engine/engine_fixture.h"
#include "frontend/stageselect_fixture.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "os/os.h"
#include "pad/pad.h"
#include "physics/oil.h"
#include "rules/unlockables.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "support/fontload.h"
#include "text/font.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<int> sSounds;
std::vector<std::string> sLog;

// What the screen showed after one frame.
struct Frame {
    int front;     // CurrentSelection
    int movement;  // StageSelectMovementType
    float degrees;
    int stage;  // the front box's shown stage
    bool hint;  // the unlock hint was drawn
    bool done;  // Render returned 1
};

struct StageSelectTest : ::testing::Test {
    StageSelectWorld menu;

    void SetUp() override
    {
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        menu.Build();
        TestMountDisc();
        FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
        Font_Load(FONT_ARIALBD);
        FUCClose();
        Font_SetLanguage(LANGUAGE_ENGLISH);
        sLog.clear();
        DebugSetSink([](const char* line) { sLog.push_back(line); });
        StageSelectLoadFromDisc();
        sSounds.clear();
        AudioSetTrace([](int play, SFXENUM sound, int) {
            if (play)
                sSounds.push_back(static_cast<int>(sound));
        });
        UnlockableInit();
        GameErrorMenuDeactivate(0);
        FadeSetState(FADE_IDLE);
        FadeSetSpeed(8);
        InputBlocked = 0;
        GameMode = GM_STAGESELECT;
        MainMenuGameState = GM_TOURNEY;
        CurrentLevel = 9;
        SetNewOilPattern(OIL_TOPHAT);
        Script("");
    }

    void TearDown() override
    {
        AudioSetTrace(nullptr);
        DebugSetSink(nullptr);
        StageSelectDestroy();
        PADShutdown();
        Font_UnloadAll();
        TestUnmountDisc();
        menu.Free();
        MenuStyle[4].drawBackground = MenuDrawBGBox;
        StopEngine();
    }

    // Controller 1 follows `lines` ("FRAME STATE...", frames counted from the next one shown).
    static void Script(const std::string& lines)
    {
        PADShutdown();
        const u32 base = VIGetPresentCount();
        std::string script = std::to_string(base) + " 0 -\n";
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t nl = lines.find('\n', pos);
            const std::string line = lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? lines.size() : nl + 1;
            const size_t space = line.find(' ');
            if (space == std::string::npos)
                continue;
            script += std::to_string(base + std::stoul(line.substr(0, space))) + " 0" + line.substr(space) + "\n";
        }
        ASSERT_TRUE(PADLoadScript(script.c_str(), "stageselect"));
        PadInit();
    }

    // Enters the screen and runs `frames` frames as the shell does (stopping when Render returns 1).
    static std::vector<Frame> Run(int frames, bool enter = true)
    {
        if (enter) {
            StageSelectInit();
            PlatformResetDeltaTime();
        }
        std::vector<Frame> out;
        for (int i = 0; i < frames; i++) {
            UnlockableHelpMenu.x = -100.0f;
            Frame f = {};
            f.done = StageSelectRender() != 0;
            f.hint = UnlockableHelpMenu.x > -100.0f;
            if (!f.done && !GameErrorDisplay)
                StageSelectHandle();
            f.front = CurrentSelection;
            f.movement = StageSelectMovementType;
            f.degrees = RealDegrees;
            f.stage = StageSelectFrontStage();
            out.push_back(f);
            if (f.done)
                break;
        }
        return out;
    }

    static int Count(int sound)
    {
        int n = 0;
        for (int s : sSounds)
            n += s == sound;
        return n;
    }

    static bool OilIsBlend()
    {
        return std::memcmp(GetActiveOilPattern(), GetBuiltInOilPattern(OIL_BLEND), GetOilPatternSize()) == 0;
    }
};

// The texture face f of box b shows.
RwTexture* FaceTexture(int box, int face)
{
    RpGeometry* g = RpAtomicGetGeometry(LevelBoxesAtomics[box]);
    return RpMaterialGetTexture(RpGeometryGetMaterial(g, face * 2));
}

}  // namespace

TEST_F(StageSelectTest, TheDiscHoldsEveryBoxFaceAndTheOverlay)
{
    for (int box = 0; box < STAGESELECT_BOXES; box++) {
        ASSERT_NE(LevelBoxes[box], nullptr) << box;
        ASSERT_NE(LevelBoxesAtomics[box], nullptr) << box;
        EXPECT_GE(RpGeometryGetNumMaterials(RpAtomicGetGeometry(LevelBoxesAtomics[box])), 3);
        for (int face = 0; face < STAGESELECT_FACES; face++)
            EXPECT_NE(pStageSelectMaps[box][face], nullptr) << StageSelectMapNames[box][face];
    }
    EXPECT_NE(LockedMap, nullptr);
    EXPECT_NE(StageSelectObject, nullptr);
    for (const std::string& line : sLog)
        for (const char* error : {"WARNING", "Unable", "ailed", "annot", "rror"})
            EXPECT_EQ(line.find(error), std::string::npos) << line;
    // No face holds the reserved stage; each stage 0..15 is on exactly one face.
    int seen[16] = {};
    for (const auto& box : StageSelectionLevels)
        for (int stage : box) {
            ASSERT_GE(stage, 0);
            ASSERT_LT(stage, 16);
            seen[stage]++;
        }
    for (int n : seen)
        EXPECT_EQ(n, 1);
}

// Holding a direction turns one box every 30 frames, the choice changing halfway, the next
// turn starting as soon as the last one ends; one sound 3 per turn.
TEST_F(StageSelectTest, HeldTurnsStepOneBoxEveryThirtyFrames)
{
    struct Case {
        const char* button;
        int step;
    } cases[] = {{"Right", -1}, {"Left", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sSounds.clear();
        Script(std::string("0 ") + c.button + "\n");
        const std::vector<Frame> frames = Run(8 * 30);
        ASSERT_EQ(frames.size(), 240u);
        for (int turn = 0; turn < 8; turn++) {
            const int before = ((c.step * turn) % 8 + 8) % 8, after = ((c.step * (turn + 1)) % 8 + 8) % 8;
            // Input is read on the frame after the one drawn: frame 0 starts the first turn.
            EXPECT_EQ(frames[turn * 30 + 13].front, before) << turn;
            EXPECT_EQ(frames[turn * 30 + 14].front, after) << turn;  // 15 steps of 1.5: 22.5
            EXPECT_EQ(frames[turn * 30 + 29].degrees, 45.0f) << turn;
            EXPECT_EQ(frames[turn * 30 + 29].movement, STAGESELECT_STILL) << turn;
            if (turn < 7) {
                EXPECT_NE(frames[turn * 30 + 30].movement, STAGESELECT_STILL) << turn;
            }
        }
        EXPECT_EQ(frames.back().front, 0);
        EXPECT_EQ(Count(3), 8);
        for (const Frame& f : frames)
            EXPECT_FALSE(f.hint);  // every box in front shows an open day stage
    }
}

// A flip takes 60 frames and changes the face at 90 degrees; box 0's other face is the alien
// alley, locked: LOCKED on its material and the hint once the flip has ended.
TEST_F(StageSelectTest, FlipShowsTheAlienAlleyLockedWithItsHintWhenStill)
{
    Script("1 Up\n2 -\n");
    const std::vector<Frame> frames = Run(70);
    EXPECT_EQ(frames[28].stage, 0);
    EXPECT_EQ(frames[29].stage, 1);  // 30 steps of 3: 90
    EXPECT_EQ(frames[58].movement, STAGESELECT_FLIP_UP);
    EXPECT_EQ(frames[59].movement, STAGESELECT_STILL);
    EXPECT_EQ(frames[59].degrees, 180.0f);
    for (int f = 0; f <= 59; f++)
        EXPECT_FALSE(frames[f].hint) << f;
    EXPECT_TRUE(frames[60].hint);  // the first frame drawn still
    EXPECT_EQ(UnlockableHelpMenu.headline != nullptr, true);
    EXPECT_EQ(MenuStyle[4].drawBackground, nullptr);
    EXPECT_NEAR(UnlockableHelpMenu.x + UnlockableHelpMenu.width / 2, 0.498f, 1e-4f);
    EXPECT_NEAR(UnlockableHelpMenu.y + UnlockableHelpMenu.height / 2, 0.505f, 1e-4f);
    EXPECT_GE(UnlockableHelpMenu.width, 0.4f);
    EXPECT_EQ(FaceTexture(0, 1), LockedMap);
    EXPECT_EQ(FaceTexture(0, 0), pStageSelectMaps[0][0]);
    EXPECT_EQ(Count(3), 1);

    // Open: the alien alley's own picture and no hint.
    Unlocked[UNLOCK_ALIEN_ALLEY] = 1;
    const std::vector<Frame> open = Run(1, false);
    EXPECT_FALSE(open[0].hint);
    EXPECT_EQ(FaceTexture(0, 1), pStageSelectMaps[0][1]);

    // Down flips back the other way.
    Script("1 Down\n2 -\n");
    const std::vector<Frame> back = Run(61, false);
    EXPECT_EQ(back[29].stage, 0);
    EXPECT_EQ(back[59].movement, STAGESELECT_STILL);
}

// Confirming fixes the stage in front at that moment, even when the turn under way brings
// another box (here a locked face) to the front during the fade-out.
TEST_F(StageSelectTest, ConfirmDuringATurnStartsTheBoxInFrontAtThatMoment)
{
    struct Case {
        const char* script;
        int stage;  // started
        int frontAtTheEnd;
    } cases[] = {
        // Left from box 0 towards box 1, which shows its locked night face; A just before
        // halfway, so the fade-out (8 frames) ends with box 1 in front.
        {"1 Left\n2 -\n12 A\n13 -\n", 0, 1},
        // Right from box 0 to box 7; A after halfway: the pirate ship.
        {"1 Right\n2 -\n20 A\n21 -\n", 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CurrentLevel = 9;
        SetNewOilPattern(OIL_TOPHAT);
        sSounds.clear();
        FadeSetState(FADE_IDLE);
        Script(c.script);
        StageSelectInit();
        AlternateStage[1] = 1;  // Japanese garden by night, locked
        const std::vector<Frame> frames = Run(200, false);
        ASSERT_TRUE(frames.back().done);
        EXPECT_EQ(CurrentLevel, c.stage);
        EXPECT_EQ(GameMode, GM_TOURNEY);
        EXPECT_EQ(ExitMode, GM_TOURNEY);
        EXPECT_EQ(frames.back().front, c.frontAtTheEnd);
        EXPECT_TRUE(OilIsBlend());
        EXPECT_EQ(Count(1), 1);
        EXPECT_EQ(FadeMode, 0);
        GameMode = GM_STAGESELECT;
    }
}

TEST_F(StageSelectTest, ConfirmingALockedFacePlaysTheCancelSoundAndStays)
{
    Script("1 Up\n2 -\n70 A\n71 -\n");
    const std::vector<Frame> frames = Run(100);
    EXPECT_EQ(frames.back().stage, 1);
    EXPECT_FALSE(frames.back().done);
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(ExitMode, GM_STAGESELECT);
    EXPECT_NE(FadeGetState(), FADE_OUT);
    EXPECT_EQ(CurrentLevel, 9);
    EXPECT_FALSE(OilIsBlend());
}

// Cancel returns to the main menu with CurrentLevel and the oil untouched; entering again
// shows every box on face 0 at its loaded place.
TEST_F(StageSelectTest, CancelKeepsTheLevelAndReentryStartsAfresh)
{
    RwMatrix loaded[STAGESELECT_BOXES];
    for (int box = 0; box < STAGESELECT_BOXES; box++)
        RwMatrixCopy(&loaded[box], RwFrameGetMatrix(RpClumpGetFrame(LevelBoxes[box])));
    Script("1 Up\n2 -\n65 Left\n66 -\n100 B\n101 -\n");
    const std::vector<Frame> frames = Run(200);
    ASSERT_TRUE(frames.back().done);
    EXPECT_EQ(GameMode, GM_MAINMENU);
    EXPECT_EQ(ExitMode, GM_MAINMENU);
    EXPECT_EQ(CurrentLevel, 9);
    EXPECT_FALSE(OilIsBlend());
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(AlternateStage[0], 1);
    EXPECT_EQ(CurrentSelection, 1);

    GameMode = GM_STAGESELECT;
    Script("");
    FadeSetState(FADE_OUT);
    StageSelectInit();
    EXPECT_EQ(FadeGetState(), FADE_IN);
    EXPECT_EQ(CurrentSelection, 0);
    EXPECT_EQ(ExitMode, GM_STAGESELECT);
    for (int box = 0; box < STAGESELECT_BOXES; box++) {
        EXPECT_EQ(AlternateStage[box], 0);
        const RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(LevelBoxes[box]));
        EXPECT_NEAR(m->pos.x, loaded[box].pos.x, 1e-3f);
        EXPECT_NEAR(m->pos.z, loaded[box].pos.z, 1e-3f);
        EXPECT_NEAR(m->at.y, loaded[box].at.y, 1e-5f);
    }
    const RwMatrix* camera = RwFrameGetMatrix(RwCameraGetFrame(menu.bundle->camera));
    EXPECT_EQ(camera->pos.z, -950.0f);
}

// After Destroy no material keeps the LOCKED picture, also where a face's own picture is missing.
TEST_F(StageSelectTest, DestroyLeavesNoMaterialWithTheLockedPicture)
{
    RwTextureDestroy(pStageSelectMaps[2][1]);
    pStageSelectMaps[2][1] = nullptr;  // the western town by night, locked
    std::vector<RpGeometry*> kept;
    for (RpAtomic* atomic : LevelBoxesAtomics)
        kept.push_back(RpGeometryAddRef(RpAtomicGetGeometry(atomic)));
    Run(2);
    EXPECT_EQ(FaceTexture(2, 1), LockedMap);
    StageSelectDestroy();
    EXPECT_EQ(LockedMap, nullptr);
    for (RpGeometry* g : kept) {
        for (int m = 0; m < RpGeometryGetNumMaterials(g); m++) {
            RwTexture* t = RpMaterialGetTexture(RpGeometryGetMaterial(g, m));
            EXPECT_TRUE(t == nullptr || std::string(RwTextureGetName(t)) != "LOCKED") << m;
        }
        RpGeometryDestroy(g);
    }
}

// A missing face picture leaves its material as it is; a missing box is skipped.
TEST_F(StageSelectTest, MissingFacesAndBoxes)
{
    RwTextureDestroy(pStageSelectMaps[7][0]);
    pStageSelectMaps[7][0] = nullptr;
    RpMaterial* material = RpGeometryGetMaterial(RpAtomicGetGeometry(LevelBoxesAtomics[7]), 0);
    RpMaterialSetTexture(material, nullptr);
    DestroyClump(LevelBoxes[3]);
    LevelBoxes[3] = nullptr;
    LevelBoxesAtomics[3] = nullptr;
    Script("0 Right\n");
    const std::vector<Frame> frames = Run(8 * 30 + 1);
    EXPECT_EQ(frames.back().front, 0);
    EXPECT_EQ(RpMaterialGetTexture(material), nullptr);
    // Box 3 in front (after five turns right) flips nothing but its face still counts.
    Script("0 Right\n150 -\n152 Up\n153 -\n");
    const std::vector<Frame> flip = Run(220);
    EXPECT_EQ(flip.back().front, 3);
    EXPECT_EQ(flip.back().stage, 11);
}

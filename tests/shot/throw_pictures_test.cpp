// A scripted headless run of one human and one computer ball on the stand-in stage with the GL
// backend: the frames shown while aiming, in the approach with the meter, mid-roll, in the pin
// action and in the reaction are written to screenshots/throw/ of the build folder as they are
// presented, and checked for the lane and the overlays.
#include "bowler/bowler_support.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "card/cardtest.h"
#include "match/camera.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/pausemenu.h"
#include "pad/pad.h"
#include "pc/pcconfig.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rules/score.h"
#include "rules/unlockables.h"
#include "shot/ai.h"
#include "shot/aim.h"
#include "shot/ballmove.h"
#include "shot/reaction.h"
#include "shot/throw.h"
#include "text/font.h"
#include "vi/vi.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using bowlertest::BowlerWorld;

SceneStage sStage;  // the stand-in stage's own row
std::function<void(const char*, int)> sHook;
int sCount[4];

void Seen(int i, const char* view)
{
    sCount[i]++;
    if (sHook)
        sHook(view, sCount[i]);
}

struct ThrowPictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "throw";
    int level = LEVEL_PIRATESHIP;

    void SetUp() override
    {
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        ASSERT_TRUE(TestLoadFonts());
        BowlerLoadModelFiles();
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(PADLoadScript("", "throw pictures"));
        CARDTestSetSlot(CARD_TEST_SLOT_EMPTY);
        CurrentLevel = level;
        GameMode = GM_OPENPLAY;
        deltaTime = 1.0f;
        ApplicationQuitting = 0;
        FadeStatus = FADE_IDLE;
        FadeValue = 0.0f;
        WorldPointer = &GeometryWorld;
        LoadSceneAssets();
        ASSERT_NE(GeometryWorld.world, nullptr);
        PauseMenuSetInGameStyle(level);
        SetNewOilPattern(OIL_BLEND);
        InitializeScoreBoard();
        sStage = SceneStages[level];
        SceneStages[level].renderAim = [](_MYBOWLER* b, int mask) {
            sStage.renderAim(b, mask);
            Seen(0, "aim");
        };
        SceneStages[level].renderBowlerApproach = [](_MYBOWLER* b) {
            sStage.renderBowlerApproach(b);
            Seen(1, "approach");
        };
        SceneStages[level].renderWorld = [](_MYBOWLER* b, int replay) {
            sStage.renderWorld(b, replay);
            Seen(2, "world");
        };
        SceneStages[level].renderBowlerReaction = [](_MYBOWLER* b) {
            sStage.renderBowlerReaction(b);
            Seen(3, "reaction");
        };
        ReactionInitialize();
    }
    void TearDown() override
    {
        sHook = nullptr;
        ReactionWaitForLoad();
        ReactionTestSetChooser(nullptr);
        ReactionDestroy();
        SceneStages[level] = sStage;
        PCGetConfig().screenshots.clear();
        PADShutdown();
        CARDTestReset();
        UnloadSceneAssets();
        Font_UnloadAll();
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        CurrentLevel = 0;
        BowlerWorld::TearDown();
    }
    _MYBOWLER* Bowler(int slot, BowlerModelType model, AIType ai)
    {
        _MYBOWLER* b = &Bowlers[slot];
        Attach(b, model);
        b->aiType = ai;
        b->pad = ai == AI_HUMAN ? PADID_1 : PADID_ALL;
        b->strength = 12;
        b->curve = 12;
        b->spin = 60.0f;
        b->standingPins = FULL_RACK;
        b->unlocks = Unlocked;
        b->cpuSkill = 2;
        return b;
    }
    // The frame being drawn is written when it is presented.
    void Picture(const char* name)
    {
        PCGetConfig().screenshots.push_back({static_cast<long>(VIGetPresentCount()) + 1, (dir / name).string()});
    }
    // A press of A sampled when this frame is shown (the meter reads it next frame).
    static void PressWhenShown()
    {
        const unsigned next = VIGetPresentCount() + 1;
        const std::string script = std::to_string(next) + " 0 A\n" + std::to_string(next + 1) + " 0 -\n";
        ASSERT_TRUE(PADLoadScript(script.c_str(), "throw pictures"));
    }
    static void Press(int button)
    {
        LocalPads[0].previous[button] = 0;
        LocalPads[0].current[button] = 127;
    }
    // Pixels of the picture in the box matching a test on (r, g, b).
    template <typename F> static int Count(const std::vector<u8>& px, int x0, int y0, int x1, int y1, F test)
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const u8* p = px.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
    // A written picture, read from the host (the disc file system is put aside meanwhile).
    std::vector<u8> Read(const char* name)
    {
        _rwDolphinFSClose(&fsInstance, 0, 48);
        RwImage* image = RtPNGImageRead((dir / name).string().c_str());
        _rwDolphinFSOpen(&fsInstance, 0, 48);
        std::vector<u8> px;
        if (!image)
            return px;
        px.assign(RwImageGetPixels(image), RwImageGetPixels(image) + 640 * 480 * 4);
        RwImageDestroy(image);
        return px;
    }
};

int Reaction(_MYBOWLER*) { return ANIM_FISTPUMP; }

}  // namespace

TEST_F(ThrowPictures, OneHumanAndOneComputerBall)
{
    _MYBOWLER* human = Bowler(0, BOWLER_MARYANNE, AI_HUMAN);
    _MYBOWLER* computer = Bowler(1, BOWLER_BOB, 1);
    SceneSetShadow(human, computer);
    ReactionTestSetChooser(Reaction);
    // The front pin view (the stand-in stage's side walls stand in the way of the side views).
    const int savedScheme = PinCamScheme;
    PinCamScheme = 3;
    std::memset(sCount, 0, sizeof sCount);
    int crashShot = 0;
    sHook = [&](const char* view, int n) {
        const std::string v = view;
        if (v == "aim") {
            if (n == 60)
                Picture("human_aim.png");
            if (n >= 70)
                Press(PAD_A);
        } else if (v == "approach") {
            if (n == 49 || n == 116)
                PressWhenShown();  // the power and the accuracy clicks (near the target 216)
            if (n == 100)
                Picture("human_approach_meter.png");
        } else if (v == "world") {
            if (n == 70)
                Picture("human_roll.png");
            if (!crashShot && DisplayBallPathFrame > static_cast<float>(FramePinCrash + 40)) {
                crashShot = 1;
                Picture("human_pin_action.png");
            }
        } else if (v == "reaction" && n == 50) {
            Picture("human_reaction.png");
        }
    };
    ASSERT_EQ(Throw(human, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_GT(sCount[3], 50) << "a reaction was played";
    EXPECT_NE(GetPhysicsResultMask(), FULL_RACK) << "the human ball reached the pins";

    std::memset(sCount, 0, sizeof sCount);
    crashShot = 0;
    sHook = [&](const char* view, int n) {
        const std::string v = view;
        if (v == "approach" && n == 80)
            Picture("computer_approach.png");
        if (v == "world" && n == 60)
            Picture("computer_roll.png");
        if (v == "world" && !crashShot && DisplayBallPathFrame > static_cast<float>(FramePinCrash + 40)) {
            crashShot = 1;
            Picture("computer_pin_action.png");
        }
    };
    ASSERT_EQ(Throw(computer, nullptr, nullptr, nullptr, nullptr), 1);
    PinCamScheme = savedScheme;
    EXPECT_EQ(VIScreenshotProblems(), 0);

    auto lit = [](int r, int g, int b) { return r + g + b > 90; };
    for (const char* name :
         {"human_aim.png", "human_approach_meter.png", "human_roll.png", "human_pin_action.png", "human_reaction.png",
          "computer_approach.png", "computer_roll.png", "computer_pin_action.png"}) {
        const std::vector<u8> px = Read(name);
        ASSERT_EQ(px.size(), 640u * 480u * 4u) << name;
        EXPECT_GT(Count(px, 0, 0, 640, 480, lit), 640 * 480 / 4) << name << " is mostly dark";
    }
    // The meter bars across the bottom of the approach.
    const std::vector<u8> meter = Read("human_approach_meter.png");
    EXPECT_GT(Count(meter, 130, 374, 510, 390, [](int r, int g, int b) { return r > 150 || g > 150 || b > 150; }),
              2000);
}

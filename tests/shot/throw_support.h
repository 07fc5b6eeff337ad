// Fixture for the throw tests: the bowler world on the recording backend (or GL), a recording
// stage on level 0 whose views log themselves and run a per-frame hook, an empty input script
// (the hooks press buttons by writing the controller cells), no memory card, a crafted computer
// shot table, and stub mode callbacks that log their calls.
#pragma once
#include "bowler/bowler_support.h"

#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "card/cardtest.h"
#include "match/letterfx.h"
#include "match/replay.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "pad/pad.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rules/unlockables.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shot/ai.h"
#include "shot/aim.h"
#include "shot/ballmove.h"
#include "shot/meter.h"
#include "shot/reaction.h"
#include "shot/throw.h"
#include "standin/standin.h"
#include "standin/trace.h"
#include "text/textstring.h"
#include "vi/vi.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace throwtest {

using bowlertest::BowlerWorld;

// What the views and the callbacks were asked, in order: "intro", "aim", "approach", "world",
// "reaction", "pre", "post", "setup0", "setup1", "text".
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
inline std::map<std::string, int>& Counts()
{
    static std::map<std::string, int> counts;
    return counts;
}
// Runs inside each view with the view's name and its count (1 = first frame of that view).
inline std::function<void(const std::string&, int)>& Hook()
{
    static std::function<void(const std::string&, int)> hook;
    return hook;
}
inline void Log(const std::string& what)
{
    Calls().push_back(what);
    Counts()[what]++;
}
inline void View(const std::string& what, bool open = true)
{
    Log(what);
    if (open)
        RenderStart(WorldPointer, 1);
    if (Hook())
        Hook()(what, Counts()[what]);
}

// The phases in the order they drew (consecutive frames of one view counted once).
inline std::vector<std::string> Phases()
{
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
        if (c != "intro" && c != "aim" && c != "approach" && c != "world" && c != "reaction")
            continue;
        if (out.empty() || out.back() != c)
            out.push_back(c);
    }
    return out;
}

inline const SceneStage kRecordingStage = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](_MYBOWLER*, int) { View("world"); },
    nullptr,
    [](_MYBOWLER*, int) { View(BowlerCloseupDone() ? "aim" : "intro"); },
    nullptr,
    nullptr,
    [](_MYBOWLER*) { View("approach"); },
    [](_MYBOWLER*) { View("reaction"); },
};

// Stub mode callbacks.
inline int& PreShotResult()
{
    static int r = 0;
    return r;
}
inline int& PostShotResult()
{
    static int r = 0;
    return r;
}
inline float& PostShotFrameSeen()
{
    static float f = -1.0f;
    return f;
}
inline void PauseSetup(int allow) { Log(allow ? "setup1" : "setup0"); }
inline int PreShot(_MYBOWLER*)
{
    Log("pre");
    return PreShotResult();
}
inline int PostShot(_MYBOWLER*)
{
    Log("post");
    PostShotFrameSeen() = DisplayBallPathFrame;
    return PostShotResult();
}
inline const char16_t* ReplayText(_MYBOWLER*)
{
    Log("text");
    return u"Frame 1, Shot 1";
}
inline int NoReaction(_MYBOWLER*) { return -1; }

// A straight shot down the middle for the computer table: every leave the table is asked for.
inline void ComputerTable(float x, float vx)
{
    AIShotTable& t = aAIData[0];
    std::memset(&t, 0, sizeof t);
    t.tableBall = AI_BALL_BASE;
    t.spareBall = AI_BALL_BASE + 1;
    t.count = 1;
    t.records[0] = {FULL_RACK, x, vx, 75.0f, -0.3f};
}

class ThrowWorld : public BowlerWorld {
protected:
    SceneStage saved = {};
    _MYBOWLER* b = &Bowlers[0];
    int savedOil = 1;

    void SetUp() override
    {
        BowlerWorld::SetUp();
        saved = SceneStages[0];
        SceneStages[0] = kRecordingStage;
        for (_MYBOWLER& x : Bowlers)
            x = _MYBOWLER{};
        ASSERT_TRUE(PADLoadScript("", "throw"));
        CARDTestSetSlot(CARD_TEST_SLOT_EMPTY);
        Calls().clear();
        Counts().clear();
        Hook() = nullptr;
        PreShotResult() = 0;
        PostShotResult() = 0;
        PostShotFrameSeen() = -1.0f;
        StandinTraceClear();
        CurrentLevel = 0;
        GameMode = GM_OPENPLAY;
        deltaTime = 1.0f;
        FadeStatus = FADE_IDLE;
        FadeValue = 0.0f;
        PauseMenuActive = 0;
        PauseSubMenuActive = 0;
        ScreenFunctionCallback = nullptr;
        GameErrorDisplay = 0;
        ApplicationQuitting = 0;
        InputBlocked = 0;
        ReplayShown = 0;
        ShowMessage = 0;
        std::memset(LocalPads, 0, sizeof LocalPads);
        LocalPads[0].connected = 1;
        Unlocked[UNLOCK_AUTOSTRIKE] = 0;
        savedOil = OilDispersion;
        OilDispersion = 1;
        ThrowSetPinTable(nullptr);
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(0);
        ComputerTable(6.5f, -0.35f);
        ReactionTestSetChooser(NoReaction);
        CreateAimSpline();
        BowlerLoadModelFile(BOWLER_MARYANNE);
        Human(b);
    }
    void TearDown() override
    {
        Hook() = nullptr;
        ReactionTestSetChooser(nullptr);
        DestroyAimSpline();
        DestroyBowlerCloseup();
        BowlerCloseupCancel();
        SceneStages[0] = saved;
        PADShutdown();
        CARDTestReset();
        OilDispersion = savedOil;
        ApplicationQuitting = 0;
        FadeStatus = FADE_IDLE;
        FadeValue = 0.0f;
        PauseMenuActive = 0;
        PauseSubMenuActive = 0;
        GameMode = GM_OPENPLAY;
        for (_MYBOWLER& x : Bowlers)
            x = _MYBOWLER{};
        BowlerWorld::TearDown();
    }

    static void Human(_MYBOWLER* who)
    {
        Attach(who, BOWLER_MARYANNE);
        who->aiType = AI_HUMAN;
        who->pad = PADID_1;
        who->strength = 10;
        who->curve = 10;
        who->spin = 50.0f;
        who->standingPins = FULL_RACK;
        who->unlocks = Unlocked;
    }
    static void Computer(_MYBOWLER* who)
    {
        Human(who);
        who->aiType = 1;
        who->cpuSkill = 0;
        who->pad = PADID_ALL;
    }

    // A press of a button on port 0 seen by this frame's checks.
    static void Press(int button)
    {
        LocalPads[0].previous[button] = 0;
        LocalPads[0].current[button] = 127;
    }
    // A press of A on port 0 sampled when this frame is shown (for the checks after the showing).
    static void PressWhenShown(const char* button = "A")
    {
        const unsigned next = VIGetPresentCount() + 1;
        const std::string script = std::to_string(next) + " 0 " + button + "\n" + std::to_string(next + 1) + " 0 -\n";
        ASSERT_TRUE(PADLoadScript(script.c_str(), "throw"));
    }
    // The aiming hook of a human who aims for 45 frames, then goes to the arrow view and starts.
    static void StartWhenAllowed(const std::string& view, int n)
    {
        if (view == "aim" && n >= 45)
            Press(PAD_A);  // to the arrow view, then the start of the approach
    }

    int Play(ThrowMessageCallback pre = nullptr, ThrowMessageCallback post = nullptr)
    {
        return Throw(b, PauseSetup, pre, post, ReplayText);
    }

    // The labels of the pause menu as built.
    static std::vector<std::u16string> PauseRows()
    {
        std::vector<std::u16string> rows;
        if (PauseMenu.headline)
            rows.emplace_back(PauseMenu.headline);
        for (int i = 0; i < PauseMenu.itemCount; i++)
            rows.emplace_back(PauseMenu.items[i].label ? PauseMenu.items[i].label : u"");
        return rows;
    }
    static std::u16string T(int index) { return TextGetString(index); }
    static int Count(const std::string& what) { return Counts()[what]; }
};

}  // namespace throwtest

// The fly-by before a match: the rack set, the bowler and the aim reset, then on the outdoor
// stages the stage's camera path until the fade-out it starts has completed.
#include "match/scene.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/pinwindow.h"
#include "shot/throw.h"
#include "standin/standin.h"

float CameraPathProgress = 0.0f;

void FlybyLoop(_MYBOWLER* bowler)
{
    if (bowler) {
        SetBall(bowler->ball);
        SceneSetupPins(static_cast<short>(bowler->standingPins & 0xffff), 1, 0, ThrowGetPinTable());
        ResetBowler(bowler);
        InitializeBowlerAim(bowler);
    }
    InitializeAim();
    PinWindowUpdate();
    FadeSetState(FADE_IN);

    // The indoor alleys show no fly-by.
    if (CurrentLevel < LEVEL_PIRATESHIP || CurrentLevel >= NUM_LEVELS)
        return;
    const int mask = bowler ? bowler->standingPins : FULL_RACK;
    while (!ApplicationQuitting) {
        RenderSceneFlyby(bowler, mask);
        if (!GameErrorDisplay && InputCheck(PAD_ANY, IM_SPECIALEND, 1)) {
            FadeSetState(FADE_OUT);
            if (GameMode == GM_DEMO)
                DemoEnd();
        }
        const int faded = FadeComplete();
        RenderEnd(WorldPointer, 1);
        if (faded)
            break;
    }
}

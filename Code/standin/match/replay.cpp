// Stand-in for the replay store: shots are kept (the latest 25) and the full replay shows one
// frame of the stored rack, leaving the recording as a replay does (the racked pins of the entry).
#include "bowler/bowler.h"
#include "match/replay.h"
#include "match/scene.h"
#include "standin/standin.h"
#include "standin/trace.h"
#include "text/widestr.h"

#include <cstring>

void ReplayStore(_MYBOWLER* bowler, float x, float vx, float speed, float spin, BallPhysicsInfo* physics, BallEnum ball,
                 int standingPins, float* pins, const char16_t* description)
{
    StandinTrace("ReplayStore");
    if (!bowler)
        return;
    if (bowler->replayCount >= REPLAY_MAX_ENTRIES) {
        std::memmove(&bowler->replays[0], &bowler->replays[1], sizeof(ReplayEntry) * (REPLAY_MAX_ENTRIES - 1));
        bowler->replayCount = REPLAY_MAX_ENTRIES - 1;
    }
    ReplayEntry& e = bowler->replays[bowler->replayCount++];
    e.physics = physics;
    e.ball = ball;
    e.standingPins = standingPins;
    e.x = x;
    e.vx = vx;
    e.speed = speed;
    e.spin = spin;
    e.pins = reinterpret_cast<PinPositionTable*>(pins);
    wcscpy(e.description, description ? description : u"Missing Text");
}

int ReplayIsReplayValid(_MYBOWLER* bowler) { return bowler && bowler->replayCount > 0 ? 1 : 0; }

void ReplayShowFull(_MYBOWLER* bowler, int index)
{
    StandinTrace("ReplayShowFull");
    if (!bowler || index < 0 || index >= bowler->replayCount)
        return;
    const ReplayEntry& e = bowler->replays[index];
    SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, reinterpret_cast<float*>(e.pins));
    StandinShowFrame();
}

// One ball of one bowler: racking, the optional close-up intro, aiming or the computer's choice,
// the approach with the meters, the release (the whole shot simulated in one step), the ball-roll
// display and the reaction; the in-turn pause menu with its Game Options; the pin table that
// racks the following balls; the centred message box the modes show during the intro and the roll.
#pragma once
#include "menu/menu.h"

struct _MYBOWLER;

// The mode's callbacks; each may be NULL.
// Inserts the mode's pause items; the argument is 0 during the ball-roll display, else 1.
typedef void (*ThrowPauseSetup)(int allowRackChange);
// Pre-shot (once, before aiming) and post-shot (once, at the post-shot frame of the roll): nonzero
// when a message was started.
typedef int (*ThrowMessageCallback)(_MYBOWLER* bowler);
// The description stored with the replay (NULL: the store's default).
typedef const char16_t* (*ThrowReplayTextCallback)(_MYBOWLER* bowler);

enum {
    THROW_HEADLINE_LENGTH = 64,
    THROW_MESSAGE_LENGTH = 128,
    THROW_AIM_SLIDE_FRAMES = 45,
    THROW_POST_SHOT_DELAY = 120,  // recorded frames after the last pin hit
    THROW_POST_SHOT_MARGIN = 6,   // ... and at least this many before the end of the recording
};
// Animation seconds a frame in the approach and the reaction, the approach's cut-off, the back
// flip's cut-off.
inline constexpr float kThrowAnimationStep = 0.025f;
inline constexpr float kThrowApproachEnd = 3.95f;
inline constexpr float kThrowBackFlipEnd = 4.5f;

// The bowler of the call in progress (kept after it).
extern _MYBOWLER* pCurrentBowler;
// 1 while the message box is drawn (the intro and the roll display clear it).
extern int ShowMessage;
extern MenuStruct Message;
extern char16_t HeadlineString[THROW_HEADLINE_LENGTH];
extern char16_t MessageSpace[THROW_MESSAGE_LENGTH];
// 1 for the rest of a frame in which a full-screen replay ran from the pause menu.
extern int ReplayShown;
// Physics x a computer bowler's stance is measured from (5.0).
extern float TestTrans;

// Plays one ball; 1 when played to its end, 0 when the game is being left (a completed fade-out
// or ApplicationQuitting). The result is read from the physics.
int Throw(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup, ThrowMessageCallback preShot, ThrowMessageCallback postShot,
          ThrowReplayTextCallback replayText);
// After each ball: racks the pins of the result and plays the stage's special scene while it runs.
void ThrowHandleSpecial(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup);

// The pin table (a PinPositionTable) racking every following ball; NULL = the standard rack.
void ThrowSetPinTable(float* table);
float* ThrowGetPinTable();

// The message box centred on (x, y): drawn, never processed. Texts longer than the buffers are cut.
void ThrowSetMessage(const char16_t* headline, const char16_t* text, float x, float y);

// Pause-menu callbacks (the argument is ignored).
void ThrowShowReplay(int);
void ThrowShowStatistics(int);
void ThrowAudioSetup(int);
void ThrowConfirmExit(int);
void ThrowExitGame(int);
void SaveAudioOptions(int);
void ThrowSetMusicVolume(int);

// The computer's choice (unused for a human, whose values come from the aim and the meters).
struct ThrowShotValues {
    float x, vx, speed, spin;
    int aiBall;  // aAIBallData index
};
// The release step: the starting values, the replay entry, the whole simulation, the roll sound,
// the pin-sound frames, the playback start and the reaction's load; returns the post-shot frame.
int ThrowRelease(_MYBOWLER* bowler, ThrowShotValues shot, ThrowMessageCallback postShot,
                 ThrowReplayTextCallback replayText);

// The recorded frame at which the roll display calls the post-shot callback (0: never), from the
// recording just made: 120 after the last pin hit but 6 before the end, else the back-wall hit,
// else the ball's passing the end of the lane.
int ThrowPostShotFrame(int hasPostShot);

// Tests: the names the Game Options camera toggles show (filled by ThrowAudioSetup).
const char16_t* const* ThrowCameraSchemeNames(int which);  // 0 bowler, 1 ball, 2 pin camera

// Ball catalogue, the current ball and the ball selection page.
#pragma once
#include "physics/p_main.h"
#include "text/textstring.h"

struct RpClump;
struct _MYBOWLER;

// Index into the ball catalogue, 0..13.
typedef int BallEnum;

enum { NUM_BALLS = 14 };

// One catalogue entry: models (NULL until loaded), model paths, shine, physics and texts.
struct BallModelEntry {
    RpClump* ball;
    RpClump* reflected;  // mirror image on the indoor alleys; NULL elsewhere
    RpClump* shadow;
    const char* modelFile;
    const char* shadowFile;
    float shininess;  // environment-map strength; 0 = none
    BallPhysicsInfo physics;
    TextStringIndex core;
    TextStringIndex cover;
    TextStringIndex name;
};

extern BallModelEntry aBalls[NUM_BALLS];

// The current ball's models (drawn in the hand, on the lane, in the spin meter).
extern RpClump* BowlingBall;
extern RpClump* ReflectedBowlingBall;
extern RpClump* BowlingBallShadow;

// Loads every entry's models into the current world's context (not added to it): the
// reflected clone and the shadow on levels 0 and 1, the shadow only on 2..15.
void LoadBallGeometry();
// Destroys every entry's models and clears the three current-ball pointers.
void UnloadBallGeometry();
// The current ball becomes entry b's models; b outside 0..13 does nothing.
void SetBall(BallEnum b);

// --- ball selection (ballselect.cpp) --------------------------------------------------------
void InitBallSelectScreen(_MYBOWLER* bowler);
// One frame of the page (the pause menu's page function).
void ShowBallSelect(_MYBOWLER* bowler);
// The turning 3-D preview of the current ball.
void ShowBallSelectBall(_MYBOWLER* bowler);
// Help-bar callbacks of OK and Cancel; both return 1.
int BallSelectFinish(int unused);
int BallSelectCanceled(int unused);
int IsBallSelectShowing();
// The page's weight line for ball b (outside 0..13: ball 0), the weight truncated to pounds.
void BallSelectWeightText(BallEnum b, char16_t* out, int size);
// The size the page's details are drawn at in font: the given size, made smaller only as far as
// the left and right texts of each line need to stay apart.
int BallSelectDetailsSize(BallEnum b, int font, int size);
void BallSelectSetupGeometry();

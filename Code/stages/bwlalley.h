// The indoor bowling alley (level 0): a row of fourteen lanes with the player's lane in the
// middle and a polished floor that mirrors the pins, the ball, the room and its people. Each
// view draws the mirrored scene first, clears depth and draws the real scene over it.
#pragma once
#include "shell/rware.h"

struct _MYBOWLER;

enum {
    ALLEY_SIDE_LANES = 13,
    ALLEY_SIDE_LANE_PINS = ALLEY_SIDE_LANES * 10,
    ALLEY_MAX_INSTANCES = 40,
};

// Stage models shared with the alien alley (Wood and Gutters also with the outdoor stages,
// which leave them NULL).
extern RpClump* Floor;
extern RpClump* Gutters;
extern RpClump* Wood;
extern RpClump* Reflected;
extern RpClump* DummyBox;
extern RpClump* Pin;
extern RpClump* BReturns;
extern RpClump* Monitors;
extern RpClump* Tables;
extern RpClump* BReturn;
extern RpClump* Monitor;
extern RpClump* ScoreTable;
// Side-lane pins (lane l pin j at l * 10 + j) and their mirror images.
extern RpClump* DeadLanePins[ALLEY_SIDE_LANE_PINS];
extern RpClump* DeadLaneReflectedPins[ALLEY_SIDE_LANE_PINS];
// The level-of-detail pin the player's 28 pins are cloned from; never drawn itself.
extern RpAtomic* PinLODAtomic;
// x offset of each side lane from the player's lane (lanes 0..6 +x, 7..12 -x).
extern const float AlleyLaneOffset[ALLEY_SIDE_LANES];

// The stage interface, level 0.
void LoadBowlingAlleyTextures();
void LoadBowlingAlleyGeometry();
void BowlingAlleyPostLoadProcess();
void BowlingAlleySetShadow(_MYBOWLER* b1, _MYBOWLER* b2);
void UnLoadBowlingAlleyAssets();
void RenderBowlingAlleyPractice(_MYBOWLER* bowler, int pin);
void RenderBowlingAlleyPinCloseup(_MYBOWLER* bowler, int unused);
void RenderBowlingAlleyWorld(_MYBOWLER* bowler, int inReplay);
void RenderBowlingAlleyMultiplePinViews(_MYBOWLER* bowler, int unused);
void RenderBowlingAlleyAim(_MYBOWLER* bowler, int standingMask);
void RenderBowlingAlleyEnd();
void RenderBowlingAlleyBowlerApproach(_MYBOWLER* bowler);
void RenderBowlingAlleyBowlerReaction(_MYBOWLER* bowler);

// PinLODAtomic from ART\<folder>\PINLOD1..3.DFF; unchanged (NULL) when one cannot be read.
void LoadPinLOD(const char* folder);
// Layout walks: one instance at the placeholder atomic's world transform (at most 40 each).
RpAtomic* MakeMonitors(RpAtomic* atomic, void* data);
RpAtomic* MakeTables(RpAtomic* atomic, void* data);
RpAtomic* MakeBallReturns(RpAtomic* atomic, void* data);
// Poses every side-lane pin and mirror image: the standard rack moved by the lane's offset.
void SetupFakePins();
int SaveWorld();

// Tests: the placed instances (0 monitors, 1 tables, 2 ball returns) and their count.
int BowlingAlleyInstances(int kind, RpClump* const** clumps);
// Tests: the shadow world bundle.
_BSPWorld* BowlingAlleyShadowWorld();

// The stages not built yet: each level's fourteen operations under the stage's own names, all
// served by one stand-in stage (Code/standin/stages/stage.cpp). When a stage lands, its header
// declares its operations and its line here goes (with its line in stage.cpp).
#pragma once

struct _MYBOWLER;

// L names the loaders, the post-load step and the shadow re-creation; V the unloader and the views.
#define STANDIN_STAGE_COMMON_OPERATIONS(L, V)                                                                          \
    void Load##L##Textures();                                                                                          \
    void Load##L##Geometry();                                                                                          \
    void L##PostLoadProcess();                                                                                         \
    void L##SetShadow(_MYBOWLER* b1, _MYBOWLER* b2);                                                                   \
    void UnLoad##V##Assets();                                                                                          \
    void Render##V##Practice(_MYBOWLER* bowler, int pin);                                                              \
    void Render##V##PinCloseup(_MYBOWLER* bowler, int unused);                                                         \
    void Render##V##World(_MYBOWLER* bowler, int inReplay);                                                            \
    void Render##V##Aim(_MYBOWLER* bowler, int mask);                                                                  \
    void Render##V##End();                                                                                             \
    void Render##V##BowlerApproach(_MYBOWLER* bowler);                                                                 \
    void Render##V##BowlerReaction(_MYBOWLER* bowler);

// The indoor alleys name their split view without "World" and have no fly-by.
#define STANDIN_INDOOR_STAGE(V)                                                                                        \
    STANDIN_STAGE_COMMON_OPERATIONS(V, V)                                                                              \
    void Render##V##MultiplePinViews(_MYBOWLER* bowler, int unused);
#define STANDIN_OUTDOOR_STAGE(L, V)                                                                                    \
    STANDIN_STAGE_COMMON_OPERATIONS(L, V)                                                                              \
    void Render##V##WorldMultiplePinViews(_MYBOWLER* bowler, int unused);                                              \
    int Render##V##Flyby(_MYBOWLER* bowler, int mask);

STANDIN_INDOOR_STAGE(AlienBowl)
STANDIN_OUTDOOR_STAGE(PirateShip, Pirate)
STANDIN_OUTDOOR_STAGE(PirateNight, PirateNight)
STANDIN_OUTDOOR_STAGE(Tropical, Tropical)
STANDIN_OUTDOOR_STAGE(TropicalNight, TropicalNight)
STANDIN_OUTDOOR_STAGE(Egypt, Egypt)
STANDIN_OUTDOOR_STAGE(EgyptNight, EgyptNight)
STANDIN_OUTDOOR_STAGE(Castle, Castle)
STANDIN_OUTDOOR_STAGE(CastleNight, CastleNight)
STANDIN_OUTDOOR_STAGE(Lunar, Lunar)
STANDIN_OUTDOOR_STAGE(LunarNight, LunarNight)
STANDIN_OUTDOOR_STAGE(Western, Western)
STANDIN_OUTDOOR_STAGE(WesternNight, WesternNight)
STANDIN_OUTDOOR_STAGE(Japan, Japan)
STANDIN_OUTDOOR_STAGE(JapanNight, JapanNight)

// The tropical night stage's pin light (Tropnite): the ambient raised to 0.4 and back to 0.2.
void TropicalNightSetPinAmbient();
void TropicalNightResetPinAmbient();

// The alien alley's special scene (alienbwl).
void AlienCancelSpecial();
int AlienShowingSpecial();
void RenderAlienBowlSpecial(_MYBOWLER* bowler);

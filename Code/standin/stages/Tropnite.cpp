// Stand-in for the tropical night stage's pin light.
#include "match/scene.h"
#include "shell/rware.h"
#include "standin/stages/stage.h"

void TropicalNightSetPinAmbient()
{
    if (WorldPointer)
        SetLightColor(WorldPointer->ambient, 0.4f, 0.4f, 0.4f);
}

void TropicalNightResetPinAmbient()
{
    if (WorldPointer)
        SetLightColor(WorldPointer->ambient, 0.2f, 0.2f, 0.2f);
}

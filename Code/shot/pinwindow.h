// The pin window: a 256 x 256 close-up of the racked pins drawn by the stage into a texture and
// shown at the upper right of the screen while the bowler aims.
#pragma once
#include "rwcore.h"

extern RwCamera* PinWindowCamera;
extern RwTexture* PinWindowTexture;
extern RwImage* AlphaCombineImage;
extern RwRaster* rastertex;

RwCamera* PinWindowInitialize();
void PinWindowUpdate();
void PinWindowShow(float t);
void PinWindowDestroy();

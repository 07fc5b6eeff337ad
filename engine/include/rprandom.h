// Random numbers plug-in (the engine's own generator).
#pragma once
#include "rwcore.h"

RwBool RpRandomPluginAttach();
RwUInt32 RpRandom();
void RpRandomSeed(RwUInt32 seed);
RwUInt32 RpRandomMT();
void RpRandomSeedMT(RwUInt32 seed);

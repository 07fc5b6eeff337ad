// Stand-in for the 3-D letter messages.
#include "standin/standin.h"
#include "standin/trace.h"

void LoadLetterFXTextures() { StandinTrace("LoadLetterFXTextures"); }
void LoadLetterFXGeometry() { StandinTrace("LoadLetterFXGeometry"); }
void UnLoadLetterFXAssets() { StandinTrace("UnLoadLetterFXAssets"); }

// The publisher logo splash screen (GameMode 1): "TALVOLOGO.BMP" from "ART\INTRO\" over the
// whole screen until Start is pressed or 360 frames pass, then a fade-out.
#pragma once

void TalvoInit();
int TalvoHandle();
void TalvoRender();
void TalvoDestroy();
// Reads the picture again (no caller).
void TalvoLoadTextures();

// The title screen (GameMode 2): "TITLE.BMP" from "ART\INTRO\" over black, our notice on the
// first visit, then a pulsing "PRESS START"; Start goes on to the main menu and 1800 idle
// frames start the attract demo (GameMode 16).
#pragma once

enum {
    TITLE_NOTICE_FRAMES = 360,  // the notice shows below this count
    TITLE_PROMPT_FRAMES = 420,  // "PRESS START" and the idle countdown from this count
};

void PinvaleInit();
// 1 on the frame the fade-out completes.
int PinvaleHandle();
void PinvaleRender();
void PinvaleDestroy();
// Reads the picture again (no caller).
void PinvaleLoadTextures();

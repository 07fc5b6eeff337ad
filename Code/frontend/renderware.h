// The engine logo splash screen (GameMode 3): "RLOGO.BMP", read from the image path the company
// logo screen left ("ART\INTRO\"), over the whole screen until Start is pressed or 360
// frames pass, then a fade-out.
#pragma once

void RenderwareInit();
int RenderwareHandle();
void RenderwareRender();
void RenderwareDestroy();
// Reads the picture again (no caller).
void RenderwareLoadTextures();

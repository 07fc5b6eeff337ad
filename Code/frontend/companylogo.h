// The company logo splash screen (GameMode 0): the texture "LOGO" from "ART\INTRO\" as a square
// on black until Start is pressed or 360 frames pass, then a fade-out.
#pragma once

void CompanyLogoInit();
int CompanyLogoHandle();
void CompanyLogoRender();
void CompanyLogoDestroy();
// Black over the whole screen, then the logo from (0.1625, 0.03) to (0.8375, 0.93).
void CompanyLogoRenderLogo();
// Reads the texture again (no caller).
void CompanyLogoLoadTextures();

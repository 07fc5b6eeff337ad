// Stand-in for the font module.
#include "standin/standin.h"
#include "standin/trace.h"

// Takes the font calls without loading or drawing; each leaves a trace entry except
// Font_RenderBuffer, which does nothing at all.
void Font_SetLanguage(int) { StandinTrace("Font_SetLanguage"); }
void Font_Load(int) { StandinTrace("Font_Load"); }
void Font_Init() { StandinTrace("Font_Init"); }
void Font_UnloadNonResident() { StandinTrace("Font_UnloadNonResident"); }
void Font_UnloadAll() { StandinTrace("Font_UnloadAll"); }
void Font_ResetBuffer() { StandinTrace("Font_ResetBuffer"); }
void Font_RenderBuffer(int) {}

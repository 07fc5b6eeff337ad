// Stand-in for the load screen.
#include "standin/standin.h"
#include "standin/trace.h"

#include <string>

// Shows nothing and only traces; the target is written into the trace text, so target 3 reads as
// InitializeLoadScreen(3).
void InitializeLoadScreen(int target)
{
    StandinTrace(("InitializeLoadScreen(" + std::to_string(target) + ")").c_str());
}
void DestroyLoadScreen() { StandinTrace("DestroyLoadScreen"); }
void LoadScreenLoadTextures() { StandinTrace("LoadScreenLoadTextures"); }
void LoadScreenDisplay() {}
RwTexDictionary* pLoadTexDict = nullptr;

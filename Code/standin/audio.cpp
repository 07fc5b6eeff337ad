// Stand-in for the audio module: silent.
#include "standin/standin.h"
#include "standin/trace.h"

// Keeps the audio calls harmless without sound: they leave at most a trace entry, and AudioInit
// also raises AudioInitialized.
int AudioInitialized = 0;
void AudioInit()
{
    StandinTrace("AudioInit");
    AudioInitialized = 1;
}
void AudioLoadSFX(int) { StandinTrace("AudioLoadSFX"); }
void AudioLoadStream(int, int) { StandinTrace("AudioLoadStream"); }
void CleanupSound() { StandinTrace("CleanupSound"); }
void AudioHeartBeat() {}
void AXQuit() { StandinTrace("AXQuit"); }

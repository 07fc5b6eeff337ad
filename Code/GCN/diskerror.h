// The disc-error screen: the drive-status messages drawn on a world of their own while the disc
// cannot be read, and the pass of the disc wait that shows them or runs the console's services.
#pragma once
#include "rwcore.h"
#include "types.h"

struct _BSPWorld;
extern _BSPWorld ErrorWorld;
extern _BSPWorld* ErrorWorldPointer;
void GCNDiskErrorDisplayInit();
void GCNDiskErrorDisplay(const char16_t* text, RwRGBA* colour, int frames);
// The message for a drive status, or NULL when the status needs none.
const char16_t* GCNDiskErrorText(s32 driveStatus);

// One pass of the blocking read's wait on the main thread: the message for the drive status, or
// else the heartbeat, the memory-card service and, while the modal error box is up, load-screen
// frames.
void GCNDiskWaitPass(s32 status);

// Host extensions for tests: frames of the error screen drawn and the last text shown; the
// error world taken down again (before the engine stops).
void GCNDiskErrorDisplayTerm();
long GCNDiskErrorFramesShown();
const char16_t* GCNDiskErrorLastText();
void GCNDiskErrorResetCounters();

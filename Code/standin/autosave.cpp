// Stand-in for the auto-save dialogs: none ever runs.
#include "standin/standin.h"

int AutoSaveGetStatus() { return 0; }

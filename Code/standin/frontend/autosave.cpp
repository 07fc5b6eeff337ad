// Stand-in for the auto-save dialogs: the status is whatever a test set (0: none running).
#include "standin/standin.h"

static int sStatus = 0;

int AutoSaveGetStatus() { return sStatus; }
void StandinSetAutoSaveStatus(int status) { sStatus = status; }

void AutoSaveHandle(_MYBOWLER*) {}

// The archive error callback installed at start-up: diagnostics only, the game goes on.
#pragma once
#include "archive/fucuse.h"

void FUCErrorCallback(void* where, FUCERROR code, ...);

// Whether `where` is one of the functions currently in the engine's file interface.
bool FUCIsInstalledFunction(void* where);

// The loading screen: the game's logo, "Loading..." and a progress bar that grows by one step per
// archive member unpacked. It draws one frame each time the archive reader unpacks a member (its
// load-display callback) and while a disc read waits with the modal box up; the box is drawn and
// answered on it. It has a small world of its own (the load world), which the boot card check
// uses as its backdrop. A target of 0 shows only the cleared frame (and any box).
#pragma once
#include "shell/rware.h"

extern _BSPWorld LoadWorld;
extern _BSPWorld* LoadWorldPointer;
extern int LoadScreenInitialized;
extern int LoadDisplayUpdateTarget;  // steps of the current load; 0 = blank screen
extern int LoadDisplayUpdateCount;   // steps drawn so far (may pass the target)
// The load screen's own dictionary: made once, kept all run (the stage unloads spare it).
extern RwTexDictionary* pLoadTexDict;
extern RwTexture* pPVLogoTex;

// Reads "LOADLOGO" from "ART\COMMON\" of the open archive into pLoadTexDict.
void LoadScreenLoadTextures();
void InitializeLoadScreen(int target);
void DestroyLoadScreen();
void CreateLoadScreenWorld();
void DestroyLoadScreenWorld();
void LoadScreenDisplay();
